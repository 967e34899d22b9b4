/*
 * Keeps a project's pictures as table entries with one bitmap each on disk, and turns those
 * bitmaps into the module's compiled files. An import decodes the source, checks it against the
 * host's screen, saves it under a name built from a fresh id and appends the entry last; a failed
 * save gives the id back. Icons and page pictures share the private helpers, told apart by a Kind
 * that selects folder and key prefix. Deleting, replacing and renumbering also remove the compiled
 * file, which no longer matches its entry. Compiling converts on several threads and reports
 * afterwards. Without a host, imports and compiles return having done nothing.
 */
#include "resources/CImagesTable.h"

#include "app/core/ElementLimits.h"
#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/files/FolderListing.h"
#include "fw/gfx/ImageIO.h"
#include "fw/sys/ForEachIndex.h"
#include "page/ResourceNames.h"
#include "project/EditorStateData.h"
#include "resources/CImageConverter.h"
#include "resources/ResourceTexts.h"
#include "fw/files/FileFailure.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

VQ_IMPLEMENT_SERIAL(CImagesTable, 0)

namespace {

const QString kBmp = QStringLiteral(".bmp");

// The id comes first, in a fixed-width key: ("DI", 12, "cat") gives "DI0012-cat". Lookups by name
// and the compiled file's name both rest on those first six characters, so the title may hold
// anything without affecting them.
QString entryName(const char* prefix, int id, const QString& title)
{
    return ResourceKey(prefix, id) + QLatin1Char('-') + title;
}

void print(const QString& line) { PrintOutput(line); }

// The frame as a 32-bit picture of its own size, drawn over transparency.
QImage redraw32(const QImage& frame) { return fw::gfx::DrawStretched(frame, frame.size(), QImage::Format_ARGB32); }

bool saveBmp(const QImage& image, const QString& path) { return fw::gfx::SaveImage(image, path, fw::gfx::SaveFormat::Bmp); }

} // namespace

// Name and file name start out equal, but RenameEntry changes the name alone. Code that needs the
// bitmap on disk must therefore go through GetFileName. The new unit is handed over to m_table.
void CImagesTable::appendEntry(int id, const QString& name)
{
    auto* entry = new CUnit;
    entry->m_nId = id;
    entry->SetName(name);
    entry->SetFileName(name);
    m_table.AddEntry(entry);
}

// The allocator is reset together with the entries, or the ids of entries that are gone would
// still count as taken. The bitmaps on disk are not touched.
void CImagesTable::RemoveAll()
{
    m_table.RemoveAll();
    m_compiledTable.RemoveAll();
    m_idFactory.Reset();
}

// Gives an empty string without a host; file() passes that on as an empty path.
QString CImagesTable::folder(Kind kind) const
{
    if (!m_pHost)
        return QString();
    return kind == Kind::Icons ? m_pHost->GetIconsDir() : m_pHost->GetBkgImagesDir();
}

QString CImagesTable::file(Kind kind, const QString& fileName) const
{
    // An empty folder must not reach FileIn: the result would be built from the bare file name
    // instead of a path in the project.
    const QString dir = folder(kind);
    return dir.isEmpty() ? QString() : fw::FileIn(dir, fileName + kBmp);
}

// Uses m_pHost unchecked, so callers test it first. The folder and the key are joined with no
// separator between them; GetModuleOutputDir has to supply its own.
QString CImagesTable::compiledFile(Kind kind, int id) const
{
    return m_pHost->GetModuleOutputDir() + ResourceKey(kind == Kind::Icons ? "DI" : "DP", id) + QStringLiteral(".bin");
}

int CImagesTable::iconPixelLimit() const
{
    // The most pixels one icon may have, as an area: on an 800 × 480 screen with the limit
    // disabled that is 384000. Otherwise IconPixelLimit derives it from the same screen area.
    // Needs a host.
    const int screen = m_pHost->GetScreenWidth() * m_pHost->GetScreenHeight();
    return m_pHost->GetIconSizeLimitDisable() ? screen : IconPixelLimit(screen);
}

int CImagesTable::maxIcons() const { return ElementLimit(kLimitResourceIcons); }

