#pragma once
// The open project: its names and folder, its screen, its tables and its
// module configuration. The program has one, and nobody copies it.
//
// Folders: every path is built on the folder in use (the working copy while
// a project is open), location + work folder name + "/", and every folder
// getter returns an absolute path ending in "/", creating the folder when it
// is missing. Names keep their original spelling; an existing folder whose
// name differs only in case is used in its place. While the location is no
// absolute path (no project set up) the getters create nothing.
#include "project/CAddressTable.h"
#include "project/CProjectConfig.h"

#include <QString>

#include <functional>
#include <mutex>

class CProjectManager {
public:
    CProjectManager();
    ~CProjectManager();
    CProjectManager(const CProjectManager&) = delete;
    CProjectManager& operator=(const CProjectManager&) = delete;

    // Empties the project; the rotation, the display mode and the module
    // keyboard, font and sound flags stay.
    void Reset();

    // Project folder layout.
    QString GetProjectDir();
    QString GetResourceDir();
    QString GetPagesDir();
    QString GetGlobalPagesDir();
    QString GetIconsDir();
    QString GetBkgImagesDir();
    QString GetAnimationsDir();
    QString GetAnimationTempDir();
    QString GetIconLibraryDir();
    QString GetIconLibraryTempDir();
    // Empty when the folder was missing and could not be made.
    QString GetFontDir();
    QString GetWaveDir();
    QString GetUserBinDir();
    // Makes "Output/KDRV/" (and so "Output/") when "Output/" is missing.
    QString GetOutputDir();
    QString GetModuleOutputDir();
    QString GetOutputFontDir();
    QString GetOutputImgDir();
    // Relative paths; no folder is touched.
    static QString GetBkgImagesRelDir();
    static QString GetIconsRelDir();
    QString UpdateIconsDirMember();

    bool ProjectDirExists();
    // Makes the pages folder when missing; false only when it cannot be made.
    bool PagesDirExists();

    // Makes every missing level of a path; true when the whole path is a
    // folder afterwards. A path without "/" makes nothing.
    bool CreateFolderPath(const QString& path);

    // The tree of a new project, then the loaded flag and the fixed VPs;
    // false (and not loaded) at the first folder that cannot be made.
    bool CreateProjectFolders();
    bool CreateProjectDir();
    bool CreateOutputDirs();
    bool CreateResourceDir();
    bool CreatePagesDir();
    bool CreateIconsDir();
    bool CreateBkgImagesDir();
    bool CreateAnimationDirs();
    bool CreateIconLibraryDirs();
    bool CreateFontDir();
    bool CreateWaveDir();

    // Deletes a folder with everything in it / everything in a folder. Only
    // folders strictly inside the project's location are touched (the
    // location itself must be an absolute folder other than the root), and
    // symbolic links are removed as links, never followed: a path that
    // passes through a link to elsewhere is refused, a folder that is a link
    // is removed as a link. An entry that cannot be deleted is offered to
    // m_busyEntryPrompt.
    void DeleteFolderTree(const QString& path);
    void EmptyFolder(const QString& path);
    // True when DeleteFolderTree and EmptyFolder may work on the path.
    bool IsDeletableFolder(const QString& path) const;

    // Asked with the full path of a file or folder that cannot be deleted
    // ("%s Occupied by the program, please close the related program"):
    // true to try again once the user closed the program holding it, false
    // to leave it. Without a prompt nothing is tried again.
    std::function<bool(const QString& path)> m_busyEntryPrompt;

    int m_nIconSizeLimitDisable = 0; // "IconSizeLimit_Disable"
    int m_nIconConvertEnable = 0;    // "IconConvert_Enable"
    // Last results of the folder getters.
    QString m_strOutputDir;
    QString m_strPagesDir;
    QString m_strIconsDir;
    QString m_strBkgImagesDir;
    QString m_strAnimationDir;
    QString m_strIconLibraryDir;
    QString m_strProjectName;
    QString m_strWorkFolderName; // the folder in use, <name>_<n>.tmp
    QString m_strLocation;       // holds the project folder, ends in "/"
    QString m_strProjectDir;
    int m_nRotation = 0;         // 0 or 90
    CAddressTable m_addressTable;
    int m_bLoaded = 0;
    int g_VpDisplayMode = kVpDisplayHex;
    CProjectConfig m_config;
    int m_nGuiKeyboard = 1;      // "GUI_KEYBOARD"
    int m_nGuiFont = 1;          // "GUI_FONT"
    int m_nEnableWave = 0;       // "EN_WAVE"
    // The font library's country and code page as "Config.ini" carries
    // them, held here until the application object owns the font library.
    int m_nFontCountry = 17;
    int m_nFontCodePage = 256;

private:
    QString projectFolder() const;
    // The absolute path of a folder below the project folder, created when
    // missing (failures ignored); `created` tells whether it is a folder.
    QString folder(const QString& relative, QString* keep = nullptr, bool* created = nullptr);
    QString folderOrEmpty(const QString& relative);
    bool makeFolder(const QString& relative);
    void keepPath(QString* member, const QString& path);
    void removeTree(const QString& path, bool keepFolder);

    // The getters also run on the save worker: their kept paths change
    // under this lock.
    std::mutex m_pathLock;
};
