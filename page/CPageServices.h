#pragma once
// What the page model and the page tables ask of the open project, its
// resource tables, its VP address table, its font library and the UI
// language. The project installs an implementation that answers from its
// tables; without one, the answers are those of an empty project (no pages,
// resources, addresses or fonts, a 0 x 0 screen, no folders).
#include "fw/base/Geometry.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CPageServices {
public:
    virtual ~CPageServices();

    // Project (CProjectConfig::m_nProjectVersion and CProjectManager).
    virtual uint32_t ProjectVersion() const;
    virtual int ScreenWidth() const { return 0; }
    virtual int ScreenHeight() const { return 0; }
    // Number of the page whose name agrees in its first 6 characters, or -1.
    virtual int GetPageId(const QString& /*name*/) const { return -1; }
    // Highest page number in use in the pages table, -1 when none.
    virtual int GetLastPageId() const { return -1; }
    // Page number of built-in keyboard record 0 (number) or 1 (English),
    // -1 when the record holds none.
    virtual int KeyboardPageNumber(int /*index*/) const { return -1; }
    // Folders, absolute, ending in "/"; empty when there is no project.
    virtual QString GetPagesDir() const { return {}; }
    virtual QString GetGlobalPagesDir() const { return {}; }
    virtual QString GetModuleOutputDir() const { return {}; }
    // Sets the project-modified flag.
    virtual void MarkProjectModified() {}
    // A file of the working copy by its place in the saved project folder,
    // as messages name it; any other path as it is.
    virtual QString SavedPath(const QString& path) const { return path; }
    // Appends a line to the prompt output.
    virtual void PrintOutput(const QString& /*line*/) const {}

    // Resource tables: the file name (without ".bmp") or the full name of
    // the entry whose name agrees in the first 6 characters, empty when
    // there is none.
    virtual QString GetIconFileName(const QString& /*name*/) const { return {}; }
    virtual QString GetBkgImageFileName(const QString& /*name*/) const { return {}; }
    virtual QString GetBkgImageName(const QString& /*name*/) const { return {}; }
    virtual bool HasAnimation(const QString& /*name*/) const { return false; }
    // Size of an icon's picture; (0, 0) when it cannot be read.
    virtual CSize GetIconSize(const QString& /*icon*/, const QString& /*library*/) const { return {}; }
    // The first of n consecutive icon numbers no icon uses, reserved for
    // pictures the build makes; -1 when there is no such range (and
    // without a project).
    virtual int ReserveIconIdRange(int /*n*/) { return -1; }
    // The build's record of icons cut out of page pictures: the number of
    // the icon cut from the picture of that six-character name at that
    // rectangle, -1 when none was; and a new record.
    virtual int FindIconPressInfo(const QString& /*name*/, const CRect& /*rect*/) const { return -1; }
    virtual void AddIconPressInfo(int /*id*/, const QString& /*name*/, const CRect& /*rect*/) {}
    // Resource folders, absolute, ending in "/"; empty without a project.
    virtual QString GetIconsDir() const { return {}; }
    virtual QString GetIconLibraryDir() const { return {}; }
    virtual QString GetBkgImagesDir() const { return {}; }
    virtual QString GetAnimationsDir() const { return {}; }
    // The id of an icon ("DI..." in the icon table, "LDI..." in the
    // library); -1 when there is none.
    virtual int GetIconIdByName(const QString& /*library*/, const QString& /*icon*/) const { return -1; }
    // The icon table's file name (without ".bmp") and full name of an id,
    // empty when none.
    virtual QString GetIconFileNameById(int /*id*/) const { return {}; }
    virtual QString GetIconNameById(int /*id*/) const { return {}; }
    // The stored name of icon `id` of the library; false when the library
    // or the icon is missing.
    virtual bool FindLibraryIcon(const QString& /*library*/, int /*id*/, QString* /*storedName*/) const
    {
        return false;
    }
    // Whether the project's module model offers a feature ("png", ...).
    virtual bool ModelSupports(const QString& /*feature*/) const { return false; }
    // The first frame file name of every animation whose name agrees in
    // the first 6 characters and that has frames, in list order.
    virtual QStringList AnimationFirstFrames(const QString& /*name*/) const { return {}; }
    // Width and height of an animation; (0, 0) when unknown.
    virtual CSize GetAnimationSize(const QString& /*name*/) const { return {}; }

    // VP address table.
    virtual bool AddressExists(const QString& /*address*/) const { return false; }
    // Width and height of the VP bitmap area of that name; (0, 0) when none.
    virtual CSize GetBitmapAreaSize(const QString& /*name*/) const { return {}; }
    // The point count of the VP array at that address; -1 when none.
    virtual int GetArrayWidth(const QString& /*address*/) const { return -1; }
    // The table's name of the VP at that address, or the text itself.
    virtual QString GetVpName(const QString& address) const { return address; }

    // Font library.
    virtual QString GetFontNameById(uint16_t /*id*/) const { return {}; }
    // Glyph width and height of a library font; (0, 0) when unknown.
    virtual CSize GetFontGlyphSize(const QString& /*name*/) const { return {}; }
    // 0xFFFF when no font has the name.
    virtual uint16_t GetFontIdByName(const QString& /*name*/) const { return 0xFFFF; }
    // The library's encoding id (256 GB2312, 257 GBK, ... or a Windows
    // code page number).
    virtual int GetFontCodePage() const { return 256; }

    // UI language: 0 English, 1 Simplified Chinese.
    virtual int Language() const;
    // A text of the UI text table's output messages, in the language the
    // table holds.
    virtual QString OutputText(int number) const;
};

// The installed services (the empty-project answers when none is).
CPageServices& PageServices();
// The services' output text with its "%s" and "%d" markers filled in order
// by the values (taken as they are).
QString PageOutputLine(int number, const QStringList& values = {});
// Installs services that outlive their use; nullptr restores the default.
// Returns the services installed before, for a caller that restores them.
CPageServices* SetPageServices(CPageServices* services);

// Sets the project-modified flag, unless a CDeferProjectModified is active,
// which then holds the request.
void NoteProjectModified();

// Holds back NoteProjectModified while a page is read, so that a page that
// fails to load leaves the project as it was: Commit() passes a held
// request on; destruction without Commit() drops it.
class CDeferProjectModified {
public:
    CDeferProjectModified();
    ~CDeferProjectModified();
    CDeferProjectModified(const CDeferProjectModified&) = delete;
    CDeferProjectModified& operator=(const CDeferProjectModified&) = delete;

    void Commit();
    bool IsRequested() const { return m_bRequested; }

private:
    friend void NoteProjectModified();
    CDeferProjectModified* m_pOuter;
    bool m_bRequested = false;
};
