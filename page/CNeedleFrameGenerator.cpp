/*
 * Turns a dial picture and a needle picture into the frames of a gauge, by rotating the needle or
 * by uncovering a growing arc of its picture. load reads both pictures and places the needle on a
 * canvas around its pivot; a list of angles or arcs is built; then, per frame, the canvas is
 * rotated or masked, cropped to the needle's size and laid over the dial. GenerateFrames writes
 * the frames as 16-bit files, while RenderFrame draws a single one. Both work in m_dial, m_needle
 * and m_canvas, and m_needle is overwritten with the cropped window, so the pictures are loaded
 * anew for each run.
 */
#include "page/CNeedleFrameGenerator.h"

#include "app/core/CMultilingual.h"
#include "fw/gfx/CDC.h"
#include "page/CPageServices.h"
#include "page/GaugeNotice.h"
#include "project/ProjectTexts.h"

#include <cerrno>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.1415926;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;
// In canvas and window this byte is a mark, not an alpha value: 0 puts the pixel inside the sweep,
// 0xFF outside.
constexpr uint32_t kFourthByte = 0xFF000000u;

// A picture row counted from the top, in a bottom-up buffer.
uint32_t* topRow(Image32Buffer& b, int y) { return b.Row(b.height - 1 - y); }
const uint32_t* topRow(const Image32Buffer& b, int y) { return b.Row(b.height - 1 - y); }

// The key with 1 taken from each of its non-zero channels: what the key
// becomes after a 5-6-5 round trip or a soft edge in many pictures.
uint32_t nearKey(uint32_t key)
{
    uint32_t near = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // A zero channel stays 0, so nothing is borrowed from its neighbour: 0xFF00FF becomes
        // 0xFE00FE.
        const uint32_t c = key >> shift & 0xFFu;
        near |= (c ? c - 1 : 0) << shift;
    }
    return near;
}

// Channels are compared one by one, as comparing whole pixels would let the highest byte decide:
// the larger of 0x102030 and 0x301020 is 0x302030.
uint32_t perChannel(uint32_t a, uint32_t b, bool larger)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t ca = a >> shift & 0xFFu;
        const uint32_t cb = b >> shift & 0xFFu;
        out |= (larger ? std::max(ca, cb) : std::min(ca, cb)) << shift;
    }
    return out;
}

// Lays `window` over `dial`; only window pixels whose fourth byte is 0 take
// part when `markedOnly` is set. The dial keeps its fourth bytes.
void compose(Image32Buffer& dial, const Image32Buffer& window, COLORREF key, uint16_t blend, bool markedOnly)
{
    // Pixels are paired by index, which needs equal sizes; otherwise the dial stays as it is and
    // is shown without a needle.
    if (!dial.HasPixels() || !window.HasPixels() || dial.width != window.width || dial.height != window.height)
        return;
    const uint32_t k = PixelFromColorRef(key);
    const uint32_t nk = nearKey(k);
    const size_t n = dial.pixels.size();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t w = window.pixels[i];
        if (markedOnly && (w & kFourthByte))
            continue;
        uint32_t& d = dial.pixels[i];
        const uint32_t rgb = w & kRgbMask;
        uint32_t result;
        // Only the copy blend looks at the key colour. The other two treat the surround like the
        // rest: black changes nothing when lightening, white nothing when darkening. A blend value
        // that is neither copy nor lighten darkens.
        if (blend == NeedleFrameParams::kBlendCopy) {
            if (rgb == k || rgb == nk)
                continue;
            result = rgb;
        } else {
            result = perChannel(d & kRgbMask, rgb, blend == NeedleFrameParams::kBlendLighten);
        }
        d = (d & kFourthByte) | result;
    }
}

// The low byte of a pixel is red and lands in the top five bits: 0x0000FF gives 0xF800, 0x00FF00
// gives 0x07E0 and 0xFF0000 gives 0x001F. The fourth byte is dropped.
uint16_t to565(uint32_t p)
{
    return uint16_t(((p & 0xFFu) >> 3) << 11 | ((p >> 8 & 0xFFu) >> 2) << 5 | ((p >> 16 & 0xFFu) >> 3));
}

