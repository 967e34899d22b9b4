#pragma once
// The VPs the records of one element take, checked against the module's
// VP areas while the element is built: each VP that lies in no area or off
// its area's step is named once in a warning line with the page and the
// element. The records keep the VP as the element has it. A text cut to
// its record's field is named likewise. Beside it, the
// check of the icons an icon element shows against their source.
#include <QString>
#include <QStringList>

#include <cstdint>

class CPageElement;

class CompiledVpCheck {
public:
    // The check of the element being built on the page, for the time it
    // lives; checks made inside one another report to the innermost.
    CompiledVpCheck(const CPageElement& element, uint16_t page);
    // The check of a record the page holds beside its elements, named as
    // `what` and its number.
    CompiledVpCheck(const QString& what, int id, uint16_t page);
    // The warning lines of what was noted.
    ~CompiledVpCheck();
    CompiledVpCheck(const CompiledVpCheck&) = delete;
    CompiledVpCheck& operator=(const CompiledVpCheck&) = delete;

    // A VP text a record takes; nothing while no check is made.
    static void Note(const QString& address);
    // A text of the element that takes `bytes` bytes where its record holds
    // `limit`, and the head of it the record keeps: named in a warning line
    // too; nothing while no check is made.
    static void NoteCutText(const QString& text, const QString& kept, int bytes, int limit);

private:
    QString m_what;
    int m_id;
    uint16_t m_page;
    QStringList m_noted;
    QStringList m_cutLines;
    CompiledVpCheck* m_outer;
};

// The icons a Static, Indexed, Decimal or Bit Icon shows that its source
// does not hold, each named once in a warning line with the page and the
// element: a library's icon ("LDI...") where the element shows the
// project's icons, or, where it shows an icon library's, an icon that
// library lacks. The records are built all the same.
void WarnOfIconsOutsideTheirSource(const CPageElement& element, uint16_t page);
