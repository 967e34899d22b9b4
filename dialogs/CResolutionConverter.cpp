#include "dialogs/CResolutionConverter.h"

#include "app/core/TextTable.h"
#include "canvas/CWorkArea.h"
#include "canvas/PageFile.h"
#include "fw/base/RoundHalfAway.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderLock.h"
#include "fw/files/FolderListing.h"
#include "fw/files/FolderPath.h"
#include "fw/files/FolderTree.h"
#include "fw/files/PlainFileName.h"
#include "fw/gfx/ImageIO.h"
#include "fw/gfx/PictureEnd.h"
#include "fw/sys/ForEachIndex.h"
#include "fw/xml/XmlNodeTree.h"
#include "page/CPageElement.h"
#include "page/CPageServices.h"
#include "page/ElementType.h"
#include "project/CProjectManager.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace {

const char* const kResourceFolders[] = {"Animations", "Background Images", "Font",  "Icons",
                                        "Pages",      "USRBIN",            "Wave", "Global Pages"};

QString withSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// The names of the plain files directly in a folder, in name order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

uint32_t le32(const QByteArray& b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

void putLe32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Where the bilinear rule samples along one side: for target position `t`
// of a side of `target` pixels taken from `source` pixels, the first source
// index, the second, and the remainder weighting the second (out of the
// returned divisor). A side of one pixel takes the source's middle.
struct Sample {
    int first, second, remainder, divisor;
};

Sample sampleAt(int t, int source, int target)
{
    if (target <= 1) {
        const int middle = (source - 1) / 2;
        return {middle, middle, 0, 1};
    }
    const int divisor = target - 1;
    const int first = int((qint64(t) * (source - 1)) / divisor);
    const int remainder = int((qint64(t) * (source - 1)) % divisor);
    return {first, remainder ? first + 1 : first, remainder, divisor};
}

QString scaledOutOfRange(const QString& source, const QSize& own, const QSize& scaled)
{
    return OutputTextOf(OutputText::ScaledSizeOutOfRange,
                        {source, QString::number(own.width()), QString::number(own.height()),
                         QString::number(scaled.width()), QString::number(scaled.height())});
}

// Makes the folder `folder` with every level it lacks; false, with the
// folder named as `shown` and the system's reason in *error, when it
// cannot be made (a folder this user cannot write, a read-only file
// system, a full disk).
bool makeFolder(const QString& folder, const QString& shown, QString* error)
{
    fw::FileFailureCapture failure;
    if (fw::CreateFolderPath(folder))
        return true;
    *error = failure.Failed() ? OutputTextOf(OutputText::QuotedNotMadeBecause, {shown, FailureReasonText(failure.Reason())})
                              : OutputTextOf(OutputText::QuotedNotMade, {shown});
    return false;
}

// The tree file with the project node renamed, written in the form the tree
// itself writes it (no declaration, no indents, UTF-8).
void writeCompact(QXmlStreamWriter& xml, const fw::XmlNode& node)
{
    xml.writeStartElement(node.name);
    for (const auto& attribute : node.attributes)
        xml.writeAttribute(attribute.first, attribute.second);
    for (const fw::XmlNode& child : node.children)
        writeCompact(xml, child);
    xml.writeEndElement();
}

} // namespace

QString ResolutionTargetDir(const QString& outputPath, const QString& newName)
{
    return withSlash(outputPath) + newName + u'/';
}