// ---- icons -------------------------------------------------------------

int CImagesTable::addIcon(const QString& source, bool reportToTree)
{
    if (!m_pHost)
        return -1;
    // The size is checked from the header before anything is decoded.
    fw::gfx::ImageFrameReader reader(source);
    if (!reader.IsOk())
        return -1;
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    // Both sides and the area must pass. The product is taken in 64 bits, since this also judges
    // sizes a file header merely claims, and those could overflow an int.
    auto fits = [&](const QSize& s) {
        return s.width() <= sw && s.height() <= sh && qint64(s.width()) * s.height() <= iconPixelLimit();
    };
    // A header without a valid size is let through here; the decoded image is measured again
    // below, so such a file still meets the same limits.
    if (reader.Size().isValid() && !fits(reader.Size()))
        return -1;
    const QImage image = reader.Next();
    if (image.isNull() || !fits(image.size()))
        return -1;
    // Checked before an id is drawn, so that a full table needs nothing given back.
    if (GetEntryCount() >= maxIcons()) {
        print(ResourceText(kTextMaxIcons, QString::number(maxIcons())));
        return -1;
    }
    const int id = m_idFactory.ProduceSequenceID();
    if (id < 0)
        return -1;
    const QString name = entryName("DI", id, FileTitleFromPath(source));
    const QString path = file(Kind::Icons, name);
    // The bitmap is written before the entry exists: when saving fails, releasing the id is all
    // there is to undo and the table holds no entry without a file.
    if (!saveBmp(image, path)) {
        m_idFactory.ReleaseID(id);
        return -1;
    }
    appendEntry(id, name);
    // The quiet form stops at file and entry. The reporting form also adds the tree node, prints
    // the result, marks the project modified and passes the saved bitmap to the host for
    // flattening.
    if (reportToTree) {
        m_pHost->AddIconNode(name);
        print(ResourceText(kTextImportOk, name));
        m_pHost->SetModified();
        m_pHost->FlattenTransparentImage(path);
    }
    return id;
}

// Returns the new id, or -1 when anything was refused. Takes the first frame only.
int CImagesTable::AddImage(const QString& source) { return addIcon(source, false); }

// Differs from AddImage just in telling the host and the user. The format is not tested here:
// whatever the reader decodes is taken, first frame only.
int CImagesTable::ImportPngImage(const QString& source) { return addIcon(source, true); }

