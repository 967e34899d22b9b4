/*
 * Turns page work areas into binary records and writes them out as one file. buildPage fixes the
 * page number, then adds the page record, an optional timer, the page functions and the element
 * records. NewRecord stamps that number into what it makes, so the number must be set first.
 * AddRecord queues records and keeps the byte total that WritePagesBin puts in the file header.
 * Pages accumulate across calls until a successful WritePagesBin, or a Reset, empties the queue.
 */
#include "build/CPageRecordBuilder.h"

#include "app/core/CCorvaneApp.h"
#include "build/CompiledVpCheck.h"
#include "build/CProjectNeedleFrames.h"
#include "build/CProjectPressIcons.h"
#include "canvas/CPageEvent.h"
#include "canvas/CWorkArea.h"
#include "fw/files/AtomicFile.h"
#include "fw/text/StrToL.h"
#include "page/CPageElement.h"
#include "page/Color565.h"
#include "page/HashEscapes.h"
#include "page/ResourceNames.h"
#include "project/CProjectManager.h"

#include <QFileInfo>

namespace record {

void Put8(QByteArray& r, int at, uint8_t v)
{
    // The wider stores all end here, so one that straddles the end is stored in part: Put32 at 18
    // in a 20-byte record keeps its two low bytes and drops the others.
    if (at >= 0 && at < r.size())
        r[at] = char(v);
}

void Put16(QByteArray& r, int at, uint16_t v)
{
    Put8(r, at, uint8_t(v));
    Put8(r, at + 1, uint8_t(v >> 8));
}

void Put32(QByteArray& r, int at, uint32_t v)
{
    Put16(r, at, uint16_t(v));
    Put16(r, at + 2, uint16_t(v >> 16));
}

void Put64(QByteArray& r, int at, uint64_t v)
{
    Put32(r, at, uint32_t(v));
    Put32(r, at + 4, uint32_t(v >> 32));
}

void PutText(QByteArray& r, int at, int limit, const QString& text)
{
    // Unlike the number stores, a text field that does not fit the record whole is not written at
    // all.
    if (at < 0 || limit <= 0 || at + limit > r.size())
        return;
    // A text longer than the field is cut where a character or an escape
    // ends, never inside one, and the cut is named in a warning line.
    const QString kept = CompiledTextHead(text, limit);
    if (kept != text)
        CompiledVpCheck::NoteCutText(text, kept, CompiledTextLength(text), limit);
    DecodeHashEscapes(uint16_t(limit), r.data() + at, kept);
}

} // namespace record

using namespace record;

namespace {

// The context menus' name of a page function.
constexpr int kTextPageFunction = 10;

// Touch records go to the head of the list, every other one to the tail.
bool isHeadRecord(uint16_t type)
{
    switch (type) {
    case PRT_TOUCH_KEY:
    case PRT_TPK_SLIDER:
    case PRT_TPK_RING:
    case PRT_TPK_REPEAT:
    case PRT_TPK_TOGGLE:
    case PRT_TPK_DRAG:
    case PRT_TPK_RING2:
    case PRT_TPK_SLIDER2:
    case PRT_PIP_CHINESE_KEYBOARD:
        return true;
    default:
        return false;
    }
}

// The casts to uint8_t keep a byte of 0x80 or more from being sign-extended into the result. There
// is no range check: the caller ensures that at + 1 is inside the array.
uint16_t get16(const QByteArray& r, int at) { return uint16_t(uint8_t(r[at]) | uint8_t(r[at + 1]) << 8); }

// A decimal text read as the module's 32-bit numbers are: blanks, a sign,
// digits up to the first other character, clamped to the 32-bit range.
int64_t decimal32(const QString& text) { return StrToL(QStringView(text), 10); }

} // namespace

CPageRecordBuilder::CPageRecordBuilder()
    : m_pipCount(std::make_unique<std::array<int32_t, kPageCounters>>()),
      m_projectNeedleFrames(std::make_unique<CProjectNeedleFrames>()),
      m_projectPressIcons(std::make_unique<CProjectPressIcons>())
{
    m_pipCount->fill(0);
    // The working pointers start at the owned makers. The setters swap only these pointers, so the
    // builder never deletes a maker passed in.
    m_pNeedleFrames = m_projectNeedleFrames.get();
    m_pPressIcons = m_projectPressIcons.get();
}

CPageRecordBuilder::~CPageRecordBuilder() = default;

void CPageRecordBuilder::Reset()
{
    m_records.clear();
    m_touchRects.clear();
    m_nTotalBytes = 0;
    m_wPageNumber = 0;
    m_pipCount->fill(0);
}

int CPageRecordBuilder::GetPipCount(int pageNumber) const
{
    return pageNumber >= 0 && pageNumber < kPageCounters ? (*m_pipCount)[size_t(pageNumber)] : 0;
}

int CPageRecordBuilder::AddRecord(const QByteArray& record)
{
    if (record.size() < 4)
        return 0;
    const uint16_t type = get16(record, 0);
    const uint16_t length = get16(record, 2);
    // The stored length must equal the real size, because the total below and the bytes written to
    // the file have to agree.
    if (length != record.size())
        return 0;
    m_nTotalBytes += length;
    tagElementList node{type, length, record};
    if (isHeadRecord(type))
        m_records.push_front(std::move(node));
    else
        m_records.push_back(std::move(node));
    return 1;
}