// One row of composeTo565 for one blend: kept branch-free per pixel so
// that the compiler can vectorise it.
template <int Blend, bool MarkedOnly>
void composeRow(const uint32_t* d, const uint32_t* n, uint16_t* out, int w, uint32_t k, uint32_t nk)
{
    for (int x = 0; x < w; ++x) {
        const uint32_t wp = n[x];
        const uint32_t dp = d[x];
        const uint32_t rgb = wp & kRgbMask;
        uint32_t result;
        if constexpr (Blend == NeedleFrameParams::kBlendCopy) {
            // The same choice as in compose(), written as a selection instead of a skip. dp may
            // bring its fourth byte along, since to565 ignores it.
            result = (rgb != k && rgb != nk) ? rgb : dp;
        } else {
            uint32_t mixed = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t a = dp >> shift & 0xFFu;
                const uint32_t b = rgb >> shift & 0xFFu;
                mixed |= (Blend == NeedleFrameParams::kBlendLighten ? (a > b ? a : b) : (a < b ? a : b)) << shift;
            }
            result = mixed;
        }
        // Must come after the blend: a pixel outside the sweep falls back to the dial whatever the
        // blend made of it.
        if constexpr (MarkedOnly)
            result = (wp & kFourthByte) ? dp : result;
        out[x] = to565(result);
    }
}

template <bool MarkedOnly>
void composeRows(const Image32Buffer& dial, const Image32Buffer& window, uint16_t blend, std::vector<uint16_t>& frame,
                 int w, int h, uint32_t k, uint32_t nk)
{
    for (int y = 0; y < h; ++y) {
        const uint32_t* d = topRow(dial, y);
        const uint32_t* n = topRow(window, y);
        uint16_t* out = frame.data() + size_t(y) * size_t(w);
        // The blend is chosen once per row, so the pixel loop carries no test of it. Output rows
        // run from the top, unlike those of the buffers.
        if (blend == NeedleFrameParams::kBlendCopy)
            composeRow<NeedleFrameParams::kBlendCopy, MarkedOnly>(d, n, out, w, k, nk);
        else if (blend == NeedleFrameParams::kBlendLighten)
            composeRow<NeedleFrameParams::kBlendLighten, MarkedOnly>(d, n, out, w, k, nk);
        else
            composeRow<NeedleFrameParams::kBlendDarken, MarkedOnly>(d, n, out, w, k, nk);
    }
}

// compose() over a copy of the dial followed by ToPicture565, in one pass
// and without the copy: the frame loop's hot path.
void composeTo565(const Image32Buffer& dial, const Image32Buffer& window, COLORREF key, uint16_t blend,
                  bool markedOnly, std::vector<uint16_t>& frame, int w, int h)
{
    // The dial must also match the frame size, because composeRow reads w pixels from each of its
    // rows. On a mismatch the dial alone is converted, just as compose() would leave it unchanged.
    if (!dial.HasPixels() || !window.HasPixels() || dial.width != window.width || dial.height != window.height ||
        dial.width != w || dial.height != h) {
        CNeedleFrameGenerator::ToPicture565(dial, frame, w, h);
        return;
    }
    // The caller passes the same vector for frame after frame, so its memory is reused; the rows
    // below overwrite every pixel.
    frame.resize(size_t(w) * size_t(h));
    const uint32_t k = PixelFromColorRef(key);
    const uint32_t nk = nearKey(k);
    if (markedOnly)
        composeRows<true>(dial, window, blend, frame, w, h, k, nk);
    else
        composeRows<false>(dial, window, blend, frame, w, h, k, nk);
}

