#pragma once
// The project's user binary files or its Lua scripts: plain copies in the
// project's user-file folder "Resource/USRBIN/", listed in an index file
// there ("Usrbin.qxb" or "luaScript.qxb"). The project file holds nothing
// of them.
#include "resources/CResourceHost.h"

#include <QList>
#include <QString>

// One listed file: where its data begins in the joined output, and its
// name (at most 127 UTF-16 units are stored).
struct __USR_BIN_INFO {
    int32_t nOffset = 0;
    QString strName;
};

class CUsrBinTable {
public:
    static constexpr int kCapacity = 0x40000;

    void SetHost(CResourceHost* host) { m_pHost = host; }

    // Empties the list; the total stays.
    void RemoveAll() { m_list.clear(); }
    const QList<__USR_BIN_INFO>& GetList() const { return m_list; }
    int GetTotal() const { return m_nTotal; }

    // The index files in their current layout. Loading the user files
    // prints a line per entry; loading the scripts keeps only the entries
    // whose file exists. Saving writes through a temporary file; false when
    // the folder is known and the file cannot be written.
    void LoadUsrBinIndex();
    void LoadLuaIndex();
    bool SaveUsrBinIndex();
    bool SaveLuaIndex();
    // Reads the index of the older layout and writes it again in the
    // current one.
    void UpgradeUsrBinIndex();
    void UpgradeLuaIndex();

private:
    QString indexFile(const char* name) const;
    void loadIndex(const char* name, bool userFiles);
    bool saveIndex(const char* name);
    void upgradeIndex(const char* name, bool userFiles);

    int m_nTotal = 0;
    QList<__USR_BIN_INFO> m_list;
    CResourceHost* m_pHost = nullptr;
};
