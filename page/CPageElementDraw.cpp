// The element's preview on the page canvas: per kind its pictures, icons,
// animation frame, progress bar, QR symbol, text or gauge, copied onto the
// page with or without the key colour; a faint box of the kind's colour
// with the caption where there is nothing to show; the resize handles of a
// selected element.
#include "page/CPageElement.h"


#include "app/core/CMainWindowLink.h"
#include "app/core/TextTable.h"
#include "canvas/CWorkArea.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/PictureCache.h"
#include "fw/text/StrToL.h"
#include "page/CPageServices.h"
#include "page/ElementDrawContext.h"
#include "page/GaugeElementDraw.h"
#include "page/HashEscapes.h"
#include "page/ProgressBar.h"
#include "page/QrCode.h"
#include "page/TextElementDraw.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The opacity of the faint box, of 255.
constexpr int kPlaceholderAlpha = 48;
// The bit buffer a QR symbol is rendered into.
constexpr size_t kQrBufferBytes = 0x100000;

QFont captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    font.setWeight(QFont::Normal);
    return font;
}

bool isSet(const QString& name) { return name != QLatin1String("None"); }

// The library field names no library: shorter than 6 characters or with
// the number 0.
bool noLibrary(const QString& library)
{
    return library.size() < 6 || StrToL(QStringView(library).mid(3, 3), 10) == 0;
}

COLORREF inverse(COLORREF c) { return (~c) & 0xFFFFFF; }

} // namespace

const QImage& CPageElement::placeholder()
{
    const QString text = m_strCaption.isEmpty() ? m_elementName : m_strCaption;
    const QSize size(std::max(0, m_rect.Width()), std::max(0, m_rect.Height()));
    if (m_placeholder.size() == size && m_placeholderText == text && m_placeholderColor == m_elementColor)
        return m_placeholder;
    m_placeholderText = text;
    m_placeholderColor = m_elementColor;
    m_placeholder = QImage(size, QImage::Format_RGB32);
    if (m_placeholder.isNull())
        return m_placeholder;
    m_placeholder.fill(fw::gfx::ToQColor(m_elementColor));
    QPainter p(&m_placeholder);
    p.setFont(captionFont());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, size.width(), size.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return m_placeholder;
}

