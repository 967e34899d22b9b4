/*
 * Finds one of the editor's own messages by its id, picks the Chinese or English wording by the
 * language setting at the time of the call, and passes it with both arguments to FillTextMarkers.
 */
#include "script/editor/ScriptEditorTexts.h"

#include "app/core/CCorvaneApp.h"
#include "project/ProjectTexts.h"

namespace {

struct Text {
    ScriptText id;
    const char* english;
    const char* chinese;
};

// Both wordings of a row must take their %s markers in the same order, the file first, because the
// same a and b fill either one.
constexpr Text kTexts[] = {
    {ScriptText::FileUnreadable, "The script file %s cannot be read and was left as it is:\n%s",
     "无法读取脚本文件%s，已保持原样:\n%s"},
    {ScriptText::NotAScript, "%s is not a Modbus script file:\n%s", "%s不是Modbus脚本文件:\n%s"},
    {ScriptText::SaveFailed, "The script could not be saved as %s:\n%s", "脚本无法保存为%s:\n%s"},
    {ScriptText::ExportFailed, "%s could not be written:\n%s", "%s无法写入:\n%s"},
    {ScriptText::UnreadableKept,
     "%s could not be read when the editor opened it; it is kept as it is until a script made here is saved",
     "打开编辑器时无法读取%s；在保存此处编辑的脚本之前保持原样"},
    {ScriptText::UnreadableSetAside, "WARNING:%s could not be read; its last copy is kept as %s",
     "警告:无法读取%s；其最后副本保存为%s"},
    {ScriptText::NoNameForLastCopy,
     "%s could not be read, and every name for its last copy beside it is taken; it is kept as it is",
     "无法读取%s，且其旁边可用于最后副本的名称均已被占用；已保持原样"},
    {ScriptText::WrittenAnewSetAside,
     "WARNING:%s was written anew since the editor found it unreadable; that file is kept as %s",
     "警告:编辑器发现%s无法读取后，该文件已被重新写入；该文件保存为%s"},
};

} // namespace

QString GetScriptText(ScriptText id, const QString& a, const QString& b)
{
    // Language 1 selects Chinese and any other value English.
    for (const Text& t : kTexts)
        if (t.id == id)
            return FillTextMarkers(QString::fromUtf8(theApp.m_editorState.m_nLanguage == 1 ? t.chinese : t.english),
                                   {a, b});
    // An id without a row in kTexts ends here with a null string.
    return {};
}
