/*
 * Keeps icon libraries in memory and moves them between the project archive, ".Licon" packages and
 * the compiled module files. ClibIconTable owns the libraries and assigns their identifiers; each
 * ClibIconPackage owns its icons and, apart from them, a list of used numbers that callers must
 * keep in step. The host supplies every folder, so it has to be set before a library is created,
 * imported or compiled. On loading, the table gives each library the host and then relinks its
 * icon paths. Compiling converts each icon to a part file, fills the index as it goes and joins
 * the parts behind the header.
 */
#include "resources/ClibIconTable.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileFailure.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "project/CUnit.h"
#include "project/ProjectTexts.h"
#include "resources/CImageConverter.h"
#include "resources/ResourceTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <set>

VQ_IMPLEMENT_SERIAL(CIconLibraryPic, 0)
VQ_IMPLEMENT_SERIAL(CIDFactory, 0)
VQ_IMPLEMENT_SERIAL(ClibIconPackage, 0)
VQ_IMPLEMENT_SERIAL(ClibIconTable, 0)

namespace {

// CreateLibrary uses this key for both the name and the folder, DeleteLibrary for the folder and
// ImportLibrary to find the new library, so all of them must build it here.
QString libraryKey(int id) { return ResourceKey("ICO", id); }

// "LDI%04d" and a four-character extension.
constexpr qsizetype kIconFileNameLength = CIconLibraryPic::kFileNameLength;
// The highest number that fits the four digits of "LDI%04d"; a fifth digit would break the fixed
// 11-character file name.
constexpr int kHighestIconId = 9999;

// Packages are read whole; larger ones are refused.
constexpr qint64 kMaxLiconFile = 512LL * 1024 * 1024;
// Number, width and height at 2 bytes each and the picture length at 4 make 10, so a 100-byte
// picture takes 110 bytes in a package.
constexpr qsizetype kLiconRecordHead = 10;

// The compiled file's header and index entries.
constexpr qsizetype kLibraryHeaderSize = 8;
constexpr qsizetype kIndexEntrySize = 16;
enum DataFormat : uint16_t { kDataRgb565 = 0, kDataPng = 1, kDataRgba = 2 };

// These two overwrite bytes the array already has and do not grow it, so the whole field must lie
// inside. putLe16 keeps only the low 16 bits of its value.
void putLe16(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void putLe32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }
// Appends the low byte first: 0x0102 in two bytes becomes 02 01. `bytes` may be at most 4, since
// shifting a 32-bit value by 32 is undefined.
void appendLe(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

void CIconLibraryPic::Serialize(CArchive& ar)
{
    // The fixed-width copies serve both directions: Exchange writes them when storing and fills
    // them when loading, and assigning them back afterwards changes nothing in a store.
    int32_t id = m_nId, width = m_nWidth, height = m_nHeight, size = m_nSize, format = m_nFormat;
    ar.Exchange(m_strPath);
    ar.Exchange(id);
    ar.Exchange(width);
    ar.Exchange(height);
    ar.Exchange(size);
    // Storing writes the format whatever the version; loading an older file skips it, and
    // m_nFormat keeps the value it had, kFormatNormal for a new icon.
    if (ar.IsStoring() || ar.GetVersion() >= kFormatSinceVersion)
        ar.Exchange(format);
    m_nId = id;
    m_nWidth = width;
    m_nHeight = height;
    m_nSize = size;
    m_nFormat = format;
    // Only the path's last 11 characters are used, as the file name in the
    // library's folder. A path that ends in no such name (empty or shorter)
    // would be stored as the folder and what it holds, which no load reads
    // as it was: such an icon names no file, and the file is refused.
    const QString fileName = m_strPath.right(kIconFileNameLength);
    // right(11) gives the whole path when it is shorter, so "LDI0001.pn" passes as a plain name
    // but fails on its 10 characters. An empty path skips the name test and fails on length too.
    if (ar.IsLoading() && ar.IsOk()) {
        const QString what = OutputTextOf(OutputText::LibraryIconNamed, {QString::number(id)});
        if (!fileName.isEmpty() && !fw::IsPlainFileName(fileName))
            ar.SetError(fw::NotPlainFileNameMessage(what, fileName));
        else if (fileName.size() < kIconFileNameLength)
            ar.SetError(OutputTextOf(OutputText::LibraryIconNamesNoFile,
                                     {what, m_strPath, QString::number(kIconFileNameLength)}));
    }
}

// Walks back from the end past every number not below `id`: 4 goes into [1, 3, 5] at index 2. A
// number already there is entered a second time, ahead of its equal.
void CIDFactory::Insert(int id)
{
    qsizetype at = m_ids.size();
    while (at > 0 && m_ids[at - 1] >= id)
        --at;
    m_ids.insert(at, id);
}

// Tries 0, 1, 2 and so on against the list: [0, 1, 3] gives 2, and an empty list gives 0.
int CIDFactory::FirstFreeId() const
{
    int id = 0;
    while (m_ids.contains(id))
        ++id;
    return id;
}

// Needs the ascending order, since it only compares neighbours. With [2, 3, 7] and n = 3, the gap
// after 3 holds 7 - 3 - 1 = 3 numbers, so the result is 4; with n = 4 no gap is wide enough and
// the result is 8. The free 0 and 1 below the first used number are not considered.
int CIDFactory::FirstFreeRun(int n) const
{
    if (m_ids.isEmpty())
        return 0;
    for (qsizetype i = 0; i + 1 < m_ids.size(); ++i) {
        const int a = m_ids[i];
        const int b = m_ids[i + 1];
        if (b - a - 1 >= n)
            return a + 1;
    }
    return m_ids.back() + 1;
}

void CIDFactory::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int32_t(0) << int32_t(m_ids.size());
        for (int id : m_ids)
            ar << int32_t(id);
        return;
    }
    m_ids.clear();
    ar.ReadInt32();
    const uint32_t count = ar.ReadInt32();
    // Each number takes 4 bytes, so a larger count cannot be honest and is refused before the loop
    // starts. The count is unsigned, which turns a negative one into a huge value that fails here
    // as well.
    if (ar.IsOk() && count > ar.BytesLeft() / 4) {
        ar.SetError(OutputTextOf(OutputText::IconLibraryCountTooLarge, {QString::number(count)}));
        return;
    }
    for (uint32_t i = 0; i < count && ar.IsOk(); ++i)
        m_ids.append(static_cast<int32_t>(ar.ReadInt32()));
    // A read that breaks off leaves an empty list, not the first part of one.
    if (ar.HasError())
        m_ids.clear();
}

