#pragma once
// The parameters of Tachometer styles 0 to 3, with the fields of the
// module's Tachometer record: the preview fills them from the element at
// each drawing (the fields only the module uses stay zero). Angles are
// tenths of a degree, 0 at 12 o'clock, clockwise; colours are RGB565.
#include <array>
#include <cstdint>

struct TachometerRecord {
    static constexpr int kMaxColors = 26;

    // Common part.
    int16_t x = 0; // the element's memory canvas: 0, 0
    int16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t direction = 0; // non-zero: clockwise
    uint16_t startAngle = 0;
    uint16_t endAngle = 0;
    uint8_t style = 0;
    uint16_t pivotX = 0;
    uint16_t pivotY = 0;
    int64_t maximum = 0;
    int64_t minimum = 0;

    // Style 0: dial, scale, labels and a polygon needle.
    uint8_t showDial = 0;
    uint16_t discRadius = 0;
    uint16_t scaleRadius = 0;
    uint8_t noDisc = 0;
    uint16_t discColor = 0;
    uint8_t needleShape = 0;
    uint16_t capColor = 0;
    uint16_t needleColor = 0;
    uint16_t majorTickColor = 0;
    uint16_t majorTickWidth = 0;
    uint16_t majorCount = 0;
    uint16_t minorTickColor = 0;
    uint16_t minorTickWidth = 0;
    uint16_t minorsPerMajor = 0;
    uint16_t labelColor = 0;
    uint16_t labelFontId = 0;
    int32_t labelStart = 0;
    int32_t labelEnd = 0;
    uint8_t noMinorTicks = 0;
    uint8_t noLabels = 0;
    uint16_t needleLength = 0; // 0: the style's default lengths
    uint16_t majorTickLength = 0;
    uint16_t minorTickLength = 0;

    // Style 1: a ring filled up to the value.
    uint8_t gradient = 0;
    uint16_t innerRadius = 0;
    uint16_t outerRadius = 0;
    uint16_t borderWidth = 0;
    uint16_t gapLength = 0;     // tenths
    uint16_t segmentLength = 0; // tenths
    uint16_t noFill = 0;
    uint16_t borderColor = 0;
    uint8_t colorCount = 0;
    std::array<uint16_t, kMaxColors> colors{};

    // Styles 2 and 3: a picture turned or revealed by a sector.
    uint8_t keyFlag = 0;
    uint16_t picturePivotX = 0;
    uint16_t picturePivotY = 0;
    uint16_t pictureId = 0;
};
