/*
 * Turns a text id, or the error number of a failed file operation, into words for the user. The id
 * forms look up a template in the table below and hand it with the values to FillTextMarkers,
 * which replaces the %s and %d markers from left to right. FailureReasonText words an error number
 * from the separate interface texts of UiTexts(), and SaveFailedLine puts that wording into a
 * template of this table. The language is read from the shared editor state at each table lookup,
 * so a change of language shows from the next text on.
 */
#include "project/ProjectTexts.h"

#include "app/core/TextTable.h"
#include "fw/files/FileFailure.h"
#include "project/EditorStateData.h"

#include <cerrno>

namespace {

// One message with its two wordings. Both are templates filled from the same list of values,
// strictly by position, so the Chinese text needs its markers in the same order as the English one
// even where its grammar would put them otherwise. In ProjectPartBroughtBack the file comes first
// and the place it came from second in both; a swap in one language would name the folder as the
// missing file.
struct Text {
    // The key GetProjectText compares. Nothing here ties the ids to the rows at compile time: an
    // id added without a row still builds and then gives an empty text at run time, so a new id
    // and its row belong together.
    ProjectText id;
    // Shown for every value of the language setting except 1, so it is also the fallback for a
    // setting out of range. A text that is appended to another line brings its own leading space,
    // as FileGroupNewContentKept does; one meant to stand inside another sentence, such as
    // FileGroupNotWhole, begins in lower case and has no full stop.
    const char* english;
    // Shown when the language setting is 1. The bytes are decoded as UTF-8, so the source file has
    // to stay in that encoding; in another one these characters would come out wrong while the
    // English, being ASCII, still looked right.
    const char* chinese;
};

// Rows may stand in any order, since the lookup goes through them one by one; of two rows with the
// same id only the first would be used. Some facts are part of the wording and not passed as
// values: the 312 bytes and the mark 0xA111A111 of the settings file stand in both languages and
// have to change in both. Questions spell out what each answer does, and this differs: Yes is Save
// As in ChangedElsewhereAsk but a save to the old place in SavedFolderGoneAsk, so code acting on
// an answer must follow its own text.
constexpr Text kTexts[] = {
    {ProjectText::ProjectFileDamaged, "The project file %s is damaged and cannot be opened:\n%s",
     "工程文件%s已损坏，无法打开:\n%s"},
    {ProjectText::SoundListDamaged, "The sound list %s is damaged, so the project cannot be opened:\n%s",
     "声音列表%s已损坏，无法打开工程:\n%s"},
    {ProjectText::PageUpgradeFailed,
     "The project cannot be opened: its page file %s cannot be converted to the current version, and the project "
     "was left as it is:\n%s",
     "无法打开工程:页面文件%s无法转换为当前版本，工程已保持原样:\n%s"},
    {ProjectText::WorkingCopyIncomplete,
     "The project cannot be opened: its working copy could not be made complete (%s could not be copied%s).",
     "无法打开工程:工作副本不完整(%s无法复制%s)。"},
    {ProjectText::PageFileMissing, "WARNING:The page file %s is missing", "警告:页面文件%s不存在"},
    {ProjectText::PageFileUnreadable, "WARNING:The page file %s cannot be read and was left as it is: %s",
     "警告:无法读取页面文件%s，已保持原样:%s"},
    {ProjectText::SaveIncomplete, "ERROR:Save failed! %s could not be written", "错误:保存失败!%s无法写入"},
    {ProjectText::FolderNotMade, "The folder %s cannot be made: %s", "无法创建文件夹%s:%s"},
    {ProjectText::FontNotRenamedInPage,
     "ERROR:The page file %s was left as it is and still names the font %s: %s",
     "错误:页面文件%s已保持原样，仍使用字体%s:%s"},
    {ProjectText::ReferenceNotRenamedInPage, "ERROR:The page file %s was left as it is and still names %s: %s",
     "错误:页面文件%s已保持原样，仍引用%s:%s"},
    {ProjectText::GlobalPageRangeFollows,
     "The global page %s becomes %s: its range follows the page %s, renumbered to %s",
     "全局页面%s改为%s:其页面范围随页面%s(已改为%s)调整"},
    {ProjectText::GlobalPageNoLongerCovers,
     "WARNING:The global page %s no longer covers the page %s (renumbered from %s): its range cannot take the new "
     "number without covering other pages, so that page no longer shows its elements",
     "警告:全局页面%s不再覆盖页面%s(原为%s):其页面范围无法包含新编号而不覆盖其它页面，该页面不再显示其元素"},
    {ProjectText::GlobalPageNowCovers,
     "WARNING:The global page %s now covers the page %s (renumbered from %s): that page now shows its elements",
     "警告:全局页面%s现在覆盖页面%s(原为%s):该页面现在显示其元素"},
    {ProjectText::PageNotCompiled, "ERROR:The page file %s cannot be read, the page was not compiled: %s",
     "错误:无法读取页面文件%s，该页面未编译:%s"},
    {ProjectText::PagesBinNotWritten, "ERROR:%s could not be written", "错误:%s无法写入"},
    {ProjectText::ConfigIniNotWritten, "ERROR:The project settings %s could not be written",
     "错误:工程设置%s无法写入"},
    {ProjectText::ModbusNotCopied, "ERROR:%s could not be copied: %s", "错误:%s无法复制:%s"},
    {ProjectText::ModbusOlderThanScript,
     "WARNING:%s was saved after %s was exported: the module gets the script as last exported (Export in the "
     "Script Editor brings it up to date)",
     "警告:%s在%s导出之后又保存过:模块得到的是上次导出的脚本(在脚本编辑器中导出即可更新)"},
    {ProjectText::PictureNotDeleted, "ERROR:The unused page picture %s could not be deleted",
     "错误:无法删除未使用的页面图片%s"},
    {ProjectText::JournalFinished, "WARNING:A save into %s that was cut short has been finished",
     "警告:%s中被中断的保存已完成"},
    {ProjectText::FileGroupFinished,
     "WARNING:A change of several files in %s that was cut short has been finished (all its files are the new ones)",
     "警告:%s中被中断的多文件更改已完成（其所有文件均为新版本）"},
    {ProjectText::JournalNotFinished,
     "ERROR:A save into %s that was cut short could not be finished: %s could not be changed",
     "错误:%s中被中断的保存无法完成:%s无法更改"},
    {ProjectText::JournalRefused, "WARNING:The save journal %s was not carried out, nothing was changed by it, and it "
                                  "has been removed: %s",
     "警告:保存日志%s未执行，未因它更改任何内容，已将其删除:%s"},
    {ProjectText::JournalNotOurs, "it is not a whole save journal of this program and this user",
     "它不是本程序和本用户的完整保存日志"},
    {ProjectText::JournalOfAnotherFolder, "it was written for another folder, or by another user or machine",
     "它是为其它文件夹、由其它用户或其它计算机写的"},
    {ProjectText::JournalNamesOutside, "it names %s, which is no file of the project inside the folder",
     "其中的%s不是文件夹内的工程文件"},
    {ProjectText::ProjectFileOfCopyMissing,
     "WARNING:The working copy %s left by a program that did not close does not hold its project file %s: it is "
     "not offered, and has been set aside as %s",
     "警告:未正常关闭的程序留下的工作副本%s没有其工程文件%s:不提供恢复，已另存为%s"},
    {ProjectText::ProjectPartMissing, "WARNING:The file %s of the project is missing", "警告:工程文件%s不存在"},
    {ProjectText::SetAsideCopiesKept, "WARNING:%d working copies of this project set aside earlier are kept in %s",
     "警告:此工程之前另存的%d个工作副本保留在%s中"},
    {ProjectText::RemoveOldSetAsideCopies,
     "%d working copies of the project %s set aside earlier are kept beside it; the oldest is %s.\nRemove all "
     "but the newest %d?",
     "之前另存的%d个工程%s的工作副本保留在其旁边，最早的是%s。\n是否只保留最新的%d个，删除其余的?"},
    {ProjectText::SetAsideCopyRemoved, "The set-aside working copy %s has been removed", "已删除另存的工作副本%s"},
    {ProjectText::SetAsideCopyNotRemoved, "ERROR:The set-aside working copy %s could not be removed: %s",
     "错误:无法删除另存的工作副本%s:%s"},
    {ProjectText::PageWithoutFolder,
     "ERROR:The page %s was not saved: the project has no folder to save it in (its location \"%s\" is no absolute "
     "folder)",
     "错误:页面%s未保存:工程没有可保存的文件夹(其位置\"%s\"不是绝对路径)"},
    {ProjectText::LinkLeftOut,
     "WARNING:%s is a symbolic link, which a project does not hold: it was left out of the copy",
     "警告:%s是符号链接，工程中不应包含链接:复制时已略过"},
    {ProjectText::JournalNamesNoPlainFile, "it names %s, which is no plain file of the project",
     "其中的%s不是工程的普通文件"},
    {ProjectText::JournalCutShort,
     "ERROR:The folder %s holds a save that was cut short and is not finished (%s): %s are new, the other files of "
     "the save are as they were. Its journal is kept as %s, and the new content of those other files beside them "
     "as \".velquin-unfinished-\" and the file's name.",
     "错误:文件夹%s中有一个被中断的保存，未完成(%s):%s已是新版本，该保存的其它文件保持原样。其日志保留为%s，那些其它文件的新内容"
     "保留在它们旁边，名称为\".velquin-unfinished-\"加文件名。"},
    {ProjectText::JournalRefusedSaveWhole,
     "WARNING:The save journal %s was not carried out (%s), but every file of its save was already in place: the "
     "folder %s holds that save whole. The journal has been removed.",
     "警告:保存日志%s未执行(%s)，但该保存的所有文件均已就位:文件夹%s完整保存了该次保存的内容。该日志已删除。"},
    {ProjectText::JournalRefusedNotDeleted, " The save was to delete %s, which are still there.",
     "该保存本应删除%s，它们仍在。"},
    {ProjectText::SaveUnderWayRefused,
     "ERROR:A save into %s is under way in another editor%s: nothing was changed there",
     "错误:%s正由另一个编辑器%s保存:该处未做任何更改"},
    {ProjectText::SaveUnderWayOpened,
     "WARNING:A save into %s is under way in another editor%s: the project was opened as that folder holds it now, "
     "which may hold that save's changes in part or not at all, and the save was left alone",
     "警告:%s正由另一个编辑器%s保存:工程已按该文件夹当前的内容打开，其中可能只有该保存的部分更改或没有，该保存未被触动"},
    {ProjectText::WaitingForReplacedFiles,
     "The files replaced by the last save are still being deleted: waiting for that to end",
     "上次保存替换的文件仍在删除中:正在等待其结束"},
    {ProjectText::ProjectPartBroughtBack,
     "WARNING:The file %s of the project was missing from the working copy taken back, and has been brought back "
     "from %s",
     "警告:恢复的工作副本中缺少工程文件%s，已从%s中找回"},
    {ProjectText::ProjectPartLost,
     "WARNING:The file %s of the project is missing from the working copy taken back, and neither the saved folder "
     "nor its .bak holds it: the next save saves the project without it (what uses it: %s)",
     "警告:恢复的工作副本中缺少工程文件%s，保存的文件夹及其.bak中也没有:下次保存时工程将不含该文件(使用它的有:%s)"},
    {ProjectText::PageFileLost,
     "WARNING:The page file %s is missing from the working copy taken back, and neither the saved folder nor its "
     ".bak holds it: the next save saves the page without its elements",
     "警告:恢复的工作副本中缺少页面文件%s，保存的文件夹及其.bak中也没有:下次保存时该页面将不含其元素"},
    {ProjectText::PageFileLostNotWritten,
     "ERROR:The page file %s is missing from the working copy taken back, and neither the saved folder nor its "
     ".bak holds it; it could not be written anew without its elements (%s): the page has no file, and a compile "
     "leaves it out of the project",
     "错误:恢复的工作副本中缺少页面文件%s，保存的文件夹及其.bak中也没有;无法重新写入不含元素的该页面(%s):该页面没有文件，"
     "编译时将把它从工程中移除"},
    {ProjectText::NoElementUsesIt, "no element", "无元素"},
    {ProjectText::PageLeftOutLost,
     "WARNING:The page file %s is missing from the working copy taken back, and neither the saved folder nor its "
     ".bak holds it: the page %s was left out of the project",
     "警告:恢复的工作副本中缺少页面文件%s，保存的文件夹及其.bak中也没有:页面%s已从工程中移除"},
    {ProjectText::ProjectPartNotBroughtBack,
     "WARNING:The file %s of the project is missing from the working copy taken back and could not be brought back "
     "from %s (%s): the next save saves the project without it",
     "警告:恢复的工作副本中缺少工程文件%s，无法从%s中找回(%s):下次保存时工程将不含该文件"},
    {ProjectText::SavedFolderChangedElsewhere,
     "WARNING:The saved project %s was changed by another editor since this one opened it (or last saved it): it "
     "was not replaced, and nothing was saved there",
     "警告:自本编辑器打开(或上次保存)以来，保存的工程%s已被其它编辑器更改:未覆盖，未保存任何内容"},
    {ProjectText::OpenInAnotherEditor,
     "The project %s is open in another editor: its working copy %s is in use%s.\nOpen it here as well? While the "
     "other editor has it open, Save here saves it under another name (Save As).",
     "工程%s已在另一个编辑器中打开:其工作副本%s正在使用中%s。\n是否也在此打开?在另一个编辑器打开期间，此处的保存将另存为其它名称。"},
    {ProjectText::HeldByProcess, " (by process %d)", "(进程%d)"},
    {ProjectText::HeldOnMachine, " (on %s, by the user %s, process %s)", "(在%s上，用户%s，进程%s)"},
    {ProjectText::SaveAsOtherEditor,
     "Save As: the project is open in another editor, so it is saved under another name",
     "另存为:工程已在另一个编辑器中打开，因此以其它名称保存"},
    {ProjectText::SaveAsChangedElsewhere,
     "Save As: the saved project was changed by another editor, so it is saved under another name",
     "另存为:保存的工程已被其它编辑器更改，因此以其它名称保存"},
    {ProjectText::SaveAsCancelled,
     "WARNING:Save As was cancelled: nothing was saved, and the project keeps its changes",
     "警告:已取消另存为:未保存任何内容，工程保留其修改"},
    {ProjectText::ProjectNotSaved, "WARNING:The project was not saved: it keeps its changes",
     "警告:工程未保存:其修改仍保留"},
    {ProjectText::ChangedDuringSave,
     "WARNING:The project changed while it was being saved: the save may not hold that change, and the project "
     "keeps it as a change still to save",
     "警告:工程在保存期间被修改:保存可能未包含该修改，工程将其保留为尚未保存的修改"},
    {ProjectText::ChangedElsewhereAsk,
     "The saved project %s was changed by another editor since this one opened it.\nSaving here would replace "
     "those changes (the other editor's state is kept in %s until the next save).\n\nYes: save under another name "
     "(Save As)\nNo: replace the other editor's changes\nCancel: save nothing",
     "自本编辑器打开以来，保存的工程%s已被其它编辑器更改。\n在此保存将覆盖这些更改(其它编辑器的状态保留在%s中，直到下次保存)。\n\n是:以其它名称保存(另存为)\n否:覆盖其它编辑器的更改\n取消:不保存"},
    {ProjectText::SavedFolderStampUnknown,
     "WARNING:This working copy does not tell which state of the saved project %s it was made from (the stamp it "
     "keeps is missing or cannot be read), so another editor may have changed that project: it was not replaced, "
     "and nothing was saved there",
     "警告:此工作副本无法说明它是由保存的工程%s的哪个状态生成的(其保存的标记缺失或无法读取)，该工程可能已被其它编辑器更改:"
     "未覆盖，未保存任何内容"},
    {ProjectText::OthersFilesAsk,
     "Files this editor did not write were put into, changed in or removed from the saved project %s since this "
     "one opened it (or last saved it): %s.\nA save here keeps each of them as it is there, and replaces the "
     "project's own files.\n\nYes: save under another name (Save As)\nNo: save here, keeping those files\nCancel: "
     "save nothing",
     "自本编辑器打开(或上次保存)以来，保存的工程%s中有非本编辑器写入的文件被放入、更改或删除:%s。\n在此保存将保留这些文件"
     "原样，并替换工程自身的文件。\n\n是:以其它名称保存(另存为)\n否:在此保存，保留这些文件\n取消:不保存"},
    {ProjectText::OthersFilesNotReplaced,
     "WARNING:The saved project %s holds files this editor did not write (%s): nothing was saved there",
     "警告:保存的工程%s中有非本编辑器写入的文件(%s):未向该处保存任何内容"},
    {ProjectText::SaveAsOthersFiles,
     "Save As: the saved project holds files this editor did not write, so it is saved under another name",
     "另存为:保存的工程中有非本编辑器写入的文件，因此以其它名称保存"},
    {ProjectText::OthersFilesKept,
     "WARNING:The saved project %s holds files this editor did not write; the save kept them as they are: %s",
     "警告:保存的工程%s中有非本编辑器写入的文件;保存时已保留其原样:%s"},
    {ProjectText::SaveStoppedFilesGone,
     "ERROR:Nothing was saved into %s: the working copy %s no longer holds these files of the project, deleted "
     "while the project was open: %s. They are brought back from the saved project; then save again",
     "错误:未向%s保存任何内容:工作副本%s中已没有工程的这些文件(在工程打开期间被删除):%s。已从保存的工程中找回;请再次保存"},
    {ProjectText::ProjectPartBroughtBackNow,
     "WARNING:The file %s of the project, deleted from the working copy while the project was open, has been "
     "brought back from %s",
     "警告:在工程打开期间从工作副本中被删除的工程文件%s，已从%s中找回"},
    {ProjectText::ProjectPartNotBroughtBackNow,
     "ERROR:The file %s of the project, deleted from the working copy while the project was open, could not be "
     "brought back from %s (%s)",
     "错误:在工程打开期间从工作副本中被删除的工程文件%s，无法从%s中找回(%s)"},
    {ProjectText::StampUnknownAsk,
     "This working copy does not tell which state of the saved project %s it was made from, so another editor may "
     "have changed that project since.\nSaving here would replace any such changes (the saved project's present "
     "state is kept in %s until the next save).\n\nYes: save under another name (Save As)\nNo: replace the saved "
     "project\nCancel: save nothing",
     "此工作副本无法说明它是由保存的工程%s的哪个状态生成的，因此该工程此后可能已被其它编辑器更改。\n在此保存将覆盖这些更改"
     "(保存的工程的当前状态保留在%s中，直到下次保存)。\n\n是:以其它名称保存(另存为)\n否:覆盖保存的工程\n取消:不保存"},
    {ProjectText::SaveAsStampUnknown,
     "Save As: this working copy does not tell which state of the saved project it was made from, so it is saved "
     "under another name",
     "另存为:此工作副本无法说明它是由保存的工程的哪个状态生成的，因此以其它名称保存"},
    {ProjectText::SaveAsTempFolder,
     "Save As: the folder %s beside the project counts as another open copy of it, so the project is saved under "
     "another name",
     "另存为:工程旁边的文件夹%s被视为该工程的另一个打开的副本，因此以其它名称保存"},
    {ProjectText::ChangedByOtherProgramAsk,
     "Files of the saved project %s were changed by another program since this editor opened it (or last saved "
     "it).\n%s\n\nYes: take the changed files into the project, which then shows them, and save\nNo: save the "
     "project as this editor holds it; the changed files are kept in %s\nCancel: save nothing",
     "自本编辑器打开(或上次保存)以来，保存的工程%s中的文件已被其它程序更改。\n%s\n\n是:将更改后的文件取入工程(工程随即显示"
     "它们)并保存\n否:按本编辑器中的工程保存;更改后的文件保留在%s中\n取消:不保存"},
    {ProjectText::ChangedFilesPart, "Changed: %s", "已更改:%s"},
    {ProjectText::RemovedFilesPart, "Removed (saved again from the project): %s", "已删除(将从工程中重新保存):%s"},
    {ProjectText::NotTakenFilesPart,
     "Written by this editor from what it holds, so kept in %s rather than taken: %s",
     "由本编辑器根据其内容写入，因此不取入而保留在%s中:%s"},
    {ProjectText::NotTakenPagesPart, "Not readable as pages, so kept in %s rather than taken: %s",
     "无法作为页面读取，因此不取入而保留在%s中:%s"},
    {ProjectText::PageNotReadPart, "%s (%s)", "%s(%s)"},
    {ProjectText::ChangedByOtherProgramNotReplaced,
     "WARNING:Files of the saved project %s were changed by another program (%s): nothing was saved there",
     "警告:保存的工程%s中的文件已被其它程序更改(%s):未向该处保存任何内容"},
    {ProjectText::ChangedFilesTaken, "The changed files of the saved project %s were taken into the project: %s",
     "已将保存的工程%s中更改后的文件取入工程:%s"},
    {ProjectText::ChangedFilesKeptAside,
     "WARNING:The save replaced files of the saved project %s that another program had changed; each is kept: %s",
     "警告:保存时替换了保存的工程%s中被其它程序更改的文件;每个文件均已保留:%s"},
    {ProjectText::EditorsChangesKeptAside,
     "WARNING:Taking the changed files replaced changes this editor had made to them; these are kept: %s",
     "警告:取入更改后的文件替换了本编辑器对其所做的更改;这些更改已保留:%s"},
    {ProjectText::KeptAs, "%s as %s", "%s保留为%s"},
    {ProjectText::KeptFolderInTheWay,
     "WARNING:A save keeps the files another program changed in the folder %s, and %s, a link or a file, stands "
     "where that folder or a folder of it belongs (nothing is written through a link or over a file of yours): "
     "move it away or rename it, and save again",
     "警告:保存时将被其它程序更改的文件保留在文件夹%s中，而%s(链接或文件)位于该文件夹或其子文件夹应在的位置"
     "(不会通过链接写入，也不会覆盖您的文件):请将其移走或重命名，然后再次保存"},
    {ProjectText::KeptFolderHolds,
     "WARNING:%s holds %s MB of files that saves kept; what is no longer needed there may be removed",
     "警告:%s中保存时保留的文件已达%s MB;其中不再需要的文件可以删除"},
    {ProjectText::TakeFailed, "ERROR:%s could not be taken into the project: %s. Nothing was saved",
     "错误:无法将%s取入工程:%s。未保存任何内容"},
    {ProjectText::EditorSettingOutOfRange,
     "WARNING:The editor settings file %s gives %s the value %s, which is out of range: the default %s is used",
     "警告:编辑器设置文件%s中%s的值%s超出范围:已使用默认值%s"},
    {ProjectText::EditorSettingsCutShort,
     "WARNING:The editor settings file %s is cut short (%d of its 312 bytes): the settings it does not hold take "
     "their defaults",
     "警告:编辑器设置文件%s不完整(只有%d字节,应为312字节):其中缺少的设置使用默认值"},
    {ProjectText::EditorSettingsNotOurs,
     "WARNING:The editor settings file %s does not begin with the mark 0xA111A111 of the editor's settings (it "
     "holds %s there): every setting was set back to its default%s",
     "警告:编辑器设置文件%s的开头不是编辑器设置的标记0xA111A111(该处为%s):所有设置均已恢复为默认值%s"},
    {ProjectText::EditorSettingsLanguageKept,
     ", but the language (m_nLanguage %d) was kept, as the rest of the file is as the editor writes it",
     ",但保留了其中的语言(m_nLanguage %d),因为文件的其余部分与编辑器写入的一致"},
    {ProjectText::EditorSettingsSizeWrong,
     "WARNING:The editor settings file %s gives its size as %d bytes in place of 312: its settings were read as "
     "it holds them",
     "警告:编辑器设置文件%s记录的大小为%d字节,应为312字节:已按文件内容读取其设置"},
    {ProjectText::EditorSettingsUnreadable,
     "WARNING:The editor settings file %s cannot be read (%s): every setting keeps its default",
     "警告:无法读取编辑器设置文件%s(%s):所有设置均保持默认值"},
    {ProjectText::FontSlotNameNotPlain,
     "WARNING:The font configuration file %s gives font slot %d the name \"%s\", which is no plain file name: the "
     "slot was left free",
     "警告:字体配置文件%s中字体槽%d的名称\"%s\"不是单纯的文件名:该字体槽保持空闲"},
    {ProjectText::PackageFontNotPlain,
     "WARNING:The page package names the font \"%s\" for the element %s, which is no plain file name: the element "
     "takes the font %s",
     "警告:页面包中的字体名称\"%s\"(元素%s)不是单纯的文件名:该元素使用字体%s"},
    {ProjectText::TrueTypeFileRefused, "ERROR:The TrueType file %s was not taken: %s",
     "错误:TrueType文件%s未被采用:%s"},
    {ProjectText::FileGroupSetAside,
     "ERROR:A change of several files in %s that was cut short could not be finished, as %s could not be "
     "changed: its journal is kept as %s and is not tried again.",
     "错误:%s中被中断的多文件更改无法完成，因为%s无法更改:其日志保留为%s，不再重试。"},
    {ProjectText::FileGroupNewContentKept, " The new content of that file is kept as %s.",
     "该文件的新内容保留为%s。"},
    {ProjectText::FileGroupRefused,
     "WARNING:The journal %s of a change of several files was not carried out, nothing was changed by it, and it "
     "has been removed: %s",
     "警告:多文件更改的日志%s未执行，未因它更改任何内容，已将其删除:%s"},
    {ProjectText::FileGroupNotWhole, "it is not a whole journal of this program", "它不是本程序的完整日志"},
    {ProjectText::FileGroupFolderOutside, "it names the folder %s, which a change of this kind never touches",
     "其中的文件夹%s不是此类更改会涉及的文件夹"},
    {ProjectText::FileGroupNamesNoPlainFile, "it would put %s in place, which is no plain file",
     "它会放置%s，而该项不是普通文件"},
    {ProjectText::FileGroupCutShort,
     "ERROR:The folder %s holds a change of several files that was cut short and cannot be finished (%s): %s "
     "are new, the other files of the change are as they were. Its journal is kept as %s, and the new content of "
     "those other files beside them.",
     "错误:文件夹%s中有一个被中断的多文件更改，无法完成(%s):%s已是新版本，该更改的其它文件保持原样。其日志保留为%s，"
     "那些其它文件的新内容保留在它们旁边。"},
    {ProjectText::FileGroupFolderGone, "the folder %s it changes is no longer there as it was",
     "它所更改的文件夹%s已不在原处或已不是原来的文件夹"},
    {ProjectText::FileGroupJournalNoPlainFile, "%s is no plain file", "%s不是普通文件"},
    {ProjectText::FileGroupFileOfOtherUser, "%s belongs to another user", "%s属于其它用户"},
    {ProjectText::FileGroupFileHasOtherNames, "%s has other names (hard links to it)", "%s还有其它名称(硬链接)"},
    {ProjectText::FileGroupOthersCanWrite, "others may write %s", "其它用户可以写入%s"},
    {ProjectText::FileGroupOffItsFolder,
     "it lies on a disk that keeps no permissions, where anyone may have written it, and names the folder %s, "
     "which is not its own folder there or one below it",
     "它位于不保存权限的磁盘上，任何人都可能写入它，而它指向的文件夹%s不是它在该磁盘上所在的文件夹或其下的文件夹"},
    {ProjectText::TreeTextBetweenNodes, "it holds the text \"%s\" between its nodes", "其节点之间含有文本\"%s\""},
    {ProjectText::TreeRootMissing, "its root node \"%s\" is missing", "缺少其根节点\"%s\""},
    {ProjectText::SaveFailedBecause, "ERROR:Save failed! %s could not be written: %s", "错误:保存失败!%s无法写入:%s"},
    {ProjectText::CompileStepFailedOn, "%s (%s: %s)", "%s(%s:%s)"},
    {ProjectText::SaveReadFailed, "ERROR:Save failed! %s could not be read: %s", "错误:保存失败!%s无法读取:%s"},
    {ProjectText::ChangedFileNotRead,
     "ERROR:Save incomplete! %s could not be read (%s): the saved project %s keeps its own version of that file; "
     "every other change was saved, and the project stays modified",
     "错误:保存不完整!无法读取%s(%s):保存的工程%s保留该文件原有的版本;其它修改均已保存，工程仍为已修改状态"},
    {ProjectText::WorkingCopyCannotBeMade,
     "The project %s cannot be opened here: its working copy cannot be made in %s (%s).\nCopy the project's folder "
     "to a folder you can write, and open it from there.",
     "无法在此打开工程%s:无法在%s中创建其工作副本(%s)。\n请将工程文件夹复制到您可以写入的文件夹，再从那里打开。"},
    {ProjectText::SavedFolderReadOnly,
     "WARNING:The saved project %s cannot be written (%s: %s): it opens and can be edited, but Save cannot save "
     "into it until it can be written; Save As saves the project into another folder",
     "警告:保存的工程%s无法写入(%s:%s):可以打开和编辑，但在其可写之前无法保存到其中;另存为可将工程保存到其它文件夹"},
    {ProjectText::SavedFilesReadOnly,
     "WARNING:The saved project %s holds read-only files (%s, for one): the working copy is made writable, and a "
     "save replaces each file it changes with one that can be written",
     "警告:保存的工程%s含有只读文件(例如%s):工作副本已设为可写，保存时每个被修改的文件将替换为可写的文件"},
    {ProjectText::WorkingCopyGone,
     "ERROR:Save failed! The project's working copy %s is no longer where this editor made it (%s): the folder %s "
     "that holds it was moved, renamed or deleted, or its disk was taken away. Nothing was saved and nothing was "
     "made; the project stays open with its changes. Put the folder (or the disk) back and save again",
     "错误:保存失败!工程的工作副本%s已不在本编辑器创建它的位置(%s):存放它的文件夹%s已被移动、重命名或删除，或其磁盘已被移除。"
     "未保存任何内容，也未创建任何内容;工程保持打开，其修改仍在。请将文件夹(或磁盘)放回后再保存"},
    {ProjectText::WorkingCopyNowAt, ". It is now at %s: Save As saves the project from there", "。其现在位于%s:另存为可从那里保存工程"},
    {ProjectText::SaveAsFromMovedCopy,
     "WARNING:The project's working copy %s is no longer where this editor made it: it was moved to %s. The project "
     "is saved as %s from there; the moved copy stays where it is",
     "警告:工程的工作副本%s已不在本编辑器创建它的位置:它已被移到%s。工程将从那里另存为%s;移走的副本保持原样"},
    {ProjectText::SaveAsFromWhatIsHeld,
     "WARNING:The project's working copy %s is gone (%s). The project is saved as %s from what this editor holds: "
     "the project file, the tree and the open pages as they are here, with the other files of its last save in %s; "
     "changes made since to other files were in the working copy and are lost",
     "警告:工程的工作副本%s已不存在(%s)。工程将根据本编辑器持有的内容另存为%s:此处的工程文件、工程树和打开的页面，"
     "以及%s中上次保存的其它文件;此后对其它文件的修改在工作副本中，已丢失"},
    {ProjectText::SaveAsFromWhatIsHeldAlone,
     "WARNING:The project's working copy %s is gone (%s). The project is saved as %s from what this editor holds: "
     "the project file, the tree and the open pages as they are here; its other files were in the working copy "
     "only (nothing of it was saved in %s) and are lost",
     "警告:工程的工作副本%s已不存在(%s)。工程将根据本编辑器持有的内容另存为%s:此处的工程文件、工程树和打开的页面;"
     "其它文件仅在工作副本中(%s中未保存任何内容)，已丢失"},
    {ProjectText::WorkingCopyGoneNotDone,
     "ERROR:Not done! The project's working copy %s is no longer where this editor made it (%s): the folder %s "
     "that holds it was moved, renamed or deleted, or its disk was taken away. Nothing was read from it or written "
     "into it, and nothing was made; the project stays open with its changes. Put the folder (or the disk) back and "
     "try again",
     "错误:未执行!工程的工作副本%s已不在本编辑器创建它的位置(%s):存放它的文件夹%s已被移动、重命名或删除，或其磁盘已被移除。"
     "未从中读取也未向其写入任何内容，也未创建任何内容;工程保持打开，其修改仍在。请将文件夹(或磁盘)放回后再试"},
    {ProjectText::SavedFolderGoneAsk,
     "The saved project %s is no longer there: it was renamed, moved or deleted while the project was open."
     "\n\nYes: save it there again\nNo: save it under another name (Save As)\nCancel: save nothing",
     "保存的工程%s已不存在:在工程打开期间它被重命名、移动或删除。\n\n是:重新保存到该位置\n否:以其它名称保存(另存为)\n"
     "取消:不保存"},
    {ProjectText::SavedFolderGone,
     "WARNING:The saved project %s is no longer there (it was renamed, moved or deleted): nothing was saved there",
     "警告:保存的工程%s已不存在(已被重命名、移动或删除):未向该位置保存任何内容"},
    {ProjectText::SaveAsSavedFolderGone,
     "Save As: the saved project is no longer there, so it is saved under another name",
     "另存为:保存的工程已不存在，因此以其它名称保存"},
    {ProjectText::SavedFolderIsLink,
     "ERROR:Save failed! The saved project %s is now a symbolic link (to %s): nothing is saved through a link. Open "
     "the project from the folder the link leads to, or save it under another name (Save As); the project keeps "
     "its changes",
     "错误:保存失败!保存的工程%s现在是符号链接(指向%s):不会通过链接保存任何内容。请从链接指向的文件夹打开工程，或以其它名称保存"
     "(另存为);工程保留其修改"},
    {ProjectText::ProjectFolderIsLink,
     "WARNING:The project folder %s is a symbolic link: the project is opened from the folder it leads to, %s, and "
     "saved there",
     "警告:工程文件夹%s是符号链接:工程从其指向的文件夹%s打开，并保存到该处"},
    {ProjectText::EntryNotDeleted, "%s cannot be deleted: %s", "无法删除%s:%s"},
    {ProjectText::WorkingCopyKept,
     "The project's working copy %s stays where it is: the folder %s that holds it cannot be changed (%s), so the "
     "copy cannot be deleted. The project is closed and nothing of it is lost: once the folder can be written "
     "again, the next open of the project offers the copy back, or it may be deleted then.",
     "工程的工作副本%s保留在原处:存放它的文件夹%s无法更改(%s)，因此无法删除该副本。工程已关闭，其内容没有丢失:待该文件夹"
     "可以写入后，下次打开工程时会提供该副本，也可届时将其删除。"},
    {ProjectText::ProjectNameTooLong,
     "The name \"%s\" is too long for %s: it has %s bytes, and the names the editor makes from it there (its working "
     "copy %s, for one) would pass the %s bytes the file system takes for a name. A project name there may have at "
     "most %s bytes (as many letters A to Z, or %s Chinese characters). Choose a shorter name.",
     "名称\"%s\"对于%s过长:它有%s字节，编辑器在该处由它生成的名称(例如其工作副本%s)将超过该文件系统允许的名称长度%s字节。"
     "在该处工程名称最多可有%s字节(即同样数量的字母A至Z，或%s个汉字)。请选择较短的名称。"},
    {ProjectText::NotAProjectFile,
     "%s is not a project file: it does not begin as the project files (.vz9) of this editor do. Nothing was "
     "opened or made; open the project's .vz9 file.",
     "%s不是工程文件:其开头与本编辑器的工程文件(.vz9)不同。未打开也未创建任何内容;请打开工程的.vz9文件。"},
    {ProjectText::ProjectFileNotFound,
     "%s cannot be found: no file is there under that name (it was moved, renamed or deleted, or its disk is not "
     "there). Nothing was opened.",
     "找不到%s:该名称下没有文件(它已被移动、重命名或删除，或其磁盘不在)。未打开任何内容。"},
    {ProjectText::ProjectFileNotLookedAt, "%s cannot be read: %s. Nothing was opened.", "无法读取%s:%s。未打开任何内容。"},
    {ProjectText::NamesNotInUtf8,
     "\nThe folder %s holds names that are not valid UTF-8 (%s), as an archive made on another system gives them: "
     "no file under such a name can be opened. Rename them (or unpack the archive again, giving the code page of its "
     "names) and open the project again.",
     "\n文件夹%s中有不是有效UTF-8的名称(%s)，在其它系统上制作的压缩包会产生这种名称:无法打开这种名称下的文件。请将其重命名"
     "(或指定其名称的代码页重新解压该压缩包)，然后再打开工程。"},
    {ProjectText::OpenedFileNameTaken,
     "WARNING:The project file %s records the project name \"%s\": the project takes the name \"%s\" of its file, "
     "and its saves write %s and %s",
     "警告:工程文件%s记录的工程名称为\"%s\":工程采用其文件的名称\"%s\"，保存时写入%s和%s"},
    {ProjectText::TreeReadFrom, "; its tree was read from %s", "；其树读取自%s"},
    {ProjectText::TreeFileUnreadable,
     "WARNING:The tree file %s cannot be read (%s): the tree shown is rebuilt from the project, without its "
     "folders and order; the file is left as it is, and no save writes it until the project is opened again",
     "警告:无法读取树文件%s(%s):显示的树已根据工程重建,不含其文件夹和顺序;该文件保持原样,在再次打开工程之前保存不会写入它"},
    {ProjectText::TreeNodesPutBack,
     "WARNING:The tree file %s holds no node for %s of the project: each was given one where a tree rebuilt from "
     "the project puts it",
     "警告:树文件%s中没有工程的%s的节点:已按根据工程重建的树的位置为其各添加一个节点"},
    {ProjectText::ProjectPartUnreadable, "WARNING:The file %s of the project cannot be read and was left as it is: %s",
     "警告:无法读取工程文件%s，已保持原样:%s"},
    {ProjectText::SaveAsSourceUnreadable,
     "ERROR:Save failed! The file %s of the project could not be read, so nothing was saved as %s: %s",
     "错误:保存失败!无法读取工程文件%s，因此未另存为%s:%s"},
    {ProjectText::OutputFoldersNotPrepared, "ERROR:The output folder %s could not be prepared: %s",
     "错误:无法准备输出文件夹%s:%s"},
    {ProjectText::SaveAsNotReopened,
     "ERROR:The project was saved as %s, but it could not be opened from there%s. The project %s stays open with its "
     "changes, which are not saved in its own folder yet",
     "错误:工程已另存为%s，但无法从该处打开%s。工程%s保持打开，其修改仍在，尚未保存到其自己的文件夹中"},
    {ProjectText::SaveAsNotReopenedNothingOpen,
     "ERROR:The project was saved as %s, but it could not be opened from there%s. Its working copy %s could not "
     "keep the project's changes for that (%s), so no project is open now: open %s once its disk is back",
     "错误:工程已另存为%s，但无法从该处打开%s。其工作副本%s无法为此保存工程的修改(%s)，因此现在没有打开的工程:待其磁盘恢复后请打开%s"},
    {ProjectText::ProjectNameTooLongToOpen,
     "The project %s cannot be opened here: the name of its working copy, %s, would have %s bytes, more than the %s "
     "bytes the file system of %s takes for a name (%s).\nCopy the project's folder under a shorter name, of at "
     "most %s bytes, and open it from there.",
     "无法在此打开工程%s:其工作副本的名称%s将有%s字节，超过了文件系统允许的名称长度%s字节(位于%s)(%s)。\n请将工程文件夹"
     "以较短的名称(最多%s字节)复制，再从那里打开。"},
    {ProjectText::OthersLeftOverCopyAsk,
     "The folder %s is a working copy of this project that was not closed, left by the user %s: it holds their "
     "changes, which were never saved. It is theirs and stays as it is, for them to open.\n\nYes: take a copy of "
     "it into a working copy of your own (its changes become the open project's, not saved yet)\nNo: leave it and "
     "open the saved project",
     "文件夹%s是本工程未关闭的工作副本，由用户%s留下:其中有该用户从未保存的修改。它属于该用户，将保持原样，供其打开。\n\n"
     "是:将其复制到您自己的工作副本中(其修改成为打开的工程的修改，尚未保存)\n否:保留它，打开已保存的工程"},
    {ProjectText::OthersLeftOverCopyTaken,
     "WARNING:The working copy %s left by the user %s was copied into your own working copy %s: its changes are "
     "the open project's, not saved yet. Their copy stays as it is",
     "警告:工作副本%s(由用户%s留下)已复制到您自己的工作副本%s中:其修改为打开的工程的修改，尚未保存。该用户的副本保持原样"},
    {ProjectText::OthersLeftOverCopyLeft,
     "WARNING:The working copy %s left by the user %s was left as it is: it holds their unsaved changes, which "
     "their next open of the project offers back to them",
     "警告:工作副本%s(由用户%s留下)保持原样:其中有该用户未保存的修改，该用户下次打开工程时会再次提供"},
    {ProjectText::UserByNumber, "number %s", "编号%s"},
    {ProjectText::LeftOverCopySavedSince,
     "The project was saved since this copy was made: on %s%s. The copy holds the project as it was before that "
     "save, with the changes made in it; the next save asks whether to replace the saved project.",
     "自此副本创建以来，工程已被保存:%s%s。此副本中是该次保存之前的工程及在其中所做的修改;下次保存时将询问是否覆盖已保存的工程。"},
    {ProjectText::SavedByUser, ", by the user %s", "，保存者为用户%s"},
    {ProjectText::LeftOverCopyChangedSince,
     "The saved project was changed since this copy was made, by another program. The copy holds the project as it "
     "was before that change, with the changes made in it; the next save asks whether to replace the saved project.",
     "自此副本创建以来，已保存的工程已被其它程序更改。此副本中是该更改之前的工程及在其中所做的修改;下次保存时将询问是否覆盖已保存的工程。"},
};

} // namespace