ClibIconPackage::~ClibIconPackage() { Reset(); }

// The host pointer stays, so a library that is emptied and loaded again still knows its project.
void ClibIconPackage::Reset()
{
    qDeleteAll(m_icons);
    m_icons.clear();
    m_usedIds.Reset();
    m_nId = 0;
    m_strName.clear();
}

// `*icon` is left untouched when nothing is found, so callers must go by the return value or set
// the pointer beforehand.
int ClibIconPackage::FindIcon(int id, CIconLibraryPic** icon) const
{
    for (CIconLibraryPic* p : m_icons) {
        if (p->m_nId != id)
            continue;
        if (icon)
            *icon = p;
        return 1;
    }
    return 0;
}

// The library owns the new icon. The number is not entered in m_usedIds; the caller does that, as
// ImportLicon shows.
void ClibIconPackage::AddIcon(int id, int width, int height, const QString& path)
{
    if (path.isEmpty())
        return;
    auto* icon = new CIconLibraryPic;
    icon->m_strPath = path;
    icon->m_nId = id;
    icon->m_nWidth = width;
    icon->m_nHeight = height;
    // The size in bytes at two per pixel, 4608 for a 48 x 48 icon. CompileModuleFile holds the
    // conversion of a picture that is not PNG to exactly this figure.
    icon->m_nSize = width * height * 2;
    qsizetype at = m_icons.size();
    // The unsigned comparison sorts a negative number behind all others. An equal number is not
    // refused: the new icon goes in front of the old one.
    while (at > 0 && static_cast<unsigned>(m_icons[at - 1]->m_nId) >= static_cast<unsigned>(id))
        --at;
    m_icons.insert(at, icon);
}

