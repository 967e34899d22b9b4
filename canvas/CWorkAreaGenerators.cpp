// The keyboard tools and the List tool on the page canvas: the question
// or dialog before, and the page picture they paint into afterwards.
#include "canvas/CWorkArea.h"

#include "fw/files/FolderListing.h"

#include "app/core/CCorvaneApp.h"
#include "fw/gfx/CDC.h"
#include "fw/gfx/ImageIO.h"
#include "page/CPageServices.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

CProjectManager& project() { return theApp.m_projectManager; }

} // namespace

QImage CWorkArea::generatorPicture(bool& fromFile) const
{
    fromFile = m_bShowImage != 0;
    if (fromFile) {
        QImage picture = fw::gfx::LoadImageFrame(m_strBkgImagePath);
        return picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    }
    const int w = project().m_nScreenWidth, h = project().m_nScreenHeight;
    if (w <= 0 || h <= 0 || !fw::gfx::IsDecodableSize(QSize(w, h)))
        return QImage();
    QImage picture(w, h, QImage::Format_RGB32);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::black);
    fw::gfx::CDC dc(picture);
    dc.FillSolidRect(m_rectPage, m_bkgColor);
    return picture;
}

void CWorkArea::storeGeneratorPicture(const QImage& picture, bool fromFile, const QString& title)
{
    if (picture.isNull())
        return;
    if (fromFile) {
        // The page's own picture is replaced whole: a new file is written
        // beside it and renamed over it, so it is never half-written.
        const QString suffix = QStringLiteral(".") + QFileInfo(m_strBkgImagePath).suffix();
        const QImage stored = picture.convertToFormat(QImage::Format_RGB888);
        if (fw::gfx::SaveImage(stored, m_strBkgImagePath, fw::gfx::SaveFormatForExtension(suffix)))
            InvalidateAll();
        return;
    }
    // A page without a picture gets a new one: written into a folder of its
    // own in the temporary folder (the file's title names the picture), then
    // imported into the project's page pictures.
    QTemporaryDir folder;
    if (!folder.isValid())
        return;
    const QString file = folder.filePath(title + QStringLiteral(".bmp"));
    if (!fw::gfx::SaveImage(picture.convertToFormat(QImage::Format_RGB888), file, fw::gfx::SaveFormat::Bmp))
        return;
    const int id = project().AddBkgImage(file);
    if (id < 0)
        return;
    const QString name = QString::asprintf("DP%04d-", id) + title;
    project().AddBkgImageNode(name);
    m_strBkgImage = name;
    m_strBkgImagePath = fw::FileIn(project().GetBkgImagesDir(), name + QStringLiteral(".bmp"));
    m_bShowImage = 1;
    InvalidateAll();
}

void CWorkArea::PlaceKeyboard(int tool)
{
    int reserveEdge = 1;
    const int answer = m_pWnd ? m_pWnd->AskKeyboardBackground(reserveEdge) : IDCANCEL;
    if (answer != IDOK)
        reserveEdge = 0;
    QImage picture;
    bool fromFile = false;
    std::unique_ptr<fw::gfx::CDC> dc;
    QImage scratch(1, 1, QImage::Format_RGB32);
    if (answer == IDOK) {
        picture = generatorPicture(fromFile);
        // A picture file that cannot be read is painted nowhere and left
        // as it is.
        dc = std::make_unique<fw::gfx::CDC>(picture.isNull() ? scratch : picture);
    }
    const CRect band = m_bandTracker.m_rect;
    switch (tool) {
    case 148: m_elementTable.GenerateAlphaKeyboard(dc.get(), band, this, reserveEdge); break;
    case 149: m_elementTable.GeneratePhoneKeypad(dc.get(), band, this, reserveEdge); break;
    case 150: m_elementTable.GenerateCalcKeypad(dc.get(), band, this, reserveEdge); break;
    default: return;
    }
    if (dc) {
        dc.reset();
        storeGeneratorPicture(picture, fromFile, QStringLiteral("keyboard"));
    }
}

void CWorkArea::PlaceList()
{
    ListGridSettings settings;
    if (!m_pWnd || m_pWnd->RunListDialog(settings) != IDOK) {
        theApp.PostMainWindowMessage(WM_RESET_TOOL, 0, 0);
        return;
    }
    SetListSettings(settings);
    QImage picture;
    QImage scratch(1, 1, QImage::Format_RGB32);
    bool fromFile = false;
    std::unique_ptr<fw::gfx::CDC> dc;
    if (m_listSettings.m_bBorder) {
        picture = generatorPicture(fromFile);
        dc = std::make_unique<fw::gfx::CDC>(picture.isNull() ? scratch : picture);
    }
    const CRect band = m_bandTracker.m_rect;
    const int made = m_elementTable.GenerateList(dc.get(), band.left, band.top, band.right, band.bottom, this);
    if (dc) {
        dc.reset();
        if (made == 1)
            storeGeneratorPicture(picture, fromFile, QStringLiteral("List"));
    }
}
