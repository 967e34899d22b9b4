/*
 * Carries elements, page files, images, icons and animation folders across the system clipboard as
 * one block of bytes. Copying packs the data field by field at fixed offsets, sets MakeHeader's
 * bytes in front and hands the result to PutBlock. Pasting starts at GetBlock, which gives out a
 * block only after ParseBlock has checked it, and the unpackers then read at offsets without
 * testing sizes again. Packing and unpacking share the offset tables, so a change to the layout
 * has to hold for both. The screen size and the resource folder come from the project in theApp.
 */
#include "canvas/CClipboardTransfer.h"

#include "app/core/CCorvaneApp.h"
#include "app/core/TextTable.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "page/CPageElement.h"
#include "page/CPageServices.h"
#include "project/ProjectTexts.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>

#include <cstring>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

// The largest block the editor takes from the clipboard.
constexpr qsizetype kMaxBlock = 512 * 1024 * 1024;

// The shifts fix the byte order as lowest first, whatever order the machine uses itself. 1052 is
// 0x041C and is stored as 1C 04 00 00.
void put32(char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}
void put64(char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const char* p)
{
    uint32_t v = 0;
    // Each byte goes through uint8_t first because plain char may be signed: 0x80 would otherwise
    // widen to 0xFFFFFF80 and set the bits of the higher bytes too.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return v;
}
uint16_t get16(const char* p)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | (static_cast<uint8_t>(p[1]) << 8));
}
uint64_t get64(const char* p)
{
    uint64_t v = 0;
    // The widening to 64 bits has to come before the shift, since shifting a 32-bit value by 32 or
    // more is undefined.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(p[i])) << (8 * i);
    return v;
}
// A zero-terminated UTF-16LE text in a field of `chars` characters, cut to
// chars - 1.
void putText(char* p, const QString& text, int chars)
{
    // The terminator is not written here: callers pass zero-filled bytes, and the last character
    // is left alone. A field of 128 takes at most 127 characters, 254 bytes, and its last two
    // bytes stay zero.
    const int n = std::min<int>(static_cast<int>(text.size()), chars - 1);
    for (int i = 0; i < n; ++i)
        put16(p + 2 * i, text.at(i).unicode());
}
// The text of such a field, up to its terminator; a field from elsewhere
// without one is read as the writer writes it: at most chars - 1.
QString getText(const char* p, int chars)
{
    QString s;
    for (int i = 0; i < chars - 1; ++i) {
        const uint16_t c = get16(p + 2 * i);
        if (c == 0)
            break;
        s.append(QChar(c));
    }
    return s;
}

// The text fields of an element record, by offset.
struct TextField {
    int offset;
    QString CPageElement::*field;
};
// Each text takes 256 bytes (128 characters of two bytes), and the number fields lie in the gaps
// between texts. The name at 0 ends at 256, where m_elementID starts; the last text at 10236 ends
// at 10492, and the font size there fills the record to 10496. PackElement and UnpackElement both
// walk this table, so one line here serves both ways, but a moved offset makes blocks from an
// editor with the former layout read wrongly.
const TextField kTextFields[] = {
    {0, &CPageElement::m_elementName},
    {308, &CPageElement::m_strCallKey},
    {564, &CPageElement::m_strFont},
    {820, &CPageElement::m_strAlign},
    {1076, &CPageElement::m_strImage},
    {1332, &CPageElement::m_strIcon},
    {1588, &CPageElement::m_strTitle},
    {1844, &CPageElement::m_strTarget},
    {2100, &CPageElement::m_strAddress},
    {2356, &CPageElement::m_strAddressType},
    {2612, &CPageElement::m_strNumberInteger},
    {2868, &CPageElement::m_strNumberDecimal},
    {3124, &CPageElement::m_strDateFormat},
    {3380, &CPageElement::m_strImageDataFormat},
    {3692, &CPageElement::m_strMask},
    {3948, &CPageElement::m_strVPKAddress},
    {4204, &CPageElement::m_strVPKValue},
    {4604, &CPageElement::m_strAddressEnableVP},
    {4860, &CPageElement::m_strAddressFg1VP},
    {5116, &CPageElement::m_strAddressFg2VP},
    {5372, &CPageElement::m_strAddressBgVP},
    {5628, &CPageElement::m_strAddressTspVP},
    {5884, &CPageElement::m_strAddressFontVP},
    {6140, &CPageElement::m_strAddressICON0VP},
    {6396, &CPageElement::m_strAddressICON1VP},
    {6652, &CPageElement::m_strAddressAniVP},
    {6908, &CPageElement::m_strAddressYmaxVP},
    {7164, &CPageElement::m_strAddressYminVP},
    {7420, &CPageElement::m_strAddressRule1VP},
    {7676, &CPageElement::m_strAddressRule2VP},
    {7932, &CPageElement::m_strCharSpacing},
    {8188, &CPageElement::m_strReserved1},
    {8444, &CPageElement::m_strIconLibrary},
    {8700, &CPageElement::m_strIconPackVP},
    {8956, &CPageElement::m_strFirstIcon},
    {9212, &CPageElement::m_strReserved2},
    {9468, &CPageElement::m_strReserved3},
    {9724, &CPageElement::m_strReserved4},
    {9980, &CPageElement::m_strReserved5},
    {10236, &CPageElement::m_strReserved6},
};