// The icon is deleted, so a pointer that FindIcon gave out for it must not be used afterwards.
int ClibIconPackage::RemoveIcon(int id)
{
    CIconLibraryPic* icon = nullptr;
    if (!FindIcon(id, &icon))
        return 0;
    m_icons.removeOne(icon);
    delete icon;
    return 1;
}

// Six characters are the length of "ICO" and three digits; a longer name is cut to them. Without a
// host the result is empty, without even the slash.
QString ClibIconPackage::GetFolder() const
{
    if (!m_pHost)
        return {};
    const QString folder = fw::FileIn(m_pHost->GetIconLibraryDir(), m_strName.left(6));
    return folder + QLatin1Char('/');
}

// Neither SetHost nor SetName calls this, so it has to run after them once icons exist. Without a
// host the paths stay as they are.
void ClibIconPackage::RelinkIconPaths()
{
    if (!m_pHost)
        return;
    // Each picture under the name its folder has, in whatever case.
    const QString folder = GetFolder();
    for (CIconLibraryPic* p : m_icons)
        p->m_strPath = fw::FileIn(folder, p->m_strPath.right(kIconFileNameLength));
}

void ClibIconPackage::Serialize(CArchive& ar)
{
    // Loading starts from an empty library, so icons held before neither leak nor mix with those
    // read.
    if (ar.IsLoading())
        Reset();
    int32_t id = m_nId;
    ar.Exchange(id);
    m_nId = id;
    ar.Exchange(m_strName);
    // The name is the library's folder.
    if (ar.IsLoading() && ar.IsOk() && !m_strName.isEmpty() && !fw::IsPlainFileName(m_strName))
        ar.SetError(fw::NotPlainFileNameMessage(OutputTextOf(OutputText::IconLibraryNamed, {QString::number(id)}), m_strName));
    SerializeObjectList(ar, m_icons);
    m_usedIds.Serialize(ar);
    // Any failure, whether in the name, the icons or the used numbers, empties the whole library,
    // so the icon list and the number list never come from a half-read record.
    if (ar.IsLoading() && ar.HasError()) {
        Reset();
        return;
    }
    // In a library made by loading, the host is still null and this does nothing;
    // ClibIconTable::Serialize repeats it once the host is set. After a store it runs on the live
    // icons, when their paths have already been written.
    RelinkIconPaths();
}

ClibIconTable::~ClibIconTable() { RemoveAll(); }

// Passes the host on to the libraries already listed; CreateLibrary gives it to later ones. Icon
// paths are not changed here.
void ClibIconTable::SetHost(CResourceHost* host)
{
    m_pHost = host;
    for (ClibIconPackage* p : m_list)
        p->SetHost(host);
}

// Works on memory only: the folders on disk stay, unlike in DeleteLibrary. The allocator is reset
// along with the list, as its numbers stand for the libraries just dropped.
void ClibIconTable::RemoveAll()
{
    qDeleteAll(m_list);
    m_list.clear();
    m_idFactory.Reset();
}

// The allocator counts from 0 and identifiers from 1: a taken 998 becomes 999, the last allowed,
// and 999 becomes 1000 and is refused. The library joins the list only once its folder exists, so
// a failure leaves the list unchanged.
int ClibIconTable::CreateLibrary()
{
    const int taken = m_idFactory.ProduceSequenceID();
    const int id = taken < 0 ? -1 : taken + 1;
    if (id < 0 || id > kHighestId || !m_pHost)
        return -1;
    auto* library = new ClibIconPackage;
    library->SetHost(m_pHost);
    library->SetId(id);
    library->SetName(libraryKey(id));
    // A folder of that name in another case is the library's, as one of
    // that very name would be.
    if (!m_pHost->CreateFolderPath(fw::FileIn(m_pHost->GetIconLibraryDir(), library->GetName()))) {
        delete library;
        return -1;
    }
    m_list.append(library);
    return id;
}

int ClibIconTable::DeleteLibrary(const QString& name)
{
    ClibIconPackage* library = FindLibrary(name);
    if (!library)
        return 0;
    // The reverse of the + 1 in CreateLibrary: library 5 gives back number 4.
    m_idFactory.ReleaseID(library->GetId() - 1);
    if (m_pHost)
        m_pHost->DeleteFolderTree(fw::FileIn(m_pHost->GetIconLibraryDir(), libraryKey(library->GetId())));
    m_list.removeOne(library);
    delete library;
    return 1;
}