QByteArray CPageRecordBuilder::NewRecord(uint16_t type, uint16_t length, uint16_t id) const
{
    // Bytes 8 to 15 stay zero here, and the record's own fields start at 16.
    QByteArray r(length, '\0');
    Put16(r, 0, type);
    Put16(r, 2, length);
    Put16(r, 4, m_wPageNumber);
    Put16(r, 6, id);
    return r;
}

void CPageRecordBuilder::PutGeometry(QByteArray& r, const CPageElement& e)
{
    // The detour through int16_t keeps a negative position as two's complement: -5 is stored as
    // 0xFFFB.
    Put16(r, 16, uint16_t(int16_t(e.m_rect.left)));
    Put16(r, 18, uint16_t(int16_t(e.m_rect.top)));
    Put16(r, 20, uint16_t(e.m_rect.right - e.m_rect.left));
    Put16(r, 22, uint16_t(e.m_rect.bottom - e.m_rect.top));
    Put16(r, 24, 1);
}

int CPageRecordBuilder::IsResourceRefSet(const QString& name) { return CProjectManager::IsNoneResourceRef(name) ? 0 : 1; }

QByteArray CPageRecordBuilder::BuildPageRecord(const CWorkArea& area, uint16_t pictureNumber) const
{
    QByteArray r = NewRecord(PRT_PAGE, 20, 0);
    Put16(r, 16, pictureNumber);
    Put16(r, 18, ColorToRgb565(area.m_bkgColor));
    return r;
}

QByteArray CPageRecordBuilder::BuildPageTimerRecord(const CWorkArea& area) const
{
    QByteArray r = NewRecord(PRT_PAGE_TIMER, 24, 0);
    Put16(r, 18, uint16_t(area.m_dwTime));
    Put16(r, 20, uint16_t(theApp.m_projectManager.GetPageId(area.m_strTarget)));
    return r;
}

QByteArray CPageRecordBuilder::BuildPageFunctionRecord(const CPageEvent& f) const
{
    // Page functions are named as the page's context menu names them.
    const CompiledVpCheck check(theApp.m_Multilingual.Context(kTextPageFunction), f.m_nEventId, m_wPageNumber);
    QByteArray r = NewRecord(PRT_PAGE_FUNCTION, 104, uint16_t(f.m_nEventId));
    Put8(r, 17, uint8_t(TouchActionCode(f.m_strCall)));
    // The text field covers bytes 18 to 76; bytes 77 to 81 keep their zeros.
    PutText(r, 18, 59, f.m_strValue);
    Put16(r, 82, uint16_t(f.m_nInputLength));
    Put32(r, 84, uint32_t(HexIdFromName(f.m_strVpAddress)));
    // The limits are signed and widened to 64 bits, so -1 becomes eight 0xFF bytes. The maximum
    // comes before the minimum, which ends the record at byte 104.
    Put64(r, 88, uint64_t(decimal32(f.m_strMaxValue)));
    Put64(r, 96, uint64_t(decimal32(f.m_strMinValue)));
    return r;
}

int CPageRecordBuilder::BuildPage(const CWorkArea* area, uint16_t pageNumber)
{
    // The -1 is never stored: with a recorded background the picture number comes from the area's
    // image name.
    return buildPage(area, pageNumber, -1, true);
}

int CPageRecordBuilder::BuildKeyboardPage(const CWorkArea* area, uint16_t pageNumber, uint16_t pictureNumber)
{
    return buildPage(area, pageNumber, pictureNumber, false);
}

int CPageRecordBuilder::buildPage(const CWorkArea* area, uint16_t pageNumber, int pictureNumber,
                                  bool recordBackground)
{
    // Set before the null check and before any record is built, since NewRecord reads it.
    m_wPageNumber = pageNumber;
    if (!area)
        return 0;
    if (recordBackground) {
        const uint16_t picture = uint16_t(ImageIdFromName(area->m_strBkgImage));
        AddRecord(BuildPageRecord(*area, picture));
        theApp.m_projectManager.AddBkgImageRef({picture, area->m_strBkgImage});
    } else {
        AddRecord(BuildPageRecord(*area, uint16_t(pictureNumber)));
    }
    if (area->m_dwTime != 0)
        AddRecord(BuildPageTimerRecord(*area));
    for (const CPageEvent* function : area->m_elementTable.GetPageFunctions())
        if (function)
            AddRecord(BuildPageFunctionRecord(*function));
    // The rectangles start afresh for each page, while the records of earlier pages stay queued.
    m_touchRects.clear();
    for (const CPageElement* element : area->m_elementTable.GetElementList())
        BuildElementRecords(element);
    return 1;
}

int CPageRecordBuilder::WritePagesBin(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    QByteArray file(kHeaderBytes, '\0');
    // Exactly eight characters replace eight bytes, so the header stays 20 bytes long and the
    // offsets below hold.
    file.replace(0, 8, "QUOREL00");
    Put32(file, 8, kHeaderBytes);
    Put32(file, 12, kHeaderVersion);
    // The count leaves out the header: records of 20 and 104 bytes give 124 here and a file of 144
    // bytes.
    Put32(file, 16, m_nTotalBytes);
    file.reserve(kHeaderBytes + qsizetype(m_nTotalBytes));
    for (const tagElementList& node : m_records)
        file += node.data;
    if (!fw::WriteFileAtomic(folder + QStringLiteral("PAGES.BIN"), file))
        return 0;
    // Reached only after a successful write, so a failed one can be repeated with the same
    // records.
    Reset();
    return 1;
}
