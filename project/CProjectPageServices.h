/*
 * Declares the adapter through which page code reaches the project by way of the CPageServices
 * interface alone. It holds one plain pointer and no other state, so each call is worked out
 * afresh from the project or the font library. The non-const methods are the ones that change the
 * project: marking it modified, reserving icon identifiers and adding icon press records.
 */
#pragma once
// The open project's answers to the page model (page numbers, folders,
// resource and VP lookups, the project's version); the application object
// installs its project's answers.
#include "page/CPageServices.h"

// A forward declaration is enough because only a pointer is stored here; the full type is needed
// just in the implementation.
class CProjectManager;

class CProjectPageServices : public CPageServices {
public:
    // The pointer is kept as given and not checked, so the project has to outlive this object.
    explicit CProjectPageServices(CProjectManager* project) : m_pProject(project) {}

    uint32_t ProjectVersion() const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    int GetPageId(const QString& name) const override;
    int GetLastPageId() const override;
    int KeyboardPageNumber(int index) const override;
    QString GetPagesDir() const override;
    QString GetGlobalPagesDir() const override;
    QString GetModuleOutputDir() const override;
    void MarkProjectModified() override;
    QString SavedPath(const QString& path) const override;
    void PrintOutput(const QString& line) const override;
    QString GetIconFileName(const QString& name) const override;
    QString GetBkgImageFileName(const QString& name) const override;
    QString GetBkgImageName(const QString& name) const override;
    bool HasAnimation(const QString& name) const override;
    CSize GetIconSize(const QString& icon, const QString& library) const override;
    int ReserveIconIdRange(int n) override;
    int FindIconPressInfo(const QString& name, const CRect& rect) const override;
    void AddIconPressInfo(int id, const QString& name, const CRect& rect) override;
    QString GetIconsDir() const override;
    QString GetIconLibraryDir() const override;
    QString GetBkgImagesDir() const override;
    QString GetAnimationsDir() const override;
    int GetIconIdByName(const QString& library, const QString& icon) const override;
    QString GetIconFileNameById(int id) const override;
    QString GetIconNameById(int id) const override;
    // A true result comes with the icon's stored path in storedName, if one was passed.
    bool FindLibraryIcon(const QString& library, int id, QString* storedName) const override;
    bool ModelSupports(const QString& feature) const override;
    // Matches on a name prefix, so one name can yield frames from several animations.
    QStringList AnimationFirstFrames(const QString& name) const override;
    CSize GetAnimationSize(const QString& name) const override;
    bool AddressExists(const QString& address) const override;
    CSize GetBitmapAreaSize(const QString& name) const override;
    int GetArrayWidth(const QString& address) const override;
    QString GetVpName(const QString& address) const override;
    int GetFontCodePage() const override;
    QString GetFontNameById(uint16_t id) const override;
    uint16_t GetFontIdByName(const QString& name) const override;
    CSize GetFontGlyphSize(const QString& name) const override;

private:
    // Folders only while a project is set up.
    bool hasFolder() const;

    // Not owned: this class never deletes the project.
    CProjectManager* m_pProject;
};