// Four bytes each. Signed values travel as their bit pattern: -1 is written as FF FF FF FF and
// becomes -1 again through the cast to int.
struct IntField {
    int offset;
    int CPageElement::*field;
};
const IntField kIntFields[] = {
    {256, &CPageElement::m_elementID},     {260, &CPageElement::m_elementType}, {300, &CPageElement::m_uValue},
    {304, &CPageElement::m_uPressType},    {3636, &CPageElement::m_bShowImage}, {3640, &CPageElement::m_DotWidth},
    {3644, &CPageElement::m_DotHeight},    {3648, &CPageElement::m_iMinValue},  {3652, &CPageElement::m_iMaxValue},
    {3684, &CPageElement::m_bLocked},      {3688, &CPageElement::m_nReturnFlag}, {4464, &CPageElement::m_bPIPAlive},
    {4600, &CPageElement::m_dwZOrder},     {10492, &CPageElement::m_nFontSize},
};

// Also four bytes, but in a table of their own, because a pointer to a COLORREF member cannot
// stand in an array of pointers to int members.
struct ColourField {
    int offset;
    COLORREF CPageElement::*field;
};
const ColourField kColourFields[] = {
    {280, &CPageElement::m_elementColor}, {284, &CPageElement::m_BkgColor}, {288, &CPageElement::m_FontColor},
    {3672, &CPageElement::m_ColorA},      {3676, &CPageElement::m_ColorB},  {3680, &CPageElement::m_ColorGap},
};

// Two bytes each. The three fields take 292 to 297; 298 and 299 stay zero before m_uValue at 300.
struct ShortField {
    int offset;
    int16_t CPageElement::*field;
};
const ShortField kShortFields[] = {
    {292, &CPageElement::m_bTransBkg}, {294, &CPageElement::m_bLoop}, {296, &CPageElement::m_bUnfixedChar}};

// Eight bytes each: m_i64MaxValue at 3656 ends at 3664, where m_i64MinValue begins. The values are
// moved byte by byte, so a record needs no alignment in memory.
struct LongField {
    int offset;
    int64_t CPageElement::*field;
};
const LongField kLongFields[] = {
    {3656, &CPageElement::m_i64MaxValue}, {3664, &CPageElement::m_i64MinValue}, {4472, &CPageElement::m_i64Param1},
    {4480, &CPageElement::m_i64Param2},   {4488, &CPageElement::m_i64Param3},
};

// The bytes of the project's file `path`; false, with a line that names
// it (as the saved project holds it) and the reason, when it cannot be
// read.
bool readWholeFile(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        *bytes = f.readAll();
        // readAll has no failure result of its own; a read that breaks off shows only in error(),
        // so it is asked before the bytes count as whole.
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    const QString why = FailureReasonText(fw::ReadFailureReason(path));
    theApp.PrintOutput(OutputTextOf(OutputText::QuotedNotRead, {project().SavedPath(path), why}));
    return false;
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of `path` only on commit. When
    // opening or writing fails, commit is not reached and a file already at `path` keeps its old
    // content.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit())
        return true;
    // Qt's text of the failure; one it leaves empty is said to have none.
    const QString why = f.errorString().isEmpty() ? FailureReasonText(fw::kReasonUntold) : f.errorString();
    theApp.PrintOutput(OutputTextOf(OutputText::QuotedNotWritten, {project().SavedPath(path), why}));
    return false;
}