ResolutionConversionPlan PlanResolutionConversion(CProjectManager& project, const QString& outputPath,
                                                  const QString& newName, int width, int height, int rotation)
{
    ResolutionConversionPlan plan;
    plan.sourceDir = withSlash(project.GetProjectDir());
    plan.projectName = project.m_strProjectName;
    plan.newName = newName;
    plan.targetDir = ResolutionTargetDir(outputPath, newName);
    plan.oldWidth = project.m_nScreenWidth;
    plan.oldHeight = project.m_nScreenHeight;
    plan.newWidth = width;
    plan.newHeight = height;
    plan.newRotation = rotation;
    plan.scaleX = plan.oldWidth ? float(width) / float(plan.oldWidth) : 1.0f;
    plan.scaleY = plan.oldHeight ? float(height) / float(plan.oldHeight) : 1.0f;
    plan.projectVersion = project.m_config.m_nProjectVersion;
    plan.newProjectVersion = stamp::kCurrent;

    for (const CUnit* page : project.GetGlobalPageList())
        plan.globalPages.append(page->GetFileName().left(6));
    for (const CUnit* page : project.GetPageList())
        plan.pages.append(page->GetFileName().left(6));
    for (const CUnit* picture : project.GetBkgImageList())
        plan.backgroundImages.append(picture->GetFileName());
    for (const CUnit* icon : project.GetIconList())
        plan.icons.append(icon->GetFileName());
    const auto scaled = [&](const QSize& own) {
        return own.isEmpty() ? own : CResolutionConverter::ScaleSize(own, plan.scaleX, plan.scaleY);
    };
    QList<QSize> animationSizes;
    for (const CAniPackage* animation : project.GetAnimationList()) {
        plan.animations.append({animation->GetName().left(6), animation->m_frames});
        animationSizes.append(scaled(QSize(animation->m_nWidth, animation->m_nHeight)));
    }
    // A library names its icons' files by their last 11 characters, in its
    // own folder (as the project relinks them).
    QList<QList<QSize>> libraryIconSizes;
    for (const ClibIconPackage* library : project.GetIconLibraryList()) {
        ResolutionConversionPlan::IconLibrary entry{library->GetName().left(6), {}};
        QList<QSize> sizes;
        for (const CIconLibraryPic* icon : library->GetIcons()) {
            entry.icons.append(icon->FileName());
            sizes.append(scaled(QSize(icon->m_nWidth, icon->m_nHeight)));
        }
        plan.iconLibraries.append(entry);
        libraryIconSizes.append(sizes);
    }
    for (const __USR_BIN_INFO& file : project.m_usrBinTable.GetList())
        plan.userFiles.append(file.strName);
    for (const CUnit* sound : project.m_waveInfo.GetList())
        plan.sounds.append(sound->GetFileName());
    for (const __USR_BIN_INFO& script : project.m_luaScriptTable.GetList())
        plan.luaScripts.append(script.strName);
    plan.projectFile = project.StoreProjectFileAs(newName, width, height, rotation, animationSizes, libraryIconSizes);
    return plan;
}

QString CResolutionConverter::NewNameProblem(const QString& name)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::any_of(name.begin(), name.end(), isControl)) {
        QString shown;
        for (const QChar c : name)
            shown += isControl(c) ? QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper()
                                  : QString(c);
        return OutputTextOf(OutputText::ProjectNameControlCharacter, {shown});
    }
    if (!fw::IsPlainFileName(name))
        return fw::NotPlainFileNameMessage(UiTexts().Output(OutputText::TheProjectName), name);
    return {};
}

CRect CResolutionConverter::ScaleRect(const CRect& rect, float scaleX, float scaleY)
{
    return CRect(RoundHalfAway(float(rect.left) * scaleX), RoundHalfAway(float(rect.top) * scaleY),
                 RoundHalfAway(float(rect.right) * scaleX), RoundHalfAway(float(rect.bottom) * scaleY));
}

bool CResolutionConverter::FitsScaled(const CRect& rect, float scaleX, float scaleY)
{
    return RoundHalfAwayFits(float(rect.left) * scaleX) && RoundHalfAwayFits(float(rect.top) * scaleY) &&
           RoundHalfAwayFits(float(rect.right) * scaleX) && RoundHalfAwayFits(float(rect.bottom) * scaleY);
}

QSize CResolutionConverter::ScaleSize(const QSize& size, float scaleX, float scaleY)
{
    return QSize(std::max(1, RoundHalfAway(float(size.width()) * scaleX)),
                 std::max(1, RoundHalfAway(float(size.height()) * scaleY)));
}

