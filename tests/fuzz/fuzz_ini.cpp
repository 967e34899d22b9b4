// Feeds arbitrary bytes to the readers of the settings files: the INI
// parser under every one of them (which must give back the bytes it read,
// and read back a value it set), the project's "Config.ini" and
// "kb_color.ini", the program's "config.ini" of element limits, and
// "editor.ini" with the folder last used. The first byte picks the reader.
// Any crash, overflow or leak is a finding, and so is an element limit
// outside its range.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"
#include "dialogs/CDlgCreateProject.h"
#include "fw/files/IniFile.h"
#include "fw/sys/ProgramFolder.h"

#include <QFileInfo>

#include <cstdlib>

namespace {

// Names the readers look up, in other cases too.
const char* const kSections[] = {"Settings", "SETTINGS", "LAN", "IconSizeLimit", "", "KB_SKIN"};
const char* const kKeys[] = {"PROJECT_DeviceModel", "cmd_prompt", "IPADDR", "x", "=", " KEY "};

void parseIni(const QByteArray& bytes, uint8_t pick)
{
    fw::IniFile ini(bytes);
    if (ini.ToBytes() != bytes)
        abort(); // unchanged, a file is given back byte for byte
    for (const char* section : kSections)
        for (const char* key : kKeys)
            ini.Value(QString::fromLatin1(section), QString::fromLatin1(key));
    const QString section = QString::fromLatin1(kSections[pick % 6]);
    const QString key = QString::fromLatin1(kKeys[(pick / 6) % 6]);
    const QString value = QStringLiteral("v\u00e9 1");
    if (!ini.SetValue(section, key, value))
        return;
    const fw::IniFile again(ini.ToBytes());
    if (again.Value(section, key) != value)
        abort(); // a value set reads back as written
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    const QString folder = fuzz::FreshFolder();
    fw::SetProgramFolder(folder);
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const uint8_t pick = data[0];
    switch (pick % 5) {
    case 0:
        parseIni(bytes, pick / 5);
        break;
    case 1: {
        CProjectManager& p = fuzz::ScratchProject(folder);
        fuzz::WriteFile(p.GetResourceDir() + QStringLiteral("Config.ini"), bytes);
        p.m_config.ReadConfigIni();
        if (p.g_VpDisplayMode != kVpDisplayArea && p.g_VpDisplayMode != kVpDisplayHex)
            abort();
        break;
    }
    case 2: {
        CProjectManager& p = fuzz::ScratchProject(folder);
        fuzz::WriteFile(p.GetResourceDir() + QStringLiteral("kb_color.ini"), bytes);
        p.m_config.ReadKbColorIni();
        for (uint32_t colour : p.m_config.m_crKbUp)
            if (colour > 0xFFFFFF)
                abort(); // colours are 0x00BBGGRR
        break;
    }
    case 3: {
        fuzz::WriteFile(folder + QStringLiteral("config.ini"), bytes);
        theApp.m_elementLimits = CCorvaneApp::DefaultElementLimits();
        theApp.LoadElementLimits(folder);
        const auto& defaults = CCorvaneApp::DefaultElementLimits();
        for (int row = 0; row < 18; ++row)
            if (theApp.m_elementLimits[row] < defaults[row] || theApp.m_elementLimits[row] > 512)
                abort();
        break;
    }
    case 4: {
        fuzz::WriteFile(folder + QStringLiteral("editor.ini"), bytes);
        const QString location = CDlgCreateProject::ReadLastLocation();
        if (!location.isEmpty() && !QFileInfo(location).isDir())
            abort();
        break;
    }
    }
    fw::SetProgramFolder(QString());
    return 0;
}
