#include "resources/ResourceTexts.h"

#include "app/core/CCorvaneApp.h"

namespace {

struct SlotText {
    OutputTextSlot slot;
    const char* english;
    const char* chinese;
};

constexpr SlotText kTexts[] = {
    {kTextCannotImport, "ERROR:Can not import.", "错误:无法导入."},
    {kTextMaxIcons, "ERROR:Import failed! Maximum number of icons is %d.", "错误:导入失败!最大图标数为%d"},
    {kTextImportFailed, "ERROR:Import failed!", "错误:导入失败!"},
    {kTextTooSmall, "ERROR:%s too small", "错误:%s 太小"},
    {kTextImportOk, "SUCCESS:Import %s OK", "成功:导入 %s OK"},
    {kTextImportResized, "WARNING:Import %s resized", "警告:导入%s已调整大小"},
    {kTextReplaceIconFailed, "ERROR:Replace Icon Failed!", "错误:替换图标失败!"},
    {kTextReplaceSucceed, "SUCCESS:Replace succeed!", "成功:替换成功!"},
    {kTextReplaceFailed, "ERROR:Replace failed!", "错误:替换失败!"},
    {kTextTooSmallReplace, "ERROR:%s too small,Replace failed!", "错误:%s 太小，替换失败!"},
    {kTextSaveSucceed, "SUCCESS:Save succeed", "成功:保存成功"},
    {kTextFailed, "ERROR:Failed!", "错误:失败!"},
    {kTextImageTooLarge, "Image size is too large.", "图像尺寸太大."},
};

} // namespace

QString OutputText(OutputTextSlot slot, int language)
{
    for (const SlotText& t : kTexts)
        if (t.slot == slot)
            return QString::fromUtf8(language == 1 ? t.chinese : t.english);
    return QString();
}

QString OutputText(OutputTextSlot slot) { return OutputText(slot, theApp.m_editorState.m_nLanguage); }

QString OutputText(OutputTextSlot slot, const QString& argument)
{
    QString text = OutputText(slot);
    qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at < 0)
        at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
