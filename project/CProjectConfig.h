#pragma once
// The settings of the display module a project targets. Part of them
// travels in the project file, part in the project's "Config.ini" in its
// resource folder; the module's configuration file is written from them.
#include "fw/archive/CObject.h"

#include <QString>

#include <cstdint>

class CProjectManager;

class CProjectConfig : public CObject {
    VQ_DECLARE_SERIAL(CProjectConfig)
public:
    CProjectConfig();

    // The project whose folder, flags and font settings "Config.ini" reads
    // and writes; a configuration without one touches no file.
    void SetProject(CProjectManager* project) { m_pProject = project; }

    // Every member's default, except the keyboard colours and the model
    // name, which keep the last value read or set.
    void SetDefaults();

    // Storing writes the project-file fields and then "Config.ini"; loading
    // reads "Config.ini" and then the fields. The reserved word and the
    // packed settings are present from stamp 300 on.
    void Serialize(CArchive& ar) override;

    // Runs the "Project Setting" dialog modally on the open project; no
    // result. Defined with the dialog (dialogs/), as this class has no
    // windows.
    static void RunSettingDialog();

    // The resource folder's "Config.ini" (found case-insensitively where
    // the exact name is missing); the project must be set.
    QString ConfigIniPath() const;
    // Writes the project settings to the resource folder's "Config.ini";
    // false when the file could not be written (it is then left as it was).
    bool WriteConfigIni();
    // Reads "Config.ini" (defaults for missing keys, others when the file
    // is missing), then clears the GUI keyboard and GUI font flags.
    void ReadConfigIni();

    // Reads the keyboard colours of the resource folder's "kb_color.ini":
    // non-zero when the file opened (for reading and writing, so a
    // read-only file does not) and its first line is "[KB_SKIN]". Colours
    // the file does not name keep their values.
    int ReadKbColorIni();

    // Writes the module configuration "Config.KXM" into the module output
    // folder, replacing an earlier file: 1 when saved, 0 when the document
    // could not be made or saved. Levels above 63 are brought down to 63
    // here, in the configuration itself.
    int WriteModuleConfig();
    // The start page's file name + ".KXM": the page the start page names
    // when it is in the pages table, else the table's first page, else
    // "PG0000.KXM".
    QString GetStartPageFileName() const;
    // A dotted address as eight hexadecimal digits, last octet first:
    // "192.168.1.2" gives "0201A8C0".
    static QString FormatIpHex(const QString& dotted);

    // Packed settings word: selector 1 is bits 8-15, selector 2 bits 0-7.
    uint8_t GetPackedByte(int selector) const;
    void SetPackedByte(int selector, uint8_t value);
    // Touch-key lock, bits 16-23.
    int GetPackedFlag() const;
    void SetPackedFlag(bool on);
    // Upside-down, bits 24-31.
    int IsTopByteSet() const;
    void SetTopByte(bool on);

    // 0 or 180 for a project at rotation 0, else 90 or 270; the larger one
    // when upside-down.
    uint16_t GetScreenAngle() const;
    // The element limit that applies to an element kind; 0 for a kind
    // without one.
    static uint16_t GetElementLimit(int kind);

    // Keyboard colours (0x00BBGGRR): background, input window, and the
    // released and pressed keys A to G and T.
    uint32_t m_crKbBackground = 0;
    uint32_t m_crKbInputWindow = 0;
    uint32_t m_crKbUp[8] = {};
    uint32_t m_crKbDown[8] = {};
    QString m_strStartPage;      // a page's first six characters + ".KXM"
    unsigned m_nBaudRate;        // 0, 4800 ... 115200
    unsigned m_nBuzzerLevel;     // 0 to 63
    unsigned m_nBacklightLevel;  // 0 to 63
    int m_nRtcMode;              // 0, 1 or 2
    unsigned m_nDimTime;         // screen-saver time before dimming
    unsigned m_nDimLevel;        // dimmed brightness, 0 to 63
    int m_nImageSizeOption;      // 1 = 128 MB, 2 = 256 MB disk image
    unsigned m_nProjectVersion;  // version stamp of the project file
    int m_nReserved;
    uint32_t m_dwPackedSettings; // packed bytes, touch lock, upside-down
    int m_nSerialBaud;
    int m_nSerialParity;
    int m_nCmdPrompt;            // "CMD_PROMPT"
    int m_nSlaveAddress;         // "SLAVE_ADR"
    int m_nBackOptimization;     // "BACKOPTIMIZATION"
    int m_nSaverMode;            // "SSMODE"
    int m_nSaverTime1;           // "SSTIME1"
    int m_nSaverPage;            // "SSPAGE", 0xFFFF = none
    int m_nCmdFormat;            // "CMD_FORMAT"
    int m_nCmdTimeout;           // "CMD_TIMEOUT"
    QString m_strIpAddr;
    QString m_strGateway;
    QString m_strMask;
    QString m_strTcpPort;
    QString m_strTftpPort;
    QString m_strWriteFlash;
    QString m_strDeviceModel;    // name of the module model

private:
    void setConfigIniDefaults();

    CProjectManager* m_pProject = nullptr;
};
