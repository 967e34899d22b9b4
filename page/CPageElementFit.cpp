// Element sizes taken from icon pictures, icon ranges, state pictures,
// animations and QR symbols, and the key colour taken from an icon's
// corners.
#include "page/CPageElement.h"

#include "fw/files/FolderListing.h"

#include "app/core/TextTable.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureCache.h"
#include "fw/text/StrToL.h"
#include "page/CPageServices.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool noLibrary(const QString& library)
{
    return library.size() < 6 || StrToL(QStringView(library).mid(3, 3), 10) == 0;
}

// The picture's size, or invalid when it cannot be decoded. Taken from the
// picture cache, since the drawing asks again at every painting.
QSize pictureSize(const QString& path)
{
    const QImage picture = fw::gfx::CachedPicture(path);
    return picture.isNull() ? QSize() : picture.size();
}

// Gives the element the rectangle on its page: through the canvas when it
// is shown on one, so the view follows.
void placeRect(CPageElement& e, const CRect& r)
{
    if (e.GetParentArea())
        e.SetViewRect(e.PageToViewRect(r));
    else
        e.m_rect = r;
}

// Points the element at the picture file of its icon and gives the
// picture's size (invalid when it cannot be decoded); false, with the icon
// set to "None" and hidden, when the file is missing.
bool findIconPicture(CPageElement& e, QSize* size)
{
    e.m_strImage = e.IconPicturePath(e.m_strIcon, e.m_strIconLibrary);
    // The drawing asks at every painting: one status read of the cache.
    bool isFile = false;
    const QImage picture = fw::gfx::CachedPicture(e.m_strImage, &isFile);
    if (!isFile) {
        e.m_strIcon = QStringLiteral("None");
        e.m_bShowImage = 0;
        return false;
    }
    *size = picture.isNull() ? QSize() : picture.size();
    return true;
}

// No icon, in any language's words; never the number 0 read out of
// "None".
bool isNoIcon(const QString& name)
{
    return name.isEmpty() || name == QLatin1String("None") || name == QString::fromUtf8("无") ||
           name == UiTexts().Grid(5);
}

} // namespace

void CPageElement::takeRectOnScreen(CRect r)
{
    const CPageServices& services = PageServices();
    const int sw = services.ScreenWidth();
    const int sh = services.ScreenHeight();
    // Moved back onto the screen, but never past its left or top edge: a
    // picture larger than the screen starts at 0.
    const int dx = std::min(std::max(r.right - sw, 0), std::max(r.left, 0));
    const int dy = std::min(std::max(r.bottom - sh, 0), std::max(r.top, 0));
    r = CRect(r.left - dx, r.top - dy, r.right - dx, r.bottom - dy);
    placeRect(*this, r);
}

QString CPageElement::IconPicturePath(const QString& icon, const QString& library) const
{
    const CPageServices& services = PageServices();
    if (noLibrary(library)) {
        const QString file = services.GetIconFileName(icon);
        return pictureFileIn(services.GetIconsDir(), bmpFileName(file));
    }
    QString file = library + QLatin1Char('/') + icon;
    QString stored;
    if (services.FindLibraryIcon(library, StrToL(QStringView(icon).right(4), 10), &stored))
        file += stored.right(4);
    // The library's folder and picture under the names they have.
    return pictureFileIn(services.GetIconLibraryDir(), file);
}

void CPageElement::FitToIcon(QString& icon, const QString& library)
{
    if (m_elementType != kTypeStaticIcon && m_elementType != kTypeIndexedIcon && m_elementType != kTypeBitIcon)
        return;
    if (isNoIcon(icon)) {
        // Nothing to fit: the element keeps its size.
        icon = QStringLiteral("None");
        m_bShowImage = 0;
        Redraw();
        return;
    }
    QString name = icon;
    if (noLibrary(library) && library == QLatin1String("ICO000"))
        name = PageServices().GetIconNameById(StrToL(QStringView(name).mid(2, 4), 10));
    m_strImage = IconPicturePath(name, library);
    if (QFileInfo(m_strImage).isFile()) {
        const QSize size = pictureSize(m_strImage);
        if (size.isValid())
            takeRectOnScreen(CRect(m_rect.left, m_rect.top, m_rect.left + size.width(), m_rect.top + size.height()));
        m_bShowImage = 1;
    } else {
        icon.clear();
        m_strIcon = QStringLiteral("None");
        m_bShowImage = 0;
    }
    Redraw();
}