// Imports each frame of the source as an icon of its own, printing a reason when the file is
// refused. The checks that need no id come first, so a refused file leaves table, allocator and
// folder as they were.
void CImagesTable::ImportImage(const QString& source)
{
    if (!m_pHost)
        return;
    if (!QFileInfo::exists(source)) {
        print(QStringLiteral("PathFileExists failed"));
        return;
    }
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    const qint64 pixelLimit = iconPixelLimit();
    auto tooLarge = [&](const QSize& size) { print(ImageTooLargeText(source, size, sw, sh, pixelLimit)); };
    // A file the picture reader refuses (one cut short, of a size no
    // picture has, headers the decoder cannot take) is refused for the
    // reason every path gives.
    fw::gfx::ImageFrameReader reader(source);
    if (!reader.IsOk()) {
        print(PictureRefusedText(reader.Error()));
        return;
    }
    QSize size = reader.Size();
    // The first frame is decoded before anything is taken, so that a file
    // whose pixels do not decode is refused as such.
    QImage frame = reader.Next();
    if (frame.isNull()) {
        print(PictureRefusedText(reader.Error()));
        return;
    }
    // The header's size is preferred; the decoded frame stands in when the header gave none.
    if (!size.isValid())
        size = frame.size();
    if (size.isValid() &&
        (size.width() > sw || size.height() > sh || qint64(size.width()) * size.height() > pixelLimit)) {
        tooLarge(size);
        return;
    }
    if (IsCutShortPicture(source, frame)) {
        print(PictureRefusedText(PictureCutShortText(source)));
        return;
    }
    const int frames = reader.FrameCount();
    // All frames must fit or none is imported: with 98 icons and a limit of 100, a three-frame
    // file is refused whole, because 98 + 3 = 101.
    if (GetEntryCount() + frames > maxIcons()) {
        print(ResourceText(kTextMaxIcons, QString::number(maxIcons())));
        return;
    }
    // The comparison is case-sensitive: "cat.png" leaves here and is opened afresh by addIcon,
    // while "cat.PNG" goes on into the frame loop below.
    if (source.right(4) == QLatin1String(".png")) {
        ImportPngImage(source);
        return;
    }
    const QString title = FileTitleFromPath(source);
    // Frame 0 was already decoded for the checks, so the reader is advanced from k = 1 on. A
    // missing or oversized frame ends the import, and the icons made before it stay.
    for (int k = 0; k < frames; ++k) {
        if (k > 0)
            frame = reader.Next();
        if (frame.isNull())
            break;
        // Every frame must fit as the first did (GIF frames may not).
        if (frame.width() > sw || frame.height() > sh) {
            tooLarge(frame.size());
            break;
        }
        const QImage picture = redraw32(frame);
        const int id = m_idFactory.ProduceSequenceID();
        if (id < 0)
            break;
        // The frame index is added only for several frames: "cat" with three frames gives the
        // titles cat0, cat1 and cat2, with one frame plain cat.
        const QString name = entryName("DI", id, frames > 1 ? title + QString::number(k) : title);
        const QString path = file(Kind::Icons, name);
        // A failed save costs this one frame: its id goes back and the loop tries the next.
        if (!saveBmp(picture, path)) {
            m_idFactory.ReleaseID(id);
            print(QStringLiteral("imgDest.Save failed"));
            continue;
        }
        appendEntry(id, name);
        m_pHost->AddIconNode(name);
        print(ResourceText(kTextImportOk, name));
        m_pHost->SetModified();
        m_pHost->FlattenTransparentImage(path);
    }
}

// Returns 1 with the picture in `out`, or 0. When the file is missing or does not decode, `out`
// keeps what it held before.
int CImagesTable::LoadFirstFrame32(const QString& source, QImage& out)
{
    if (!QFileInfo::exists(source)) {
        print(QStringLiteral("PathFileExists failed"));
        return 0;
    }
    QString why;
    QImage frame = fw::gfx::LoadImageFrame(source, 0, &why);
    if (frame.isNull()) {
        print(PictureRefusedText(why));
        return 0;
    }
    // The alpha a 32-bit bitmap stores, as the icon import takes it.
    fw::gfx::ApplyStoredBitmapAlpha(source, frame);
    out = redraw32(frame);
    return out.isNull() ? 0 : 1;
}

int CImagesTable::DeleteImageByName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    return deleteEntry(Kind::Icons, m_table.FindByName(name));
}

int CImagesTable::DeleteImageById(int id) { return deleteEntry(Kind::Icons, m_table.FindById(id)); }

// Exchanges the pixels behind an existing icon; id, name and file name stay, so references by id
// still hold. Everything is checked before the old bitmap is overwritten, and an unknown name or a
// missing bitmap returns 0 without a message.
int CImagesTable::ReplaceImage(const QString& name, const QString& source)
{
    if (!m_pHost)
        return 0;
    fw::gfx::ImageFrameReader reader(source);
    const QImage image = reader.Next();
    if (image.isNull()) {
        print(ResourceText(kTextReplaceIconFailed));
        return 0;
    }
    if (image.width() > m_pHost->GetScreenWidth() || image.height() > m_pHost->GetScreenHeight()) {
        print(ResourceText(kTextReplaceIconFailed));
        return 0;
    }
    CUnit* entry = m_table.FindByName(name);
    if (!entry)
        return 0;
    const QString path = file(Kind::Icons, entry->GetFileName());
    if (!QFileInfo::exists(path))
        return 0;
    QImage first;
    // The source is read a second time here, because LoadFirstFrame32 also applies the stored
    // bitmap alpha, which the frame decoded above for the size check does not have applied here.
    if (!LoadFirstFrame32(source, first) || !saveBmp(first, path))
        return 0;
    m_pHost->FlattenTransparentImage(path);
    print(ResourceText(kTextReplaceSucceed));
    // The compiled file still shows the old picture; it is removed so that it cannot pass for the
    // new one before the next compile.
    QFile::remove(compiledFile(Kind::Icons, entry->m_nId));
    return 1;
}

