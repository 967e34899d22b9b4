#pragma once
// The pictures of a blended picture Tachometer: one frame per value step,
// made from a dial picture and a needle (or fill) picture of the same size.
// Mode 1 turns the needle about its pivot to each step's angle and lays it
// over the dial; mode 2 shows the part of the fill picture inside the
// sector passed so far (frame 0 is the dial alone). The build writes every
// frame as a module icon "DI%04d.bin" under icon numbers reserved through
// the project; the page preview draws the one frame of the value.
//
// Angles are whole degrees, 0 at 12 o'clock, growing clockwise.
#include "resources/CImageRotator.h"
#include "resources/Image32Buffer.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace fw::gfx {
class CDC;
}

using COLORREF = uint32_t; // 0x00BBGGRR

// One job's parameters, in the original record's order.
struct NeedleFrameParams {
    static constexpr int kMaxAngles = 361;
    static constexpr int kMaxArcs = 360;
    enum : uint16_t { kModeRotate = 1, kModeSweep = 2 };
    enum : uint16_t { kClockwise = 3, kAnticlockwise = 4 };
    enum : uint16_t { kBlendCopy = 16, kBlendDarken = 17, kBlendLighten = 18 };

    uint16_t wMode = 0;       // 1 rotate, 2 sweep; other values make no frames
    uint16_t wDirection = 0;  // 3 clockwise, anything else anticlockwise
    uint16_t wStartAngle = 0; // the table builders may add 360
    uint16_t wEndAngle = 0;   // may exceed 360; the table builders may add 360
    double dStep = 0;         // degrees per step, set by the table builders
    uint16_t wBlend = 0;      // 16 copy with key, 18 lighten, other darken
    uint16_t wSteps = 0;      // steps from start to end: the value range
    uint16_t wCount = 0;      // entries the last table builder made
    double dAngles[kMaxAngles] = {};  // rotate: the angle of frame j, 0 <= a < 360
    double dArcs[kMaxArcs][2] = {};   // sweep: (from, to) of frame j + 1
    int nPivotX = 0;          // in needle-picture pixels, from the left
    int nPivotY = 0;          // from the top
    int nWidth = 0;           // frame size; set to the needle picture's
    int nHeight = 0;
    COLORREF crNeedleKey = 0; // the needle picture's background
    QString strOutputDir;     // ends with "/"; empty for previews
    int nDrawX = 0;           // where RenderFrame draws
    int nDrawY = 0;
};

class CNeedleFrameGenerator {
public:
    // The largest rotation canvas side; a pivot farther out than this
    // allows makes no frames.
    static constexpr int kMaxCanvasSide = 4096;

    CNeedleFrameGenerator();
    ~CNeedleFrameGenerator();
    CNeedleFrameGenerator(const CNeedleFrameGenerator&) = delete;
    CNeedleFrameGenerator& operator=(const CNeedleFrameGenerator&) = delete;

    // GenerateFrames' result when a frame's file could not be written (an
    // error line naming it is printed).
    static constexpr int kFramesNotWritten = -2;

    // Writes every frame of the job into params.strOutputDir; the number
    // of the first frame's icon, -1 when nothing could be made, or
    // kFramesNotWritten. The record keeps the count, step and angles the
    // table builder left.
    int GenerateFrames(NeedleFrameParams& params, const QString& dialPath, const QString& needlePath);
    // Draws frame `index` at (nDrawX, nDrawY) in its own size; nothing when
    // it cannot be made.
    void RenderFrame(fw::gfx::CDC* dc, NeedleFrameParams& params, unsigned index, const QString& dialPath,
                     const QString& needlePath);

    // The record the build fills before GenerateFrames.
    NeedleFrameParams m_params;

    // ---- The steps of the pipeline ----
    // Side of the square rotation canvas that keeps a needle of w × h
    // turning about (px, py) on it; 64-bit so that no pivot overflows.
    static int64_t CanvasSide(int w, int h, int px, int py);
    // The needle on a canvas with its pivot at the centre (a plain copy
    // when the pivot is the picture's centre); false when no canvas fits.
    static bool PrepareRotationCanvas(const Image32Buffer& needle, const NeedleFrameParams& params,
                                      Image32Buffer& canvas);
    static void BuildRotateAngles(NeedleFrameParams& params);
    static void BuildSweepAngles(NeedleFrameParams& params);
    // Fourth byte 0 on every canvas pixel inside the clockwise arc from
    // `from` to `to` about the canvas centre, 255 elsewhere. `directions`
    // holds each pixel's direction (DirectionTable), rows from the top.
    static void MakeSweepMask(Image32Buffer& canvas, const std::vector<float>& directions, double from, double to);
    // Direction in degrees of each canvas pixel from the canvas centre,
    // rows from the top (89 for the centre itself).
    static std::vector<float> DirectionTable(int width, int height);
    // The needle-size window of the canvas with the pivot back in place.
    static bool CropToNeedle(const Image32Buffer& canvas, const NeedleFrameParams& params, Image32Buffer& window);
    static void ComposeRotated(Image32Buffer& dial, const Image32Buffer& window, COLORREF key, uint16_t blend);
    static void ComposeSwept(Image32Buffer& dial, const Image32Buffer& window, COLORREF key, uint16_t blend);
    // The composed picture as w × h module pixels, rows from the top.
    static void ToPicture565(const Image32Buffer& picture, std::vector<uint16_t>& frame, int w, int h);
    // Writes frame `id` as "DI%04d.bin" into `folder`; nothing for an empty
    // folder (a preview's record). False, with an error line naming the
    // file, when the file cannot be opened or not all of it is written.
    static bool WriteFrameFile(const QString& folder, const std::vector<uint16_t>& frame, int w, int h, int id);

private:
    static int ReserveFrameIds(int n);
    static int LoadPicture(const QString& path, Image32Buffer& out, bool cached = false);
    // Steps common to both operations: the pictures, the frame size and the
    // canvas; false when any of them fails.
    // `cached`: the pictures come from the decoded-bitmap cache (the
    // preview, which renders a frame at every paint).
    bool load(NeedleFrameParams& params, const QString& dialPath, const QString& needlePath, bool cached = false);
    void release();

    CImageRotator m_rotator;
    Image32Buffer m_dial;
    Image32Buffer m_needle;
    Image32Buffer m_canvas;
};
