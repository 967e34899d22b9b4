/*
 * Answers the page model's questions by passing them to the open project, its address, icon and
 * page tables, and the application's font library. Nothing is cached, so an answer reflects the
 * state at the time of the call. The project pointer is used without a check, so a project must be
 * attached and alive whenever a method other than the font lookups runs. The code's own work is
 * mostly in translating results: a missing object becomes -1, false or a default CSize, and folder
 * queries give an empty string until the project has an absolute location.
 */
#include "project/CProjectPageServices.h"

#include "app/core/OutputSink.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/CAddress.h"
#include "project/CProjectManager.h"
#include "resources/CAnimationTable.h"
#include "resources/ClibIconTable.h"

#include <QDir>

uint32_t CProjectPageServices::ProjectVersion() const { return m_pProject->m_config.m_nProjectVersion; }
int CProjectPageServices::ScreenWidth() const { return m_pProject->m_nScreenWidth; }
int CProjectPageServices::ScreenHeight() const { return m_pProject->m_nScreenHeight; }
int CProjectPageServices::GetPageId(const QString& name) const { return m_pProject->GetPageId(name); }
int CProjectPageServices::GetLastPageId() const { return m_pProject->m_pageTable.GetLastPageId(); }

// The result -1 covers two cases: an index outside 0 to kKeyboardCount - 1, and a keyboard that
// has no page assigned.
int CProjectPageServices::KeyboardPageNumber(int index) const
{
    // The test must come before the array access, because the cast to size_t would turn a negative
    // index into a huge one.
    if (index < 0 || index >= kKeyboardCount)
        return -1;
    const uint16_t id = m_pProject->m_keyboards[static_cast<size_t>(index)].wPageId;
    // The stored number is an unsigned 16-bit value and cannot be negative, so the kNoId marker is
    // turned into -1 here. A stored 12 comes back as 12.
    return id == BuiltInKeyboard::kNoId ? -1 : id;
}

// Only the form of the path is tested, not whether the folder exists on disk. An empty or relative
// location counts as no folder, which keeps the directory getters from returning paths that would
// resolve against the current working directory.
bool CProjectPageServices::hasFolder() const { return QDir::isAbsolutePath(m_pProject->m_strLocation); }

QString CProjectPageServices::GetPagesDir() const { return hasFolder() ? m_pProject->GetPagesDir() : QString(); }

QString CProjectPageServices::GetGlobalPagesDir() const
{
    return hasFolder() ? m_pProject->GetGlobalPagesDir() : QString();
}

QString CProjectPageServices::GetModuleOutputDir() const
{
    return hasFolder() ? m_pProject->GetModuleOutputDir() : QString();
}

void CProjectPageServices::MarkProjectModified() { m_pProject->SetModified(); }

QString CProjectPageServices::SavedPath(const QString& path) const { return m_pProject->SavedPath(path); }

// The leading :: selects the global function; without it the call would find this method again and
// recurse without end.
void CProjectPageServices::PrintOutput(const QString& line) const { ::PrintOutput(line); }

QString CProjectPageServices::GetIconFileName(const QString& name) const
{
    return m_pProject->m_iconTable.GetEntryFileName(name);
}

QString CProjectPageServices::GetBkgImageFileName(const QString& name) const
{
    return m_pProject->GetBkgImageFileName(name);
}

QString CProjectPageServices::GetBkgImageName(const QString& name) const { return m_pProject->GetBkgImageName(name); }

// The pointer found is converted to bool, so a null result means there is no such animation.
bool CProjectPageServices::HasAnimation(const QString& name) const { return m_pProject->FindAnimation(name); }

CSize CProjectPageServices::GetIconSize(const QString& icon, const QString& library) const
{
    return m_pProject->GetIconSize(icon, library);
}

int CProjectPageServices::ReserveIconIdRange(int n) { return m_pProject->ReserveIconIdRange(n); }

int CProjectPageServices::FindIconPressInfo(const QString& name, const CRect& rect) const
{
    return m_pProject->FindIconPressInfo(name, rect);
}

void CProjectPageServices::AddIconPressInfo(int id, const QString& name, const CRect& rect)
{
    // The braces build the record in place, so the order id, name, rect must match what the
    // project's AddIconPressInfo takes.
    m_pProject->AddIconPressInfo({id, name, rect});
}
QString CProjectPageServices::GetIconsDir() const { return hasFolder() ? m_pProject->GetIconsDir() : QString(); }

