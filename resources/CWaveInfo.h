#pragma once
// The project's sound library: up to 255 sounds "WAV%03d-<title>", each a
// WAV file in the project's sound folder. The list is kept in its own
// archive "waves.data" in that folder, written and read whenever the
// project file is.
#include "project/CSequenceFactory.h"
#include "project/CUnit.h"
#include "resources/CResourceHost.h"

class CWaveInfo : public CObject {
    VQ_DECLARE_SERIAL(CWaveInfo)
public:
    static constexpr int kHighestId = 254;

    CWaveInfo() = default;
    ~CWaveInfo() override;
    CWaveInfo(const CWaveInfo&) = delete;
    CWaveInfo& operator=(const CWaveInfo&) = delete;

    void SetHost(CResourceHost* host) { m_pHost = host; }

    // A new entry "WAV%03d-" + title; its identifier, or -1.
    int AddWave(const QString& title);
    // Removes the entry of that key and gives its identifier back; 1 when
    // found. The sound file stays.
    int RemoveWave(const QString& name);
    CUnit* FindWave(const QString& name) const;
    const QList<CUnit*>& GetList() const { return m_list; }
    // Empties the library and resets its identifier allocator.
    void RemoveAll();

    // Reads "waves.data" of the sound folder when it exists, gated on the
    // version stamp of the project being read: false (and the library as
    // before) when the file cannot be read or is damaged, with the reason
    // in `error`.
    bool Load(int version, QString* error = nullptr);
    // The path of "waves.data"; empty without a sound folder.
    QString DataFile() const;
    // Writes "waves.data" through a temporary file when the sound folder
    // exists; false when it exists and the file cannot be written.
    bool Save(QString* error = nullptr);

    // The version word, the identifier allocator, the entries.
    void Serialize(CArchive& ar) override;

private:
    void clearList();

    int m_nVersion = 1;
    CSequenceFactory m_idFactory;
    QList<CUnit*> m_list;
    CResourceHost* m_pHost = nullptr;
};