ClibIconPackage* ClibIconTable::FindLibrary(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (ClibIconPackage* p : m_list)
        if (SameResourceKey(p->GetName(), name))
            return p;
    return nullptr;
}

// Leaving out the extension lets "LDI0012.bmp" find an icon stored as "LDI0012.png". The result is
// the icon's recorded number, not one read from the file name.
int ClibIconTable::GetIconId(const QString& libraryName, const QString& iconName) const
{
    if (iconName.isEmpty())
        return -1;
    const QString key = iconName.left(7);
    for (ClibIconPackage* library : m_list) {
        if (!SameResourceKey(library->GetName(), libraryName))
            continue;
        for (const CIconLibraryPic* icon : library->GetIcons())
            if (icon->m_strPath.right(kIconFileNameLength).left(7).compare(key, Qt::CaseInsensitive) == 0)
                return icon->m_nId;
    }
    return -1;
}

void ClibIconTable::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    // The list comes before the allocator in the archive, and loading depends on the same order.
    SerializeObjectList(ar, m_list);
    m_idFactory.Serialize(ar);
    if (ar.IsStoring())
        return;
    // A failure in either part drops everything, so the table is empty after a failed load rather
    // than holding libraries without a matching allocator.
    if (ar.HasError()) {
        RemoveAll();
        return;
    }
    // A library read from the file is made without the project; it gets it
    // here and points its icons at this project's folder.
    for (ClibIconPackage* p : m_list) {
        p->SetHost(m_pHost);
        p->RelinkIconPaths();
    }
}

// Goes by content alone; data shorter than a signature simply does not match. Only a JPEG that
// opens with a JFIF segment is recognised, so one that starts with an Exif segment gives the empty
// result.
QString DetectImageType(const QByteArray& data)
{
    if (data.startsWith("BM"))
        return QStringLiteral(".bmp");
    if (data.startsWith(QByteArray::fromHex("89504E470D0A")))
        return QStringLiteral(".png");
    if (data.startsWith(QByteArray::fromHex("FFD8FFE000104A464946")))
        return QStringLiteral(".jpg");
    return {};
}

// The records into `records`, or false with the reason (and `records` as
// far as they were read).
static bool parseLiconRecords(const QByteArray& bytes, QList<LiconRecord>* records, QString* error)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size < 2) {
        *error = UiTexts().Output(OutputText::LiconNoRecordCount);
        return false;
    }
    const unsigned count = qFromLittleEndian<quint16>(p);
    qsizetype at = 2;
    std::set<int> seen;
    for (unsigned i = 0; i < count; ++i) {
        // `at` never passes `size`, so the difference cannot be negative here or in the length
        // test below.
        if (size - at < kLiconRecordHead) {
            *error = OutputTextOf(OutputText::LiconRecordCutShort, {QString::number(i + 1), QString::number(count)});
            return false;
        }
        LiconRecord r;
        r.id = qFromLittleEndian<quint16>(p + at);
        r.width = qFromLittleEndian<quint16>(p + at + 2);
        r.height = qFromLittleEndian<quint16>(p + at + 4);
        const uint32_t length = qFromLittleEndian<quint32>(p + at + 6);
        at += kLiconRecordHead;
        // Compared in 64 bits before any conversion to a signed size, so a length near 4 GB cannot
        // wrap and pass.
        if (length > uint64_t(size - at)) {
            *error = OutputTextOf(OutputText::LiconRecordTooLong, {QString::number(i + 1), QString::number(length)});
            return false;
        }
        // The 16-bit field can hold up to 65535, so the range needs its own test. insert().second
        // is false for a number already seen.
        if (r.id > kHighestIconId || !seen.insert(r.id).second) {
            *error = OutputTextOf(OutputText::LiconRecordNumber, {QString::number(i + 1), QString::number(r.id)});
            return false;
        }
        r.file = bytes.mid(at, qsizetype(length));
        at += qsizetype(length);
        records->append(std::move(r));
    }
    // Only the counted records are read; bytes after the last one are ignored.
    return true;
}