QByteArray CResolutionConverter::ScaleBitmap32(const QByteArray& bmp, const QSize& size, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    const fw::gfx::BmpHeader h = fw::gfx::ReadBmpHeader(bmp);
    if (!h.isBmp)
        return fail(UiTexts().Output(OutputText::NotABmpFile));
    if (h.fault != fw::gfx::BmpHeader::Fault::None)
        return fail(h.Reason());
    // Uncompressed, or bit fields (the bytes are taken as they are, as the
    // uncompressed layout holds them), after an information header of 40
    // bytes or more.
    if (h.bitsPerPixel != 32 || h.headerSize < fw::gfx::BmpHeader::kInfoHeader ||
        (h.compression != fw::gfx::BmpHeader::kRgb && h.compression != fw::gfx::BmpHeader::kBitFields))
        return fail(UiTexts().Output(OutputText::NotAnUncompressed32BitBmp));
    const int w0 = int(h.width), h0 = int(h.height);
    const qint64 pixelsAt = h.pixelsAt;
    // Bit-field masks that follow a header shorter than 108 bytes belong
    // before the pixels: the new pixels, written from where the old ones
    // start, would overwrite them.
    if (h.compression == fw::gfx::BmpHeader::kBitFields && !h.masksInHeader && pixelsAt < h.headersEnd)
        return fail(UiTexts().Output(OutputText::BitFieldMasksAmongPixels));
    const int w1 = size.width(), h1 = size.height();
    if (!fw::gfx::IsDecodableSize(size))
        return fail(UiTexts().Output(OutputText::NewSizeOutOfRange));

    const uchar* src = reinterpret_cast<const uchar*>(bmp.constData()) + pixelsAt;
    const qint64 srcRow = qint64(w0) * 4;
    QByteArray out = bmp.left(int(pixelsAt));
    const qint64 pixelBytes = qint64(w1) * h1 * 4;
    out.resize(int(pixelsAt + pixelBytes));
    uchar* dst = reinterpret_cast<uchar*>(out.data()) + pixelsAt;

    const bool fourthIsAlpha = h.FourthByteIsAlpha() || (h.alphaMask & 0xFF000000u) != 0;
    std::vector<Sample> columns(static_cast<size_t>(w1));
    for (int x = 0; x < w1; ++x)
        columns[static_cast<size_t>(x)] = sampleAt(x, w0, w1);
    // The rule walks the rows as they are stored; the rows of a top-down
    // file are written the other way round, so that the new file is a
    // bottom-up one, as the module picture converter reads it.
    for (int y = 0; y < h1; ++y) {
        const Sample r = sampleAt(y, h0, h1);
        const uchar* row0 = src + r.first * srcRow;
        const uchar* row1 = src + r.second * srcRow;
        const qint64 hd = r.divisor, b = hd - r.remainder;
        uchar* out0 = dst + qint64(h.topDown ? h1 - 1 - y : y) * w1 * 4;
        for (int x = 0; x < w1; ++x) {
            const Sample& c = columns[static_cast<size_t>(x)];
            const qint64 wd = c.divisor, a = wd - c.remainder;
            const qint64 whole = wd * hd;
            for (int k = 0; k < 4; ++k) {
                const qint64 p00 = row0[c.first * 4 + k], p01 = row0[c.second * 4 + k];
                const qint64 p10 = row1[c.first * 4 + k], p11 = row1[c.second * 4 + k];
                const qint64 v = (b * (a * (p00 + p11 - p01 - p10) + wd * p01) + hd * a * p10 +
                                  (whole - hd * a - wd * b) * p11 + whole / 2) /
                                 whole;
                out0[x * 4 + k] = uchar(v);
            }
            // Where the fourth byte is the pixel's alpha; bit fields may
            // hold a colour there instead, which keeps its value.
            if (fourthIsAlpha && out0[x * 4 + 3] != 255)
                out0[x * 4 + 3] = 0;
        }
    }
    // The headers keep everything but the sizes, which describe the new
    // pixels, and the sign of the height: the new rows are bottom-up. They
    // state the rows where they are and one plane, as every reader takes
    // them.
    putLe32(out, 2, uint32_t(out.size()));
    putLe32(out, 10, uint32_t(pixelsAt));
    putLe32(out, 18, uint32_t(w1));
    putLe32(out, 22, uint32_t(h1));
    out[26] = 1;
    out[27] = 0;
    if (le32(bmp, 34) != 0)
        putLe32(out, 34, uint32_t(pixelBytes));
    return out;
}

int CResolutionConverter::countTotal() const
{
    const ResolutionConversionPlan& p = m_plan;
    int total = 1 /* tree file */ + 1 /* project file */;
    total += int(p.globalPages.size() + p.pages.size() + p.backgroundImages.size() + p.icons.size());
    for (const auto& animation : p.animations)
        total += int(animation.frames.size());
    for (const auto& library : p.iconLibraries)
        total += int(library.icons.size());
    total += int(p.userFiles.size() + p.sounds.size());
    total += QFileInfo::exists(sourceOf(QStringLiteral("Resource/USRBIN/Usrbin.qxb"))) ? 1 : 0;
    total += QFileInfo::exists(sourceOf(QStringLiteral("Resource/Wave/waves.data"))) ? 1 : 0;
    total += int(filesIn(sourceOf(QStringLiteral("Resource/Font"))).size());
    total += int(filesIn(sourceOf(QStringLiteral("Resource"))).size());
    return total;
}