int CImagesTable::SetImageId(int oldId, int newId) { return setId(Kind::Icons, oldId, newId); }

bool CImagesTable::CompileImages() { return compile(Kind::Icons); }

// ---- page pictures -----------------------------------------------------

QImage CImagesTable::screenPicture(const QImage& source) const
{
    // The target is the full screen size whatever the source's proportions, and RGB888 has no
    // alpha channel, so the result is opaque. Needs a host.
    return fw::gfx::DrawStretched(source, QSize(m_pHost->GetScreenWidth(), m_pHost->GetScreenHeight()),
                                  QImage::Format_RGB888);
}

// Adds the first frame as a page picture and returns its id, or -1. It does not add a tree node or
// mark the project modified, as ImportPicture does.
int CImagesTable::AddPicture(const QString& source)
{
    if (!m_pHost)
        return -1;
    // The id is drawn before the file is read because the name, which the too-small message shows,
    // contains it. Each failure after this point must therefore leave through giveBack, or the id
    // would stay taken.
    const int id = m_idFactory.ProduceSequenceID();
    if (id < 0)
        return -1;
    const QString name = entryName("DP", id, FileTitleFromPath(source));
    auto giveBack = [&] {
        m_idFactory.ReleaseID(id);
        return -1;
    };
    const QImage image = fw::gfx::LoadImageFrame(source, 0);
    if (image.isNull())
        return giveBack();
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    // Both sides must be more than half the screen's: on 800 × 480, 401 × 241 passes and 400 × 241
    // does not. Doubling the picture avoids the rounding of a halved odd screen size.
    if (!(2 * image.width() > sw && 2 * image.height() > sh)) {
        print(ResourceText(kTextTooSmall, name));
        return giveBack();
    }
    const QString path = file(Kind::Pictures, name);
    const bool sameSize = image.width() == sw && image.height() == sh;
    // A picture of exactly the screen's size is saved as decoded; others are stretched first.
    if (!saveBmp(sameSize ? image : screenPicture(image), path))
        return giveBack();
    appendEntry(id, name);
    print(ResourceText(sameSize ? kTextImportOk : kTextImportResized, name));
    return id;
}

void CImagesTable::ImportPicture(const QString& source)
{
    if (!m_pHost)
        return;
    // A file that cannot be read, or is too large to decode, is refused
    // with the path, so that the user sees why nothing was added.
    fw::gfx::ImageFrameReader reader(source);
    if (!reader.IsOk()) {
        print(PictureRefusedText(reader.Error()));
        return;
    }
    QImage frame = reader.Next();
    if (frame.isNull()) {
        print(PictureRefusedText(reader.Error()));
        return;
    }
    if (IsCutShortPicture(source, frame)) {
        // The header was read: the pixels after it are not all there.
        print(PictureRefusedText(PictureCutShortText(source)));
        return;
    }
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    // Exactly half the screen is accepted here: on 800 × 480, 400 × 240 passes, though AddPicture
    // would refuse it. Only the first frame is measured, before any id is taken.
    if (frame.width() < sw / 2 || frame.height() < sh / 2) {
        print(ResourceText(kTextTooSmall, QFileInfo(source).fileName()));
        return;
    }
    const bool sameSize = frame.width() == sw && frame.height() == sh;
    const int frames = reader.FrameCount();
    const QString title = FileTitleFromPath(source);
    // A page picture is opaque: the alpha a bitmap's fourth bytes store
    // (which the reader gives its frame) is left out, as AddPicture and
    // ReplacePicture read the file.
    const bool storedAlpha = fw::gfx::ReadBmpHeader(source).FourthByteIsAlpha();
    // The next frame is read in the loop's step, so a `continue` after a failed save still
    // advances the reader. A frame that does not decode ends the loop early.
    for (int k = 0; k < frames && !frame.isNull(); ++k, frame = reader.Next()) {
        const QImage picture =
            screenPicture(storedAlpha && frame.hasAlphaChannel() ? frame.convertToFormat(QImage::Format_RGB32) : frame);
        const int id = m_idFactory.ProduceSequenceID();
        if (id < 0)
            break;
        const QString name = entryName("DP", id, frames > 1 ? title + QString::number(k) : title);
        const QString path = file(Kind::Pictures, name);
        if (picture.isNull() || !saveBmp(picture, path)) {
            m_idFactory.ReleaseID(id);
            print(ResourceText(kTextImportFailed) + QLatin1Char(' ') + name);
            continue;
        }
        appendEntry(id, name);
        m_pHost->AddBkgImageNode(name);
        m_pHost->ShowImage(path);
        print(ResourceText(sameSize ? kTextImportOk : kTextImportResized, name));
        m_pHost->SetModified();
    }
}