QString fileNameOf(const QString& path)
{
    // The later of the two separators counts. With neither, both searches give -1 and mid(0)
    // returns the whole text; for "pages/main" the slash is at 5 and the name starts at 6.
    const int slash = static_cast<int>(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')));
    return path.mid(slash + 1);
}

// Shared by the three kinds that carry a single file. Returns 1 when the block is on the
// clipboard, and 0xFFFF when the file cannot be read, is empty, or there is no clipboard. `name`
// has to be a plain file name, because ParseBlock turns away a block of these kinds with any
// other.
int copyNamedFileBlock(const QString& path, int kind, const QString& name)
{
    QByteArray bytes;
    if (!readWholeFile(path, &bytes) || bytes.isEmpty())
        return 0xFFFF;
    ClipboardBlockHeader h;
    h.kind = static_cast<uint32_t>(kind);
    h.payloadLength = static_cast<uint32_t>(bytes.size());
    h.count = 1;
    // With one record the record is the whole payload; PasteFile takes its length from here.
    h.recordSize = static_cast<uint32_t>(bytes.size());
    h.screenWidth = static_cast<uint32_t>(project().m_nScreenWidth);
    h.screenHeight = static_cast<uint32_t>(project().m_nScreenHeight);
    h.name = name;
    return CClipboardTransfer::PutBlock(CClipboardTransfer::MakeHeader(h) + bytes) == 1 ? 1 : 0xFFFF;
}

} // namespace

// Seven 32-bit numbers fill the first 28 bytes, and the name takes 512 characters of two bytes,
// which gives 28 + 1024 = 1052. The zero fill supplies the name's terminator and must stay.
QByteArray CClipboardTransfer::MakeHeader(const ClipboardBlockHeader& h)
{
    QByteArray out(ClipboardBlockHeader::kSize, '\0');
    char* p = out.data();
    put32(p, h.kind);
    put32(p + 4, h.payloadLength);
    put32(p + 8, h.headerSize);
    put32(p + 12, h.count);
    put32(p + 16, h.recordSize);
    put32(p + 20, h.screenWidth);
    put32(p + 24, h.screenHeight);
    putText(p + 28, h.name, ClipboardBlockHeader::kNameChars);
    return out;
}

// Reads the header first, then tests the sizes, then applies the rules of the kind. `header` may
// be null when only the verdict is wanted, and it is left untouched on failure.
bool CClipboardTransfer::ParseBlock(const QByteArray& block, ClipboardBlockHeader* header)
{
    // Must come first: the reads below go up to byte 1052 without a check of their own.
    if (block.size() < ClipboardBlockHeader::kSize || block.size() > kMaxBlock)
        return false;
    const char* p = block.constData();
    ClipboardBlockHeader h;
    h.kind = get32(p);
    h.payloadLength = get32(p + 4);
    h.headerSize = get32(p + 8);
    h.count = get32(p + 12);
    h.recordSize = get32(p + 16);
    h.screenWidth = get32(p + 20);
    h.screenHeight = get32(p + 24);
    h.name = getText(p + 28, ClipboardBlockHeader::kNameChars);
    const auto size = static_cast<uint64_t>(block.size());
    // Added in 64 bits, because in 32 bits a header of 1052 and a payload length of 0xFFFFFFFF
    // would wrap to 1051 and pass. A header longer than ours is accepted, so readers must start at
    // headerSize and not at kSize.
    if (h.headerSize < ClipboardBlockHeader::kSize || uint64_t{h.headerSize} + h.payloadLength > size)
        return false;
    // In 64 bits for the same reason: 65536 records of 65536 bytes would come to 0 in 32 bits.
    const uint64_t records = uint64_t{h.count} * h.recordSize;
    switch (h.kind) {
    case CLIP_ELEMENTS:
        // A larger record is accepted and its extra bytes are ignored, while a smaller one would
        // let UnpackElement read past its end.
        if (h.recordSize < static_cast<uint32_t>(kElementRecordSize) || records > h.payloadLength)
            return false;
        break;
    case CLIP_BACKGROUND_IMAGE:
    case CLIP_ICON:
    case CLIP_PAGE:
        if (h.count != 1 || h.recordSize > h.payloadLength || !fw::IsPlainFileName(h.name))
            return false;
        break;
    case CLIP_ANIMATION: {
        // Each file record inside the payload, its name a plain one.
        uint64_t at = h.headerSize;
        const uint64_t end = uint64_t{h.headerSize} + h.payloadLength;
        // File records differ in length, so they can only be checked by walking them. A head of
        // 276 bytes with a file of 1000 moves `at` from 1052 to 2328.
        for (uint32_t i = 0; i < h.count; ++i) {
            if (at + kFileRecordHeadSize > end)
                return false;
            const char* r = p + at;
            const uint32_t head = get32(r);
            const uint32_t fileSize = get32(r + 260);
            const uint32_t offset = get32(r + 264);
            // The minimum for `head` also makes every step advance by at least 276 bytes, so a
            // huge count soon runs past the end and is refused. The minimum for `offset` keeps the
            // file bytes from overlapping the fields of the head.
            if (head < static_cast<uint32_t>(kFileRecordHeadSize) || offset < static_cast<uint32_t>(kFileRecordHeadSize))
                return false;
            if (fileSize > 0 && at + offset + fileSize > end)
                return false;
            if (!fw::IsPlainFileName(getText(r + 4, kRecordTextChars)))
                return false;
            at += uint64_t{head} + fileSize;
        }
        break;
    }
    default: return false;
    }
    if (header)
        *header = h;
    return true;
}

