#pragma once
// The compiled page builder: every page, global-page copy and built-in
// keyboard page of a build becomes a list of fixed-size, zero-filled,
// little-endian records, which WritePagesBin writes as "PAGES.BIN" after a
// 20-byte header ("QUOREL00", 20, 0x300, the byte count of the records).
//
// Record order: the touch records (touch keys, the TPK kinds and the
// Chinese pop-up keyboard) go to the head of the list as they are made, so
// they come first in the file, in the reverse order of their making; every
// other record goes to the tail. Records belong to their page only through
// the page number at +4.
//
// The builder never changes the elements it is given; callers hand it the
// work areas of temporary page documents.
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

class CPageElement;
class CPageEvent;
class CWorkArea;

enum PageRecordType : uint16_t {
    PRT_PAGE = 0xE001,
    PRT_TOUCH_KEY = 0xE002,
    PRT_STRING_VARIABLE = 0xE003,
    PRT_NUMBER_VARIABLE = 0xE004,
    PRT_RTC = 0xE005,
    PRT_ANIMATION = 0xE006,
    PRT_STATIC_STRING = 0xE007,
    PRT_STATIC_ICON = 0xE008,
    PRT_BITMAP = 0xE009,
    PRT_GRAPH = 0xE00A,
    PRT_PROGRESS_BAR = 0xE00B,
    PRT_INDEXED_ICON = 0xE00C,
    PRT_DECIMAL_ICON = 0xE00D,
    PRT_POPUP_WINDOW = 0xE00E,
    PRT_VIRTUAL_KEY = 0xE00F,
    PRT_BIT_ICON = 0xE010,
    PRT_QR_CODE = 0xE011,
    PRT_PIP_TEXT_TITLE = 0xE012,
    PRT_PIP_RTC_TITLE = 0xE013,
    PRT_PIP_NUMBER_TITLE = 0xE014,
    PRT_DRAW_PAD = 0xE015,
    PRT_PAGE_FUNCTION = 0xE016,
    PRT_PAGE_TIMER = 0xE017,
    PRT_TPK_SLIDER = 0xE018,
    PRT_TPK_RING = 0xE019,
    PRT_TPK_REPEAT = 0xE01A,
    PRT_TPK_TOGGLE = 0xE01B,
    PRT_TPK_DRAG = 0xE01C,
    PRT_TPK_RING2 = 0xE01D,
    PRT_TPK_SLIDER2 = 0xE01E,
    PRT_RTC_TACHOMETER = 0xE01F,
    PRT_TACHOMETER = 0xE020,
    PRT_PIP_CHINESE_KEYBOARD = 0xE021,
};

// One record: its type, its length and its bytes.
struct tagElementList {
    int32_t nType = 0;
    int32_t nSize = 0;
    QByteArray data;
};

// A compiled Touch Key's rectangle, for the overlap warning.
struct stu_TPKRect {
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class CPageRecordBuilder;
class CProjectNeedleFrames;
class CProjectPressIcons;

// Work the page compiler asks of the element model, which makes it
// elsewhere. Without a maker, a pressed look is 0xFFFF and a style-4
// tachometer has no frames (0xFFFF, with the warning line). A builder
// starts with the project's makers (CProjectPressIcons,
// CProjectNeedleFrames).
class CPressIconMaker {
public:
    virtual ~CPressIconMaker() = default;
    // The icon number of the pressed look of `icon` at the element's
    // rectangle (cut out of the named page picture when needed); -1 for
    // none.
    virtual int MakePressIcon(const CPageElement& element, const QString& icon) = 0;
};

class CNeedleFrameMaker {
public:
    virtual ~CNeedleFrameMaker() = default;
    // Generates the needle frames of a style-4 tachometer as consecutive
    // icons: the first one's number, -1 when none could be made, or
    // CNeedleFrameGenerator::kFramesNotWritten when a frame's file could
    // not be written (its error line, which fails the compile, said so).
    virtual int GenerateNeedleFrames(const CPageElement& element, int frameWidth, int frameHeight, int count,
                                     int direction, int startAngle, int endAngle) = 0;
};

class CPageRecordBuilder {
public:
    static constexpr int kHeaderBytes = 20;
    static constexpr uint32_t kHeaderVersion = 0x300;
    static constexpr int kPageCounters = 10000;

