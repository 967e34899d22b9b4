#pragma once
// The program's one application object, theApp: identity, the state that
// lives as long as the program, and the services every subsystem reaches
// through it. Start-up, shutdown and the windows are added by the shell.
#include "project/EditorStateData.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

// Indices into CCorvaneApp::m_elementLimits, in the order of "config.ini".
enum ElementLimitIndex : int {
    kLimitTouchKey = 0,  // MAX_TPK
    kLimitVirtualKey,    // MAX_VPK
    kLimitStringVar,     // MAX_STR
    kLimitNumberVar,     // MAX_NUM
    kLimitGraph,         // MAX_Gra
    kLimitBitmap,        // MAX_Bit
    kLimitStaticString,  // MAX_SST
    kLimitStaticIcon,    // MAX_ICO
    kLimitAnimation,     // MAX_ANI
    kLimitRtc,           // MAX_RTC
    kLimitProgressBar,   // MAX_Pro
    kLimitIndexedIcon,   // MAX_IDX
    kLimitDecimalIcon,   // MAX_I32
    kLimitTimer,         // MAX_TIM
    kLimitDrawPad,       // MAX_PAN
    kLimitBitIcon,       // MAX_BIT
    kLimitQrCode,        // MAX_QRC
    kLimitTachometer,    // MAX_TCH
    kLimitRtcTachometer, // no key: fixed
    kLimitResourceIcons, // MAX_RES_ICON: icons of one icon table
    kElementLimitCount
};

class CCorvaneApp {
public:
    CCorvaneApp();

    // The built-in element limits, before "config.ini" is read.
    static const std::array<uint16_t, kElementLimitCount>& DefaultElementLimits();

    // Raises the per-kind limits and sets the icon limit from "config.ini"
    // in `folder` (default: the program's folder). Never writes the file.
    void LoadElementLimits(const QString& folder = QString());
    // The value of one "key=value;" line of "config.ini", or -1.
    static int ParseLimitValue(const QString& line);

    // The program's folder, absolute, ending in "/".
    static QString GetExeFolder();

    // Appends a line to the prompt output. Safe from any thread: the line
    // goes to the sink the main window installed (which hands it to the
    // user-interface thread), or to standard error when there is none.
    void PrintOutput(const QString& text);
    using OutputSink = std::function<void(const QString&)>;
    // Installs (or, with an empty function, removes) the output sink.
    void SetOutputSink(OutputSink sink);

    // Identity.
    int m_nFileVersionStamp;
    int m_nOriginalProjectVersion;
    int m_nReleaseNumber;
    QString m_strProductName;
    QString m_strVersionText;
    QString m_strProjectPath;

    std::array<uint16_t, kElementLimitCount> m_elementLimits;
    EditorStateData m_editorState;

private:
    std::mutex m_outputMutex;
    OutputSink m_outputSink;
};

extern CCorvaneApp theApp;