QString CResolutionConverter::sourceOf(const QString& relative) const
{
    return fw::ResolvePath(m_plan.sourceDir, relative);
}

QString CResolutionConverter::targetOf(const QString& source) const
{
    return m_stage + source.mid(m_plan.sourceDir.size());
}

QStringList CResolutionConverter::soundFiles() const
{
    // A sound's file is its entry's file name with ".WAV", as the sound
    // table imports, reads and compiles it; a file of the bare name, where
    // there is one, is taken as it stands.
    QStringList files;
    for (const QString& name : m_plan.sounds) {
        const bool bare = QFileInfo::exists(sourceOf(QStringLiteral("Resource/Wave/") + name));
        files << (bare ? name : name + QStringLiteral(".WAV"));
    }
    return files;
}

void CResolutionConverter::advance(int items)
{
    const int done = m_done += items;
    const int percent = m_total > 0 ? std::min(100, int(qint64(done) * 100 / m_total)) : 0;
    if (percent > m_shown) {
        m_shown = percent;
        if (m_progress)
            m_progress(percent);
    }
}

bool CResolutionConverter::writeFile(const QString& path, const QByteArray& bytes)
{
    if (!writeNewFile(path, bytes, &m_error))
        return false;
    m_written.append(path);
    return true;
}

bool CResolutionConverter::copyFile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile()) {
        m_error = OutputTextOf(OutputText::QuotedIsMissing, {source});
        return false;
    }
    QString why;
    if (!fw::CopyFileTo(source, target, &why, fw::Durability::Deferred)) {
        m_error = OutputTextOf(OutputText::QuotedNotCopied, {source, why});
        return false;
    }
    m_written.append(target);
    return true;
}

bool CResolutionConverter::makeFolders()
{
    const QString resource = targetOf(sourceOf(QStringLiteral("Resource")));
    if (!makeFolder(resource, resource, &m_error))
        return false;
    for (const char* name : kResourceFolders) {
        const QString folder = targetOf(sourceOf(QStringLiteral("Resource/") + QString::fromUtf8(name)));
        if (!makeFolder(folder, folder, &m_error))
            return false;
    }
    return true;
}

bool CResolutionConverter::convertTreeFile()
{
    const QString source = fw::FileIn(m_plan.sourceDir, m_plan.projectName + QStringLiteral(".xml"));
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = OutputTextOf(OutputText::QuotedNotRead, {source, FailureReasonText(fw::ReadFailureReason(source))});
        return false;
    }
    fw::XmlNode root;
    QString why;
    // Folders in folders nest deeper than other documents do.
    if (!fw::ReadXmlTree(file.readAll(), &root, &why, fw::XmlReadLimits{1000, 10000000})) {
        m_error = OutputTextOf(OutputText::QuotedDamaged, {source, why});
        return false;
    }
    if (!root.children.isEmpty() && !root.children.first().attributes.isEmpty())
        root.children.first().attributes.first().second = m_plan.newName;
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    writeCompact(xml, root);
    if (!writeFile(m_stage + m_plan.newName + QStringLiteral(".xml"), bytes))
        return false;
    advance();
    return true;
}

