// Feeds arbitrary bytes, as a page file of a project, to the resolution
// converter's page step: the page read, every element's place (and its
// pop-up parts') scaled, and the page written as a new file. The first
// byte picks the factors; the rest is the page file. Any crash, overflow
// or leak is a finding, and so is a page written whose places are not the
// scaled places of the page read, or one refused without a reason or with
// a file left behind.
#include "FuzzResize.h"
#include "FuzzSupport.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "dialogs/CResolutionConverter.h"
#include "page/CPageElement.h"
#include "page/ElementType.h"
#include "project/ProjectStamp.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Every place the step scales, in order.
QList<CRect> places(CWorkArea& page)
{
    QList<CRect> list;
    // The pop-up title and window of a key are scaled with it.
    for (CPageElement* e : page.m_elementTable.GetElementList()) {
        list << e->m_rect;
        if ((e->m_elementType != kTypeTouchKey && e->m_elementType != kTypeVirtualKey) || !e->HasPipChildren())
            continue;
        if (e->PipTitle())
            list << e->PipTitle()->m_rect;
        if (e->PipWindow())
            list << e->PipWindow()->m_rect;
    }
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    fuzz::Setup();
    static const QString folder = fuzz::FreshFolder();
    const QString source = folder + QStringLiteral("PG0000"), target = folder + QStringLiteral("out");
    fuzz::WriteFile(source, fuzz::Bytes(data + 1, size - 1));
    QFile::remove(target);

    ResolutionConversionPlan plan;
    plan.scaleX = fuzz::kResizeFactors[data[0] & 7].x;
    plan.scaleY = fuzz::kResizeFactors[data[0] & 7].y;
    plan.projectVersion = plan.newProjectVersion = stamp::kCurrent;
    const CResolutionConverter converter(plan);
    QString error;
    if (!converter.ConvertPage(source, target, &error)) {
        if (error.isEmpty() || QFileInfo::exists(target))
            abort();
        return 0;
    }
    CWorkArea before, after;
    if (!LoadPageFile(source, plan.projectVersion, before) || !LoadPageFile(target, plan.newProjectVersion, after))
        abort();
    const QList<CRect> old = places(before), scaled = places(after);
    if (old.size() != scaled.size())
        abort();
    for (qsizetype i = 0; i < old.size(); ++i)
        if (!CResolutionConverter::FitsScaled(old[i], plan.scaleX, plan.scaleY) ||
            CResolutionConverter::ScaleRect(old[i], plan.scaleX, plan.scaleY) != scaled[i])
            abort();
    return 0;
}