// Gives the template as it stands in the table, with its markers still in it; the overloads below
// fill them. Called directly it suits texts without markers, such as SaveAsCancelled or
// NoElementUsesIt. Only the language value 1 selects Chinese: 0, 2 or a negative number all give
// English.
QString GetProjectText(ProjectText id)
{
    for (const Text& t : kTexts)
        if (t.id == id)
            return QString::fromUtf8(EditorState().m_nLanguage == 1 ? t.chinese : t.english);
    // An id without a row gives a null string, not an error. The filling overloads then find no
    // marker and return an empty string as well, so the path or reason passed to them is dropped,
    // and a caller that prints the result prints no words at all.
    return {};
}

// The form for one or two values. Both go into the list, so an empty `b` still counts as a value:
// in a text with a single marker it is left over, while in one with two the second marker is
// replaced by nothing. PageNotReadPart, "%s (%s)", filled with "a" and an empty string gives "a
// ()", not "a (%s)".
QString GetProjectText(ProjectText id, const QString& a, const QString& b)
{
    return FillTextMarkers(GetProjectText(id), {a, b});
}

// The form for texts with more than two markers, such as FileGroupCutShort with four. The length
// of the list is not checked against the text: values left over are dropped, and markers left over
// stay in the line as %s or %d. A count has to be in the list as a string too, already turned into
// digits by the caller.
QString GetProjectText(ProjectText id, const QStringList& values) { return FillTextMarkers(GetProjectText(id), values); }

