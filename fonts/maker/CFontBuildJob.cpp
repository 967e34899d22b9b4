#include "fonts/maker/CFontBuildJob.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Output text numbers of the failure lines.
constexpr int kCountryFailed = 27;
constexpr int kCodePageFailed = 28;

struct DbcsFile {
    int CFontBuildJob::*flag;
    char letter;
    int encoding;
    int failedText;
    int slotCount;
};
const DbcsFile kDbcsFiles[] = {
    {&CFontBuildJob::m_bGb2312, 'C', kEncodingGb2312, 29, 8178},
    {&CFontBuildJob::m_bGbk, 'D', kEncodingGbk, 30, 23940},
    {&CFontBuildJob::m_bBig5, 'G', kEncodingBig5, 31, 13973},
    {&CFontBuildJob::m_bKorean, 'F', kEncodingKorean, 32, 8836},
    {&CFontBuildJob::m_bShiftJis, 'E', kEncodingShiftJis, 33, 11280},
};

} // namespace

CFontBuildJob::~CFontBuildJob() { Wait(); }

QString CFontBuildJob::folder() const
{
    if (!m_strFolder.isEmpty())
        return m_strFolder.endsWith(u'/') ? m_strFolder : m_strFolder + u'/';
    return theApp.m_fontLibrary.GetProjectFontFolder();
}

int CFontBuildJob::ExpectedProgress() const
{
    int total = 0;
    if (m_bCountry)
        total += 1408;
    if (m_bCodePage)
        total += 2304;
    if (m_bExt)
        total += m_bCodePage ? 44810 : 17162;
    for (const DbcsFile& f : kDbcsFiles)
        if (this->*(f.flag))
            total += f.slotCount;
    return total;
}

bool CFontBuildJob::Run()
{
    m_singleByteMaker.ResetCounter();
    m_dbcsMaker.ResetCounter();
    const QString dir = folder();
    const uint16_t id = static_cast<uint16_t>(m_nFontId);
    const QString face1 = m_singleByteMaker.GetFaceName();
    const QString face2 = m_dbcsMaker.GetFaceName();
    const CMultilingual& texts = theApp.m_Multilingual;
    bool allWritten = true;
    QStringList written;
    const auto write = [&](const QString& name, bool ok, int failedText) {
        if (ok) {
            written << name;
        } else {
            theApp.PrintOutput(texts.Output(failedText));
            allWritten = false;
        }
    };
    const auto path = [&dir](const QString& name) { return dir.isEmpty() ? QString() : dir + name; };

    if (m_bCountry) {
        const QString name = CFontLibrary::UserFontFileName('A', id, m_nWidth, m_nHeight);
        write(name, m_singleByteMaker.WriteCountryFile(path(name)), kCountryFailed);
    }
    if (m_bCodePage) {
        const QString name = CFontLibrary::UserFontFileName('B', id, m_nWidth, m_nHeight);
        write(name, m_singleByteMaker.WriteCodePageFile(path(name)), kCodePageFailed);
    }
    if (m_bExt) {
        const QString name = CFontLibrary::ExtMetricsFileName(id);
        write(name, m_singleByteMaker.WriteExtMetricsFile(path(name), m_bCodePage != 0), kCodePageFailed);
    }
    bool anyDbcs = false;
    for (const DbcsFile& f : kDbcsFiles) {
        if (!(this->*(f.flag)))
            continue;
        anyDbcs = true;
        m_dbcsMaker.SetEncoding(f.encoding);
        const QString name = CFontLibrary::UserFontFileName(f.letter, id, m_nHeight, m_nHeight);
        write(name, m_dbcsMaker.WriteMultiByteFile(path(name)), f.failedText);
    }

    // The files of an earlier run that this one did not write go only once
    // every new file is in place: a failed run keeps the earlier font whole.
    if (allWritten && !dir.isEmpty()) {
        QStringList old;
        for (char letter : {'A', 'B', 'C', 'D', 'E'})
            old << CFontLibrary::UserFontFileName(letter, id, m_nWidth, m_nHeight);
        old << CFontLibrary::ExtMetricsFileName(id);
        for (const QString& name : old)
            if (!written.contains(name) && QFileInfo(dir + name).isFile())
                QFile::remove(dir + name);
    }
    m_bSucceeded.store(allWritten);

    const bool singleByte = m_bCountry || m_bCodePage;
    const QString id10 = QString::number(m_nFontId);
    if (singleByte && anyDbcs)
        m_strResultName = QString::asprintf("%dx%d_", m_nWidth, m_nHeight) + face1 + u'_' + face2 + u'_' + id10;
    else if (singleByte)
        m_strResultName = QString::asprintf("%dx%d_", m_nWidth, m_nHeight) + face1 + u'_' + id10;
    else if (anyDbcs)
        m_strResultName = QString::asprintf("%dx%d_", m_nHeight, m_nHeight) + face2 + u'_' + id10;
    else
        return false;
    return true;
}

bool CFontBuildJob::Start(const CFontSettings& settings)
{
    if (m_bRunning.load())
        return false;
    Wait();
    m_bRunning.store(true);
    m_bSucceeded.store(false);
    m_worker = std::thread([this, settings] {
        const bool selected = Run();
        const QString dir = folder();
        if (!dir.isEmpty() && !WriteFontSettingsFile(dir + CFontLibrary::SettingsFileName(static_cast<uint16_t>(m_nFontId)),
                                                     settings))
            m_bSucceeded.store(false);
        if (!selected)
            m_bSucceeded.store(false);
        m_bRunning.store(false);
    });
    return true;
}

void CFontBuildJob::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