bool CResolutionConverter::convertPage(const QString& source, const QString& target, QString* error) const
{
    const float fx = m_plan.scaleX, fy = m_plan.scaleY;
    if (!QFileInfo(source).isFile()) {
        *error = OutputTextOf(OutputText::PageFileMissingQuoted, {source});
        return false;
    }
    // Fix-ups the reading makes would mark the open project modified: they
    // belong to the copy, which is written whole below.
    CDeferProjectModified notOfTheOpenProject;
    CWorkArea page;
    if (!LoadPageFile(source, m_plan.projectVersion, page, error))
        return false;
    // A coordinate whose scaled value no int holds is refused, not cut.
    const auto fits = [&](const CPageElement* e) {
        return !e || FitsScaled(e->m_rect, fx, fy);
    };
    for (const CPageElement* e : page.m_elementTable.GetElementList()) {
        const bool pip = (e->m_elementType == kTypeTouchKey || e->m_elementType == kTypeVirtualKey) && e->HasPipChildren();
        const CPageElement* window = pip ? e->PipWindow() : nullptr;
        if (!fits(e) || (pip && (!fits(e->PipTitle()) || !fits(window))) ||
            (window && (!RoundHalfAwayFits(float(window->m_iMaxValue) * fx) ||
                        !RoundHalfAwayFits(float(window->m_iMinValue) * fy)))) {
            *error = OutputTextOf(OutputText::ElementNotScalable,
                                  {source, e->m_elementName, QString::number(e->m_elementID),
                                   QString::number(e->m_rect.left), QString::number(e->m_rect.top),
                                   QString::number(e->m_rect.right), QString::number(e->m_rect.bottom),
                                   QString::number(double(fx)), QString::number(double(fy))});
            return false;
        }
    }
    for (CPageElement* e : page.m_elementTable.GetElementList()) {
        e->m_rect = ScaleRect(e->m_rect, fx, fy);
        if ((e->m_elementType == kTypeTouchKey || e->m_elementType == kTypeVirtualKey) && e->HasPipChildren()) {
            if (CPageElement* title = e->PipTitle())
                title->m_rect = ScaleRect(title->m_rect, fx, fy);
            if (CPageElement* window = e->PipWindow()) {
                window->m_rect = ScaleRect(window->m_rect, fx, fy);
                window->m_iMaxValue = RoundHalfAway(float(window->m_iMaxValue) * fx);
                window->m_iMinValue = RoundHalfAway(float(window->m_iMinValue) * fy);
            }
        }
    }
    return writeNewFile(target, StorePageBytes(page, m_plan.newProjectVersion), error);
}

bool CResolutionConverter::writeNewFile(const QString& path, const QByteArray& bytes, QString* error)
{
    // Inside the staging folder no good file can be replaced: the folder
    // becomes the project only once all of it is durable.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        // The reason of the call that just failed.
        *error = OutputTextOf(OutputText::QuotedNotWritten, {path, FailureReasonText(errno != 0 ? errno : EIO)});
        return false;
    }
    return true;
}

struct CResolutionConverter::Scratch {
    QByteArray bytes;
    QImage decoded;
};

namespace {

// The scratch memory of the threads of one pass, handed from picture to
// picture. A picture of the same size and format is decoded into the memory
// of the last one: fresh memory for every picture (a few MB each, cleared
// by the system page by page, and given back with every thread held up)
// would cost the threads more than the decoding.
template <class Scratch> class ScratchPool {
public:
    std::unique_ptr<Scratch> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_free.empty())
            return std::make_unique<Scratch>();
        std::unique_ptr<Scratch> scratch = std::move(m_free.back());
        m_free.pop_back();
        return scratch;
    }
    void Give(std::unique_ptr<Scratch> scratch)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_free.push_back(std::move(scratch));
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<Scratch>> m_free;
};

// The whole file into `bytes`, whose memory is reused.
bool readWhole(QFile& file, QByteArray& bytes)
{
    const qint64 size = file.size();
    if (size < 0 || size > std::numeric_limits<int>::max())
        return false;
    bytes.resize(qsizetype(size));
    const qint64 got = size > 0 ? file.read(bytes.data(), size) : 0;
    if (got < 0)
        return false;
    bytes.resize(qsizetype(got));
    return true;
}

} // namespace