    CPageRecordBuilder();
    ~CPageRecordBuilder();
    CPageRecordBuilder(const CPageRecordBuilder&) = delete;
    CPageRecordBuilder& operator=(const CPageRecordBuilder&) = delete;

    // Takes a record (its type at +0, its length at +2): 0 for an empty or
    // short one, else 1.
    int AddRecord(const QByteArray& record);
    // The page record, the page timer, the page functions and the element
    // records of one page (or one copy of a global page) under that number;
    // the background picture is recorded with the project. 0 for no work
    // area (the number is taken all the same).
    int BuildPage(const CWorkArea* area, uint16_t pageNumber);
    // The same for a built-in keyboard page, with its own picture number and
    // without a background reference.
    int BuildKeyboardPage(const CWorkArea* area, uint16_t pageNumber, uint16_t pictureNumber);
    // Builds and adds the records of one element: 0 for none, else 1.
    int BuildElementRecords(const CPageElement* element);
    // Writes "PAGES.BIN" into the folder (ending in "/") from every record
    // since the last write, replacing an earlier file whole, then empties
    // the builder: 1, or 0 (and the records kept) when the folder is
    // missing or the file cannot be written.
    int WritePagesBin(const QString& folder);
    // Empties the builder: records, total, page number and pop-up counters.
    void Reset();

    // For a key that calls a built-in keyboard ("Keyboard Number(PIP)",
    // "Keyboard English(PIP)", "Keyboard Password(PIP)", "Keyboard
    // RTC(PIP)"): marks it used in the project's keyboard records and, the
    // first time, gives it its page and picture numbers (the number,
    // password and clock keyboards share one page). Its index, or -1 for
    // any other call.
    int MarkBuiltInKeyboard(const QString& callKey);

    // 1 when a resource name is set: at least six characters and characters
    // 4 to 6 a decimal number other than 0.
    static int IsResourceRefSet(const QString& name);

    // Record builders: a new record, or an empty array for no element.
    QByteArray BuildPageRecord(const CWorkArea& area, uint16_t pictureNumber) const;
    QByteArray BuildPageTimerRecord(const CWorkArea& area) const;
    QByteArray BuildPageFunctionRecord(const CPageEvent& function) const;
    // Display elements.
    QByteArray BuildStringVariableRecord(const CPageElement& e) const;
    QByteArray BuildNumberVariableRecord(const CPageElement& e) const;
    QByteArray BuildTimerRecord(const CPageElement& e) const;
    QByteArray BuildRtcRecord(const CPageElement& e) const;
    QByteArray BuildAnimationRecord(const CPageElement& e) const;
    QByteArray BuildStaticStringRecord(const CPageElement& e) const;
    QByteArray BuildStaticIconRecord(const CPageElement& e) const;
    QByteArray BuildBitmapRecord(const CPageElement& e) const;
    QByteArray BuildGraphRecord(const CPageElement& e) const;
    QByteArray BuildProgressBarRecord(const CPageElement& e) const;
    QByteArray BuildIndexedIconRecord(const CPageElement& e) const;
    QByteArray BuildDecimalIconRecord(const CPageElement& e) const;
    QByteArray BuildBitIconRecord(const CPageElement& e);
    QByteArray BuildQrCodeRecord(const CPageElement& e) const;
    QByteArray BuildDrawPadRecord(const CPageElement& e) const;
    QByteArray BuildRtcTachometerRecord(const CPageElement& e) const;
    // Styles 0 to 3; lowers a colour count above 26 in the element.
    QByteArray BuildTachometerRecord(CPageElement& e) const;
    // Style 4: an Indexed Icon record over generated needle frames; sets
    // the element's m_uValue to the frame count.
    QByteArray BuildNeedleFrameRecord(CPageElement& e);
    // Touch elements.
    QByteArray BuildTouchKeyRecord(const CPageElement& e, int pipIndex);
    QByteArray BuildVirtualKeyRecord(const CPageElement& e, int pipIndex) const;
    QByteArray BuildTpkSliderRecord(const CPageElement& e) const;
    QByteArray BuildTpkRingRecord(const CPageElement& e) const;
    QByteArray BuildTpkRepeatRecord(const CPageElement& e);
    QByteArray BuildTpkToggleRecord(const CPageElement& e);
    QByteArray BuildTpkDragRecord(const CPageElement& e) const;
    // Both set the element's m_i64Param3 to 1000.
    QByteArray BuildTpkRing2Record(CPageElement& e) const;
    QByteArray BuildTpkSlider2Record(CPageElement& e) const;
    // Pop-up keyboards, from the key's children; `builtIn` gives the forms
    // of the built-in keyboards.
    QByteArray BuildPopupWindowRecord(const CPageElement& window, int pipIndex) const;
    QByteArray BuildTextTitleRecord(const CPageElement& title, int pipIndex, bool builtIn) const;
    QByteArray BuildRtcTitleRecord(const CPageElement& title, int pipIndex, bool builtIn) const;
    QByteArray BuildNumberTitleRecord(const CPageElement& title, int pipIndex, bool builtIn) const;
    QByteArray BuildChineseKeyboardRecord(const CPageElement& title, const CPageElement& tip, int pipIndex) const;