int CPageElement::FitToIconPicture()
{
    if (isNoIcon(m_strIcon))
        return 1;
    if (noLibrary(m_strIconLibrary) && m_strIconLibrary == QLatin1String("ICO000")) {
        const QString entry = PageServices().GetIconNameById(StrToL(QStringView(m_strIcon).mid(2, 4), 10));
        m_strIcon = entry.isEmpty() ? QStringLiteral("None") : entry;
    }
    QSize size;
    if (!findIconPicture(*this, &size))
        return 0;
    if (size.isValid()) {
        const CRect r(m_rect.left, m_rect.top, m_rect.left + size.width(), m_rect.top + size.height());
        if (r != m_rect)
            placeRect(*this, r);
    }
    m_bShowImage = 1;
    return 1;
}

namespace {

CPageElement::IconsOfPaint* g_iconsOfPaint = nullptr;

} // namespace

CPageElement::IconsOfPaint::IconsOfPaint() : m_outer(g_iconsOfPaint) { g_iconsOfPaint = this; }

CPageElement::IconsOfPaint::~IconsOfPaint() { g_iconsOfPaint = m_outer; }

int CPageElement::FitAndDrawStaticIcon(fw::gfx::CDC* dc)
{
    // An icon of the icons folder is found once per paint: the folder and
    // the table do not change while the page is drawn, and the picture is
    // the cache's while the cache lets none go.
    IconsOfPaint* paint = g_iconsOfPaint && fw::gfx::InPictureCachePass() && noLibrary(m_strIconLibrary) &&
                                  m_strIconLibrary != QLatin1String("ICO000")
                              ? g_iconsOfPaint
                              : nullptr;
    if (paint) {
        const auto it = paint->m_found.constFind(m_strIcon);
        if (it != paint->m_found.constEnd() && it->letGo == fw::gfx::PictureCacheLetGo()) {
            const QImage& picture = it->picture;
            const CRect r(m_rect.left, m_rect.top, m_rect.left + picture.width(), m_rect.top + picture.height());
            const bool resized = r != m_rect;
            if (resized)
                placeRect(*this, r);
            const bool samePath =
                m_strImage.constData() == it->path.constData() && m_strImage.size() == it->path.size();
            if (!samePath)
                m_strImage = it->path;
            // The drawing's clip is the element's rectangle of before; one
            // it takes from the picture narrows it further.
            if (resized) {
                dc->SaveDC();
                if (!dc->IntersectClipRect(m_rect)) {
                    dc->RestoreDC();
                    return 1;
                }
            }
            if (m_bTransBkg == -1)
                dc->TransparentBlt(m_rect.left, m_rect.top, picture, m_BkgColor);
            else
                dc->BitBlt(m_rect.left, m_rect.top, picture, picture.rect());
            if (resized)
                dc->RestoreDC();
            else if (samePath)
                ++paint->m_unchanged;
            return 1;
        }
    }
    if (!FitToIconPicture())
        return 0;
    CPageServices& services = PageServices();
    CPoint origin(0, 0);
    const int id = services.GetIconIdByName(m_strIconLibrary, m_strIcon);
    DrawIconImage(dc, id, m_strIconLibrary, &origin, 0, 1);
    if (!paint || isNoIcon(m_strIcon))
        return 1;
    // Kept only for a picture found under the very name asked for, which
    // the table names by the icon's name and by its number alike, and that
    // is copied as it is (a ".png" one is blended).
    const QString folder = services.GetIconsDir();
    const QString file = services.GetIconFileName(m_strIcon);
    if (folder.isEmpty() || file.isEmpty() || file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
        services.GetIconFileNameById(id) != file)
        return 1;
    const QString& name = bmpFileName(file);
    const QString asWritten = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    if (m_strImage != asWritten)
        return 1;
    bool isFile = false;
    const QImage picture = fw::gfx::CachedPicture(m_strImage, &isFile);
    if (!isFile || picture.isNull())
        return 1;
    paint->m_found.insert(m_strIcon, IconsOfPaint::Found{m_strImage, picture, fw::gfx::PictureCacheLetGo()});
    return 1;
}

int CPageElement::FitHeightToIcon()
{
    if (m_strIcon == QLatin1String("None"))
        return 1;
    QSize size;
    if (!findIconPicture(*this, &size))
        return 0;
    if (size.isValid() && m_rect.Height() != size.height())
        placeRect(*this, CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + size.height()));
    m_bShowImage = 1;
    return 1;
}

