// The glyph files a maker writes: multi-byte files, the country and
// code-page files and the EXT metrics file, with their slots rendered on
// the worker threads.
#include "fonts/maker/CFontMaker.h"

#include "fw/files/AtomicFile.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Below this many slots a file is rendered on the calling thread alone.
constexpr size_t kParallelSlots = 256;
// Slots a worker takes at a time.
constexpr size_t kChunkSlots = 128;

// A 2-byte count and 33 entries of 8 bytes put the first block at 2 + 33 x 8 = 266. The four
// entries beyond the block count carry offset 0.
constexpr int kExtEntries = 33;
// Has to cover kCountryCount plus the size of kCodePageBlockOrder, since fillBlock writes without
// a bounds check; the eleven national sets leave 18 blocks.
constexpr int kExtBlocks = 29;
constexpr int kExtDirectory = 2 + kExtEntries * 8;
constexpr int kExtBlockBytes = 128 * 12;
constexpr int kExtFileBytes = kExtDirectory + kExtBlocks * kExtBlockBytes; // 44,810

// Low byte first whatever the host's byte order; a negative metric is stored as two's complement,
// so -1 becomes FF FF.
void put16(uint8_t* p, int v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

// Copies the options that decide a glyph's pixels, and the stop flag's pointer, so one request
// ends the workers too. Of the fit just the raise is taken over; extents and character lists stay
// behind. An option added to the maker that changes the drawing must be copied here as well, or a
// slot would depend on which thread drew it. Null when the face cannot be opened.
std::unique_ptr<CFontMaker> CFontMaker::cloneForWorker() const
{
    auto copy = std::make_unique<CFontMaker>();
    copy->m_strFaceName = m_strFaceName;
    copy->m_wFirstCode = m_wFirstCode;
    copy->m_wLastCode = m_wLastCode;
    copy->m_oneByteTable = m_oneByteTable;
    copy->m_nEncoding = m_nEncoding;
    copy->m_bReverse = m_bReverse;
    copy->m_logFont = m_logFont;
    copy->m_nCreatedHeight = m_nCreatedHeight;
    copy->m_matrix = m_matrix;
    copy->m_rect = m_rect;
    copy->m_dHFactor = m_dHFactor;
    copy->m_dVFactor = m_dVFactor;
    copy->m_nCellWidth = m_nCellWidth;
    copy->m_nCellHeight = m_nCellHeight;
    copy->m_bCentre = m_bCentre;
    copy->m_bBottom = m_bBottom;
    copy->m_nBaselineAdjust = m_nBaselineAdjust;
    copy->m_nBottomOffset = m_nBottomOffset;
    copy->m_nXOffset = m_nXOffset;
    copy->m_nYOffset = m_nYOffset;
    copy->m_nFitRaise = m_nFitRaise;
    copy->m_pStop = m_pStop;
    fw::gfx::LogicalFont font = m_logFont;
    // m_logFont.height may be a point size (SetLogFont), so the face is reopened at the height it
    // was really made with.
    font.height = m_nCreatedHeight;
    if (!copy->m_face.CreateFromFile(m_face.FilePath(), m_face.FaceIndex(), font))
        return nullptr;
    return copy;
}

// Each step works on the result of the one before, so the first failure ends the chain and the
// slot is zeroed. Either way SlotBytes() bytes are written, which the caller's slot must hold.
void CFontMaker::renderSlot(uint16_t unicode, bool testDrawable, uint8_t* slot)
{
    const int bytes = SlotBytes();
    if ((!testDrawable || IsDrawableCode(unicode)) && RenderGlyph(unicode) && BuildLineBox() && PlaceInCell())
        std::memcpy(slot, m_cell.data, static_cast<size_t>(bytes));
    else
        std::memset(slot, 0, static_cast<size_t>(bytes));
}

// The work function may run on several threads at once, so it should change only the maker it is
// given and its own item's output.
bool CFontMaker::forEachOnWorkers(size_t count, const std::function<void(CFontMaker&, size_t)>& work)
{
    unsigned threads = m_nWorkerThreads > 0 ? static_cast<unsigned>(m_nWorkerThreads)
                                            : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than chunks: 300 items make (300 + 127) / 128 = 3 chunks, so at most 3
    // threads even on 16 cores.
    threads = static_cast<unsigned>(std::min<size_t>(threads, (count + kChunkSlots - 1) / kChunkSlots));
    // An item depends only on its character and the options (centring and
    // bottoming recompute their offsets per glyph), so the items may be
    // done in any order on any number of makers. Each worker opens its own
    // face on its own thread: opening a large collection takes long.
    if (count < kParallelSlots || threads < 2 || !m_face.IsValid()) {
        for (size_t i = 0; i < count; ++i) {
            if (i % kChunkSlots == 0 && StopRequested())
                return false;
            work(*this, i);
        }
        // Also the result of a complete one-thread run, so callers learn of a stop from
        // StopRequested, not from here.
        return false;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    const auto run = [&](CFontMaker& maker) {
        for (;;) {
            // The atomic add hands out each start once. With 300 items the chunks are 0-127,
            // 128-255 and 256-299; a later start is past the count and ends the thread.
            const size_t first = next.fetch_add(kChunkSlots);
            if (first >= count || maker.StopRequested())
                return;
            const size_t last = std::min(count, first + kChunkSlots);
            for (size_t i = first; i < last; ++i)
                work(maker, i);
        }
    };
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back([&] {
            // A worker whose face cannot be opened leaves its share to the others.
            if (const std::unique_ptr<CFontMaker> maker = cloneForWorker())
                run(*maker);
        });
    }
    // The calling thread takes chunks too, hence the pool's loop from 1; it finishes the items
    // alone if no worker gets a face.
    run(*this);
    // The threads hold references to locals of this call, so they must end before it returns.
    for (std::thread& t : pool)
        t.join();
    return true;
}

void CFontMaker::renderSlots(const std::vector<uint16_t>& unicodes, bool testDrawable, uint8_t* dst, int slotBytes)
{
    const bool parallel = forEachOnWorkers(unicodes.size(), [&](CFontMaker& maker, size_t i) {
        // Slot i has its own byte range, so the file's order does not depend on which thread
        // finishes first.
        maker.renderSlot(unicodes[i], testDrawable, dst + i * static_cast<size_t>(slotBytes));
        // Counts on the calling maker, the one whose progress is read, not on the worker's.
        m_nProgress.fetch_add(1, std::memory_order_relaxed);
    });
    if (!parallel || StopRequested())
        return;
    // The maker ends holding the last slot's glyph and offsets, as after a
    // one-thread run.
    std::vector<uint8_t> last(static_cast<size_t>(slotBytes));
    // Drawn into a scratch slot and not counted as progress. The list cannot be empty here, as
    // workers take part only from kParallelSlots items up.
    renderSlot(unicodes.back(), testDrawable, last.data());
}

std::vector<uint16_t> CFontMaker::blockUnicodes(int first, int count) const
{
    return {m_oneByteTable.begin() + first, m_oneByteTable.begin() + first + count};
}

bool CFontMaker::WriteMultiByteFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QByteArray file = BuildMultiByteFile();
    // Tests for null, not empty: a stop gives a null array, while a code range without codes gives
    // an empty one that is still written.
    return !file.isNull() && !StopRequested() && fw::WriteFileAtomic(path, file);
}

