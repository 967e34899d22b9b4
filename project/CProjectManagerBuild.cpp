// The project's services to the compile: output size estimates, option
// lists, the compile's picture and icon lists, the reservation of icon
// numbers, the turn of page pictures and the password digest file.
#include "project/CProjectManager.h"

#include "fw/files/AtomicFile.h"
#include "fw/text/CodePage.h"
#include "project/Sha1Hex.h"
#include "resources/CImageConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace {

// Both sizes only feed the estimate in moduleDiskBytes; GetFolderSize adds plain byte counts
// without them.
constexpr uint32_t kClusterBytes = 2048;
constexpr uint32_t kDirEntryBytes = 32;
// The highest icon number the module knows.
constexpr int kMaxIconNumber = 10000;

// Rounds up to whole clusters: 0 bytes give 0, 1 and 2048 give 1, 2049 give 2. The sum is formed
// in 64 bits, so adding the rounding term cannot wrap for a 32-bit size.
uint32_t clusters(uint64_t bytes) { return static_cast<uint32_t>((bytes + kClusterBytes - 1) / kClusterBytes); }

// The plain files directly in a folder (no subfolders, not entered).
QFileInfoList plainFiles(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What the module's disk takes for the files of the folder.
uint32_t moduleDiskBytes(const QString& folder)
{
    // An unset or missing folder counts as 0 bytes, so callers cannot tell it from an empty one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    uint32_t n = 0;
    uint32_t c = 0;
    for (const QFileInfo& file : plainFiles(folder)) {
        ++n;
        c += clusters(static_cast<uint32_t>(file.size()));
    }
    // The directory takes clusters too. Files of 1, 2048 and 2049 bytes need 1 + 1 + 2 clusters,
    // their three entries (96 bytes) one more, so the result is 5 * 2048 = 10240.
    c += clusters(uint64_t(kDirEntryBytes) * n);
    return kClusterBytes * c;
}

// The order of entries by key, equal keys as they stand.
template <typename T, typename Key>
std::vector<const T*> sortedBy(const QList<T*>& list, Key key)
{
    // Null items are dropped here, so the key functions and the callers' loops may dereference
    // freely. The pointers are borrowed from the list and must not outlive its items.
    std::vector<const T*> sorted;
    sorted.reserve(static_cast<size_t>(list.size()));
    for (const T* item : list)
        if (item)
            sorted.push_back(item);
    std::stable_sort(sorted.begin(), sorted.end(), [&key](const T* a, const T* b) { return key(a) < key(b); });
    return sorted;
}

} // namespace

uint32_t CProjectManager::GetFontOutputSize() { return moduleDiskBytes(GetOutputFontDir()); }

uint32_t CProjectManager::GetModuleOutputSize() { return moduleDiskBytes(GetModuleOutputDir()); }

uint32_t CProjectManager::GetFolderSize(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return 0;
    uint32_t sum = 0;
    for (const QFileInfo& file : plainFiles(folder))
        sum += static_cast<uint32_t>(file.size());
    return sum;
}

// Accepts digits with at most one minus, which must come first: "-5" gives 1, while "5-", "--5"
// and an empty text give 0. Length and range are not checked, so a caller that converts the text
// must still handle overflow.
int CProjectManager::IsNumberText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int minus = 0;
    for (const QChar c : text) {
        if (c == u'-')
            ++minus;
        else if (c < u'0' || c > u'9')
            return 0;
    }
    if (minus == 0)
        return 1;
    return minus == 1 && text.front() == u'-' ? 1 : 0;
}

// Leaves the combo and current untouched when there are no entries. On a match only the selection
// is set; without one the first entry is selected and its name stored in current, so that both
// agree.
void CProjectManager::FillUnitNameOptions(const QList<CUnit*>& entries, COptionComboTarget& combo,
                                          QString& current) const
{
    const auto sorted = sortedBy(entries, [](const CUnit* u) { return u->m_nId; });
    if (sorted.empty())
        return;
    for (const CUnit* entry : sorted)
        combo.AddString(entry->GetName());
    const QString key = current.left(6);
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (sorted[i]->GetFileName() == key) {
            // The index is that of the sorted list, so it fits only a combo that was empty before
            // and keeps the order of adding.
            combo.SetCurSel(static_cast<int>(i));
            return;
        }
    }
    combo.SetCurSel(0);
    current = sorted.front()->GetName();
}

void CProjectManager::FillUnitOptions(const QList<CUnit*>& entries, COptionPropertyTarget& property) const
{
    for (const CUnit* entry : sortedBy(entries, [](const CUnit* u) { return u->m_nId; }))
        property.AddOption(entry->GetName());
}

void CProjectManager::FillAnimationOptions(const QList<CAniPackage*>& packages, COptionPropertyTarget& property) const
{
    for (const CAniPackage* package : sortedBy(packages, [](const CAniPackage* a) { return a->GetId(); }))
        property.AddOption(package->GetName());
}

void CProjectManager::FillIconLibraryOptions(const QList<ClibIconPackage*>& libraries,
                                             COptionPropertyTarget& property) const
{
    for (const ClibIconPackage* library : sortedBy(libraries, [](const ClibIconPackage* l) { return l->GetId(); }))
        property.AddOption(library->GetName());
}

