#pragma once
// A page's section of the Modbus script follows the page: renumbered with
// it, dropped with it. "Script.xml" and "Modbus.xml" of the project's
// resource folder change together, and so does the script the editor holds
// open. Only the "Page" elements of those pages change; everything else of
// the files stays as it is, and a file that is no readable script is left
// alone (it names no section the editor or the module could read).
#include <QList>
#include <QString>

// The script an editor holds, told of the same changes as the files.
class CScriptSectionFollower {
public:
    virtual ~CScriptSectionFollower() = default;
    // The commands the held script has in the page's section; -1 when it
    // holds no script of the open project.
    virtual int CommandsOfPage(int page) const = 0;
    // The project's page `from` is now `to`; a section `to` had goes.
    virtual void PageRenumbered(int from, int to) = 0;
    virtual void PagesDeleted(const QList<int>& pages) = 0;
};
// The one follower (null: none).
void SetScriptSectionFollower(CScriptSectionFollower* follower);
CScriptSectionFollower* ScriptSectionFollower();

// The commands the script holds for the page: the editor's when it holds
// the script, else those of "Script.xml"; those of "Modbus.xml" where the
// script holds none (the module runs them).
int ScriptCommandsOfPage(const QString& resourceDir, int page);

// Page `from` became `to`: its section takes the number, a section `to`
// had (of a page that is gone) goes, and the sections stay in ascending
// order. False, with the reason, when the files could not be written
// (then neither changed, nor the editor's script).
bool MoveScriptSection(const QString& resourceDir, int from, int to, QString* error);
// The pages are gone, and their sections with them.
bool DropScriptSections(const QString& resourceDir, const QList<int>& pages, QString* error);