// Replaces what the clipboard held. The clipboard takes ownership of the QMimeData, so it must not
// be deleted here. Returns 0 when there is no application object or no clipboard.
int CClipboardTransfer::PutBlock(const QByteArray& block)
{
    QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return 0;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMimeType), block);
    clipboard->setMimeData(data);
    return 1;
}

// Fetches and checks the clipboard anew on each call, so two calls can see different blocks. A
// caller that needs both header and payload should parse the one array it got.
QByteArray CClipboardTransfer::GetBlock()
{
    QClipboard* clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasFormat(QString::fromLatin1(kMimeType)))
        return {};
    QByteArray block = data->data(QString::fromLatin1(kMimeType));
    return ParseBlock(block, nullptr) ? block : QByteArray();
}

// An empty array fails ParseBlock's size test, so 0 stands both for no block and for a refused
// one; no kind has that number.
int CClipboardTransfer::GetBlockKind()
{
    ClipboardBlockHeader h;
    return ParseBlock(GetBlock(), &h) ? static_cast<int>(h.kind) : 0;
}

bool CClipboardTransfer::FitsScreen()
{
    ClipboardBlockHeader h;
    if (!ParseBlock(GetBlock(), &h))
        return false;
    // Width and height are compared separately: a block from an 800 x 480 screen does not fit a
    // 480 x 800 one. Element blocks leave both sizes at 0 and therefore fit.
    return h.screenWidth <= static_cast<uint32_t>(project().m_nScreenWidth) &&
           h.screenHeight <= static_cast<uint32_t>(project().m_nScreenHeight);
}

// Must count exactly what MakeElementBlock packs, since the block is sized from this number before
// any record is written. A selected key with a title and a window but no tip counts 3.
int CClipboardTransfer::CountSelectedRecords(const QList<CPageElement*>& elements)
{
    int n = 0;
    for (const CPageElement* e : elements) {
        if (!e->m_bSelected)
            continue;
        ++n;
        if (e->m_bPIPAlive)
            for (const CPageElement* child : {e->PipTitle(), e->PipWindow(), e->PipTip()})
                n += child ? 1 : 0;
    }
    return n;
}