// Both pointers must be valid. `error` is written only on failure and not cleared on success, so a
// caller that tests its text must pass it in empty.
bool ParseLicon(const QByteArray& bytes, QList<LiconRecord>* records, QString* error)
{
    records->clear();
    if (parseLiconRecords(bytes, records, error))
        return true;
    records->clear();
    return false;
}

int ClibIconPackage::CompileModuleFile(QString* reason)
{
    if (!m_pHost)
        return 0;
    const QString key = m_strName.left(6);
    const QString output = m_pHost->GetModuleOutputDir() + key + QStringLiteral(".bin");
    // An empty library still gets a file: a header of eight zero bytes, in which the identifier is
    // 0 too.
    if (m_icons.isEmpty())
        return fw::WriteFileAtomic(output, QByteArray(kLibraryHeaderSize, '\0'), reason) ? 1 : 0;

    const QString scratch = m_pHost->GetIconLibraryTempDir();
    const bool modelPng = m_pHost->GetModelPng() != 0;
    // Takes the last icon as the one with the largest number, which relies on the ascending list.
    // A largest number of 7 gives 8 entries, for 0 to 7.
    const int m = m_icons.back()->m_nId + 1;
    if (m <= 0 || m > kHighestIconId + 1) {
        if (reason)
            *reason = OutputTextOf(OutputText::LibraryIconNumberTooHigh,
                                   {QString::number(m - 1), QString::number(kHighestIconId)});
        return 0;
    }
    // Picture data starts right behind the index: with 3 entries at 8 + 3 x 16 = 56. The zero fill
    // supplies the entries of numbers without an icon, and only the used ones are overwritten.
    const qsizetype dataStart = kLibraryHeaderSize + kIndexEntrySize * m;
    QByteArray head(dataStart, '\0');
    CImageConverter converter;
    QStringList parts;
    // Each failure from here on calls this to remove the part files listed so far.
    auto dropParts = [&parts]() {
        for (const QString& part : parts)
            QFile::remove(part);
    };
    // Why an icon stops the compile: the picture it lacks, or what the
    // converter says of the one it has.
    auto refuse = [&](const CIconLibraryPic* icon) {
        if (reason)
            *reason = QFileInfo(icon->m_strPath).isFile()
                          ? converter.LastError()
                          : FillTextMarkers(ResourceText(kTextIconLacksPicture),
                                            {QString::number(icon->m_nId), icon->FileName()});
        dropParts();
        return 0;
    };
    // The lowest number the next icon may have. After icon 3 it is 4, so a second icon 3 is
    // refused instead of overwriting the first one's index entry.
    int expected = 0;
    qint64 offset = dataStart;
    for (const CIconLibraryPic* icon : m_icons) {
        if (icon->m_nId < expected) {
            if (reason)
                *reason = OutputTextOf(OutputText::LibraryIconNumberTwice, {QString::number(icon->m_nId)});
            dropParts();
            return 0;
        }
        expected = icon->m_nId + 1;
        // A picture that cannot be looked at (its disk taken away) is not
        // one the icon lacks: its line gives the system's reason.
        if (const int why = fw::LookUpFailure(icon->m_strPath)) {
            if (reason)
                *reason = OutputTextOf(OutputText::QuotedNotRead, {icon->m_strPath, FailureReasonText(why)});
            dropParts();
            return 0;
        }
        const QString part = scratch + QStringLiteral("INCOLIB_TEMP_") + icon->m_strPath.right(kIconFileNameLength);
        uint16_t format = kDataRgb565;
        qint64 length = 0;
        // A PNG goes in as PNG or RGBA only when the model takes PNG and the icon's format asks
        // for it; otherwise it becomes RGB565 like any other picture. Its length is whatever the
        // converter reports, with no comparison to the recorded size.
        if (icon->m_strPath.right(4).toLower() == QLatin1String(".png")) {
            if (modelPng && icon->m_nFormat == CIconLibraryPic::kFormatCompressed) {
                format = kDataPng;
                length = converter.CopyFileRaw(icon->m_strPath, part);
            } else if (modelPng && icon->m_nFormat == CIconLibraryPic::kFormatNormal) {
                format = kDataRgba;
                length = converter.ConvertImageToRgba8888(icon->m_strPath, part);
            } else {
                length = converter.ConvertImageToRgb565(icon->m_strPath, part);
            }
        } else {
            length = icon->m_nSize;
            // The index tells the recorded size: a picture that no longer
            // has it would shift every later icon.
            const int converted = converter.ConvertFileToRgb565(icon->m_strPath, part);
            // With 4608 recorded, a conversion that gives 4800 bytes is refused. A result of 0 or
            // less means the conversion itself failed, and then the converter's reason is given
            // instead of the size message.
            if (converted != length) {
                QFile::remove(part);
                if (converted <= 0)
                    return refuse(icon);
                if (reason)
                    *reason = OutputTextOf(OutputText::LibraryIconSizeChanged,
                                           {QString::number(icon->m_nId), icon->m_strPath,
                                            QString::number(icon->m_nWidth), QString::number(icon->m_nHeight)});
                dropParts();
                return 0;
            }
        }
        // Catches a failed PNG conversion, and also a recorded size of 0 met by a conversion of 0,
        // which passes the comparison above.
        if (length <= 0)
            return refuse(icon);
        // The place follows from the icon's number, not its position in the list. With icons 0 and
        // 2 of 4608 bytes each, the entries lie at 8 and 40, the data offsets are 56 and 4664, and
        // the entry at 24 stays zero.
        const qsizetype entry = kLibraryHeaderSize + kIndexEntrySize * icon->m_nId;
        putLe16(head, entry, format);
        putLe16(head, entry + 2, uint32_t(icon->m_nWidth));
        putLe16(head, entry + 4, uint32_t(icon->m_nHeight));
        putLe32(head, entry + 8, uint32_t(offset));
        putLe32(head, entry + 12, uint32_t(length));
        offset += length;
        // The parts must be joined in the order in which the offsets were counted.
        parts << part;
    }
    // Filled in after the loop, because only then is `offset` the size of the whole file, 9272 in
    // the example of icons 0 and 2.
    putLe16(head, 0, uint32_t(m_nId));
    putLe16(head, 2, uint32_t(m));
    putLe32(head, 4, uint32_t(offset));
    // The header goes first as one more part, so that the file is written
    // whole in one step.
    const QString headPart = scratch + QStringLiteral("INCOLIB_TEMP_") + key + QStringLiteral(".head");
    if (!fw::WriteFileAtomic(headPart, head, reason)) {
        dropParts();
        return 0;
    }
    // Here 0 means success. The header part has to come first, as the index offsets count from the
    // start of the joined file.
    if (converter.JoinFrameFiles(output, QStringList{headPart} + parts) != 0) {
        if (reason)
            *reason = converter.LastError();
        PrintOutput(output);
        QFile::remove(headPart);
        dropParts();
        return 0;
    }
    return 1;
}