// The angle between (dx, dy) and the unit direction (ux, uy), in degrees.
double angleTo(double dx, double dy, double ux, double uy)
{
    // (dx, dy) must not be zero, as its length is a divisor; DirectionTable keeps the centre pixel
    // away from here.
    const double len = std::sqrt(dx * dx + dy * dy);
    // Rounding can push the cosine slightly past 1, for which acos has no result.
    const double c = std::clamp((dx * ux + dy * uy) / len, -1.0, 1.0);
    return std::acos(c) * 180 / kPi;
}

} // namespace

CNeedleFrameGenerator::CNeedleFrameGenerator() { m_rotator.InitAngleTable(); }

CNeedleFrameGenerator::~CNeedleFrameGenerator() = default;

int CNeedleFrameGenerator::ReserveFrameIds(int n) { return PageServices().ReserveIconIdRange(n); }

int CNeedleFrameGenerator::LoadPicture(const QString& path, Image32Buffer& out, bool cached)
{
    if (!cached)
        return LoadBitmap32(path, out);
    const std::shared_ptr<const Image32Buffer> picture = CachedBitmap32(path);
    if (!picture) {
        out.Clear();
        return 0;
    }
    // A copy is needed, because the cached picture is shared and read-only while m_needle is
    // overwritten later.
    out = *picture;
    return 1;
}

// Gives the side of a square that holds the picture with the pivot at its middle, taking the
// larger need of the two axes. For a length of 100, a pivot inside at 20 needs 159, at 50 needs
// 100 and at 80 needs 161; a pivot outside at -10 needs 219. The 64-bit type keeps far-off pivots
// from overflowing.
int64_t CNeedleFrameGenerator::CanvasSide(int w, int h, int px, int py)
{
    const bool inside = px >= 0 && px < w && py >= 0 && py < h;
    auto side = [inside](int64_t n, int64_t p) -> int64_t {
        if (inside) {
            if (p < n / 2)
                return 2 * (n - p) - 1;
            if (p == n / 2)
                return n;
            return 2 * p + 1;
        }
        return p < 0 ? 2 * (n - p) - 1 : 2 * p + 1;
    };
    return std::max(side(w, px), side(h, py));
}

bool CNeedleFrameGenerator::PrepareRotationCanvas(const Image32Buffer& needle, const NeedleFrameParams& params,
                                                  Image32Buffer& canvas)
{
    canvas.Clear();
    if (!needle.HasPixels())
        return false;
    const int w = needle.width;
    const int h = needle.height;
    const int px = params.nPivotX;
    const int py = params.nPivotY;
    // With the pivot already in the middle the picture serves as its own canvas. It need not be
    // square then, and its fourth bytes are the picture's own until MakeSweepMask sets them.
    if (px == w / 2 && py == h / 2) {
        canvas = needle;
        return true;
    }
    const int64_t side = CanvasSide(w, h, px, py);
    if (side < w || side < h || side > kMaxCanvasSide)
        return false;
    const int S = int(side);
    canvas.Allocate(S, S);
    // The surround gets the key colour, so that a copy blend skips it, and the mark for outside
    // the sweep.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), kFourthByte | PixelFromColorRef(params.crNeedleKey));

    const int half = S / 2;
    const bool inside = px >= 0 && px < w && py >= 0 && py < h;
    int a;
    int b;
    // The clamps keep the picture from running off the canvas sideways. A width of 100 with the
    // pivot at 20 gives S = 159, half = 79 and a = 21, so it fills columns 58 to 157.
    if (half < w || half < h) {
        a = std::min(std::max(px, w - half), half);
        b = std::min(std::max(py, h - half), half);
    } else if (inside) {
        a = std::clamp(px, 0, w);
        b = std::clamp(py, 0, h);
    } else {
        // A pivot off the picture stays where it is, so that the picture
        // keeps its place about it; what then falls beyond the canvas edge
        // is left out.
        a = px;
        b = py;
    }
    // Picture pixel (a, b) lands on canvas column half, row S - half.
    const int64_t x0 = int64_t(half) - a;
    // For an odd S this row is one below half. CropToNeedle starts from the same expression, so
    // the two must be changed together.
    const int64_t y0 = int64_t(S - half) - b;
    for (int y = 0; y < h; ++y) {
        const int64_t cy = y0 + y;
        if (cy < 0 || cy >= S)
            continue;
        const uint32_t* from = topRow(needle, y);
        uint32_t* to = topRow(canvas, int(cy));
        for (int x = 0; x < w; ++x) {
            const int64_t cx = x0 + x;
            if (cx >= 0 && cx < S)
                to[cx] = from[x];
        }
    }
    return true;
}

