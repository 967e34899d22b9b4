#pragma once
// The project's sound library: up to 255 sounds "WAV%03d-<title>", each a
// WAV file in the project's sound folder. The list is kept in its own
// archive "waves.data" in that folder, written and read whenever the
// project file is.
#include "project/CSequenceFactory.h"
#include "project/CUnit.h"
#include "resources/CResourceHost.h"

// The fields of a WAV file's head that the library reads: the accepted
// layout is "RIFF", its size, "WAVE", "fmt " with a 16-byte chunk (format,
// channels, rate, byte rate, block align, bits), then "data" and its size
// (samples from byte 44) or "fact", its size and value, "data" and its size
// (samples from byte 56). Another chunk there gives a data size of 0.
struct WaveHeader {
    static constexpr int kHeadSize = 44;
    bool read = false;         // the file had the 44 bytes
    bool riff = false;         // "RIFF" at 0
    bool wave = false;         // "WAVE" at 8
    bool fmt = false;          // "fmt" at 12
    uint32_t fmtSize = 0;
    uint16_t channels = 0;
    // The data size the file claims, and the part of it the file holds.
    uint32_t claimedSize = 0;
    uint32_t dataSize = 0;
    int dataOffset = kHeadSize;

    // A 16-byte fmt chunk, "RIFF", "WAVE", "fmt" and 0 to 2 channels.
    bool IsValid() const;
};

// Reads the head of a file of `fileLength` bytes from its first bytes
// (56 are enough); the data size is cut to what the file holds.
WaveHeader ParseWaveHeader(QByteArrayView start, qint64 fileLength);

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
    // Gives the entry of that key another name (its files keep theirs); 1
    // when found.
    int RenameWave(const QString& name, const QString& newName);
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

    // The WAV checks: the head of the file (1 when read and valid, and
    // kept as the last examined); its kind, 4 for a valid mono file, else 0;
    // and whether the tree may take it (1 for a valid mono file).
    int ReadWaveHeader(const QString& path);
    int IsValidHeader() const { return m_header.IsValid() ? 1 : 0; }
    int GetWaveKind(const QString& path);
    int CheckWaveFile(const QString& path);
    // Play time of the entry's sound in milliseconds (the module plays
    // 64000 bytes a second); 0 when the entry or its file is missing or
    // invalid.
    int GetWaveDuration(const QString& name);
    // The module sound file of a WAV file: 16 zero bytes, then the samples
    // unchanged. 1 when written.
    int ConvertWave(const QString& source, const QString& destination);
    // "W%03d.bin" in the module output folder for every mono sound; false
    // when one of them could not be converted.
    bool Compile();

    // The module sound file's bytes for the bytes of a WAV file; false
    // when the file does not hold the 44-byte head.
    static bool ModuleSoundBytes(const QByteArray& wav, QByteArray* out);

private:
    QString dataFile() const;
    QString waveFile(const CUnit& entry) const;
    void clearList();

    int m_nVersion = 1;
    CSequenceFactory m_idFactory;
    QList<CUnit*> m_list;
    WaveHeader m_header; // of the file last examined
    CResourceHost* m_pHost = nullptr;
};