    // Angles in tenths of a degree: start = minimum x 10 and sweep =
    // maximum x 10, each at most 3599; growing angles end at start + sweep,
    // falling ones at start - sweep (+ 3600 when negative), with start
    // raised by 3600 when the end is not below it.
    static void RingAngles(int minimum, int maximum, bool growing, int16_t* start, int16_t* end);
    static void TachometerAngles(const CPageElement& e, int16_t* start, int16_t* end);

    // Null leaves pressed looks at 0xFFFF.
    void SetPressIconMaker(CPressIconMaker* maker) { m_pPressIcons = maker; }
    CPressIconMaker* GetPressIconMaker() const { return m_pPressIcons; }
    // Null leaves style-4 tachometers without frames.
    void SetNeedleFrameMaker(CNeedleFrameMaker* maker) { m_pNeedleFrames = maker; }
    CNeedleFrameMaker* GetNeedleFrameMaker() const { return m_pNeedleFrames; }

    // The records in file order, and their byte count.
    const std::deque<tagElementList>& GetRecords() const { return m_records; }
    uint32_t GetTotalBytes() const { return m_nTotalBytes; }
    uint16_t GetPageNumber() const { return m_wPageNumber; }
    const QList<stu_TPKRect>& GetTouchRects() const { return m_touchRects; }
    int GetPipCount(int pageNumber) const;

    // The 16 bytes every record starts with: type, length, page number,
    // the element's number (or what the record puts there).
    QByteArray NewRecord(uint16_t type, uint16_t length, uint16_t id) const;
    // The common geometry at +16: left, top, width, height and 1.
    static void PutGeometry(QByteArray& record, const CPageElement& element);

private:
    uint16_t bitIconNumber(const CPageElement& e, const QString& icon, int look);
    uint16_t pressedIcon(const CPageElement& e, uint16_t otherwise);
    void putKeyExtensions(QByteArray& r, int at, const CPageElement& e) const;
    void addKeyRecords(CPageElement& key);
    void addBuiltInKeyboardRecords(CPageElement& key, int keyboard, int pipIndex);
    QByteArray keyRecord(const CPageElement& key, int pipIndex);
    void addToggleRecords(CPageElement& e);
    int buildPage(const CWorkArea* area, uint16_t pageNumber, int pictureNumber, bool recordBackground);

    uint32_t m_nTotalBytes = 0;
    std::unique_ptr<std::array<int32_t, kPageCounters>> m_pipCount;
    uint16_t m_wPageNumber = 0;
    std::deque<tagElementList> m_records;
    QList<stu_TPKRect> m_touchRects;
    CPressIconMaker* m_pPressIcons = nullptr;
    std::unique_ptr<CProjectNeedleFrames> m_projectNeedleFrames;
    std::unique_ptr<CProjectPressIcons> m_projectPressIcons;
    CNeedleFrameMaker* m_pNeedleFrames = nullptr;
};

// Little-endian stores into a record; out-of-range offsets are ignored.
namespace record {
void Put8(QByteArray& r, int at, uint8_t v);
void Put16(QByteArray& r, int at, uint16_t v);
void Put32(QByteArray& r, int at, uint32_t v);
void Put64(QByteArray& r, int at, uint64_t v);
// The text's compiled bytes (code page, "#" escapes), at most `limit`.
void PutText(QByteArray& r, int at, int limit, const QString& text);
} // namespace record