namespace {

// Joins an error number of the system to the id of its wording. As the rows are data searched in a
// loop, they may hold two names that share a number on some system; the earlier row then wins,
// where two equal case labels of a switch would not compile.
struct SystemReasonRow {
    // The rows give it by name, which keeps them right where the numbers differ: ENAMETOOLONG is
    // 36 on Linux and 63 on macOS. EDQUOT is a POSIX name outside the C++ standard's list, so the
    // table builds only where the platform defines it.
    int error;
    // Handed unchanged to UiTexts().Output, so it has to be an id of those texts; a ProjectText id
    // belongs to kTexts and means nothing there.
    int text; // OutputText
};

// The errno values a user meets, each with its row of the text table.
constexpr SystemReasonRow kSystemReasons[] = {
    {ENOSPC, OutputText::SystemNoSpace},
    {EACCES, OutputText::SystemAccessDenied},
    {EPERM, OutputText::SystemNotPermitted},
    {EROFS, OutputText::SystemReadOnlyFileSystem},
    {ENOENT, OutputText::SystemNoSuchEntry},
    {ENOTDIR, OutputText::SystemNotAFolder},
    {EISDIR, OutputText::SystemIsAFolder},
    {EEXIST, OutputText::SystemExists},
    {ENOTEMPTY, OutputText::SystemFolderNotEmpty},
    {EBUSY, OutputText::SystemBusy},
    {ETXTBSY, OutputText::SystemTextFileBusy},
    {EIO, OutputText::SystemInputOutput},
    {EDQUOT, OutputText::SystemQuotaExceeded},
    {ENAMETOOLONG, OutputText::SystemNameTooLong},
    {ELOOP, OutputText::SystemLinkLoop},
    {EXDEV, OutputText::SystemCrossDevice},
    {EMFILE, OutputText::SystemTooManyOpenFiles},
    {ENFILE, OutputText::SystemTooManyOpenFilesInSystem},
    {ENOMEM, OutputText::SystemNoMemory},
};

} // namespace