int ClibIconPackage::ExportLicon(const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return 0;
    };
    // Two bytes held for the record count, which is set after the loop. A library without icons
    // therefore exports as two zero bytes, which ParseLicon accepts as a package with no records.
    QByteArray out(2, '\0');
    unsigned written = 0;
    // Running the ascending list backwards gives the descending order of the package.
    for (qsizetype i = m_icons.size() - 1; i >= 0; --i) {
        const CIconLibraryPic* icon = m_icons[i];
        QFile in(icon->m_strPath);
        const bool opened = in.open(QIODevice::ReadOnly);
        const QByteArray file = opened && in.size() <= kMaxLiconFile ? in.readAll() : QByteArray();
        // Tested before the read check, because an oversized file was not read and would otherwise
        // be reported as unreadable.
        if (opened && in.size() > kMaxLiconFile)
            return fail(QStringLiteral("\"%1\": %2").arg(
                icon->m_strPath, OutputTextOf(OutputText::LiconTooLarge, {QString::number(kMaxLiconFile)})));
        // readAll can return less than the file holds when reading breaks off; comparing the sizes
        // keeps a cut picture out of the package.
        if (!opened || file.size() != in.size())
            return fail(OutputTextOf(OutputText::QuotedNotRead,
                                     {icon->m_strPath, FailureReasonText(fw::ReadFailureReason(icon->m_strPath))}));
        // 0xFFFF is the most the 16-bit count can say.
        if (out.size() + file.size() > kMaxLiconFile || written == 0xFFFF)
            return fail(QStringLiteral("\"%1\": %2").arg(
                path, OutputTextOf(OutputText::LiconTooLarge, {QString::number(kMaxLiconFile)})));
        // The icon's format is not part of a record, so an imported icon has the default
        // kFormatNormal.
        appendLe(out, uint32_t(icon->m_nId), 2);
        appendLe(out, uint32_t(icon->m_nWidth), 2);
        appendLe(out, uint32_t(icon->m_nHeight), 2);
        appendLe(out, uint32_t(file.size()), 4);
        out += file;
        ++written;
    }
    putLe16(out, 0, written);
    // Written whole in place of a file there, or not at all.
    return fw::WriteFileAtomic(path, out, error) ? 1 : 0;
}

