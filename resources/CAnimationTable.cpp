/*
 * Keeps a project's animations, each a named folder of frame files, loads and saves them, and
 * turns them into module files. The table owns its packages and takes their ids from one factory,
 * so list and factory are cleared and loaded together. Folders are reached through a host; without
 * one, creating and building fail. In a build each package converts its frames to scratch parts
 * and joins these into one output file.
 */
#include "resources/CAnimationTable.h"

#include "app/core/TextTable.h"

#include "app/core/OutputSink.h"
#include "fw/files/FolderListing.h"
#include "fw/files/PlainFileName.h"
#include "project/CUnit.h"
#include "project/ProjectTexts.h"
#include "resources/CImageConverter.h"
#include "resources/ResourceTexts.h"

#include <QFile>

VQ_IMPLEMENT_SERIAL(CAniPackage, 0)
VQ_IMPLEMENT_SERIAL(CAnimationTable, 0)

namespace {

QString animationKey(int id) { return ResourceKey("ANI", id); }

} // namespace

void SerializeStringList(CArchive& ar, QStringList& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<quint64>(list.size()));
        for (const QString& s : list)
            ar.WriteString(s);
        return;
    }
    list.clear();
    // A text takes at least its one-byte length.
    const quint32 count = ar.ReadCount(1);
    // A failed read ends the loop, so a damaged count can't keep it running.
    for (quint32 i = 0; i < count && ar.IsOk(); ++i)
        list.append(ar.ReadString());
    // A list read halfway is dropped whole rather than passed on with entries absent.
    if (ar.HasError())
        list.clear();
}

void CAniPackage::Reset()
{
    m_nId = 0;
    m_nWidth = 0;
    m_nHeight = 0;
    m_strName.clear();
    m_frames.clear();
}

void CAniPackage::AddFrame(const QString& fileName)
{
    if (!fileName.isEmpty())
        m_frames.append(fileName);
}

// An animation with no frames succeeds without writing a file. Only a failed conversion fills why;
// too many frames or a failed join are printed here instead.
bool CAniPackage::BuildModuleFile(CResourceHost& host, QString* why) const
{
    // The count is passed on as a uint8_t below, where 256 would become 0, so the limit must not
    // exceed 255.
    if (m_frames.size() > kMaxFrames) {
        PrintOutput(
            FillTextMarkers(ResourceText(kTextAnimationTooLong), {m_strName, QString::number(m_frames.size())}));
        return false;
    }
    const int count = int(m_frames.size());
    if (count == 0)
        return true;
    // Folder and output file share the first six characters of the name: ABCDEFGH reads from
    // ABCDEF and writes ABCDEF.bin.
    const QString key = m_strName.left(6);
    // The folder and its frames under the names they have, in any case.
    const QString source = fw::FileIn(host.GetAnimationsDir(), key) + QLatin1Char('/');
    const QString scratch = host.GetAnimationTempDir();
    CImageConverter converter;
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        const QString& frame = m_frames[i];
        const QString part = scratch + QStringLiteral("ANI_TEMP_") + frame;
        const QString file = fw::FileIn(source, frame);
        // The first part alone is given the frame count, so parts must stay in frame order for the
        // join.
        const int done = i == 0 ? converter.WriteIconFile(file, part, uint8_t(count))
                                : converter.WriteRawFrame(file, part);
        if (!done) {
            for (const QString& made : std::as_const(parts))
                QFile::remove(made);
            // Why, naming the frame as the saved project holds it.
            if (why)
                *why = QString(converter.LastError()).replace(file, host.SavedPath(file));
            return false;
        }
        parts << part;
    }
    const QString output = host.GetModuleOutputDir() + key + QStringLiteral(".bin");
    // The join replaces the file whole, or leaves it as it was.
    if (converter.JoinFrameFiles(output, parts) != 0) {
        for (const QString& made : std::as_const(parts))
            QFile::remove(made);
        PrintOutput(output);
        return false;
    }
    return true;
}

// Storing and loading share this one sequence of exchanges, so its order is the stored layout.
void CAniPackage::Serialize(CArchive& ar)
{
    int32_t id = m_nId, width = m_nWidth, height = m_nHeight;
    ar.Exchange(id);
    ar.Exchange(width);
    ar.Exchange(height);
    ar.Exchange(m_strName);
    SerializeStringList(ar, m_frames);
    m_nId = id;
    if (ar.IsLoading() && ar.IsOk()) {
        // The name is the animation's folder and the frames are files in it.
        const QString what = OutputTextOf(OutputText::AnimationNamed, {QString::number(id)});
        if (!m_strName.isEmpty() && !fw::IsPlainFileName(m_strName))
            ar.SetError(fw::NotPlainFileNameMessage(what, m_strName));
        for (const QString& frame : std::as_const(m_frames))
            if (ar.IsOk() && !frame.isEmpty() && !fw::IsPlainFileName(frame))
                ar.SetError(fw::NotPlainFileNameMessage(OutputTextOf(OutputText::AnimationFrameNamed, {what, m_strName}),
                                                        frame));
    }
    m_nWidth = width;
    m_nHeight = height;
}

CAnimationTable::~CAnimationTable() { RemoveAll(); }

// Packages are deleted here, so pointers got from FindAnimation end with it.
void CAnimationTable::RemoveAll()
{
    qDeleteAll(m_list);
    m_list.clear();
    m_idFactory.Reset();
}

// One failure doesn't stop the rest; the result is true only when each package was built, and so
// also for an empty table.
bool CAnimationTable::CompileAll()
{
    bool ok = true;
    for (const CAniPackage* package : m_list) {
        QString why;
        if (m_pHost && package->BuildModuleFile(*m_pHost, &why)) {
            PrintOutput(package->GetName() + QStringLiteral("   OK"));
        } else {
            PrintOutput(ResourceText(kTextFailed) + package->GetName() +
                        (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            ok = false;
        }
    }
    return ok;
}

int CAnimationTable::CreateAnimation()
{
    // An identifier taken here stays taken when the animation cannot be
    // made, as it always did.
    const int id = m_idFactory.ProduceSequenceID();
    if (id < 0 || id > kHighestId || !m_pHost)
        return -1;
    auto* package = new CAniPackage;
    package->SetId(id);
    package->SetName(animationKey(id));
    // A folder of that name in another case is the animation's, as one of
    // that very name would be.
    if (!m_pHost->CreateFolderPath(fw::FileIn(m_pHost->GetAnimationsDir(), package->GetName()))) {
        // Not in the list yet, so nothing else would free it.
        delete package;
        return -1;
    }
    m_list.append(package);
    return id;
}

int CAnimationTable::DeleteAnimation(const QString& name)
{
    CAniPackage* package = FindAnimation(name);
    if (!package)
        return 0;
    // Id and folder key are read from the package, so both steps come before its delete.
    m_idFactory.ReleaseID(package->GetId());
    if (m_pHost)
        m_pHost->DeleteFolderTree(fw::FileIn(m_pHost->GetAnimationsDir(), animationKey(package->GetId())));
    m_list.removeOne(package);
    delete package;
    return 1;
}

CAniPackage* CAnimationTable::FindAnimation(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (CAniPackage* p : m_list)
        if (SameResourceKey(p->GetName(), name))
            return p;
    return nullptr;
}

void CAnimationTable::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        RemoveAll();
    SerializeObjectList(ar, m_list);
    m_idFactory.Serialize(ar);
    // A load that fails leaves an empty table and a reset id factory, not a partial one.
    if (ar.IsLoading() && ar.HasError())
        RemoveAll();
}