// Fills dAngles with one needle angle per frame, reduced to below 360. It may also raise
// wStartAngle or wEndAngle by 360 in the caller's record; running it again on that record takes
// the same range and gives the same list.
void CNeedleFrameGenerator::BuildRotateAngles(NeedleFrameParams& p)
{
    p.wCount = 0;
    auto store = [&p](double angle) {
        // Angles beyond the capacity of the array are dropped without notice.
        if (p.wCount < NeedleFrameParams::kMaxAngles)
            p.dAngles[p.wCount++] = std::fmod(angle, 360.0);
    };
    double start = p.wStartAngle;
    double end = p.wEndAngle;
    if (p.wSteps == 0) {
        // No steps: the gauge has the one frame at its start.
        p.dStep = 0;
        store(start);
        return;
    }
    if (p.wDirection == NeedleFrameParams::kClockwise) {
        // Passing through 0 is made a plain rising range: 300 to 60 in 6 steps becomes 300 to 420
        // with a step of 20, stored as 300, 320, 340, 0, 20, 40, 60. Equal angles mean a full turn
        // in this direction.
        if (start >= end) {
            end += 360;
            p.wEndAngle = uint16_t(end);
        }
        p.dStep = (end - start) / p.wSteps;
        for (int i = 0; i <= 360; ++i) {
            const double a = start + i * p.dStep;
            // The list closes with the end angle itself instead of a computed sum, so the needle
            // stops exactly there.
            if (a >= end) {
                store(end);
                return;
            }
            store(a);
        }
        return;
    }
    if (end < start) {
        p.dStep = (start - end) / p.wSteps;
        for (int j = 0; j <= 360; ++j) {
            const double c = start - j * p.dStep;
            if (c <= end) {
                store(end);
                return;
            }
            store(c);
        }
        return;
    }
    // Unlike clockwise, equal angles here give a single frame and no full turn.
    if (start == end) {
        store(start);
        return;
    }
    // Counter-clockwise through 0: 60 down to 300 in 6 steps becomes 420 down to 300, stored as
    // 60, 40, 20, 0, 340, 320, 300.
    start += 360;
    p.wStartAngle = uint16_t(start);
    p.dStep = (start - end) / p.wSteps;
    for (int i = 0; i < 360; ++i) {
        const double c = start - i * p.dStep;
        if (c <= end) {
            store(end);
            return;
        }
        store(c);
    }
}