int CImagesTable::DeletePictureByName(const QString& name)
{
    if (name.isEmpty())
        return 0;
    return deleteEntry(Kind::Pictures, m_table.FindByName(name));
}

int CImagesTable::DeletePictureById(int id) { return deleteEntry(Kind::Pictures, m_table.FindById(id)); }

// Entry and bitmap must both exist before the source is even read. The new picture goes into the
// old file, so id and name are kept, and the outdated compiled file is removed once the save has
// succeeded.
int CImagesTable::ReplacePicture(const QString& name, const QString& source)
{
    if (!m_pHost)
        return 0;
    CUnit* entry = m_table.FindByName(name);
    if (!entry)
        return 0;
    const QString path = file(Kind::Pictures, entry->GetFileName());
    if (!QFileInfo::exists(path))
        return 0;
    const QImage image = fw::gfx::LoadImageFrame(source, 0);
    if (image.isNull()) {
        print(ResourceText(kTextReplaceFailed));
        return 0;
    }
    const int sw = m_pHost->GetScreenWidth();
    const int sh = m_pHost->GetScreenHeight();
    if (!(2 * image.width() > sw && 2 * image.height() > sh)) {
        print(ResourceText(kTextTooSmallReplace, entry->GetName()));
        return 0;
    }
    const bool sameSize = image.width() == sw && image.height() == sh;
    if (!saveBmp(sameSize ? image : screenPicture(image), path)) {
        print(ResourceText(kTextReplaceFailed));
        return 0;
    }
    print(ResourceText(sameSize ? kTextSaveSucceed : kTextReplaceSucceed));
    QFile::remove(compiledFile(Kind::Pictures, entry->m_nId));
    return 1;
}

int CImagesTable::SetPictureId(int oldId, int newId) { return setId(Kind::Pictures, oldId, newId); }

// Tells which id a new picture would get without keeping it: whatever is drawn from the factory is
// released again before returning. Gives -1 when no id is left.
int CImagesTable::PeekNextId()
{
    const int a = m_idFactory.ProduceSequenceID();
    if (a < 0)
        return -1;
    int result = a;
    const QList<int> held = m_pHost ? m_pHost->GetKeyboardPictureIds() : QList<int>();
    if (held.contains(a)) {
        // `a` is still held while `b` is drawn, so the factory has to give a different one. If
        // keyboard pictures hold 5 and the factory gives 5 and then 6, the answer is 6. With no
        // second id to be had, `a` remains the answer.
        const int b = m_idFactory.ProduceSequenceID();
        if (b >= 0) {
            result = b;
            m_idFactory.ReleaseID(b);
        }
    }
    m_idFactory.ReleaseID(a);
    return result;
}

bool CImagesTable::CompilePictures() { return compile(Kind::Pictures); }

// ---- both --------------------------------------------------------------

int CImagesTable::deleteEntry(Kind kind, CUnit* entry)
{
    if (!entry)
        return 0;
    // Id and file name are copied out first, because the entry must not be used once RemoveById
    // has taken it from the table. Both are needed afterwards to find the files.
    const int id = entry->m_nId;
    const QString fileName = entry->GetFileName();
    m_idFactory.ReleaseID(id);
    m_table.RemoveById(id);
    // Without a host the folders are unknown: entry and id still go, the files stay.
    if (m_pHost) {
        const QString picture = file(kind, fileName);
        if (QFileInfo::exists(picture))
            QFile::remove(picture);
        const QString compiled = compiledFile(kind, id);
        if (QFileInfo::exists(compiled))
            QFile::remove(compiled);
    }
    return 1;
}