QByteArray CFontMaker::BuildMultiByteFile()
{
    std::vector<uint16_t> unicodes;
    bool testDrawable = false;
    if (m_nEncoding == kEncodingOneByte) {
        testDrawable = true;
        // An int counter, because a uint16_t one would wrap and never end with a last code of
        // 65535.
        for (int code = m_wFirstCode; code <= m_wLastCode; ++code)
            unicodes.push_back(MapToUnicode(static_cast<uint16_t>(code)));
    } else {
        // These codes are drawn without the IsDrawableCode test; one-byte codes that fail it get a
        // zero slot.
        for (uint16_t code : MultiByteCodes(m_nEncoding))
            unicodes.push_back(MapToUnicode(code));
    }
    const int slotBytes = SlotBytes();
    // A 16 x 32 cell takes 32 x 2 = 64 bytes, so 256 codes make 16,384.
    QByteArray file(static_cast<qsizetype>(unicodes.size()) * slotBytes, '\0');
    auto* dst = reinterpret_cast<uint8_t*>(file.data());
    // The font's fit, measured over its characters before a glyph is drawn.
    useFit(Fit());
    if (StopRequested())
        return {};
    if (!unicodes.empty())
        renderSlots(unicodes, testDrawable, dst, slotBytes);
    // A stop leaves later slots at zero, so the partial file is dropped.
    if (StopRequested())
        return {};
    return file;
}

// Fills 128 slots from the table's lower half. The tables must be loaded before blockUnicodes
// copies from them, and the maker keeps them afterwards. True even when stopped.
bool CFontMaker::RenderCountryBlock(uint8_t* dst, int country, int slotBytes)
{
    if (!dst)
        return false;
    LoadCodePageTables(country, 0);
    renderSlots(blockUnicodes(0, 128), true, dst, slotBytes);
    return true;
}

// The counterpart for the table's upper half, codes 128 to 255.
bool CFontMaker::RenderCodePageBlock(uint8_t* dst, int codePage, int slotBytes)
{
    if (!dst)
        return false;
    LoadCodePageTables(0, codePage);
    renderSlots(blockUnicodes(128, 128), true, dst, slotBytes);
    return true;
}

bool CFontMaker::WriteCountryFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The eleven national sets are one font; a user font's run gives the
    // characters of its code-page file with them.
    useFit(m_fontCharacters.empty() ? fitOver(SingleByteFontCharacters(false)) : Fit());
    if (StopRequested())
        return false;
    const int slotBytes = SlotBytes();
    QByteArray file(static_cast<qsizetype>(kCountryCount) * 128 * slotBytes, '\0');
    auto* dst = reinterpret_cast<uint8_t*>(file.data());
    // The fit is set once before this loop, so the blocks share one raise although each loads its
    // own tables.
    for (int b = 0; b < kCountryCount; ++b)
        RenderCountryBlock(dst + static_cast<ptrdiff_t>(b) * 128 * slotBytes, kFirstCountry + b, slotBytes);
    return !StopRequested() && fw::WriteFileAtomic(path, file);
}

