/*
 * Gives page code one replaceable access point to project-wide services, falling back to a
 * built-in default object. Modification notes go through the same object unless a deferral is
 * active on the calling thread; then they are collected there until Commit passes them outwards.
 */
#include "page/CPageServices.h"

#include "app/core/AppState.h"
#include "app/core/TextTable.h"
#include "project/EditorStateData.h"

#include <QRegularExpression>

namespace {

CPageServices g_defaultServices;
CPageServices* g_pServices = nullptr;
// Innermost active deferral of this thread: a page read on a worker defers
// its own fix-ups, never those of the user-interface thread.
thread_local CDeferProjectModified* g_pDeferral = nullptr;

} // namespace

CPageServices::~CPageServices() = default;

uint32_t CPageServices::ProjectVersion() const { return static_cast<uint32_t>(FileVersionStamp()); }

int CPageServices::Language() const { return EditorState().m_nLanguage; }

QString CPageServices::OutputText(int number) const { return UiTexts().Output(number); }

CPageServices& PageServices() { return g_pServices ? *g_pServices : g_defaultServices; }

QString PageOutputLine(int number, const QStringList& values)
{
    static const QRegularExpression marker(QStringLiteral("%[sd]"));
    const QString text = PageServices().OutputText(number);
    QString line;
    qsizetype from = 0;
    for (const QString& value : values) {
        // Searches the template, not the finished line, so a marker inside a value stays literal.
        // Surplus values are dropped and unfilled markers remain.
        const qsizetype at = text.indexOf(marker, from);
        if (at < 0)
            break;
        line += QStringView(text).mid(from, at - from);
        line += value;
        from = at + 2;
    }
    line += QStringView(text).mid(from);
    return line;
}

// Returns the earlier pointer so that a caller can restore it; null selects the default.
CPageServices* SetPageServices(CPageServices* services)
{
    CPageServices* previous = g_pServices;
    g_pServices = services;
    return previous;
}

void NoteProjectModified()
{
    if (g_pDeferral) {
        g_pDeferral->m_bRequested = true;
        return;
    }
    PageServices().MarkProjectModified();
}

// Deferrals nest like a stack and must end in reverse order. Ending one without Commit discards
// its request.
CDeferProjectModified::CDeferProjectModified() : m_pOuter(g_pDeferral) { g_pDeferral = this; }

CDeferProjectModified::~CDeferProjectModified() { g_pDeferral = m_pOuter; }

void CDeferProjectModified::Commit()
{
    if (!m_bRequested)
        return;
    m_bRequested = false;
    if (m_pOuter)
        m_pOuter->m_bRequested = true;
    else
        PageServices().MarkProjectModified();
}