void CPageElement::FitToIconRange()
{
    if (m_strIcon.isEmpty() || m_strIcon == QLatin1String("None") || m_strIcon == QStringLiteral("无"))
        return;
    const CPageServices& services = PageServices();
    const bool library = !noLibrary(m_strIconLibrary);
    const int first = library ? StrToL(QStringView(m_strIcon).mid(3, 4), 10) : StrToL(QStringView(m_strIcon).mid(2, 4), 10);
    // A range longer than an icon table can hold is never walked.
    const int count = std::clamp(m_iMaxValue - m_iMinValue, -1, 9999) + 1;
    int width = 0;
    int height = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = library ? QString::asprintf("LDI%04d", first + i) : QString::asprintf("DI%04d", first + i);
        const CSize size = services.GetIconSize(name, m_strIconLibrary);
        width = std::max(width, size.cx);
        height = std::max(height, size.cy);
    }
    if (width > 0 && height > 0)
        takeRectOnScreen(CRect(m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height));
    Redraw();
}

void CPageElement::FitToPicture()
{
    const auto unset = [](const QString& n) { return n.isEmpty() || n == QLatin1String("None"); };
    if (unset(m_strIcon) && unset(m_strTitle))
        return;
    const CPageServices& services = PageServices();
    const CSize a = services.GetIconSize(m_strIcon, m_strIconLibrary);
    const CSize b = services.GetIconSize(m_strTitle, m_strIconLibrary);
    const int width = std::max(a.cx, b.cx);
    const int height = std::max(a.cy, b.cy);
    if (width > 0 && height > 0)
        takeRectOnScreen(CRect(m_rect.left, m_rect.top, m_rect.left + width, m_rect.top + height));
    Redraw();
}

CSize CPageElement::GetAnimationSize(const QString& name) { return PageServices().GetAnimationSize(name); }

CSize CPageElement::GetBitmapAreaSize(const QString& name) { return PageServices().GetBitmapAreaSize(name); }

int CPageElement::GetArrayWidth() const { return PageServices().GetArrayWidth(m_strAddress); }

int CPageElement::FitQrCode(int modules, int scale)
{
    const int64_t d = (int64_t(modules) + 2) * scale;
    const int side = int(std::clamp<int64_t>(d, 0, fw::gfx::kMaxImageSide));
    takeRectOnScreen(CRect(m_rect.left, m_rect.top, m_rect.left + side, m_rect.top + side));
    return 1;
}

int CPageElement::CheckQrCodeFits(int modules, int scale)
{
    const CPageServices& services = PageServices();
    const int64_t d = (int64_t(modules) + 2) * scale;
    const uint64_t sw = uint32_t(services.ScreenWidth());
    const uint64_t sh = uint32_t(services.ScreenHeight());
    if (d < 0 || sw < uint64_t(uint32_t(m_rect.left)) + uint64_t(d) || sh < uint64_t(uint32_t(m_rect.top)) + uint64_t(d)) {
        services.PrintOutput(services.OutputText(OutputText::OutsidePageArea));
        return 0;
    }
    placeRect(*this, CRect(m_rect.left, m_rect.top, m_rect.left + int(d), m_rect.top + int(d)));
    return 1;
}

void CPageElement::DetectTransparentColor()
{
    const CPageServices& services = PageServices();
    const QString path = fw::FileIn(services.GetIconsDir(), services.GetIconFileName(m_strIcon) + QStringLiteral(".bmp"));
    if (!QFileInfo(path).isFile())
        return;
    const QImage image = fw::gfx::LoadImageFrame(path);
    if (image.isNull())
        return;
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    auto at = [&](int x, int y) -> QRgb {
        return image.valid(x, y) ? image.pixel(x, y) & 0xFFFFFF : 0;
    };
    const QRgb c1 = at(0, 0), c2 = at(w - 1, 0), c3 = at(0, h - 1), c4 = at(w - 1, h - 1);
    QRgb key = c1;
    if (c1 == c2 || c1 == c3 || c1 == c4)
        key = c1;
    else if (c2 == c3 || c2 == c4)
        key = c2;
    else if (c3 == c4)
        key = c3;
    m_BkgColor = COLORREF(qBlue(key)) << 16 | COLORREF(qGreen(key)) << 8 | COLORREF(qRed(key));
}