void CProjectManager::FillVpOptions(const QList<CAddress*>& addresses, COptionPropertyTarget& property) const
{
    // The mode changes only the text shown; the order is by address in both forms.
    const bool areaForm = g_VpDisplayMode == kVpDisplayArea;
    for (const CAddress* vp : sortedBy(addresses, [](const CAddress* a) { return a->GetAddress(); }))
        property.AddOption(areaForm ? vp->GetDisplayName() : vp->GetName());
}

int CProjectManager::IsBkgImageReferenced(int pictureId) const
{
    return std::any_of(m_bkgImageRefList.begin(), m_bkgImageRefList.end(),
                       [pictureId](const __BKG_IMG_Ref& r) { return r.nPictureId == pictureId; })
               ? 1
               : 0;
}

// Name and rectangle must both match; the first record that fits wins, and -1 means none does.
int CProjectManager::FindIconPressInfo(const QString& name, const CRect& rect) const
{
    for (const __Icon_Press_Info& info : m_iconPressList)
        if (info.rect == rect && info.strName == name)
            return info.nIconId;
    return -1;
}

// Finds the lowest gap of n free numbers, or else goes on after the highest one taken. With 0, 1,
// 5 and 6 taken, n = 3 gives 2 and n = 4 gives 7. Returns the first number, or -1 if n is below 1
// or the range would pass kMaxIconNumber.
int CProjectManager::ReserveIconIdRange(int n)
{
    if (n < 1)
        return -1;
    CTable& compiled = m_iconTable.GetCompiledEntries();
    int result = 0;
    if (compiled.GetCount() > 0) {
        std::vector<int> ids;
        ids.reserve(static_cast<size_t>(compiled.GetCount()));
        for (const CUnit* entry : compiled.GetList())
            ids.push_back(entry->m_nId);
        std::sort(ids.begin(), ids.end());
        int64_t start = 0;
        bool found = false;
        for (const int v : ids) {
            // start is the lowest number not yet ruled out, so v - start is the width of the gap
            // before v. A duplicate makes it negative and leaves start as it is.
            if (int64_t(v) - start >= n) {
                found = true;
                break;
            }
            start = std::max<int64_t>(start, int64_t(v) + 1);
        }
        if (!found)
            start = int64_t(ids.back()) + 1;
        // The last number of the range is tested, so kMaxIconNumber itself can still be given out.
        // Nothing has been added yet, so a refusal leaves the table unchanged.
        if (start + n - 1 > kMaxIconNumber)
            return -1;
        result = static_cast<int>(start);
    } else if (n - 1 > kMaxIconNumber) {
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        // The entries hold the numbers: the next call finds them in the table and does not hand
        // them out again.
        auto* entry = new CUnit;
        entry->m_nId = result + i;
        compiled.AddEntry(entry);
    }
    return result;
}

// Must run once per build: a turned picture keeps its byte count, so the size test would let a
// second run turn it again.
bool CProjectManager::RotatePageImages()
{
    const int angle = m_config.GetScreenAngle();
    if (angle == 0)
        return true;
    // The upper limits keep the casts to uint16_t below from cutting the sizes.
    if (m_nScreenWidth <= 0 || m_nScreenHeight <= 0 || m_nScreenWidth > 0xFFFF || m_nScreenHeight > 0xFFFF)
        return false;
    // Two bytes per RGB565 pixel. The product is widened first, as 65535 * 65535 * 2 does not fit
    // an int.
    const qint64 n = qint64(m_nScreenWidth) * m_nScreenHeight * 2;
    const QString output = GetModuleOutputDir();
    if (output.isEmpty())
        return false;
    QByteArray buffer;
    bool ok = true;
    for (const CUnit* entry : GetBkgImageList()) {
        const QString path = output + entry->GetName().left(6) + QStringLiteral(".bin");
        QFile file(path);
        // A file of another size is no page picture of this screen: turning
        // it would scramble it, so it is left as it is.
        if (!file.exists() || file.size() != n)
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            // A picture that fails is skipped and the rest are still turned; the failure shows
            // only in the final result.
            ok = false;
            continue;
        }
        buffer = file.read(n);
        file.close();
        if (buffer.size() != n) {
            ok = false;
            continue;
        }
        if (!RotateRgb565(reinterpret_cast<uint8_t*>(buffer.data()), buffer.size(),
                          static_cast<uint16_t>(m_nScreenWidth), static_cast<uint16_t>(m_nScreenHeight), angle))
            return false; // no work buffer: nothing more is turned
        // The write stands left of && so that it still runs after an earlier picture has failed.
        ok = fw::WriteFileAtomic(path, buffer) && ok;
    }
    return ok;
}

bool CProjectManager::WriteSystemPasswordFile()
{
    // No password counts as success; no file is written, and one already there is not removed.
    if (m_strSysPassword.isEmpty())
        return true;
    // The digest depends on these code page bytes, so another encoding would change it for
    // characters outside ASCII.
    const QByteArray message = fw::EncodeCodePage(m_strSysPassword, fw::kAnsiCodePage);
    char digest[200] = {};
    if (!Sha1Hex(message.constData(), digest))
        return false;
    const QString output = GetModuleOutputDir();
    if (output.isEmpty())
        return false;
    // One byte more than the hex digits is written: the closing zero, from the buffer cleared
    // above.
    return fw::WriteFileAtomic(output + QStringLiteral("syspwd.pwd"), QByteArray(digest, kSha1HexLength + 1));
}
