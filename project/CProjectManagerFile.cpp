// The project file: the project object's fields and its tables in one
// archive without header or magic, laid out by the version stamp inside it.
#include "project/CProjectManager.h"

#include "app/core/AppState.h"
#include "app/core/TextTable.h"
#include "fw/ui/DialogHook.h"
#include "project/ProjectStamp.h"
#include "project/ProjectTexts.h"

#include <vector>

// Reading and writing share this entry point. The flags and error texts are reset first, so
// afterwards they describe this run alone, and m_bLoadRefused tells a refused file from one that
// failed to read.
void CProjectManager::Serialize(CArchive& ar)
{
    m_bFileAccepted = 1;
    m_bLoadRefused = false;
    m_strLoadError.clear();
    m_strLoadErrorFile.clear();
    m_strStoreError.clear();
    if (ar.IsStoring())
        store(ar);
    else
        load(ar);
}

// Every file this program writes carries its own stamp and every item of
// the layout, whatever stamp the project was opened with: the tables always
// write all their fields, so an older stamp would describe the file wrongly.
void CProjectManager::store(CArchive& ar)
{
    storeFields(ar, m_strProjectName, m_nScreenWidth, m_nScreenHeight, m_nRotation);
    // The wave data does not go into the archive. It is saved separately after the fields, and a
    // failure there marks the store as not accepted although the archive is already filled.
    if (!m_waveInfo.Save(&m_strStoreError))
        m_bFileAccepted = 0;
    RebuildKeyboards();
}

// Writes the archive part of a project. load() reads the same items back in the same order, so an
// item added or moved here needs the matching change there, behind a stamp test if older files
// lack it.
void CProjectManager::storeFields(CArchive& ar, const QString& name, int width, int height, int rotation)
{
    // The stamp is set before the configuration is written, since load() takes the version from
    // the configuration and lays out what follows by that number.
    m_config.m_nProjectVersion = stamp::kCurrent;
    ar.SetVersion(static_cast<int>(stamp::kCurrent));
    ar << name << int32_t(width) << int32_t(height) << m_strSysPassword;
    m_config.Serialize(ar);
    ar << int32_t(rotation) << ProductName();
    m_addressTable.Serialize(ar);
    m_pageTable.Serialize(ar);
    m_bkgImageTable.Serialize(ar);
    m_iconTable.Serialize(ar);
    m_animationTable.Serialize(ar);
    m_iconLibraryTable.Serialize(ar);
    m_globalPageTable.Serialize(ar);
}

// Returns the archive bytes of the open project under another name, screen size and rotation,
// without touching the wave data. The size lists match the tables by position, and entries beyond
// the end of a list keep their own size.
QByteArray CProjectManager::StoreProjectFileAs(const QString& name, int width, int height, int rotation,
                                               const QList<QSize>& animationSizes,
                                               const QList<QList<QSize>>& libraryIconSizes)
{
    // The animation and icon-library tables write their sizes: they are set
    // for the write and put back at once, so the open project keeps its own.
    const QList<CAniPackage*>& animations = m_animationTable.GetList();
    QList<QSize> own;
    for (qsizetype i = 0; i < animations.size(); ++i) {
        own.append(QSize(animations[i]->m_nWidth, animations[i]->m_nHeight));
        if (i < animationSizes.size()) {
            animations[i]->m_nWidth = animationSizes[i].width();
            animations[i]->m_nHeight = animationSizes[i].height();
        }
    }
    struct IconSize {
        CIconLibraryPic* icon;
        int width, height, size;
    };
    std::vector<IconSize> ownIcons;
    const QList<ClibIconPackage*>& libraries = m_iconLibraryTable.GetList();
    for (qsizetype l = 0; l < libraries.size() && l < libraryIconSizes.size(); ++l) {
        const QList<CIconLibraryPic*>& icons = libraries[l]->GetIcons();
        for (qsizetype i = 0; i < icons.size() && i < libraryIconSizes[l].size(); ++i) {
            CIconLibraryPic* icon = icons[i];
            ownIcons.push_back({icon, icon->m_nWidth, icon->m_nHeight, icon->m_nSize});
            icon->m_nWidth = libraryIconSizes[l][i].width();
            icon->m_nHeight = libraryIconSizes[l][i].height();
            // m_nSize follows the new dimensions: a 40 by 30 icon gets 2400. It is remembered and
            // put back with them.
            icon->m_nSize = icon->m_nWidth * icon->m_nHeight * 2;
        }
    }
    CArchive ar;
    storeFields(ar, name, width, height, rotation);
    for (qsizetype i = 0; i < animations.size(); ++i) {
        animations[i]->m_nWidth = own[i].width();
        animations[i]->m_nHeight = own[i].height();
    }
    for (const IconSize& o : ownIcons) {
        o.icon->m_nWidth = o.width;
        o.icon->m_nHeight = o.height;
        o.icon->m_nSize = o.size;
    }
    return ar.Data();
}

