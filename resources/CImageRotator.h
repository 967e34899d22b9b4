#pragma once
// Rotates and scales one 32-bit buffer into another with bilinear sampling
// in 16.16 fixed point. Only destination columns whose source position lies
// within the source plus a one-pixel border are visited; the border band is
// sampled with coverage in the fourth byte and blended over the
// destination, the inside is copied.
#include "resources/Image32Buffer.h"

class CImageRotator {
public:
    CImageRotator() { InitAngleTable(); }

    // Entry i = i × π / 180 for 0 to 360 degrees.
    void InitAngleTable();
    // a from 0 to 360: entry a; -360 to -1: minus entry -a; else 0.
    double GetRadians(int degrees) const;

    // Draws `src` turned by `angle` degrees (truncated to a whole degree;
    // positive turns clockwise on the screen), scaled by zoomX and zoomY
    // and moved by (moveX, moveY) into `dst`: the destination point
    // (src centre + move) shows the source's centre.
    void RotateScale(Image32Buffer& dst, const Image32Buffer& src, double angle, double zoomX, double zoomY,
                     double moveX, double moveY) const;

    static uint32_t BilinearSample(const Image32Buffer& picture, int64_t x, int64_t y);
    static uint32_t BilinearSampleEdge(const Image32Buffer& picture, int64_t x, int64_t y);
    static uint32_t AlphaBlendPixel(uint32_t dst, uint32_t src);

private:
    double m_angles[361] = {};
};