// The whole package is parsed before the first picture is written, so a damaged one changes
// nothing. A write that fails later leaves the icons entered up to then. `folderName` should match
// the library's name, since relinking rebuilds the paths from the name.
int ClibIconPackage::ImportLicon(const QString& path, const QString& folderName)
{
    if (!m_pHost)
        return 0;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    QString error;
    QList<LiconRecord> records;
    if (in.size() > kMaxLiconFile)
        error = OutputTextOf(OutputText::LiconTooLarge, {QString::number(kMaxLiconFile)});
    else
        ParseLicon(in.readAll(), &records, &error);
    // The text itself is the sign of failure, for both the size test and ParseLicon, whose result
    // is not used.
    if (!error.isEmpty()) {
        PrintOutput(ResourceText(kTextImportFailed) + QStringLiteral(" \"%1\": %2").arg(path, error));
        return 0;
    }
    // The folder and each picture under the names they have, in any case.
    const QString folder = fw::FileIn(m_pHost->GetIconLibraryDir(), folderName) + QLatin1Char('/');
    for (const LiconRecord& r : records) {
        QString extension = DetectImageType(r.file);
        // An unknown type still needs a four-character extension to keep the file name at 11
        // characters. A PNG numbered 12 becomes "LDI0012.png".
        if (extension.isEmpty())
            extension = QStringLiteral(".bmp");
        const QString file = fw::FileIn(folder, QString::asprintf("LDI%04d", r.id) + extension);
        if (!fw::WriteFileAtomic(file, r.file, &error)) {
            PrintOutput(ResourceText(kTextImportFailed) + QStringLiteral(" \"%1\": %2").arg(path, error));
            return 0;
        }
        AddIcon(r.id, r.width, r.height, file);
        // Entered without a Contains test: ParseLicon has refused repeats within the package, and
        // the library must hold none of its numbers beforehand, as is the case for the new one
        // ImportLibrary passes.
        m_usedIds.Insert(r.id);
    }
    return 1;
}

// A library that fails does not stop the ones after it. With no libraries the result is true.
bool ClibIconTable::CompileAll()
{
    bool ok = true;
    for (ClibIconPackage* library : m_list) {
        QString reason;
        const bool done = library->CompileModuleFile(&reason) != 0;
        if (done)
            PrintOutput(library->GetName() + QStringLiteral("   OK"));
        else
            PrintOutput(library->GetName() + QStringLiteral("  ERROR") +
                        (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        ok = ok && done;
    }
    return ok;
}

// An unknown name gives 0 and leaves `error` as it was.
int ClibIconTable::ExportLibrary(const QString& path, const QString& name, QString* error)
{
    ClibIconPackage* library = FindLibrary(name);
    return library ? library->ExportLicon(path, error) : 0;
}

// Identifiers start at 1, so 0 can stand for failure. The library is created first because the
// import needs its folder.
int ClibIconTable::ImportLibrary(const QString& path)
{
    const int id = CreateLibrary();
    if (id < 0)
        return 0;
    const QString key = libraryKey(id);
    ClibIconPackage* library = FindLibrary(key);
    return library && library->ImportLicon(path, key) ? id : 0;
}