// Fills dArcs with arcs that share the start angle and grow step by step. The frame without an arc
// is the bare dial, which callers add themselves, so counting begins at 1. Unlike
// BuildRotateAngles it leaves the start and end angles of the record alone.
void CNeedleFrameGenerator::BuildSweepAngles(NeedleFrameParams& p)
{
    p.wCount = 0;
    auto store = [&p](double from, double to) {
        if (p.wCount < NeedleFrameParams::kMaxArcs) {
            p.dArcs[p.wCount][0] = from;
            p.dArcs[p.wCount][1] = to;
            ++p.wCount;
        }
    };
    if (p.wSteps == 0) {
        // No steps: only the dial frame.
        p.dStep = 0;
        return;
    }
    const double start = p.wStartAngle;
    const double end = p.wEndAngle;
    if (p.wDirection == NeedleFrameParams::kClockwise) {
        // From 300 to 60 in 4 steps b is 420 and the step 30, giving the arcs 300-330, 300-0,
        // 300-30 and 300-60. With start equal to end the last arc has equal ends, which
        // MakeSweepMask reads as the full circle.
        const double b = start < end ? end : end + 360;
        p.dStep = (b - start) / p.wSteps;
        for (int i = 1; i <= 360; ++i) {
            const double to = start + i * p.dStep;
            if (to >= b) {
                store(start, end);
                return;
            }
            store(start, std::fmod(to, 360.0));
        }
        return;
    }
    // Counter-clockwise the arc grows backwards, so its moving edge comes first and the start
    // angle second: 60 down to 300 in 4 steps gives 30-60, 0-60, 330-60 and 300-60.
    const double a = end;
    const double b = end >= start ? start + 360 : start;
    p.dStep = (b - a) / p.wSteps;
    for (int i = 1; i <= 360; ++i) {
        const double from = b - i * p.dStep;
        if (from <= end) {
            store(end, start);
            return;
        }
        store(std::fmod(from, 360.0), start);
    }
}

// Gives each pixel its direction from the centre, clockwise from the top, with rows counted from
// the top. It depends on the size alone, so one table serves all arcs of a run.
std::vector<float> CNeedleFrameGenerator::DirectionTable(int width, int height)
{
    std::vector<float> d(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    const int cx = width / 2;
    const int cy = height / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x - cx;
            const double dy = y - cy;
            const bool centre = dx == 0 && dy == 0;
            double angle;
            // Each quadrant is measured from the axis where it begins, because acos cannot tell
            // left from right. Straight up gives 0, right 90, down 180 and left 270.
            if (y < cy && x >= cx)
                angle = angleTo(dx, dy, 0, -1);
            else if (y < cy)
                angle = 270 + angleTo(dx, dy, -1, 0);
            else if (x < cx)
                angle = 180 + angleTo(dx, dy, 0, 1);
            else
                angle = 90 + (centre ? -1 : angleTo(dx, dy, 1, 0));
            d[size_t(y) * size_t(width) + size_t(x)] = float(angle);
        }
    return d;
}

void CNeedleFrameGenerator::MakeSweepMask(Image32Buffer& canvas, const std::vector<float>& directions, double from,
                                          double to)
{
    if (!canvas.HasPixels() || directions.size() != canvas.pixels.size())
        return;
    const double f = std::fmod(from, 360.0);
    double t = std::fmod(to, 360.0);
    // An arc through 0 is carried past 360, and pixel directions below its start follow. For 300
    // to 60, t is 420: direction 30 counts as 390 and is inside, 200 counts as 560 and is outside.
    if (f >= t)
        t += 360;
    for (int y = 0; y < canvas.height; ++y) {
        uint32_t* row = topRow(canvas, y);
        const float* dir = directions.data() + size_t(y) * size_t(canvas.width);
        for (int x = 0; x < canvas.width; ++x) {
            double d = dir[x];
            if (d < f)
                d += 360;
            // The slack keeps pixels at the arc's end inside despite the rounding of acos, the
            // float table and the shortened pi.
            const bool inside = d - f >= -0.001 && d - t <= 0.001;
            // Marks are set and cleared alike while colours stay, so one canvas can be masked for
            // arc after arc without a reset.
            row[x] = (row[x] & kRgbMask) | (inside ? 0u : kFourthByte);
        }
    }
}

