#pragma once
// The needle frames of a compiled style-4 tachometer, made by the needle
// frame generator from the element's dial and needle pictures of the
// project's icon table and written as module icons "DI%04d.bin" into the
// project's module output folder, under icon numbers the project reserves.
// Every page builder uses one unless another maker is set.
#include "build/CPageRecordBuilder.h"

struct NeedleFrameParams;

class CProjectNeedleFrames : public CNeedleFrameMaker {
public:
    int GenerateNeedleFrames(const CPageElement& element, int frameWidth, int frameHeight, int count, int direction,
                             int startAngle, int endAngle) override;

    // The generator's parameters for the element, as the compile fills
    // them: mode, direction, steps, blend, pivot, frame size, needle key,
    // output folder and the whole-degree angles.
    static void FillParams(const CPageElement& element, int frameWidth, int frameHeight, int count, int direction,
                           int startAngle, int endAngle, NeedleFrameParams& params);
};
