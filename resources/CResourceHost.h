#pragma once
// What the resource tables need of the open project: its folders, screen
// size and module settings, and the places that hear of a change (the
// resource tree, the preview pane, the modified flag). The project object
// implements it and hands itself to each table it owns; tests give a small
// stand-in.
#include <QList>
#include <QString>
#include <QStringList>

class CResourceHost {
public:
    virtual ~CResourceHost() = default;

    // Absolute folders ending in "/", created when missing.
    virtual QString GetIconsDir() = 0;
    virtual QString GetBkgImagesDir() = 0;
    virtual QString GetModuleOutputDir() = 0;
    virtual QString GetAnimationsDir() = 0;
    virtual QString GetIconLibraryDir() = 0;
    // Scratch folders of the animation frames and the library icons.
    virtual QString GetAnimationTempDir() = 0;
    virtual QString GetIconLibraryTempDir() = 0;
    // Empty when the folder was missing and could not be made.
    virtual QString GetWaveDir() = 0;
    virtual QString GetUserBinDir() = 0;

    // Makes every missing level of a path; true when it is a folder after.
    virtual bool CreateFolderPath(const QString& path) = 0;
    // Deletes a folder of the project with everything in it; folders
    // outside the project are never touched.
    virtual void DeleteFolderTree(const QString& path) = 0;
    // Deletes everything inside a folder of the project and keeps it.
    virtual void EmptyFolder(const QString& path) = 0;

    virtual int GetScreenWidth() const = 0;
    virtual int GetScreenHeight() const = 0;
    // "IconSizeLimit_Disable" of section "ICONSIZE_LIMIT": non-zero lets
    // icons have as many pixels as the screen.
    virtual int GetIconSizeLimitDisable() const = 0;
    // "BACKOPTIMIZATION": gamma correction and dithering of page pictures.
    virtual int GetBackOptimization() const = 0;
    // What the project's module model takes: PNG icon data in icon
    // libraries, user binary files and Lua scripts (non-zero when it does).
    virtual int GetModelPng() const = 0;
    virtual int GetModelUserBin() const = 0;
    // The page-picture identifiers held by the first and the second
    // built-in keyboard records that are present.
    virtual QList<int> GetKeyboardPictureIds() const = 0;

    // A new node of the icon or background-image kind in the resource tree.
    virtual void AddIconNode(const QString& name) = 0;
    virtual void AddBkgImageNode(const QString& name) = 0;
    // Shows a picture file in the preview pane.
    virtual void ShowImage(const QString& path) = 0;
    // Gives a 32-bit bitmap just written with transparent pixels a key
    // colour.
    virtual void FlattenTransparentImage(const QString& path) = 0;
    // The same for the frames of one animation, in their order: one key for
    // all, the first frame's when its file records one (which the element
    // showing the animation carries), else a colour none of them uses.
    virtual void FlattenTransparentFrames(const QStringList& paths)
    {
        for (const QString& path : paths)
            FlattenTransparentImage(path);
    }
    // Sets the project-modified flag.
    virtual void SetModified() = 0;
    // A file of the working copy by its place in the saved project folder,
    // as messages name it; any other path as it is.
    virtual QString SavedPath(const QString& path) const { return path; }
};

// The largest pixel count of one imported icon or animation frame on a
// screen of `screenPixels` pixels.
inline int IconPixelLimit(int screenPixels)
{
    if (screenPixels == 76800 || screenPixels == 130560)
        return screenPixels;
    return 131072;
}