bool CNeedleFrameGenerator::CropToNeedle(const Image32Buffer& canvas, const NeedleFrameParams& params,
                                         Image32Buffer& window)
{
    const int W = params.nWidth;
    const int H = params.nHeight;
    if (!canvas.HasPixels() || W <= 0 || H <= 0 || W > canvas.width || H > canvas.height)
        return false;
    // Callers pass m_needle, which after load already has this size, so normally nothing is
    // allocated per frame. The canvas must be another buffer, as the window is filled before the
    // canvas is read.
    if (window.width != W || window.height != H || window.pixels.size() != size_t(W) * size_t(H))
        window.Allocate(W, H);
    // Window pixels beyond the canvas show the needle's background and take
    // part in no sweep, as the canvas around the picture does.
    std::fill(window.pixels.begin(), window.pixels.end(), kFourthByte | PixelFromColorRef(params.crNeedleKey));
    const int64_t x0 = int64_t(canvas.width / 2) - params.nPivotX;
    // Undoes the placement made in PrepareRotationCanvas. The odd-height term makes up for the
    // extra row there: a picture 101 high with its pivot at 50 gives 51 - 50 - 1 = 0.
    const int64_t y0 = int64_t(canvas.height - canvas.height / 2) - params.nPivotY - (H % 2);
    // The columns that exist in both buffers are worked out once for all rows: with x0 = -5
    // copying starts at window column 5. If there are none, the window stays plain background and
    // still counts as a success.
    const int64_t xFirst = std::max<int64_t>(0, -x0);
    const int64_t xEnd = std::min<int64_t>(W, int64_t(canvas.width) - x0);
    if (xFirst >= xEnd)
        return true;
    for (int y = 0; y < H; ++y) {
        const int64_t cy = y0 + y;
        if (cy < 0 || cy >= canvas.height)
            continue;
        const uint32_t* from = topRow(canvas, int(cy)) + (x0 + xFirst);
        uint32_t* to = topRow(window, y) + xFirst;
        std::copy(from, from + (xEnd - xFirst), to);
    }
    return true;
}

void CNeedleFrameGenerator::ComposeRotated(Image32Buffer& dial, const Image32Buffer& window, COLORREF key,
                                           uint16_t blend)
{
    compose(dial, window, key, blend, false);
}

void CNeedleFrameGenerator::ComposeSwept(Image32Buffer& dial, const Image32Buffer& window, COLORREF key,
                                         uint16_t blend)
{
    compose(dial, window, key, blend, true);
}

void CNeedleFrameGenerator::ToPicture565(const Image32Buffer& picture, std::vector<uint16_t>& frame, int w, int h)
{
    // Zeroed first, so whatever a smaller dial does not cover comes out black.
    frame.assign(size_t(std::max(w, 0)) * size_t(std::max(h, 0)), 0);
    // A dial of another size than the needle gives its top-left part.
    const int cw = std::min(w, picture.width);
    const int ch = std::min(h, picture.height);
    for (int y = 0; y < ch; ++y) {
        const uint32_t* from = topRow(picture, y);
        uint16_t* to = frame.data() + size_t(y) * size_t(w);
        for (int x = 0; x < cw; ++x)
            to[x] = to565(from[x]);
    }
}