void CProjectManager::load(CArchive& ar)
{
    int32_t width = 0, height = 0;
    ar >> m_strProjectName >> width >> height >> m_strSysPassword;
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    m_config.Serialize(ar);
    // The version is known only from here on, so the name, screen size and password above are read
    // the same way whatever the stamp.
    const uint32_t v = m_config.m_nProjectVersion;
    ar.SetVersion(static_cast<int>(v));

    QString productName = ProductName();
    if (stamp::HasStoredRotation(v)) {
        int32_t rotation = 0;
        ar >> rotation >> productName;
        m_nRotation = rotation;
    } else {
        // This layout holds no rotation, so it is derived from the shape: 480 by 800 gives 90,
        // while 800 by 480 and a square screen give 0.
        m_nRotation = static_cast<uint32_t>(width) < static_cast<uint32_t>(height) ? 90 : 0;
    }
    // Checked before the stamp is judged, because a short read could leave a meaningless value in
    // it and lead to a misleading refusal.
    if (ar.HasError()) {
        m_strLoadError = ar.ErrorString();
        m_bLoaded = 0;
        m_bFileAccepted = 0;
        return;
    }

    // The release packs major and minor into one number: 312 is shown as 3 and 12.
    const uint32_t release = stamp::Release(v);
    if (stamp::IsNewerThanProgram(v)) {
        refuse(productName, release / 100, release % 100);
        return;
    }
    if (stamp::IsUnsupportedRelease(v)) {
        refuse(QStringLiteral("QUOREL KXM Graphics Editor V"), release / 100, release % 100);
        return;
    }

    m_addressTable.Serialize(ar);
    m_pageTable.Serialize(ar);
    m_bkgImageTable.Serialize(ar);
    m_iconTable.Serialize(ar);
    m_animationTable.Serialize(ar);
    if (stamp::HasIconLibraries(v))
        m_iconLibraryTable.Serialize(ar);
    // Waves are loaded only while the archive is sound, so that an archive error reaches the check
    // below and is not hidden by a wave error.
    if (ar.IsOk() && !m_waveInfo.Load(static_cast<int>(v), &m_strLoadError)) {
        m_strLoadErrorFile = m_waveInfo.DataFile();
        m_bLoaded = 0;
        m_bFileAccepted = 0;
        return;
    }
    if (stamp::HasGlobalPages(v))
        m_globalPageTable.Serialize(ar);
    if (ar.HasError()) {
        m_strLoadError = ar.ErrorString();
        m_bLoaded = 0;
        m_bFileAccepted = 0;
        return;
    }
    RebuildKeyboards();
}

// The file needs a newer program: says which, and leaves the file unread
// after the configuration.
void CProjectManager::refuse(const QString& productName, unsigned major, unsigned minor)
{
    m_bLoaded = 0;
    m_bFileAccepted = 0;
    m_bLoadRefused = true;
    const QString text = FillTextMarkers(UiTexts().Dialog(DialogText::NewerProgramVersion),
                                         {productName, QString::number(major), QString::number(minor)});
    m_strLoadError = text;
    fw::MessageBox(nullptr, text, QString(), MB_OK);
}
