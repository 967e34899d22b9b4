// The built-in keyboard pages of the build: the keyboard's picture in the
// module's picture format and the keyboard page's records.
#include "project/CProjectManager.h"

#include "canvas/CWorkArea.h"
#include "fw/files/AtomicFile.h"
#include "fw/gfx/ImageIO.h"
#include "project/EditorStateData.h"
#include "project/KeyboardBitmaps.h"
#include "resources/CImageConverter.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

// The built-in bitmaps of a keyboard, small and large layout.
struct KeyboardStep {
    int smallBitmap;
    int largeBitmap;
    int (CElementTable::*buildKeys)();
};

const KeyboardStep kSteps[kKeyboardCount] = {
    {514, 513, &CElementTable::BuildNumberKeyboardKeys},
    {516, 515, &CElementTable::BuildEnglishKeyboardKeys},
    {514, 513, &CElementTable::BuildPasswordKeyboardKeys},
    {514, 513, &CElementTable::BuildRtcKeyboardKeys},
};

// The keyboard whose page an earlier step of this build already made
// under the same number: the number, password and clock keyboards share
// their page and picture, and are the same keys on the same picture.
bool pageMadeBefore(const std::array<BuiltInKeyboard, kKeyboardCount>& keyboards, int index)
{
    if (index != kKeyboardPassword && index != kKeyboardRtc)
        return false;
    for (const int earlier : {int(kKeyboardNumber), int(kKeyboardPassword)}) {
        if (earlier >= index)
            break;
        const BuiltInKeyboard& other = keyboards[size_t(earlier)];
        if (other.bUsed && other.wPageId == keyboards[size_t(index)].wPageId)
            return true;
    }
    return false;
}

} // namespace

// False when the keyboard's picture could not be made or written; the page
// records are built either way, as they do not depend on the picture.
static bool buildKeyboardPage(CProjectManager& project, int index)
{
    const BuiltInKeyboard& k = project.m_keyboards[size_t(index)];
    if (!k.bUsed || k.wPageId == BuiltInKeyboard::kNoId || k.wPictureId == BuiltInKeyboard::kNoId)
        return true;
    if (pageMadeBefore(project.m_keyboards, index))
        return true;
    const KeyboardStep& step = kSteps[index];
    auto area = std::make_unique<CWorkArea>();

    const int W = project.m_nScreenWidth, H = project.m_nScreenHeight;
    QImage picture;
    if (W > 0 && H > 0 && fw::gfx::IsDecodableSize(QSize(W, H)))
        picture = QImage(W, H, QImage::Format_RGB888);
    if (!picture.isNull()) {
        picture.fill(Qt::black);
        QImage bitmap;
        if (k.nSizeClass == 0 || k.nSizeClass == 1) {
            if (!k.szBitmapPath.isEmpty())
                bitmap = fw::gfx::LoadImageFrame(k.szBitmapPath);
            else
                bitmap = BuiltInKeyboardBitmap(k.nSizeClass == 0 ? step.smallBitmap : step.largeBitmap);
        }
        if (!bitmap.isNull()) {
            QPainter p(&picture);
            const QRect block(k.nSrcX, k.nSrcY, k.rcKeyboard.Width(), k.rcKeyboard.Height());
            p.drawImage(QPoint(k.nSrcX, k.nSrcY), bitmap, block);
        }
    }
    (area->m_elementTable.*step.buildKeys)();

    CImageConverter converter;
    converter.m_fGainRed = EditorState().m_fGammaRed;
    converter.m_fGainGreen = EditorState().m_fGammaGreen;
    converter.m_fGainBlue = EditorState().m_fGammaBlue;
    // A keyboard's page picture is a page picture: converted with the
    // project's background picture optimisation as the others are.
    converter.m_bBackOptimization = project.GetBackOptimization() != 0;
    // The picture goes through a file of its own folder in the temporary
    // folder, as every page picture goes through the converter.
    bool written = false;
    QTemporaryDir temp;
    const QString output = project.GetModuleOutputDir();
    if (!picture.isNull() && temp.isValid() && !output.isEmpty()) {
        const QString bmp = temp.filePath(QStringLiteral("keyboard.bmp"));
        if (fw::gfx::SaveImage(picture, bmp, fw::gfx::SaveFormat::Bmp)) {
            const QString target = output + QString::asprintf("DP%04d.bin", k.wPictureId);
            written = converter.ConvertPicture(bmp, target) != 0;
            const int angle = project.m_config.GetScreenAngle();
            const qint64 n = qint64(W) * H * 2;
            if (written && angle != 0) {
                QFile file(target);
                QByteArray bytes;
                if (W <= 0xFFFF && H <= 0xFFFF && file.open(QIODevice::ReadOnly))
                    bytes = file.readAll();
                file.close();
                written = bytes.size() >= n &&
                          RotateRgb565(reinterpret_cast<uint8_t*>(bytes.data()), n, uint16_t(W), uint16_t(H), angle) &&
                          fw::WriteFileAtomic(target, bytes);
            }
            QFile::remove(bmp);
        }
    }
    project.m_compiledPage.BuildKeyboardPage(area.get(), k.wPageId, k.wPictureId);
    area->ResetPage();
    return written;
}

bool CProjectManager::BuildKeyboardImage1() { return buildKeyboardPage(*this, kKeyboardNumber); }
bool CProjectManager::BuildKeyboardImage2() { return buildKeyboardPage(*this, kKeyboardEnglish); }
bool CProjectManager::BuildKeyboardImage3() { return buildKeyboardPage(*this, kKeyboardPassword); }
bool CProjectManager::BuildKeyboardImage4() { return buildKeyboardPage(*this, kKeyboardRtc); }