bool CResolutionConverter::convertPicture(const Picture& picture, Scratch& scratch, QString* error) const
{
    QFile file(picture.source);
    if (!file.open(QIODevice::ReadOnly) || !readWhole(file, scratch.bytes)) {
        *error = OutputTextOf(OutputText::QuotedNotRead,
                              {picture.source, FailureReasonText(fw::ReadFailureReason(picture.source))});
        return false;
    }
    const QByteArray& bytes = scratch.bytes;
    file.close();
    QByteArray out;
    // Any file that begins as a BMP one is judged as such, however short:
    // what its headers state is checked before anything is scaled by it,
    // since the decoder makes up the rows of a file cut short; so is a JPEG
    // or GIF that ends within its pixel data.
    if (const QString refusal = fw::gfx::StatedRefusal(picture.source, bytes); !refusal.isEmpty()) {
        *error = refusal;
        return false;
    }
    const fw::gfx::BmpHeader header = fw::gfx::ReadBmpHeader(bytes);
    const int bits = header.isBmp ? header.bitsPerPixel : 0;
    if (picture.frame && bits == 32 && header.headerSize >= fw::gfx::BmpHeader::kInfoHeader) {
        // Scaled from its bytes, but shown in the editor through the picture
        // reader: a file the reader refuses (masks it cannot take) is no
        // frame to carry over.
        fw::gfx::PictureDecoder decoder(bytes);
        QImage shown;
        if (!decoder.Read(&shown)) {
            *error = fw::TextOf(fw::LayerText::PictureDoesNotLoad,
                                {picture.source, fw::gfx::DecoderReason(decoder.Reader())});
            return false;
        }
        const QSize own = header.Size();
        const QSize size = ScaleSize(own, m_plan.scaleX, m_plan.scaleY);
        if (!fw::gfx::IsDecodableSize(size)) {
            *error = scaledOutOfRange(picture.source, own, size);
            return false;
        }
        QString why;
        out = ScaleBitmap32(bytes, size, &why);
        if (out.isEmpty()) {
            *error = QStringLiteral("\"%1\": %2").arg(picture.source, why);
            return false;
        }
    } else {
        // A frame is a bitmap; one of another depth (a colour table, 16
        // bits) is decoded as the editor shows it and written 24-bit.
        if (picture.frame && !header.isBmp) {
            *error = OutputTextOf(OutputText::NotA24Or32BitBmp, {picture.source});
            return false;
        }
        // Decoded from the bytes read, its size checked before the pixels:
        // a bitmap's from its headers (the decoder gives a top-down one a
        // negative height).
        fw::gfx::PictureDecoder decoder(bytes);
        QImageReader& reader = decoder.Reader();
        // A size out of range is said only where a size is stated; a file
        // the decoder cannot read gives the decoder's reason.
        const QSize stated = header.isBmp && header.sizeStated ? header.Size() : reader.size();
        if (stated.isValid() && !fw::gfx::IsDecodableSize(stated)) {
            *error = fw::TextOf(fw::LayerText::PictureDoesNotLoad,
                                {picture.source, UiTexts().Output(OutputText::SizeIsOutOfRange)});
            return false;
        }
        QImage& image = scratch.decoded;
        if (!decoder.Read(&image)) {
            *error = fw::TextOf(fw::LayerText::PictureDoesNotLoad, {picture.source, fw::gfx::DecoderReason(reader)});
            return false;
        }
        // An icon with transparency keeps it; everything else is 24-bit.
        const bool alpha = !picture.frame && (image.hasAlphaChannel() ||
                                              (bits == 32 && fw::gfx::ApplyStoredBitmapAlpha(picture.source, image)));
        const QSize size =
            picture.fixedSize.isEmpty() ? ScaleSize(image.size(), m_plan.scaleX, m_plan.scaleY) : picture.fixedSize;
        if (!fw::gfx::IsDecodableSize(size)) {
            *error = scaledOutOfRange(picture.source, image.size(), size);
            return false;
        }
        // Smooth resampling over the whole picture, edges taken from the
        // picture's own edge pixels; a BMP is written 24-bit, or 32-bit for
        // a picture with an alpha channel, rows bottom-up.
        image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        out = fw::gfx::EncodeImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                   picture.format);
        if (out.isEmpty()) {
            *error = OutputTextOf(OutputText::QuotedNotScaled, {picture.source});
            return false;
        }
    }
    return writeNewFile(picture.target, out, error);
}

bool CResolutionConverter::forEachInParallel(qsizetype count, const std::function<bool(qsizetype, QString*)>& work)
{
    // Each item is read, converted and written on its own, so the result is
    // the same on any number of threads; the first failure in the list's
    // order is the one reported.
    std::vector<QString> errors(static_cast<size_t>(count));
    std::atomic<bool> failed{false};
    int told = 0;
    fw::ForEachIndex(
        int(count), m_plan.threads > 0 ? m_plan.threads : fw::ProcessorCount(),
        [&](int i) {
            if (!work(i, &errors[static_cast<size_t>(i)]))
                failed = true;
        },
        [&] { return failed.load() || !m_keepGoing->load(); },
        [&](int finished) {
            advance(finished - told);
            told = finished;
        });
    for (const QString& error : errors)
        if (!error.isEmpty()) {
            m_error = error;
            return false;
        }
    return !failed.load() && m_keepGoing->load();
}

