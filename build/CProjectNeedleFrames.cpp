/*
 * Turns an element and a set of whole-number arguments into a parameter record and runs the needle
 * frame generator on it. GenerateNeedleFrames looks up the two picture paths, returns -1 when
 * there is no output folder, and otherwise has FillParams write straight into the generator's own
 * record before the run. The generator lives for one call, so nothing carries over to the next.
 */
#include "build/CProjectNeedleFrames.h"

#include "page/CNeedleFrameGenerator.h"
#include "page/CPageElement.h"
#include "page/CPageServices.h"

#include <memory>

void CProjectNeedleFrames::FillParams(const CPageElement& e, int frameWidth, int frameHeight, int count,
                                      int direction, int startAngle, int endAngle, NeedleFrameParams& params)
{
    params.wMode = uint16_t(e.m_nReturnFlag);
    params.wDirection = uint16_t(direction);
    params.dStep = 0;
    // The steps are the low 16 bits of the value range.
    params.wSteps = uint16_t(count);
    params.wCount = 0;
    params.crNeedleKey = e.m_FontColor;
    params.nWidth = frameWidth;
    params.nHeight = frameHeight;
    // The pivot comes from the element's dot size fields, which serve here as its x and y.
    params.nPivotX = e.m_DotWidth;
    params.nPivotY = e.m_DotHeight;
    params.strOutputDir = PageServices().GetModuleOutputDir();
    // The blend name sits in the date format field. The comparison is case-sensitive, so "lighten"
    // falls through to a plain copy like any other text.
    if (e.m_strDateFormat == QLatin1String("Lighten"))
        params.wBlend = NeedleFrameParams::kBlendLighten;
    else if (e.m_strDateFormat == QLatin1String("Darken"))
        params.wBlend = NeedleFrameParams::kBlendDarken;
    else
        params.wBlend = NeedleFrameParams::kBlendCopy;
    // The casts keep the low 16 bits, so a start of -45 is stored as 65491.
    params.wStartAngle = uint16_t(startAngle);
    params.wEndAngle = uint16_t(endAngle);
}

int CProjectNeedleFrames::GenerateNeedleFrames(const CPageElement& element, int frameWidth, int frameHeight,
                                               int count, int direction, int startAngle, int endAngle)
{
    const QString dial = CPageElement::GaugePicturePath(element.m_strIcon);
    const QString needle = CPageElement::GaugePicturePath(element.m_strTitle);
    // Without a module output folder (no project) there is nowhere to write.
    if (PageServices().GetModuleOutputDir().isEmpty())
        return -1;
    // The record holds two tables of several kilobytes: not on the stack.
    auto generator = std::make_unique<CNeedleFrameGenerator>();
    FillParams(element, frameWidth, frameHeight, count, direction, startAngle, endAngle, generator->m_params);
    return generator->GenerateFrames(generator->m_params, dial, needle);
}