// Words a failure reason, one int that holds either a reason code of the fw layer or an errno
// value. The fw codes are tried first, then the rows of kSystemReasons, and what neither knows is
// worded by the system itself. An fw code equal to an errno would hide that errno's row, so the
// codes need numbers that no errno to be worded uses. The path is not part of the result; callers
// such as SaveFailedLine add it.
QString FailureReasonText(int reason)
{
    // A new fw code needs a case here. Without one it would go on to the table as if it were an
    // errno and, matching no row, end in SystemOtherError with its bare number and whatever
    // fw::SystemsOwnReasonText gives for it.
    switch (reason) {
    // The empty string is a signal: SaveFailedLine tests for it and leaves out the colon and the
    // clause, so giving this case a text would turn those lines into the longer form.
    case fw::kNoReason: return {};
    // A code apart from ELOOP, which has its own row in kSystemReasons with the text
    // SystemLinkLoop. The same holds for kReasonNotAFolder and ENOTDIR: each pair uses two ids, so
    // a change to one wording leaves the other as it is.
    case fw::kReasonSymbolicLink: return UiTexts().Output(OutputText::ReasonSymbolicLink);
    case fw::kReasonNotAFolder: return UiTexts().Output(OutputText::ReasonNotAFolder);
    // Kept apart from EROFS, which by POSIX means that the whole file system is read-only, and
    // from EACCES, a refused permission; both of those are worded from the table.
    case fw::kReasonReadOnlyFile: return UiTexts().Output(OutputText::ReasonReadOnlyFile);
    case fw::kReasonNotAPlainFile: return UiTexts().Output(OutputText::ReasonNotAPlainFile);
    case fw::kReasonNotTheSameFolder: return UiTexts().Output(OutputText::ReasonNotTheSameFolder);
    case fw::kReasonNotFlushed: return UiTexts().Output(OutputText::ReasonNotFlushed);
    // Unlike kNoReason this asks for a text, so SaveFailedLine writes its longer form with a
    // clause after the colon. Folding the two codes together would lose that difference.
    case fw::kReasonUntold: return UiTexts().Output(OutputText::ReasonUntold);
    default: break;
    }
    // Returns the interface text of the first row with this number: ENOSPC ends at the first row,
    // with SystemNoSpace. EPIPE, 32 on Linux, has no row, so the loop runs out and the return
    // after it passes "32" and the system's own text to SystemOtherError. An errno without a row
    // is therefore still told, only in the system's words.
    for (const SystemReasonRow& row : kSystemReasons)
        if (row.error == reason)
            return UiTexts().Output(row.text);
    // Another errno: the system's own text, with its number where the
    // language is not the system's.
    return OutputTextOf(OutputText::SystemOtherError, {QString::number(reason), fw::SystemsOwnReasonText(reason)});
}