void CPageElement::drawCaptionBox(fw::gfx::CDC* dc, const QString& text)
{
    m_blend = kPlaceholderAlpha;
    if (text == (m_strCaption.isEmpty() ? m_elementName : m_strCaption)) {
        const QImage& box = placeholder();
        if (!box.isNull())
            dc->AlphaBlend(m_rect.left, m_rect.top, box, m_blend);
        return;
    }
    QImage box(std::max(0, m_rect.Width()), std::max(0, m_rect.Height()), QImage::Format_RGB32);
    if (box.isNull())
        return;
    box.fill(fw::gfx::ToQColor(m_elementColor));
    {
        QPainter p(&box);
        p.setFont(captionFont());
        p.setPen(Qt::black);
        p.drawText(box.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    dc->AlphaBlend(m_rect.left, m_rect.top, box, m_blend);
}

const QImage& CPageElement::qrPicture()
{
    QByteArray text = ToNarrowString(m_elementName);
    const int version = (m_DotWidth - 17) / 4;
    const int scale = m_uValue;
    QByteArray key = text;
    key.append(reinterpret_cast<const char*>(&version), sizeof version);
    key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
    if (key == m_qrKey)
        return m_qrPicture;
    m_qrKey = key;
    m_qrPicture = QImage();
    std::vector<uint8_t> bits(kQrBufferBytes, 0);
    QrBitmap record;
    record.bits = bits.data();
    record.capacity = bits.size();
    const int length = int(qstrnlen(text.constData(), size_t(text.size())));
    MakeQrBitmap(text.data(), length + 1, record, scale, version);
    if (record.width <= 0 || record.height <= 0)
        return m_qrPicture;
    // Set bits are white, clear bits black.
    m_qrPicture = QImage(record.width, record.height, QImage::Format_RGB32);
    for (int y = 0; y < record.height; ++y) {
        const uint8_t* row = bits.data() + size_t(y) * size_t(record.stride);
        auto* out = reinterpret_cast<QRgb*>(m_qrPicture.scanLine(y));
        for (int x = 0; x < record.width; ++x)
            out[x] = (row[x / 8] >> (7 - x % 8) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return m_qrPicture;
}

QString CPageElement::pictureFileIn(const QString& folder, const QString& name) const
{
    if (!fw::gfx::InPictureCachePass())
        return fw::FileIn(folder, name);
    const auto kept = std::find_if(m_pictureFiles.begin(), m_pictureFiles.end(),
                                   [&](const PictureFile& f) { return f.name == name && f.folder == folder; });
    if (kept != m_pictureFiles.end() && fw::gfx::CachedPictureFileChecked(kept->path))
        return kept->path;
    bool found = false;
    const QString path = folder.isEmpty() ? name : fw::ResolvePath(folder, name, &found);
    // Only a file found under the very name it was asked for is kept: that
    // name finds it for as long as it is there, while one in another case
    // gives way to a file made under the name asked for.
    const QString asWritten = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    if (kept != m_pictureFiles.end())
        m_pictureFiles.erase(kept);
    // A few pictures an element shows (a Decimal Icon's digits at most).
    constexpr size_t kMostKept = 32;
    if (m_pictureFiles.size() >= kMostKept)
        m_pictureFiles.clear();
    if (found && path == asWritten)
        m_pictureFiles.push_back(PictureFile{folder, name, path});
    return path;
}

const QString& CPageElement::bmpFileName(const QString& file) const
{
    if (m_bmpName.isEmpty() || file != m_bmpBase) {
        m_bmpBase = file;
        m_bmpName = file + QStringLiteral(".bmp");
    }
    return m_bmpName;
}

void CPageElement::DropDrawingCaches()
{
    m_pictureFiles.clear();
    m_bmpBase.clear();
    m_bmpName.clear();
    m_placeholder = QImage();
    m_placeholderText.clear();
    m_memCanvas = QImage();
    m_qrPicture = QImage();
    m_qrKey.clear();
    m_dibDC.Free();
    for (CPageElement* child : {m_pPipWindow.get(), m_pPipTitle.get(), m_pPipTip.get()})
        if (child)
            child->DropDrawingCaches();
}

int CPageElement::Draw(fw::gfx::CDC* dc)
{
    if (!dc || !m_pParent)
        return 0;
    m_FontColor &= 0xFFFFFF;
    m_BkgColor &= 0xFFFFFF;
    m_ColorGap &= 0xFFFFFF;
    CPageServices& services = PageServices();

    const int width = m_rect.Width();
    const int height = m_rect.Height();
    bool showPlaceholder = false;

    if (m_strIcon.isEmpty() || m_strIcon == UiTexts().Grid(5))
        m_strIcon = QStringLiteral("None");
    m_dibDC.CreateDib(m_rect);
    m_nPreviewValue = StrToL(m_elementName, 10);

    // Nothing of the element lies in the part of the page being painted:
    // no file is looked at.
    dc->SaveDC();
    if (width <= 0 || height <= 0 || !dc->IntersectClipRect(m_rect)) {
        dc->RestoreDC();
        m_dibDC.Release();
        return 0;
    }
    // A Static Icon showing its picture needs nothing of what the other
    // kinds set up below.
    if (m_elementType == kTypeStaticIcon && m_bShowImage != 0) {
        if (FitAndDrawStaticIcon(dc))
            return endDrawing(dc);
        // A missing icon picture gives up the drawing: the next painting
        // shows the placeholder.
        m_bShowImage = 0;
        dc->RestoreDC();
        Redraw();
        return 1;
    }

    ElementDrawContext ctx;
    ctx.page = dc;
    ctx.bkgImagePath = m_pParent->m_strBkgImagePath;
    ctx.pageBkgColor = m_pParent->m_bkgColor & 0xFFFFFF;
    ctx.keyColor = m_BkgColor;
    // The picture of m_strIcon in the icons folder, or in the library's
    // folder, looked up by the kinds that show it.
    const auto iconPath = [&] {
        if (noLibrary(m_strIconLibrary)) {
            const QString folder = services.GetIconsDir();
            const QString file = services.GetIconFileName(m_strIcon);
            return file.isEmpty() ? folder : pictureFileIn(folder, bmpFileName(file));
        }
        return pictureFileIn(services.GetIconLibraryDir(), m_strIconLibrary + QLatin1Char('/') + m_strIcon);
    };

    // The memory canvas, filled with the key colour, made when a kind
    // needs it.
    std::optional<fw::gfx::CDC> memory;
    auto memoryCanvas = [&]() -> fw::gfx::CDC* {
        if (memory)
            return &*memory;
        if (m_memCanvas.size() != QSize(width, height) || m_memCanvas.format() != QImage::Format_RGB32)
            m_memCanvas = QImage(width, height, QImage::Format_RGB32);
        if (m_memCanvas.isNull())
            return nullptr;
        m_memCanvas.fill(fw::gfx::ToQColor(m_BkgColor));
        memory.emplace(m_memCanvas);
        ctx.memory = &*memory;
        ctx.memoryImage = &m_memCanvas;
        return &*memory;
    };
    auto endMemory = [&] {
        if (memory)
            memory.reset();
    };
    auto keyCopy = [&](COLORREF key) {
        endMemory();
        dc->TransparentBlt(m_rect.left, m_rect.top, m_memCanvas, key);
    };
    auto opaqueCopy = [&] {
        endMemory();
        dc->BitBlt(m_rect.left, m_rect.top, m_memCanvas);
    };
    auto copyByTransparency = [&](COLORREF key) {
        if (m_bTransBkg == -1)
            keyCopy(key);
        else
            opaqueCopy();
    };
    // The text box is the whole memory canvas.
    auto drawText = [&](fw::gfx::CDC* mem) {
        m_fontSimulator.SetDrawingOrigin(0, 0);
        DrawTextContent(mem, CRect(0, 0, width, height));
    };
    auto textFrame = [&] {
        fw::gfx::CDC* mem = memoryCanvas();
        if (!mem)
            return;
        if (m_bTransBkg == -1) {
            COLORREF key = m_BkgColor;
            // A text in the background colour stays visible on an inverted key.
            if (key == m_FontColor) {
                key = inverse(key);
                m_memCanvas.fill(fw::gfx::ToQColor(key));
            }
            drawText(mem);
            keyCopy(key);
        } else {
            drawText(mem);
            opaqueCopy();
        }
    };
    // A missing icon picture gives up the drawing: the next painting shows
    // the placeholder.
    auto giveUp = [&] {
        m_bShowImage = 0;
        endMemory();
        dc->RestoreDC();
        Redraw();
        return 1;
    };
    auto gauge = [&] {
        if (!DrawGaugeElement(*this, ctx))
            showPlaceholder = true;
    };

    const int type = m_elementType;
    const bool iconSet = isSet(m_strIcon);
    const int value = m_nPreviewValue;
    CPoint origin(0, 0);

    if (type == kTypeProgressBar) {
        int v = StrToL(m_elementName, 10);
        if (v < m_iMinValue || v > m_iMaxValue) {
            v = m_iMaxValue;
            m_elementName = QString::number(v);
        }
        m_nPreviewValue = v;
        ProgressBarParams params;
        params.maximum = m_iMaxValue;
        params.minimum = m_iMinValue;
        params.value = v;
        params.segmentLength = m_DotWidth;
        params.gapLength = m_DotHeight;
        params.flag = 0;
        params.style = m_uValue;
        params.colorA = m_ColorA;
        params.colorB = m_ColorB;
        params.gapColor = m_ColorGap;
        params.pageBkgColor = ctx.pageBkgColor;
        params.rect = m_rect;
        params.bkgImagePath = ctx.bkgImagePath;
        params.iconPath = iconPath();
        if (fw::gfx::CDC* mem = memoryCanvas()) {
            // The bar is drawn over what the page shows under the element.
            mem->BitBlt(0, 0, dc->Target(), m_rect.ToQRect());
            DrawProgressBar(mem, params, CRect(0, 0, width, height));
            if (m_bTransBkg == -1)
                keyCopy(m_ColorGap);
            else
                opaqueCopy();
        }
    } else if (type == kTypeQrCode && !m_elementName.isEmpty()) {
        dc->FillSolidRect(m_rect, 0xFFFFFF);
        const QImage& symbol = qrPicture();
        if (!symbol.isNull())
            dc->BitBlt(m_rect.left, m_rect.top, symbol, QRect(0, 0, width, height));
    } else if (type == kTypeAnimation && iconSet) {
        const QString folder = services.GetAnimationsDir();
        for (const QString& frame : services.AnimationFirstFrames(m_strIcon)) {
            const QString path = pictureFileIn(folder, m_strIcon.left(6) + QLatin1Char('/') + frame);
            if (!QFileInfo::exists(path))
                continue;
            if (fw::gfx::CDC* mem = memoryCanvas()) {
                DrawBitmapFile(mem, path, 0, 0);
                copyByTransparency(m_BkgColor);
            }
        }
    } else if (type == kTypeIndexedIcon && iconSet) {
        int v = StrToL(m_elementName, 10);
        const int clamped = std::clamp(v, m_iMinValue, std::max(m_iMinValue, m_iMaxValue));
        if (clamped != v) {
            v = clamped;
            m_elementName = QString::number(v);
        }
        m_nPreviewValue = v;
        const int first = services.GetIconIdByName(m_strIconLibrary, m_strIcon);
        // An icon name that the tables do not know shows no other icon.
        if (first < 0 || !DrawIconImage(dc, first + v - m_iMinValue, m_strIconLibrary, &origin, 0, 1))
            showPlaceholder = true;
    } else if (type == kTypeBitIcon && ((value == 0 && isSet(m_strTitle)) || (value == 1 && iconSet))) {
        const QString name = value == 0 ? m_strTitle : m_strIcon;
        const int mode = value == 0 ? m_uValue : m_nReturnFlag;
        if (mode == 1) {
            const QString path = pictureFileIn(services.GetBkgImagesDir(), name + QStringLiteral(".bmp"));
            if (QFileInfo::exists(path)) {
                if (fw::gfx::CDC* mem = memoryCanvas()) {
                    DrawPictureCutout(mem, m_rect, path, m_BkgColor);
                    copyByTransparency(m_BkgColor);
                }
            }
        } else {
            const int id = services.GetIconIdByName(m_strIconLibrary, name);
            if (!DrawIconImage(dc, id, m_strIconLibrary, &origin, 0, 1))
                showPlaceholder = true;
        }
    } else if (type == kTypeDecimalIcon && iconSet) {
        if (!FitHeightToIcon())
            return giveUp();
        DrawDecimalIcon(dc, m_strAlign);
    } else if (type == kTypeTachometer && isSet(m_strTitle) && iconSet && m_wVPMode == 4) {
        if (!FitToIconPicture())
            return giveUp();
        gauge();
    } else if (type == kTypePipWindow && isSet(m_strTarget)) {
        if (fw::gfx::CDC* mem = memoryCanvas()) {
            DrawPictureCutout(mem, CRect(m_iMaxValue, m_iMinValue, m_iMaxValue + width, m_iMinValue + height),
                              m_strImage, m_BkgColor);
            opaqueCopy();
        }
    } else if ((type == kTypeStringVariable || type == kTypeNumberVariable) && !m_elementName.isEmpty()) {
        textFrame();
    } else if (type == kTypeStaticString && !m_elementName.isEmpty()) {
        if (m_bTransBkg == -1 && m_strTitle.isEmpty())
            showPlaceholder = true;
        textFrame();
    } else if (type == kTypeRealTimeClock || type == kTypeTimer) {
        textFrame();
    } else if (type == kTypePipTitle) {
        if (m_bLocked == 0)
            textFrame();
    } else if (type == kTypePipChineseTip) {
        if (m_uValue == 5)
            drawCaptionBox(dc, m_elementName);
    } else if (type == kTypeTpkRing) {
        gauge();
    } else if (type == kTypeRtcTachometer && m_uPressType == 0) {
        gauge();
    } else if (type == kTypeRtcTachometer && m_uPressType == 1 && !m_strIcon.isEmpty() && iconSet &&
               !m_strImage.isEmpty() && isSet(m_strImage) && !m_strTitle.isEmpty() && isSet(m_strTitle)) {
        gauge();
    } else if (type == kTypeTachometer && m_wVPMode == 0) {
        gauge();
    } else if (type == kTypeTachometer && m_wVPMode == 1) {
        gauge();
    } else if (type == kTypeTachometer && (m_wVPMode == 2 || m_wVPMode == 3) && !m_strIcon.isEmpty() && iconSet) {
        gauge();
    } else {
        showPlaceholder = true;
    }
    endMemory();

    if (showPlaceholder)
        drawCaptionBox(dc, m_strCaption.isEmpty() ? m_elementName : m_strCaption);
    return endDrawing(dc);
}

int CPageElement::endDrawing(fw::gfx::CDC* dc)
{
    // The page paint draws the handles over every element afterwards: the
    // same opaque squares, here only to be covered.
    if (m_bSelected && !m_pParent->TrackersDrawnAfter()) {
        m_tracker.m_nHandleSize = 7;
        m_tracker.m_rect = m_rect;
        m_tracker.m_rect.DeflateRect(1, 1);
        m_tracker.DrawHandles(dc);
    }
    m_dibDC.AlphaBlendTo(dc);
    m_dibDC.Release();
    dc->RestoreDC();
    return 1;
}

int CPageElement::DrawTracker(fw::gfx::CDC* dc)
{
    if (!m_bSelected)
        return 1;
    m_tracker.m_nHandleSize = 7;
    m_tracker.m_rect = m_rect;
    m_tracker.m_rect.DeflateRect(1, 1);
    m_tracker.DrawHandles(dc);
    // Later hit tests use handles that grow with the zoom.
    if (HasMainWindow())
        m_tracker.m_nHandleSize = std::max(4, static_cast<int>(MainWindowZoom()) * 7);
    return 1;
}