bool CNeedleFrameGenerator::WriteFrameFile(const QString& folder, const std::vector<uint16_t>& frame, int w, int h,
                                           int id)
{
    // Width and height are stored in two bytes each, hence the upper bound.
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF || frame.size() != size_t(w) * size_t(h))
        return false;
    // No folder (a preview's record) is no place: never the working folder.
    if (folder.isEmpty())
        return true;
    // Six bytes of header and two per pixel: 100 by 50 makes 10006 bytes. The header holds its
    // sizes high byte first (300 is 01 2C), while the pixels are written low byte first.
    QByteArray bytes(6 + qsizetype(frame.size()) * 2, '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    out[0] = uint8_t(w >> 8);
    out[1] = uint8_t(w);
    out[2] = uint8_t(h >> 8);
    out[3] = uint8_t(h);
    out[4] = 0;
    out[5] = 1;
    qToLittleEndian<quint16>(frame.data(), qsizetype(frame.size()), out + 6);
    QFile file(folder + QString::asprintf("DI%04d.bin", id));
    // Cleared so that an old error is not reported as the reason for this failure; if the calls
    // below set none, EIO stands in.
    errno = 0;
    // The flush belongs to the test, because QFile buffers and a full disk may show only then.
    const bool written = file.open(QIODevice::ReadWrite | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                         file.flush();
    if (written)
        return true;
    // The reason of the call that just failed.
    const int reason = errno != 0 ? errno : EIO;
    const QString saved = PageServices().SavedPath(file.fileName());
    const QString why = FailureReasonText(reason);
    file.close();
    PageServices().PrintOutput(PageOutputLine(OutputText::NeedleFrameNotWritten, {saved, why}));
    return false;
}

bool CNeedleFrameGenerator::load(NeedleFrameParams& params, const QString& dialPath, const QString& needlePath,
                                 bool cached)
{
    if (dialPath.isEmpty() || needlePath.isEmpty())
        return false;
    if (!LoadPicture(dialPath, m_dial, cached) || !LoadPicture(needlePath, m_needle, cached))
        return false;
    // The frame takes the needle picture's size, not the dial's; the later steps read it from the
    // record.
    params.nWidth = m_needle.width;
    params.nHeight = m_needle.height;
    // PrepareRotationCanvas would refuse this as well, but without a word; testing here lets the
    // user be told why.
    if (CanvasSide(m_needle.width, m_needle.height, params.nPivotX, params.nPivotY) > kMaxCanvasSide) {
        ReportGaugeNotice(OutputText::NeedlePivotTooFar,
                          {QString::number(params.nPivotX), QString::number(params.nPivotY),
                           QString::number(m_needle.width), QString::number(m_needle.height)});
        return false;
    }
    if (params.wSteps == 0)
        ReportGaugeNotice(OutputText::NeedleGaugeWithoutSteps);
    return PrepareRotationCanvas(m_needle, params, m_canvas);
}

void CNeedleFrameGenerator::release()
{
    m_dial.Clear();
    m_needle.Clear();
    m_canvas.Clear();
}

// Returns the id of the first frame, -1 when nothing could be made, or kFramesNotWritten when a
// file could not be written; files written before that point stay in the folder.
int CNeedleFrameGenerator::GenerateFrames(NeedleFrameParams& params, const QString& dialPath,
                                          const QString& needlePath)
{
    if (params.wMode != NeedleFrameParams::kModeRotate && params.wMode != NeedleFrameParams::kModeSweep)
        return -1;
    if (!load(params, dialPath, needlePath)) {
        release();
        return -1;
    }
    const int w = params.nWidth;
    const int h = params.nHeight;
    std::vector<uint16_t> frame;
    int first = -1;

    if (params.wMode == NeedleFrameParams::kModeRotate) {
        Image32Buffer target;
        target.Allocate(m_canvas.width, m_canvas.height);
        BuildRotateAngles(params);
        // Ids are reserved as one run, so frame j is first + j. A negative answer skips the loop
        // and is returned.
        first = ReserveFrameIds(params.wCount);
        bool firstCut = false;
        // True when cropping would copy the canvas unchanged, that is with equal sizes and both
        // offsets of CropToNeedle at 0; the copy is then saved for every frame.
        const bool windowIsCanvas = m_canvas.width == w && m_canvas.height == h &&
                                    m_canvas.width / 2 - params.nPivotX == 0 &&
                                    m_canvas.height - m_canvas.height / 2 - params.nPivotY - (h % 2) == 0;
        for (int j = 0; first >= 0 && j < params.wCount; ++j) {
            // Refilled for each angle, so that no needle of the frame before can remain.
            std::fill(target.pixels.begin(), target.pixels.end(), PixelFromColorRef(params.crNeedleKey));
            m_rotator.RotateScale(target, m_canvas, params.dAngles[j], 1, 1, 0, 0);
            // A canvas that is the needle picture itself is its own window.
            const Image32Buffer* window = &target;
            if (!windowIsCanvas) {
                // The needle picture is no longer needed, as the canvas holds it, so its buffer
                // takes the window.
                if (!CropToNeedle(target, params, m_needle))
                    continue;
                window = &m_needle;
            }
            if (j == 0)
                firstCut = true;
            composeTo565(m_dial, *window, params.crNeedleKey, params.wBlend, false, frame, w, h);
            if (!WriteFrameFile(params.strOutputDir, frame, w, h, first + j)) {
                release();
                return kFramesNotWritten;
            }
        }
        // Cropping succeeds or fails by the sizes alone, so a failure in the first frame holds for
        // the others and the run counts as failed.
        if (!firstCut)
            first = -1;
    } else {
        BuildSweepAngles(params);
        // One id more than there are arcs: the first belongs to the bare dial, and arc k follows
        // at first + 1 + k.
        first = ReserveFrameIds(params.wCount + 1);
        if (first >= 0) {
            ToPicture565(m_dial, frame, w, h);
            if (!WriteFrameFile(params.strOutputDir, frame, w, h, first)) {
                release();
                return kFramesNotWritten;
            }
            const std::vector<float> directions = DirectionTable(m_canvas.width, m_canvas.height);
            for (int k = 0; k < params.wCount; ++k) {
                MakeSweepMask(m_canvas, directions, params.dArcs[k][0], params.dArcs[k][1]);
                if (!CropToNeedle(m_canvas, params, m_needle))
                    continue;
                composeTo565(m_dial, m_needle, params.crNeedleKey, params.wBlend, true, frame, w, h);
                if (!WriteFrameFile(params.strOutputDir, frame, w, h, first + 1 + k)) {
                    release();
                    return kFramesNotWritten;
                }
            }
            // Raised to include the dial frame, so that in both modes wCount ends as the number of
            // frames.
            params.wCount = uint16_t(params.wCount + 1);
        }
    }
    release();
    return first;
}

void CNeedleFrameGenerator::RenderFrame(fw::gfx::CDC* dc, NeedleFrameParams& params, unsigned index,
                                        const QString& dialPath, const QString& needlePath)
{
    if (!dc || index > 359)
        return;
    if (params.wMode != NeedleFrameParams::kModeRotate && params.wMode != NeedleFrameParams::kModeSweep)
        return;
    // Reads through the picture cache, unlike GenerateFrames, so that repeated drawing need not
    // load the files each time.
    if (!load(params, dialPath, needlePath, true)) {
        release();
        return;
    }
    Image32Buffer composed;
    bool draw = false;
    if (params.wMode == NeedleFrameParams::kModeRotate) {
        BuildRotateAngles(params);
        // An index past the last angle draws nothing.
        if (index < params.wCount) {
            Image32Buffer target;
            target.Allocate(m_canvas.width, m_canvas.height);
            std::fill(target.pixels.begin(), target.pixels.end(), PixelFromColorRef(params.crNeedleKey));
            m_rotator.RotateScale(target, m_canvas, params.dAngles[index], 1, 1, 0, 0);
            if (CropToNeedle(target, params, m_needle)) {
                // Composed on a 32-bit copy of the dial, so the drawn frame does not go through
                // the 5-6-5 reduction of the written files.
                composed = m_dial;
                ComposeRotated(composed, m_needle, params.crNeedleKey, params.wBlend);
                draw = true;
            }
        }
    } else if (index == 0) {
        composed = m_dial;
        draw = true;
    } else {
        BuildSweepAngles(params);
        // Index 0 was the dial, so arc i sits at i - 1 and an index equal to wCount is still
        // valid; wCount is not raised here as it is in GenerateFrames.
        if (index <= params.wCount) {
            MakeSweepMask(m_canvas, DirectionTable(m_canvas.width, m_canvas.height), params.dArcs[index - 1][0],
                          params.dArcs[index - 1][1]);
            if (CropToNeedle(m_canvas, params, m_needle)) {
                composed = m_dial;
                ComposeSwept(composed, m_needle, params.crNeedleKey, params.wBlend);
                draw = true;
            }
        }
    }
    if (draw)
        DrawImage32(&dc->Painter(), composed, params.nDrawX, params.nDrawY);
    release();
}
