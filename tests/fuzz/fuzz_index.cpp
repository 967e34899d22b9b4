// Feeds arbitrary bytes to the readers of the index files of the project's
// user-file folder: "Usrbin.qxb" (user files) and "luaScript.qxb" (Lua
// scripts, of which only those whose file exists are kept), in the current
// layout and in the older one that is upgraded. The first byte picks the
// reader. What was read must store, and what is stored must come to read
// and store to the same bytes. Any crash, overflow or leak is a finding.
#include "FuzzProject.h"
#include "FuzzSupport.h"
#include "app/core/CCorvaneApp.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::Setup();
    // The user-file index prints a line per entry.
    theApp.SetOutputSink([](const QString&) {});
    const QString folder = fuzz::FreshFolder();
    CProjectManager& p = fuzz::ScratchProject(folder);
    const QString userBin = p.GetUserBinDir();
    // Two scripts that exist, so the script index keeps their entries.
    fuzz::WriteFile(userBin + QStringLiteral("main.lua"), QByteArrayLiteral("print(1)\n"));
    fuzz::WriteFile(userBin + QStringLiteral("a.lua"), QByteArray());

    const bool scripts = data[0] & 1;
    const bool older = data[0] & 2;
    CUsrBinTable table;
    table.SetHost(&p);
    const QString index = userBin + (scripts ? QStringLiteral("luaScript.qxb") : QStringLiteral("Usrbin.qxb"));
    fuzz::WriteFile(index, fuzz::Bytes(data + 1, size - 1));
    if (older)
        scripts ? table.UpgradeLuaIndex() : table.UpgradeUsrBinIndex();
    else
        scripts ? table.LoadLuaIndex() : table.LoadUsrBinIndex();

    // Loading the scripts drops entries whose file is gone, which an
    // upgraded index may still list; from the second store on, reading and
    // storing change nothing.
    QByteArray stored;
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            scripts ? table.LoadLuaIndex() : table.LoadUsrBinIndex();
        if (!(scripts ? table.SaveLuaIndex() : table.SaveUsrBinIndex()))
            abort();
        const QByteArray bytes = fuzz::ReadFile(index);
        if (round == 2 && bytes != stored)
            abort();
        stored = bytes;
    }
    return 0;
}
