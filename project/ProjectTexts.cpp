#include "project/ProjectTexts.h"

#include "app/core/CCorvaneApp.h"

namespace {

struct Text {
    ProjectText id;
    const char* english;
    const char* chinese;
};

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
     "The project cannot be opened: its working copy could not be made complete (%s could not be copied).",
     "无法打开工程:工作副本不完整(%s无法复制)。"},
    {ProjectText::PageFileMissing, "WARNING:The page file %s is missing", "警告:页面文件%s不存在"},
    {ProjectText::PageFileUnreadable, "WARNING:The page file %s cannot be read and was left as it is: %s",
     "警告:无法读取页面文件%s，已保持原样:%s"},
    {ProjectText::SaveIncomplete, "ERROR:Save failed! %s could not be written", "错误:保存失败!%s无法写入"},
    {ProjectText::FolderNotMade, "The folder %s cannot be made: %s", "无法创建文件夹%s:%s"},
    {ProjectText::PageNotCompiled, "ERROR:The page file %s cannot be read, the page was not compiled: %s",
     "错误:无法读取页面文件%s，该页面未编译:%s"},
    {ProjectText::PagesBinNotWritten, "ERROR:%s could not be written", "错误:%s无法写入"},
    {ProjectText::ModbusNotCopied, "ERROR:%s could not be copied: %s", "错误:%s无法复制:%s"},
    {ProjectText::PictureNotDeleted, "ERROR:The unused page picture %s could not be deleted",
     "错误:无法删除未使用的页面图片%s"},
};

} // namespace

QString GetProjectText(ProjectText id)
{
    for (const Text& t : kTexts)
        if (t.id == id)
            return QString::fromUtf8(theApp.m_editorState.m_nLanguage == 1 ? t.chinese : t.english);
    return {};
}

QString GetProjectText(ProjectText id, const QString& a, const QString& b)
{
    return FillTextMarkers(GetProjectText(id), {a, b});
}

QString FillTextMarkers(const QString& text, const QStringList& values)
{
    QString out;
    qsizetype from = 0;
    qsizetype next = 0;
    for (qsizetype at = text.indexOf(u'%'); at >= 0 && next < values.size(); at = text.indexOf(u'%', at + 1)) {
        if (at + 1 >= text.size() || (text[at + 1] != u's' && text[at + 1] != u'd'))
            continue;
        out += QStringView(text).mid(from, at - from);
        out += values[next++];
        from = at + 2;
        ++at;
    }
    out += QStringView(text).mid(from);
    return out;
}