bool CResolutionConverter::convertPages(const QStringList& keys, const QString& folder)
{
    QStringList sources;
    for (const QString& key : keys)
        sources << sourceOf(QStringLiteral("Resource/") + folder + key);
    if (!forEachInParallel(keys.size(), [&](qsizetype i, QString* error) {
            return convertPage(sources[i], targetOf(sources[i]), error);
        }))
        return false;
    for (const QString& source : std::as_const(sources))
        m_written.append(targetOf(source));
    return true;
}

bool CResolutionConverter::ConvertPicture(const QString& source, const QString& target, const QSize& fixedSize,
                                          bool frame, QString* error, fw::gfx::SaveFormat format) const
{
    Scratch scratch;
    return convertPicture({source, target, fixedSize, frame, format}, scratch, error);
}

bool CResolutionConverter::convertPictures(const QList<Picture>& pictures)
{
    ScratchPool<Scratch> scratches;
    if (!forEachInParallel(pictures.size(), [&](qsizetype i, QString* error) {
            std::unique_ptr<Scratch> scratch = scratches.Take();
            const bool ok = convertPicture(pictures[i], *scratch, error);
            scratches.Give(std::move(scratch));
            return ok;
        }))
        return false;
    for (const Picture& picture : pictures)
        m_written.append(picture.target);
    return true;
}

bool CResolutionConverter::copyFonts()
{
    const QString source = sourceOf(QStringLiteral("Resource/Font/"));
    const QString target = targetOf(source);
    if (!QFileInfo(source).isDir()) {
        m_error = OutputTextOf(OutputText::FontFolderMissing, {source});
        return false;
    }
    for (const QString& name : filesIn(source)) {
        if (fw::IsTransientFileName(name)) {
            advance();
            continue;
        }
        if (!m_keepGoing->load() || !copyFile(source + name, target + name))
            return false;
        advance();
    }
    return true;
}

bool CResolutionConverter::copyListed(const QString& folder, const QStringList& names, const QString& index)
{
    for (const QString& name : names) {
        const QString source = sourceOf(QStringLiteral("Resource/") + folder + name);
        if (!m_keepGoing->load() || !copyFile(source, targetOf(source)))
            return false;
        advance();
    }
    // The index of a folder that lists nothing may never have been written.
    const QString source = sourceOf(QStringLiteral("Resource/") + folder + index);
    if (!QFileInfo::exists(source) && names.isEmpty())
        return true;
    if (!copyFile(source, targetOf(source)))
        return false;
    advance();
    return true;
}

bool CResolutionConverter::writeProjectFile()
{
    if (!writeFile(m_stage + m_plan.newName + QStringLiteral(".vz9"), m_plan.projectFile))
        return false;
    advance();
    return true;
}

void CResolutionConverter::copyRemainingResourceFiles()
{
    // Files directly in "Resource/" go along where they can; one that cannot
    // be copied does not stop the conversion.
    const QString source = sourceOf(QStringLiteral("Resource/"));
    const QString target = targetOf(source);
    for (const QString& name : filesIn(source)) {
        if (!m_keepGoing->load())
            return;
        if (!fw::IsTransientFileName(name) &&
            fw::CopyFileTo(source + name, target + name, nullptr, fw::Durability::Deferred))
            m_written.append(target + name);
        advance();
    }
}

