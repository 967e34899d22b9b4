/*
 * Answers the page model's questions about its project from public fields, and records the calls
 * that would change something there, so that a test can set the one and check the other. The
 * constructor puts the object in place of the current services and the destructor puts the former
 * ones back, so nested fakes must end in the reverse order of their making. Pages, icons, images
 * and animations are looked up by the first six characters of their name, so the maps are filled
 * with such keys while the code under test may pass full names.
 */
#pragma once
// A project for the page model's tests: every answer is a field the test
// sets; installed for the lifetime of the object.
#include "page/CPageServices.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class FakePageServices : public CPageServices {
public:
    // The object is registered before the fields below are initialised, so the services must not
    // be asked anything until construction is over.
    FakePageServices() : previous(SetPageServices(this)) {}
    ~FakePageServices() override { SetPageServices(previous); }
    CPageServices* const previous;

    uint32_t ProjectVersion() const override { return version; }
    int ScreenWidth() const override { return screenWidth; }
    int ScreenHeight() const override { return screenHeight; }
    int GetPageId(const QString& name) const override { return pages.value(name.left(6), -1); }
    int GetLastPageId() const override { return lastPageId; }
    int KeyboardPageNumber(int index) const override { return index == 0 ? keyboard0 : index == 1 ? keyboard1 : -1; }
    QString GetPagesDir() const override { return pagesDir; }
    QString GetGlobalPagesDir() const override { return globalPagesDir; }
    QString GetModuleOutputDir() const override { return outputDir; }
    QString GetIconsDir() const override { return iconsDir; }
    QString GetIconLibraryDir() const override { return iconLibraryDir; }
    // The key joins library and number without a separator: library "ABCDEF-x" and icon 12 look up
    // "ABCDEF12". When nothing is found, *storedName is left untouched.
    bool FindLibraryIcon(const QString& library, int id, QString* storedName) const override
    {
        const QString key = library.left(6) + QString::number(id);
        if (!libraryIcons.contains(key))
            return false;
        *storedName = libraryIcons.value(key);
        return true;
    }
    void MarkProjectModified() override { ++modifiedMarks; }
    // A path without an entry counts as its own saved path.
    QString SavedPath(const QString& path) const override { return savedPaths.value(path, path); }
    void PrintOutput(const QString& line) const override { output.append(line); }

    QString GetIconFileName(const QString& name) const override { return icons.value(name.left(6)); }
    QString GetBkgImageFileName(const QString& name) const override { return images.value(name.left(6)); }
    QString GetBkgImageName(const QString& name) const override
    {
        return images.contains(name.left(6)) ? name.left(6) + QStringLiteral("-full") : QString();
    }
    bool HasAnimation(const QString& name) const override { return animations.contains(name.left(6)); }
    CSize GetIconSize(const QString& icon, const QString&) const override { return iconSizes.value(icon.left(6)); }
    int ReserveIconIdRange(int n) override
    {
        // lastIconId can itself be handed out. With next 0 and last 5, asking for 6 gives 0 and
        // moves next to 6, while asking for 10 gives -1 and reserves nothing.
        if (n < 1 || nextIconId + n - 1 > lastIconId)
            return -1;
        const int first = nextIconId;
        nextIconId += n;
        return first;
    }

    bool AddressExists(const QString& address) const override { return addresses.contains(address); }
    QString GetVpName(const QString& address) const override { return vpNames.value(address, address); }

    QString GetFontNameById(uint16_t id) const override { return fonts.value(id); }
    uint16_t GetFontIdByName(const QString& name) const override
    {
        // The map runs in order of id, so of two fonts with one name the lowest id is returned.
        for (auto it = fonts.cbegin(); it != fonts.cend(); ++it)
            if (it.value() == name)
                return it.key();
        return 0xFFFF;
    }
    int GetFontCodePage() const override { return fontCodePage; }
    CSize GetFontGlyphSize(const QString& name) const override { return glyphSizes.value(name); }
    int Language() const override { return language; }

    uint32_t version = 2018941;
    int screenWidth = 480;
    int screenHeight = 272;
    QMap<QString, int> pages; // key -> number
    int lastPageId = -1;
    int keyboard0 = -1;
    int keyboard1 = -1;
    QString pagesDir;
    QString globalPagesDir;
    QString outputDir;
    QString iconsDir;
    QString iconLibraryDir;
    QMap<QString, QString> libraryIcons; // library key + icon number -> stored name
    int modifiedMarks = 0;
    QMap<QString, QString> savedPaths; // working-copy path -> saved path
    // Mutable because PrintOutput is const and still has to collect its lines.
    mutable QStringList output;
    QMap<QString, QString> icons;  // key -> file name
    QMap<QString, QString> images; // key -> file name
    QSet<QString> animations;
    QMap<QString, CSize> iconSizes;
    int nextIconId = 0;
    int lastIconId = 10000;
    QSet<QString> addresses;
    QMap<QString, QString> vpNames;
    QMap<uint16_t, QString> fonts{{51, QStringLiteral("Font 51")}};
    int fontCodePage = 256;
    QMap<QString, CSize> glyphSizes;
    int language = 0;
};