// Builds the line for a file that a save could not write, with or without the cause. `reason`
// takes the same values as in FailureReasonText. An errno has to be captured right after the call
// that failed, since a later call may overwrite it and the line would then name the wrong cause.
QString SaveFailedLine(const QString& path, int reason)
{
    // The choice below tests this text and not the code, so it depends on whether there is
    // anything to print: a reason whose wording comes back empty takes the short form too, and the
    // line does not end in a bare colon.
    const QString why = FailureReasonText(reason);
    // For "a.txt" and kNoReason this gives "ERROR:Save failed! a.txt could not be written"; with
    // ENOSPC the same words go on with a colon and the text of SystemNoSpace. The path is the
    // first value and the reason the second, the order of the two markers of SaveFailedBecause in
    // both languages.
    return why.isEmpty() ? GetProjectText(ProjectText::SaveIncomplete, path)
                         : GetProjectText(ProjectText::SaveFailedBecause, path, why);
}

// Puts a line together from two interface texts: the sentence NameNotTaken and, as its reason, the
// clause NameTooLong with the limit in it. The limit is only printed; nothing here compares it
// with the length of `name`, so the caller has to have done that.
QString NameTooLongLine(const QString& name, int limit)
{
    const CMultilingual& texts = UiTexts();
    // Two kinds of markers meet here. NameTooLong takes its limit through QString::arg, so it
    // needs Qt's numbered form such as %1, while NameNotTaken is filled by FillTextMarkers and
    // needs %s or %d. The limit goes into the clause alone, before the name is added; calling arg
    // on the finished line would also replace a %1 that happened to be part of the name. The outer
    // text needs the marker for the name first and the one for the clause second.
    return FillTextMarkers(texts.Output(OutputText::NameNotTaken),
                           {name, texts.Output(OutputText::NameTooLong).arg(limit)});
}

