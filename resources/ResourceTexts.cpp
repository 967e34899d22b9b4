/*
 * Fetches output lines from the UI text table by slot and fills their markers; the longer helpers
 * build whole refusal messages on top of ResourceText.
 */
#include "resources/ResourceTexts.h"

#include "app/core/TextTable.h"
#include "fw/gfx/ImageIO.h"
#include "project/ProjectTexts.h"

QString ResourceText(OutputTextSlot slot) { return UiTexts().Output(slot); }

QString ResourceText(OutputTextSlot slot, const QString& argument)
{
    return FillTextMarkers(ResourceText(slot), {argument});
}

QString ImageTooLargeText(const QString& path, const QSize& size, int maxWidth, int maxHeight, qint64 maxPixels)
{
    // The values stand in the order in which the text names them.
    return FillTextMarkers(ResourceText(kTextImageTooLargeNamed),
                           {path, QString::number(size.width()), QString::number(size.height()),
                            QString::number(maxWidth), QString::number(maxHeight), QString::number(maxPixels)});
}

QString PictureCutShortText(const QString& path) { return ResourceText(kTextPictureCutShort, path); }

QString PictureRefusedText(const QString& why) { return ResourceText(kTextCannotImport) + why; }

bool IsCutShortPicture(const QString& path, const QImage& first)
{
    // The file itself is examined only when a first frame was decoded.
    return first.isNull() || fw::gfx::IsCutShortPicture(path);
}