// Writes exactly kElementRecordSize bytes at `r`. Pointers to pop-up children and the selection
// are not part of the record; the order of records stands in for the former.
void CClipboardTransfer::PackElement(const CPageElement& e, char* r)
{
    // Needed before the fields: putText writes no terminator, and the gaps between fields should
    // not carry leftover memory to the clipboard.
    std::memset(r, 0, kElementRecordSize);
    for (const TextField& f : kTextFields)
        putText(r + f.offset, e.*(f.field), kRecordTextChars);
    for (const IntField& f : kIntFields)
        put32(r + f.offset, static_cast<uint32_t>(e.*(f.field)));
    for (const ColourField& f : kColourFields)
        put32(r + f.offset, e.*(f.field));
    for (const ShortField& f : kShortFields)
        put16(r + f.offset, static_cast<uint16_t>(e.*(f.field)));
    for (const LongField& f : kLongFields)
        put64(r + f.offset, static_cast<uint64_t>(e.*(f.field)));
    // The rectangle, m_wVPMode and the parameters are in no table, so their offsets stand here and
    // again in UnpackElement, and both places must agree.
    put32(r + 264, static_cast<uint32_t>(e.m_rect.left));
    put32(r + 268, static_cast<uint32_t>(e.m_rect.top));
    put32(r + 272, static_cast<uint32_t>(e.m_rect.right));
    put32(r + 276, static_cast<uint32_t>(e.m_rect.bottom));
    put16(r + 4460, e.m_wVPMode);
    for (int i = 0; i < CPageElement::kParamCount; ++i)
        put32(r + 4496 + 4 * i, static_cast<uint32_t>(e.m_nParam[static_cast<size_t>(i)]));
}

// Mirrors PackElement. The caller has to make sure that kElementRecordSize bytes can be read at
// `r`.
void CClipboardTransfer::UnpackElement(CPageElement& e, const char* r)
{
    for (const TextField& f : kTextFields)
        e.*(f.field) = getText(r + f.offset, kRecordTextChars);
    for (const IntField& f : kIntFields)
        e.*(f.field) = static_cast<int>(get32(r + f.offset));
    for (const ColourField& f : kColourFields)
        e.*(f.field) = get32(r + f.offset);
    for (const ShortField& f : kShortFields)
        e.*(f.field) = static_cast<int16_t>(get16(r + f.offset));
    for (const LongField& f : kLongFields)
        e.*(f.field) = static_cast<int64_t>(get64(r + f.offset));
    e.m_rect = CRect(static_cast<int>(get32(r + 264)), static_cast<int>(get32(r + 268)),
                     static_cast<int>(get32(r + 272)), static_cast<int>(get32(r + 276)));
    e.m_wVPMode = get16(r + 4460);
    for (int i = 0; i < CPageElement::kParamCount; ++i)
        e.m_nParam[static_cast<size_t>(i)] = static_cast<int32_t>(get32(r + 4496 + 4 * i));
    // The record does not hold the selection, so an element filled a second time would otherwise
    // keep its old state.
    e.m_bSelected = 0;
}

QByteArray CClipboardTransfer::MakeElementBlock(const QList<CPageElement*>& elements)
{
    const int n = CountSelectedRecords(elements);
    if (n == 0)
        return {};
    ClipboardBlockHeader h;
    h.kind = CLIP_ELEMENTS;
    h.payloadLength = static_cast<uint32_t>(n) * kElementRecordSize;
    h.count = static_cast<uint32_t>(n);
    h.recordSize = kElementRecordSize;
    QByteArray block = MakeHeader(h);
    // Three records give 1052 + 3 * 10496 = 32540 bytes. data() is taken only after the resize, as
    // resizing may move the buffer.
    block.resize(ClipboardBlockHeader::kSize + static_cast<qsizetype>(n) * kElementRecordSize);
    char* r = block.data() + ClipboardBlockHeader::kSize;
    for (const CPageElement* e : elements) {
        if (!e->m_bSelected)
            continue;
        PackElement(*e, r);
        r += kElementRecordSize;
        if (!e->m_bPIPAlive)
            continue;
        // Children follow their owner directly. UnpackElementBlock relies on this order, because
        // nothing in a record names the owner.
        for (const CPageElement* child : {e->PipTitle(), e->PipWindow(), e->PipTip()}) {
            if (!child)
                continue;
            PackElement(*child, r);
            r += kElementRecordSize;
        }
    }
    return block;
}

int CClipboardTransfer::CopyElements(const QList<CPageElement*>& elements)
{
    const QByteArray block = MakeElementBlock(elements);
    if (block.isEmpty())
        return 0;
    PutBlock(block);
    return 1;
}