// Replaces the %s and %d markers of `text` in turn by the strings in `values`. The letter makes no
// difference and nothing is formatted: %5d or %1 are no markers and stay as they are. The search
// runs over `text` only, not over what was put in, so a value that contains %s comes out
// unchanged: "%s (%s)" with "a%s" and "b" gives "a%s (b)". Filling one value after the other into
// the same string would not keep the two apart. A mismatch in number between markers and values is
// not reported.
QString FillTextMarkers(const QString& text, const QStringList& values)
{
    QString out;
    // Start of the part of `text` not yet copied. It moves only when a marker is filled, so a
    // percent sign that is passed over stays in this part and is copied later with the words
    // around it.
    qsizetype from = 0;
    // Index of the value for the next marker, and so also the count of markers filled so far. A
    // percent sign that is no marker uses up no value.
    qsizetype next = 0;
    // Goes from one percent sign to the next and stops when none is left or the values are used
    // up. For KeptAs, "%s as %s", with "a" and "b" it stops at 0 and at 6, and the result is "a as
    // b". With an empty list the body does not run and the text comes back whole, markers
    // included.
    for (qsizetype at = text.indexOf(u'%'); at >= 0 && next < values.size(); at = text.indexOf(u'%', at + 1)) {
        // The size is tested before the next character is read, as a percent sign may be the last
        // character of the text. A sign followed by anything but s or d is ordinary text, as in
        // "50% full". Doubling it is no escape: in "%%s" the first sign is passed over and the
        // second taken as a marker, so the value "x" gives "%x".
        if (at + 1 >= text.size() || (text[at + 1] != u's' && text[at + 1] != u'd'))
            continue;
        // The words between the previous marker and this one; the piece is empty when the text
        // begins with a marker or two markers touch.
        out += QStringView(text).mid(from, at - from);
        // An empty value makes the marker vanish. The index is in range because the loop's
        // condition has just compared it with the size of the list; it may not move on anywhere
        // else in the body.
        out += values[next++];
        // Passes both characters of the marker, the sign and its letter. With at + 1 the letter
        // would be copied as well, and the KeptAs example would come out as "as as bs".
        from = at + 2;
        // Steps onto the marker's letter, so that the search in the loop head, which starts at at
        // + 1, goes on right behind the marker.
        ++at;
    }
    // Adds what follows the last filled marker: the end of the sentence or, when the values ran
    // out early, the rest with its markers unfilled, so a missing value shows in the line as a
    // plain %s. If no marker was filled, `from` is still 0 and this is the whole text; if the text
    // ends in a filled marker, it adds nothing.
    out += QStringView(text).mid(from);
    return out;
}