// The table changes the entry and is given the folder for its files. Only when that succeeded is
// the old id released and the file compiled under the old number removed; on failure both are left
// alone.
int CImagesTable::setId(Kind kind, int oldId, int newId)
{
    if (!m_pHost)
        return 0;
    const QString dir = folder(kind);
    const int changed =
        kind == Kind::Icons ? m_table.ChangeIconId(oldId, newId, dir) : m_table.ChangePictureId(oldId, newId, dir);
    if (!changed)
        return 0;
    m_idFactory.ReleaseID(oldId);
    const QString compiled = compiledFile(kind, oldId);
    if (QFileInfo::exists(compiled))
        QFile::remove(compiled);
    return 1;
}

namespace {

// Shared by all tables and atomic, so it may be set while another thread reads it. Zero stands for
// one thread per core.
std::atomic<int> g_conversionThreads{0};

} // namespace

// Negative counts are stored as 0 and so mean the default as well.
void CImagesTable::SetConversionThreads(int threads) { g_conversionThreads = std::max(threads, 0); }

int CImagesTable::ConversionThreads()
{
    const int set = g_conversionThreads.load();
    return set > 0 ? set : fw::ProcessorCount();
}

bool CImagesTable::compile(Kind kind)
{
    if (!m_pHost)
        return false;
    // Filled once on the calling thread, then copied for each job, so the workers do not read the
    // editor state or the host themselves. Background optimisation applies to page pictures alone.
    CImageConverter settings;
    settings.m_fGainRed = EditorState().m_fGammaRed;
    settings.m_fGainGreen = EditorState().m_fGammaGreen;
    settings.m_fGainBlue = EditorState().m_fGammaBlue;
    settings.m_bBackOptimization = kind == Kind::Pictures && m_pHost->GetBackOptimization() != 0;
    settings.m_strIconsDir = m_pHost->GetIconsDir();
    const QString output = m_pHost->GetModuleOutputDir();
    const QLatin1String prefix(kind == Kind::Icons ? "DI" : "DP");
    if (kind == Kind::Icons) {
        // Whatever was put into the compiled table earlier is dropped here, so numbers the build
        // reserves for its own icons have to be added after this call.
        m_compiledTable.RemoveAll();
        for (const CUnit* entry : GetEntryList()) {
            if (!entry->GetFileName().startsWith(prefix))
                continue;
            auto* compiled = new CUnit;
            compiled->m_nId = entry->m_nId;
            m_compiledTable.AddEntry(compiled);
        }
    }
    // One entry's conversion. A job created with an error is a file that could not be looked at:
    // it is not converted, but stays in the list so that its failure is printed in its place and
    // turns the result false.
    struct Job {
        QString fileName;
        QString source;
        QString destination;
        bool written = false;
        QString error;
    };
    std::vector<Job> jobs;
    // A folder that cannot be looked at hides whether its files are there:
    // none of them is called missing.
    const int folderFailure = fw::LookUpFailure(QDir::cleanPath(folder(kind)));
    for (const CUnit* entry : GetEntryList()) {
        const QString fileName = entry->GetFileName();
        if (!fileName.startsWith(prefix))
            continue;
        const QString source = file(kind, fileName);
        // One that cannot be looked at (its disk taken away, a read error)
        // is not missing: it fails with the system's reason.
        if (const int why = folderFailure ? folderFailure : fw::LookUpFailure(source)) {
            jobs.push_back({fileName, source, QString(), false,
                            OutputTextOf(OutputText::FileNotRead, {m_pHost->SavedPath(source), FailureReasonText(why)})});
            continue;
        }
        // Left out as before, but named: the module's output lacks it.
        if (!QFileInfo::exists(source)) {
            print(OutputTextOf(kTextCompileFileMissing, {m_pHost->SavedPath(source)}));
            continue;
        }
        // The first six characters name the output: "DI0012-cat" becomes "DI0012.bin", the name
        // compiledFile builds from the id.
        jobs.push_back({fileName, source, output + fileName.left(6) + QStringLiteral(".bin"), false, {}});
    }
    // The pictures are converted on every core, each by a converter of its
    // own into its own file: the files are those of a one-thread run. Two
    // entries of the same six-character key write the same file, so they
    // never run at the same time: the later one is done after the others.
    std::vector<int> parallel, after;
    QSet<QString> destinations;
    for (int i = 0; i < int(jobs.size()); ++i) {
        if (!jobs[size_t(i)].error.isEmpty())
            continue;
        // With destinations A, B, A the first two indexes run in parallel and the third
        // afterwards. The last entry in table order thus writes A last, as it would on one thread.
        if (destinations.contains(jobs[size_t(i)].destination))
            after.push_back(i);
        else
            parallel.push_back(i);
        destinations.insert(jobs[size_t(i)].destination);
    }
    // Runs on worker threads: each call changes its own job alone, and `jobs` must not grow from
    // here on because the calls hold references into it. LastError belongs to the converter that
    // did the work, hence the copy per job.
    auto convert = [&](int i) {
        Job& job = jobs[size_t(i)];
        CImageConverter converter = settings;
        job.written = kind == Kind::Icons ? converter.WriteIconFile(job.source, job.destination, 0) != 0
                                          : converter.ConvertPicture(job.source, job.destination) != 0;
        if (!job.written)
            job.error = converter.LastError();
    };
    // The loop after this relies on ForEachIndex returning only when all indexes are done;
    // otherwise two conversions could write one file at once.
    fw::ForEachIndex(int(parallel.size()), ConversionThreads(), [&](int k) { convert(parallel[size_t(k)]); });
    for (const int i : after)
        convert(i);
    // The lines in table order, once everything is done.
    bool ok = true;
    // An entry whose bitmap was missing made no job, so it does not turn the result false; a table
    // without entries of this kind gives true.
    for (const Job& job : jobs) {
        if (job.written) {
            print(job.fileName + kBmp + QStringLiteral("   OK"));
        } else {
            print(ResourceText(kTextFailed) + QLatin1Char(' ') + job.fileName + kBmp + QStringLiteral(": ") +
                  job.error);
            ok = false;
        }
    }
    return ok;
}