// Rebuilds the elements in block order. Only top-level elements go into `out`; pop-up children are
// handed to their owner. `out` is emptied even when the block is refused.
bool CClipboardTransfer::UnpackElementBlock(const QByteArray& block, std::vector<std::unique_ptr<CPageElement>>& out)
{
    out.clear();
    ClipboardBlockHeader h;
    if (!ParseBlock(block, &h) || h.kind != CLIP_ELEMENTS)
        return false;
    // The last key seen, to which following pop-up records belong. The pointer stays good after
    // the move into `out`, since moving a unique_ptr does not move the object.
    CPageElement* owner = nullptr;
    for (uint32_t i = 0; i < h.count; ++i) {
        auto e = std::make_unique<CPageElement>();
        UnpackElement(*e, block.constData() + h.headerSize + static_cast<qsizetype>(i) * h.recordSize);
        const int kind = e->m_elementType;
        if (kind == kTypeTouchKey || kind == kTypeVirtualKey) {
            owner = e.get();
            out.push_back(std::move(e));
        } else if (kind == kTypePipTitle || kind == kTypePipWindow || kind == kTypePipChineseTip ||
                   kind == kTypeOldPipChineseTip) {
            // A pop-up record with no key before it has nothing to hang on and is dropped.
            if (!owner)
                continue;
            e->m_pipParent = owner;
            if (kind == kTypePipTitle)
                owner->SetPipTitle(std::move(e));
            else if (kind == kTypePipWindow)
                owner->SetPipWindow(std::move(e));
            else {
                // The old kind of tip is turned into the present one here.
                e->m_elementType = kTypePipChineseTip;
                owner->SetPipTip(std::move(e));
            }
        } else if (IsPageElementKind(kind) && kind != kTypePage) {
            // Ends the run of children, so that a stray pop-up record after, say, a bitmap is not
            // given to an earlier key.
            owner = nullptr;
            out.push_back(std::move(e));
        } else {
            // A kind no page holds would make the page unreadable.
            owner = nullptr;
        }
    }
    return true;
}

int CClipboardTransfer::PasteElements(std::vector<std::unique_ptr<CPageElement>>& out)
{
    out.clear();
    const QByteArray block = GetBlock();
    if (block.isEmpty())
        return 0;
    return UnpackElementBlock(block, out) ? 1 : 0;
}

int CClipboardTransfer::CopyPage(const QString& path, const QString& name)
{
    // Fails without a resource folder, even though the page travels in the block and not through
    // the clipboard folder.
    if (!CreateClipDir())
        return 0xFFFF;
    return copyNamedFileBlock(path, CLIP_PAGE, name.isEmpty() ? fileNameOf(path) : name);
}

int CClipboardTransfer::CopyBackgroundImage(const QString& path, const QString& name)
{
    return copyNamedFileBlock(path, CLIP_BACKGROUND_IMAGE, name);
}

int CClipboardTransfer::CopyIcon(const QString& path, const QString& name)
{
    return copyNamedFileBlock(path, CLIP_ICON, name);
}

// Packs one record per frame listed in the project, in playing order as listed, and not per file
// found in the folder.
int CClipboardTransfer::CopyAnimation(const QString& folder, const QString& animationName)
{
    if (!QFileInfo(folder).isDir())
        return 0xFFFF;
    ClipboardBlockHeader h;
    h.kind = CLIP_ANIMATION;
    h.screenWidth = static_cast<uint32_t>(project().m_nScreenWidth);
    h.screenHeight = static_cast<uint32_t>(project().m_nScreenHeight);
    h.name = animationName;
    // A folder without files goes as a bare header with count 0, and the animation need not be
    // known to the project then. Hidden and system files count as files here.
    if (QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty()) {
        PutBlock(MakeHeader(h));
        return 1;
    }
    const CAniPackage* animation = project().FindAnimation(animationName);
    if (!animation)
        return 0xFFFF;
    QByteArray payload;
    const QString dir = folder.endsWith('/') ? folder : folder + '/';
    for (const QString& frame : animation->m_frames) {
        // Under the name the folder has, in whatever case; a frame that
        // cannot be read goes empty, as a missing one does, and is said.
        QByteArray bytes;
        readWholeFile(fw::FileIn(dir, frame), &bytes);
        QByteArray head(kFileRecordHeadSize, '\0');
        // The head holds its own length at 0, the name at 4 (256 bytes, up to 260), the file size
        // at 260, the distance from the record's start to the bytes at 264, then width and height.
        put32(head.data(), kFileRecordHeadSize);
        putText(head.data() + 4, frame, kRecordTextChars);
        put32(head.data() + 260, static_cast<uint32_t>(bytes.size()));
        put32(head.data() + 264, kFileRecordHeadSize);
        put32(head.data() + 268, static_cast<uint32_t>(animation->m_nWidth));
        put32(head.data() + 272, static_cast<uint32_t>(animation->m_nHeight));
        payload += head + bytes;
    }
    // Matches the records written because each frame adds one, whether or not its file could be
    // read. recordSize covers the head alone.
    h.count = static_cast<uint32_t>(animation->m_frames.size());
    h.recordSize = kFileRecordHeadSize;
    h.payloadLength = static_cast<uint32_t>(payload.size());
    PutBlock(MakeHeader(h) + payload);
    return 1;
}