bool CFontMaker::WriteCodePageFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The code pages' upper halves draw with the national sets' lower ones.
    useFit(m_fontCharacters.empty() ? fitOver(SingleByteFontCharacters(true)) : Fit());
    if (StopRequested())
        return false;
    const int slotBytes = SlotBytes();
    QByteArray file(static_cast<qsizetype>(kCodePageBlockOrder.size()) * 128 * slotBytes, '\0');
    auto* dst = reinterpret_cast<uint8_t*>(file.data());
    for (size_t b = 0; b < kCodePageBlockOrder.size(); ++b)
        RenderCodePageBlock(dst + b * 128 * static_cast<size_t>(slotBytes), kCodePageBlockOrder[b], slotBytes);
    return !StopRequested() && fw::WriteFileAtomic(path, file);
}

// Progress here counts file bytes (2 + 8 per entry + 12 per record), not slots.
QByteArray CFontMaker::BuildExtMetrics(bool withCodePages)
{
    // Made with weight 0 and no italic, so the metrics do not follow the maker's style.
    CGlyphOutlineFont aux(m_logFont.face, m_logFont.height, 0, false);
    if (!aux.IsValid())
        return {};
    RenderGlyph(u'x');
    fw::gfx::GlyphMetrics xMetrics;
    fw::gfx::TextMetrics auxText;
    aux.GetGlyphBitmap(u'x', &xMetrics, &auxText, 0, nullptr);
    const auto heightByte = static_cast<uint8_t>(m_logFont.height);
    const auto ascentByte = static_cast<uint8_t>(auxText.ascent);
    const auto xHeightByte = static_cast<uint8_t>(xMetrics.blackBoxY);

    // Full size even without code pages; their blocks then stay zero while the directory still
    // points at them.
    QByteArray file(kExtFileBytes, '\0');
    auto* p = reinterpret_cast<uint8_t*>(file.data());
    put16(p, kExtEntries);
    m_nProgress.fetch_add(2, std::memory_order_relaxed);
    for (int e = 0; e < kExtEntries; ++e) {
        uint8_t* entry = p + 2 + e * 8;
        int id = 0;
        uint32_t offset = 0;
        // Entries 0-10 are the national sets, with blocks from offset 266.
        if (e < 11) {
            id = kFirstCountry + e + 112;
            offset = static_cast<uint32_t>(kExtDirectory + e * kExtBlockBytes);
        } else if (e < 29) {
            // Ids 1 to 18; entry 11 points at 266 + 11 x 1536 = 17,162.
            id = e - 10;
            offset = static_cast<uint32_t>(kExtDirectory + e * kExtBlockBytes);
        } else {
            // Ids 19 to 22 have no block, so their offset stays 0.
            id = e - 10;
        }
        entry[0] = static_cast<uint8_t>(id);
        entry[1] = heightByte;
        entry[2] = ascentByte;
        entry[3] = xHeightByte;
        put32(entry + 4, offset);
        m_nProgress.fetch_add(8, std::memory_order_relaxed);
    }
    const auto fillBlock = [&](int block, const CodeTable128& table) {
        uint8_t* record = p + kExtDirectory + block * kExtBlockBytes;
        for (uint16_t u : table) {
            fw::gfx::GlyphMetrics gm;
            // A failed query leaves the record zero. Control codes and the space are queried too,
            // unlike in the glyph slots.
            if (u != kNoCharacter && aux.GetGlyphBitmap(u, &gm, nullptr, 0, nullptr) != fw::gfx::GlyphFace::kGdiError) {
                const int values[6] = {gm.blackBoxX, gm.blackBoxY, gm.originX, gm.originY, gm.cellIncX, gm.cellIncY};
                for (int v = 0; v < 6; ++v)
                    put16(record + 2 * v, values[v]);
            }
            // Advances for skipped characters as well, keeping record n at n x 12.
            record += 12;
            m_nProgress.fetch_add(12, std::memory_order_relaxed);
        }
    };
    for (int b = 0; b < kCountryCount; ++b)
        fillBlock(b, *NationalSetTable(kFirstCountry + b));
    if (withCodePages) {
        // Code-page blocks follow the national ones, matching directory entries from 11 on.
        for (size_t b = 0; b < kCodePageBlockOrder.size(); ++b)
            fillBlock(kCountryCount + static_cast<int>(b), *CodePageTable(kCodePageBlockOrder[b]));
    }
    return file;
}

bool CFontMaker::WriteExtMetricsFile(const QString& path, bool withCodePages)
{
    if (path.isEmpty())
        return false;
    const QByteArray file = BuildExtMetrics(withCodePages);
    return !file.isEmpty() && !StopRequested() && fw::WriteFileAtomic(path, file);
}
