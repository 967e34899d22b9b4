// The disk-image step of a compile: the module's FAT image of the output
// folder as a file, and the checksum list beside it.
#include "app/CMainFrame.h"
#include "app/core/CCorvaneApp.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/Profile.h"
#include "fw/sys/ProgramFolder.h"
#include "fw/sys/SharedLibrary.h"
#include "fw/ui/DialogHook.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <memory>
#include <new>

namespace {

// Font and module output together, with 2048 bytes to spare, must stay
// within 249 MiB.
constexpr uint64_t maxOutputBytes = 0xF902000;
constexpr int outputTooLargeText = 217;
constexpr int imageDoneText = 61;
constexpr uint64_t bytesPerMB = 1024 * 1024;

using CreateImageFunction = int(unsigned char*, uint64_t, const char*, unsigned char);

// The checksum of bytes: zero-padded to whole words, the little-endian
// 32-bit words added modulo 2^32.
uint32_t WordSum(const QByteArray& bytes)
{
    uint32_t sum = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; i += 4) {
        uint32_t word = 0;
        for (qsizetype k = 0; k < 4 && i + k < n; ++k)
            word |= uint32_t(p[i + k]) << (8 * k);
        sum += word;
    }
    return sum;
}

QString Hex8(uint32_t value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

QString CMainFrame::MakeChkLine(const QString& path)
{
    QString name = path.mid(path.lastIndexOf('/') + 1);
    if (name == QLatin1String("Project_Image.img"))
        name = QStringLiteral("IMG_CHK");
    name += ',';
    if (name == QLatin1String("project.chk,"))
        name.clear();
    uint32_t sum = 0;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        sum = WordSum(file.readAll());
    return name + Hex8(sum) + '\n';
}

void CMainFrame::WriteProjectChk()
{
    CProjectManager& project = theApp.m_projectManager;
    const QString imgDir = project.GetOutputImgDir();
    if (imgDir.isEmpty())
        return;
    // The whole list is made first and replaces any older one at once: an
    // older, longer file is never left with its tail behind the new lines.
    QString text = QStringLiteral("[IMG_CHK]\n");
    struct Section {
        const char* next; // the header line that follows the section's lines
        QString folder;
        bool skipChk;     // leave out names ending in "chk" (the list itself)
    };
    const Section sections[] = {
        {"[KDRV]\n", imgDir, true},
        {"[Font]\n", project.GetModuleOutputDir(), false},
        {"[SELF_CHECK]\n", project.GetOutputFontDir(), false},
    };
    bool complete = true;
    for (const Section& section : sections) {
        if (section.folder.isEmpty()) {
            complete = false;
            break;
        }
        for (const QString& entry : fw::ListFolder(section.folder, fw::ListFiles)) {
            const QString path = section.folder + entry;
            if (section.skipChk && path.endsWith(QLatin1String("chk")))
                continue;
            text += MakeChkLine(path);
        }
        text += QString::fromLatin1(section.next);
    }
    QByteArray bytes = text.toUtf8();
    if (complete) {
        bytes += "SELF_CHK,";
        bytes.replace("\n", "\r\n");
        // The list's own checksum, over every byte before its digits.
        bytes += (Hex8(WordSum(bytes)) + QStringLiteral("\r\n")).toLatin1();
    } else {
        bytes.replace("\n", "\r\n");
    }
    fw::WriteFileAtomic(imgDir + QStringLiteral("project.chk"), bytes);
}

void CMainFrame::MakeProjectImage()
{
    EditorStateData& settings = theApp.m_editorState;
    if (!settings.m_bOutputImageFile || m_bMakingImage || !m_bCompiling)
        return;
    m_bMakingImage = 1;
    auto stop = [this] {
        m_bMakingImage = 0;
        m_bCompiling = 0;
    };
    CProjectManager& project = theApp.m_projectManager;
    const QString imgDir = project.GetOutputImgDir();
    if (!imgDir.isEmpty() && project.IsDeletableFolder(imgDir))
        project.DeleteFolderTree(imgDir);

    const uint64_t outputBytes = uint64_t(project.GetFontOutputSize()) + project.GetModuleOutputSize() + 2048;
    if (outputBytes > maxOutputBytes) {
        stop();
        fw::MessageBox(this, theApp.m_Multilingual.Dialog(outputTooLargeText),
                       QString::fromLatin1(fw::kProfileApplication), MB_OK | MB_ICONERROR);
        return;
    }

    const QString outputDir = project.GetOutputDir();
    const QString libraryPath = fw::ProgramLibraryFolder() + QStringLiteral("libsectorpress.so");
    if (!QFileInfo(outputDir).isDir()) {
        stop();
        return;
    }
    // The image folder is made by its getter; a file system that is slow to
    // show it gets two more looks.
    bool haveImgDir = false;
    for (int look = 0; look < 3 && !haveImgDir; ++look) {
        if (look > 0)
            QThread::msleep(50);
        haveImgDir = QFileInfo(project.GetOutputImgDir()).isDir();
    }
    if (!haveImgDir) {
        stop();
        return;
    }

    // The library takes the folder as UTF-8 in a 512-byte buffer; a longer
    // path is refused, not cut.
    m_szOutputDir.fill('\0');
    const QByteArray folder = QFile::encodeName(outputDir);
    if (folder.size() >= qsizetype(m_szOutputDir.size())) {
        stop();
        return;
    }
    std::memcpy(m_szOutputDir.data(), folder.constData(), size_t(folder.size()));

    if (m_hImageWriter) {
        m_hImageWriter->Unload();
        m_hImageWriter.reset();
    }
    auto writer = std::make_unique<fw::CSharedLibrary>();
    if (!writer->Load(libraryPath)) {
        stop();
        return;
    }
    m_hImageWriter = std::move(writer);
    CreateImageFunction* create = nullptr;
    // Only the used part of the image reaches the file, so the builder
    // leaves the buffer past it untouched.
    if (!m_hImageWriter->Bind(create, "Start_Creating_ImageUsedEx")) {
        // Kept loaded until the next image step.
        stop();
        return;
    }

    const int diskMB = theApp.m_devModels.GetModelDiskSizeMB(project.m_config.m_strDeviceModel, project.m_nRotation);
    const uint64_t imageBytes = uint64_t(diskMB > 0 ? diskMB : 0) * bytesPerMB;
    std::unique_ptr<unsigned char[]> image(imageBytes ? new (std::nothrow) unsigned char[imageBytes] : nullptr);
    if (!image) {
        m_hImageWriter.reset();
        stop();
        return;
    }
    create(image.get(), imageBytes, m_szOutputDir.data(), 1);
    image.reset();
    theApp.PrintOutput(theApp.m_Multilingual.Output(imageDoneText));

    m_hImageWriter.reset();
    stop();
}