bool CClipboardTransfer::UnpackAnimationBlock(const QByteArray& block, std::vector<ClipboardFile>& files)
{
    files.clear();
    ClipboardBlockHeader h;
    if (!ParseBlock(block, &h) || h.kind != CLIP_ANIMATION)
        return false;
    // Steps as ParseBlock did, so the offsets were checked already. A record of size 0 still
    // yields an entry, with a name and no bytes.
    qsizetype at = h.headerSize;
    for (uint32_t i = 0; i < h.count; ++i) {
        const char* r = block.constData() + at;
        ClipboardFile f;
        f.name = getText(r + 4, kRecordTextChars);
        const uint32_t size = get32(r + 260);
        f.width = get32(r + 268);
        f.height = get32(r + 272);
        if (size > 0)
            f.bytes = block.mid(at + get32(r + 264), size);
        files.push_back(std::move(f));
        at += static_cast<qsizetype>(get32(r)) + size;
    }
    return true;
}

// Ends in a slash so that a file name can be appended directly; empty when the project has no
// resource folder.
QString CClipboardTransfer::GetClipDir()
{
    const QString resource = project().GetResourceDir();
    return resource.isEmpty() ? QString() : fw::FileIn(resource, QStringLiteral("clipdir")) + u'/';
}

bool CClipboardTransfer::CreateClipDir()
{
    const QString resource = project().GetResourceDir();
    return !resource.isEmpty() && CCorvaneApp::CreateFolderPath(GetClipDir());
}

void CClipboardTransfer::ClearClipDir() { project().EmptyFolder(GetClipDir()); }

QString CClipboardTransfer::PasteFile()
{
    if (!CreateClipDir())
        return {};
    const QByteArray block = GetBlock();
    ClipboardBlockHeader h;
    // Only the kinds that carry one file pass. ParseBlock has made sure that their name is a plain
    // one, so the path built below stays in the clipboard folder.
    if (!ParseBlock(block, &h) || h.kind == CLIP_ELEMENTS || h.kind == CLIP_ANIMATION)
        return {};
    const QString path = GetClipDir() + h.name;
    writeWholeFile(path, block.mid(h.headerSize, h.recordSize));
    return path;
}

// Returns 0 when there is no animation block or the folder cannot be made. `animationName` is set
// before the folder is made, so it may be filled even when 0 comes back.
int CClipboardTransfer::PasteAnimation(const QString& targetFolder, QStringList& frames, QString& animationName)
{
    const QByteArray block = GetBlock();
    std::vector<ClipboardFile> files;
    if (!UnpackAnimationBlock(block, files))
        return 0;
    ClipboardBlockHeader h;
    ParseBlock(block, &h);
    animationName = h.name;
    if (!CCorvaneApp::CreateFolderPath(targetFolder))
        return 0;
    const QString dir = targetFolder.endsWith('/') ? targetFolder : targetFolder + '/';
    // Pasted names go in front of what `frames` already held, in block order: pasting a and b into
    // a list with x gives a, b, x. Frames without bytes and frames that could not be written are
    // left out of the list.
    int k = 0;
    // Over a file of the folder in another case of the frame's name, never
    // beside it.
    for (const ClipboardFile& f : files)
        if (!f.bytes.isEmpty() && writeWholeFile(fw::FileIn(dir, f.name), f.bytes))
            frames.insert(k++, f.name);
    return 1;
}