QString CProjectPageServices::GetIconLibraryDir() const
{
    return hasFolder() ? m_pProject->GetIconLibraryDir() : QString();
}

QString CProjectPageServices::GetBkgImagesDir() const
{
    return hasFolder() ? m_pProject->GetBkgImagesDir() : QString();
}

QString CProjectPageServices::GetAnimationsDir() const
{
    return hasFolder() ? m_pProject->GetAnimationsDir() : QString();
}

int CProjectPageServices::GetIconIdByName(const QString& library, const QString& icon) const
{
    return m_pProject->GetIconIdByName(library, icon);
}

QString CProjectPageServices::GetIconFileNameById(int id) const
{
    return m_pProject->m_iconTable.GetEntryFileNameById(id);
}

QString CProjectPageServices::GetIconNameById(int id) const { return m_pProject->m_iconTable.GetEntryNameById(id); }

// Succeeds only when the library is known, it has an entry for the id, and that entry yields an
// icon object. On failure storedName keeps its old content.
bool CProjectPageServices::FindLibraryIcon(const QString& library, int id, QString* storedName) const
{
    const ClibIconPackage* package = m_pProject->FindIconLibrary(library);
    CIconLibraryPic* icon = nullptr;
    if (!package || !package->FindIcon(id, &icon) || !icon)
        return false;
    // A caller that only wants to know whether the icon exists can pass null.
    if (storedName)
        *storedName = icon->m_strPath;
    return true;
}

bool CProjectPageServices::ModelSupports(const QString& feature) const { return m_pProject->ModelSupports(feature) != 0; }

// Names are compared by their first six characters only, so "000012_a" also collects the frames of
// "000012_b". A name shorter than six characters matches only an identical name. The result
// follows the order of the project's animation list and is empty when nothing matches.
QStringList CProjectPageServices::AnimationFirstFrames(const QString& name) const
{
    QStringList frames;
    for (const CAniPackage* animation : m_pProject->GetAnimationList())
        if (animation && animation->GetName().left(6) == name.left(6) && !animation->m_frames.isEmpty())
            frames.append(animation->m_frames.first());
    return frames;
}

CSize CProjectPageServices::GetAnimationSize(const QString& name) const
{
    const CAniPackage* animation = m_pProject->FindAnimation(name);
    // An unknown animation gives a default CSize instead of an error, so callers have to allow for
    // that value.
    return animation ? CSize(animation->m_nWidth, animation->m_nHeight) : CSize();
}

CSize CProjectPageServices::GetBitmapAreaSize(const QString& name) const
{
    const CAddress* bitmap = m_pProject->m_addressTable.FindBitmap(name);
    // For a bitmap address the first parameter is used as the width and the second as the height.
    return bitmap ? CSize(bitmap->GetParam1(), bitmap->GetParam2()) : CSize();
}

int CProjectPageServices::GetArrayWidth(const QString& address) const
{
    const CAddress* array = m_pProject->m_addressTable.FindArray(address);
    // An array's first parameter is its width; -1 tells the caller that no array was found at the
    // address.
    return array ? array->GetParam1() : -1;
}

bool CProjectPageServices::AddressExists(const QString& address) const
{
    return m_pProject->m_addressTable.FindAddress(address) != nullptr;
}

QString CProjectPageServices::GetVpName(const QString& address) const { return m_pProject->GetVpName(address); }

// Font queries go to the application's font library and do not touch m_pProject.
int CProjectPageServices::GetFontCodePage() const { return FontLibrary().GetCodePage(); }

// The application's font library holds the fonts of its project.
QString CProjectPageServices::GetFontNameById(uint16_t id) const { return FontLibrary().GetFontNameById(id); }

uint16_t CProjectPageServices::GetFontIdByName(const QString& name) const
{
    return FontLibrary().GetFontIdByName(name);
}

CSize CProjectPageServices::GetFontGlyphSize(const QString& name) const
{
    // The library has its own size type, so width and height are copied over into the CSize that
    // the page model uses.
    const CFontSize size = FontLibrary().GetFontGlyphSize(name);
    return CSize(size.width, size.height);
}