// Changes the shown name only. The file name is kept, so the bitmap on disk needs no renaming and
// is still found.
int CImagesTable::RenameEntry(const QString& name, const QString& newName)
{
    CUnit* entry = m_table.FindByName(name);
    if (!entry)
        return 0;
    entry->SetName(newName);
    return 1;
}

int CImagesTable::IsIdInUse(int id)
{
    if (m_table.FindById(id))
        return 1;
    // Not a pure query: an id without an entry is passed to the factory's ReserveID before 0 is
    // returned.
    m_idFactory.ReserveID(id);
    return 0;
}

int CImagesTable::GetEntryId(const QString& name) const
{
    const CUnit* u = m_table.FindByName(name);
    return u ? u->m_nId : -1;
}

// Returns the name as stored, which may differ from the one asked for, since the lookup compares
// the key: after a rename, "DP0003-old" can give "DP0003-new". Empty when nothing matches.
QString CImagesTable::GetEntryName(const QString& name) const
{
    const CUnit* u = m_table.FindByName(name);
    return u ? u->GetName() : QString();
}

QString CImagesTable::GetEntryFileName(const QString& name) const
{
    const CUnit* u = m_table.FindByName(name);
    return u ? u->GetFileName() : QString();
}

QString CImagesTable::GetEntryNameById(int id) const { return m_table.GetNameById(id); }

QString CImagesTable::GetEntryFileNameById(int id) const
{
    const CUnit* u = m_table.FindById(id);
    return u ? u->GetFileName() : QString();
}

// The order, allocator before entries, is the stored format and must stay the same for reading and
// writing. The compiled table and the host are not stored: CompileImages refills the one, SetHost
// has to set the other after loading.
void CImagesTable::Serialize(CArchive& ar)
{
    m_idFactory.Serialize(ar);
    m_table.Serialize(ar);
}
