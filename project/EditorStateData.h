#pragma once
// The editor's own settings, kept as the 312-byte record "data.bin" in the
// user's configuration folder: read at start-up, written at exit. Several
// editors of one user share the file: each writes back only the settings it
// changed since it read them.
#include <QString>
#include <QStringList>

#include <cstdint>

struct EditorStateData {
    static constexpr uint32_t kMagic = 0xA111A111u;
    static constexpr int kFileSize = 312;
    // The gamma values the settings offer run from 0.5 to 1.5.
    static constexpr float kMinGamma = 0.5f;
    static constexpr float kMaxGamma = 1.5f;

    uint32_t m_nMagic;
    uint32_t m_nSize;
    int32_t m_bSaveBeforeCompile;
    int32_t m_bRememberSaveChoice;
    int32_t m_bOutputImageFile;
    int32_t m_bOpenOutputFolder;
    int32_t m_bCompileBeforeDownload;
    float m_fGammaRed;
    float m_fGammaGreen;
    float m_fGammaBlue;
    int32_t m_nLanguage; // 0 English, 1 Simplified Chinese
    int32_t m_bCompileOrphanBackgrounds;
    int32_t m_nReserved1;
    int32_t m_nReserved2;
    uint8_t m_reserved[256];

    EditorStateData() { SetDefaults(); }

    void SetDefaults();
    // Reads folder + "data.bin" (folder ends in "/"); a missing or unreadable
    // file keeps the current values, a wrong magic restores the defaults
    // (but the language, where the rest of the record is as this program
    // writes it). A flag or language other than 0 or 1, or a gamma outside
    // 0.5 to 1.5, takes its default; a file cut short keeps the values
    // behind its end. The lines returned say which, and name a file cut
    // short, one with a wrong magic and one whose size field is not 312,
    // for the output.
    QStringList Load(const QString& folder);
    // Sets every value outside its range back to its default; the lines
    // name the file `path`, the field, its value and the default.
    QStringList ApplyRanges(const QString& path);
    // Writes folder + "data.bin"; false, with the line of why in *error,
    // when it could not be written (the file stays as it was). After a
    // Load the file is read again first, and every setting this record has
    // not changed since takes the value the file holds now (another editor
    // may have changed it), where that value is one the setting can hold;
    // the record then holds what was written.
    bool Save(const QString& folder, QString* error = nullptr);

    // The record as the 312 bytes of the file, and back.
    QByteArray ToBytes() const;
    void FromBytes(const QByteArray& bytes);

private:
    QStringList read(const QString& folder);

    // The record as Load left it, for Save to tell what this editor has
    // changed since; empty while nothing was loaded.
    QByteArray m_loadedBytes;
};

// The editor's settings in force: the application object's record, which
// it installs at start-up; without it, a record of defaults of its own.
EditorStateData& EditorState();
// Installs a record that outlives its use; nullptr goes back to the own one.
void SetEditorState(EditorStateData* state);