bool CResolutionConverter::Run(const std::atomic<bool>& keepGoing, const std::function<void(int)>& progress)
{
    m_error.clear();
    m_written.clear();
    m_done = 0;
    m_shown = -1;
    m_progress = progress;
    m_keepGoing = &keepGoing;
    const ResolutionConversionPlan& p = m_plan;
    const QString target = QDir::cleanPath(p.targetDir);
    const QString parent = QFileInfo(target).absolutePath();

    if (const QString problem = NewNameProblem(p.newName); !problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    m_total = countTotal();
    advance(0);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        m_error = OutputTextOf(OutputText::QuotedExists, {target});
        return false;
    }
    if (!makeFolder(parent, parent, &m_error))
        return false;
    // A conversion killed earlier left its staging folder here, up to a
    // whole converted project: it goes now, unless a running one holds it.
    fw::SweepAbandonedEntries(parent);
    fw::FolderLock lock;
    fw::FileFailureCapture stageFailure;
    const QString stage = fw::MakeStagingFolder(parent, QStringLiteral("resize"), &lock);
    if (stage.isEmpty()) {
        // A folder this user cannot write, a read-only file system, a full disk.
        m_error = stageFailure.Failed() ? OutputTextOf(OutputText::NoFolderMadeInBecause,
                                                       {parent, FailureReasonText(stageFailure.Reason())})
                                        : OutputTextOf(OutputText::NoFolderMadeIn, {parent});
        return false;
    }
    m_stage = withSlash(stage);
    // Every file and folder of the project is read under the name it has
    // (a project from a system whose names ignore case holds them in any
    // case), and the new project takes those names.
    const fw::FolderLookupScope lookups;

    auto picturesOf = [&](const QStringList& names, const QString& folder, const QSize& fixed) {
        QList<Picture> list;
        for (const QString& name : names) {
            const QString source = sourceOf(QStringLiteral("Resource/") + folder + name + QStringLiteral(".bmp"));
            list.append({source, targetOf(source), fixed, false});
        }
        return list;
    };
    // The folders of the animations or icon libraries `of` in the resource
    // folder `under`.
    auto subfolders = [&](const QString& under, const auto& of) {
        for (const auto& entry : of)
            if (!makeFolder(targetOf(sourceOf(QStringLiteral("Resource/") + under + entry.folder)), entry.folder,
                            &m_error))
                return false;
        return true;
    };
    // Library icons go as the project's icons do, each in the format its
    // extension names.
    QList<Picture> libraryIcons;
    for (const auto& library : p.iconLibraries)
        for (const QString& icon : library.icons) {
            const QString source = sourceOf(QStringLiteral("Resource/IconLibrary/") + library.folder + u'/' + icon);
            libraryIcons.append({source, targetOf(source), QSize(), false,
                                 fw::gfx::SaveFormatForExtension(icon.mid(icon.lastIndexOf(u'.')).toLower())});
        }
    QList<Picture> frames;
    for (const auto& animation : p.animations)
        for (const QString& frame : animation.frames) {
            const QString source = sourceOf(QStringLiteral("Resource/Animations/") + animation.folder + u'/' + frame);
            frames.append({source, targetOf(source), QSize(), true});
        }

    bool ok = step(makeFolders()) && step(convertTreeFile()) &&
              step(convertPages(p.globalPages, QStringLiteral("Global Pages/"))) &&
              step(convertPages(p.pages, QStringLiteral("Pages/"))) &&
              step(convertPictures(picturesOf(p.backgroundImages, QStringLiteral("Background Images/"),
                                              QSize(p.newWidth, p.newHeight)))) &&
              step(convertPictures(picturesOf(p.icons, QStringLiteral("Icons/"), QSize()))) &&
              step(subfolders(QStringLiteral("IconLibrary/"), p.iconLibraries)) &&
              step(convertPictures(libraryIcons)) &&
              step(copyFonts()) && step(subfolders(QStringLiteral("Animations/"), p.animations)) &&
              step(convertPictures(frames)) &&
              step(copyListed(QStringLiteral("USRBIN/"), p.userFiles, QStringLiteral("Usrbin.qxb"))) &&
              step(copyListed(QStringLiteral("Wave/"), soundFiles(), QStringLiteral("waves.data"))) &&
              step(writeProjectFile());
    if (ok) {
        copyRemainingResourceFiles();
        ok = keepGoing.load();
    }
    if (ok) {
        // Every file and folder durable, then the whole project under its name.
        QStringList durable = m_written;
        QDirIterator folders(m_stage, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext())
            durable.append(folders.next());
        durable.append(m_stage);
        bool exists = false;
        if (!fw::SyncPaths(durable)) {
            m_error = UiTexts().Output(OutputText::NewProjectNotDurable);
            ok = false;
        } else if (!fw::RenameNoReplace(stage, target, &exists)) {
            m_error = OutputTextOf(exists ? OutputText::QuotedExists : OutputText::QuotedNotMade, {target});
            ok = false;
        } else {
            fw::SyncFolderEntries(parent);
        }
    }
    lock.Release();
    if (!ok) {
        fw::DeleteFolder(stage, parent);
        if (!keepGoing.load())
            m_error.clear();
        return false;
    }
    if (m_shown < 100 && m_progress)
        m_progress(100);
    return true;
}

