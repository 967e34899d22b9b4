/*
 * Backs each host with its own temporary folder, and the paths it hands out lie below that folder,
 * so folder calls act on the real disk. The getters read public fields at call time, so a test can
 * set width or modelPng even after passing the host on. Reports gather in lists that keep call
 * order and duplicates, while modified counts calls, so a test can check how often something was
 * told as well as what.
 */
#pragma once
// A stand-in for the project that the resource tables ask: folders in a
// test folder (made when asked for), a screen, and records of what the
// tables told it.
#include "resources/CResourceHost.h"

#include "TestSupport.h"

#include <QDir>
#include <QStringList>

class FakeHost : public CResourceHost {
public:
    FakeHost()
    {
        QDir().mkpath(icons);
        QDir().mkpath(bkg);
        QDir().mkpath(output);
    }
    QString GetIconsDir() override { return icons; }
    QString GetBkgImagesDir() override { return bkg; }
    QString GetModuleOutputDir() override { return output; }
    // These two only name their folder, whereas the getters that go through made() also create it,
    // so a folder asked for here may not exist yet.
    QString GetAnimationsDir() override { return dir.file("Resource/Animations/"); }
    QString GetIconLibraryDir() override { return dir.file("Resource/IconLibrary/"); }
    QString GetAnimationTempDir() override { return made("Resource/Animation_temp/"); }
    QString GetIconLibraryTempDir() override { return made("Resource/IconLibrary_temp/"); }
    QString GetWaveDir() override { return made("Resource/Wave/"); }
    QString GetUserBinDir() override { return made("Resource/USRBIN/"); }
    bool CreateFolderPath(const QString& path) override { return QDir().mkpath(path); }
    void DeleteFolderTree(const QString& path) override { QDir(path).removeRecursively(); }
    void EmptyFolder(const QString& path) override
    {
        // Removes the folder itself along with its contents, so mkpath has to follow; a folder
        // that did not exist before exists afterwards.
        QDir(path).removeRecursively();
        QDir().mkpath(path);
    }
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }
    int GetIconSizeLimitDisable() const override { return noIconLimit; }
    int GetBackOptimization() const override { return backOptimization; }
    int GetModelPng() const override { return modelPng; }
    int GetModelUserBin() const override { return modelUserBin; }
    QList<int> GetKeyboardPictureIds() const override { return keyboardIds; }
    void AddIconNode(const QString& name) override { iconNodes << name; }
    void AddBkgImageNode(const QString& name) override { bkgNodes << name; }
    void ShowImage(const QString& path) override { shown << path; }
    void FlattenTransparentImage(const QString& path) override { flattened << path; }
    void SetModified() override { ++modified; }

    QString made(const QString& relative)
    {
        QDir().mkpath(dir.file(relative));
        return dir.file(relative);
    }

    testsupport::TempFolder dir;
    // These paths are built from dir, and members are initialised in declaration order, so dir has
    // to stay declared above them.
    QString icons = dir.file("Resource/Icons/");
    QString bkg = dir.file("Resource/Background Images/");
    QString output = dir.file("Output/KDRV/");
    int width = 800;
    int height = 480;
    int noIconLimit = 0;
    int backOptimization = 0;
    int modelPng = 0;
    int modelUserBin = 1;
    QList<int> keyboardIds;
    QStringList iconNodes, bkgNodes, shown, flattened;
    int modified = 0;
};
