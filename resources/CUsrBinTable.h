#pragma once
// The project's user binary files or its Lua scripts: plain copies in the
// project's user-file folder "Resource/USRBIN/", listed in an index file
// there ("Usrbin.qxb" or "luaScript.qxb"). The project file holds nothing
// of them.
#include "resources/CResourceHost.h"

#include <QList>
#include <QString>
#include <QStringList>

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
    // Empties the list and counts from 0 again: a project closed or begun
    // hands the next one no offsets of its own.
    void Clear()
    {
        m_list.clear();
        m_nTotal = 0;
    }
    const QList<__USR_BIN_INFO>& GetList() const { return m_list; }
    int GetTotal() const { return m_nTotal; }

    // User files. Copies the file into the user-file folder and lists it
    // at the current total: its tree text "0x%06X_" + name, or an empty
    // text when refused (empty, too large for the 256 KB of all files, a
    // name too long for the record, or a file of that name already there).
    QString AddUserBin(const QString& path);
    // Unlinks the records of the tree text's name and deletes the file; 1
    // when a file was deleted. The caller runs RecalcOffsets.
    int RemoveUserBin(const QString& treeText);
    // The tree text of a listed user file: "0x%06X_" (its offset) + name.
    static QString TreeText(const __USR_BIN_INFO& file);
    // The record named as the tree text without its nine-character prefix.
    const __USR_BIN_INFO* FindFile(const QString& treeText) const;

    // Lua scripts. Copies the script in, replacing a listed one of the same
    // name; its name, or an empty text when the copy failed.
    QString AddLuaScript(const QString& path);
    int RemoveLuaScript(const QString& name);

    // Gives each record whose file is there and not empty the offset its
    // data has in the joined output, and the total the end of the last.
    void RecalcOffsets();

    // "USR.BIN" / "luamain.lua" in the module output folder: the listed
    // files' bytes joined in list order (files that cannot be read are
    // passed over). The scripts only for models that run Lua.
    // True when the file was written from every listed file (or there was
    // nothing to write); a file that cannot be read prints an error line.
    bool BuildUsrBin();
    bool BuildLuaMain();

    // The length of a file as listed (low 32 bits); 0 when there is none.
    static uint32_t GetFileSize(const QString& path);

    // The index files in their current layout. Loading the user files
    // prints a line per entry; loading the scripts keeps only the entries
    // whose file exists. Saving writes through a temporary file; false when
    // the folder is known and the file cannot be written.
    void LoadUsrBinIndex();
    void LoadLuaIndex();
    // The plain file names an index file in the folder lists (of the older
    // layout when asked), read without a line and without changing the
    // list; none when there is no index or it cannot be read.
    enum Index { UserFileIndex, LuaScriptIndex };
    QStringList IndexedNames(Index index, bool olderLayout) const;
    bool SaveUsrBinIndex();
    bool SaveLuaIndex();
    // Reads the index of the older layout and writes it again in the
    // current one.
    void UpgradeUsrBinIndex();
    void UpgradeLuaIndex();

private:
    QString folder() const;
    // The file `name` of the folder as found there in any case (fw::FileIn).
    QString fileOf(const QString& name) const;
    // The length of a file to add; -1 when it does not open or the folder
    // is unknown.
    qint64 sourceSize(const QString& path) const;
    QString indexFile(const char* name) const;
    // Unlinks the records named so and deletes the file; 1 when deleted.
    int removeNamed(const QString& name);
    // Copies the file into the folder under `name` unless one is there.
    bool copyIn(const QString& path, const QString& name);
    bool buildJoined(const char* outputName);
    void loadIndex(const char* name, bool userFiles);
    bool saveIndex(const char* name);
    void upgradeIndex(const char* name, bool userFiles);

    int m_nTotal = 0;
    QList<__USR_BIN_INFO> m_list;
    CResourceHost* m_pHost = nullptr;
};
