// Compilation of the project's fonts into the output font folder: the
// module slot files, the user font files, the font table "fntcfg.kxm" and,
// for models that render TrueType, the TrueType files and "cp2uni.bin".
#include "fonts/maker/CFontLibrary.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fw/base/WorkPoint.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderListing.h"
#include "fw/sys/ProgramFolder.h"
#include "project/CProjectManager.h"
#include "project/CXmlDocHelper.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }
bool isDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// A copy that fails is reported: the module would miss the font.
bool copyFont(const QString& source, const QString& target)
{
    QString why;
    if (fw::CopyFileAtomic(source, target, &why))
        return true;
    PrintOutput(FillTextMarkers(UiTexts().Output(OutputText::FontFileNotCopied), {source, why}));
    return false;
}

} // namespace

// Works in a fixed order: empty the output folder, copy the module slots, write the font table,
// copy the user fonts, then the TrueType files. Once past the opening checks a failure does not
// stop the run; it turns ok false and the remaining files are still tried, so one compile reports
// each copy that failed.
bool CFontLibrary::CompileFonts()
{
    // An empty location is not an absolute path either, so a project without a folder stops here,
    // before EmptyFolder is reached.
    if (!m_pProject || !QDir::isAbsolutePath(m_pProject->m_strLocation))
        return false;
    const QString output = m_pProject->GetOutputFontDir();
    m_pProject->EmptyFolder(output);
    const QString programFolder = GetProgramFontFolder();
    const QString projectFolder = GetProjectFontFolder();
    // Tested after the emptying, so a missing program font folder returns false with the output
    // folder already processed.
    if (!isDir(output) || !isDir(programFolder))
        return false;
    bool ok = true;

    for (const __Font_Library_Info& slot : m_moduleFontList) {
        // An empty file name fails IsPlainFileName; the text "NULL" would pass as a plain name and
        // needs its own test.
        if (!IsPlainFileName(slot.file) || slot.file == QLatin1String("NULL"))
            continue;
        fw::WorkPoint();
        // Four digits is a minimum: id 7 gives "f0007.bin", id 12345 gives "f12345.bin".
        const QString target = output + QString::asprintf("f%04d.bin", slot.id);
        const QString source = FindFontFile(slot.file);
        // copyFont stands left of && so that it runs even when ok is already false; the other way
        // round, the first failure would skip all later copies.
        if (!source.isEmpty())
            ok = copyFont(source, target) && ok;
    }
    if (!WriteFontTableXml(output)) {
        PrintOutput(FillTextMarkers(UiTexts().Output(OutputText::FontTableNotWritten),
                                    {output + QStringLiteral("fntcfg.kxm")}));
        ok = false;
    }

    if (!projectFolder.isEmpty()) {
        for (const __Font_Library_Info& slot : m_userFontList) {
            if (slot.name.isEmpty())
                continue;
            // The cell in the source name differs by letter: A and B take the slot's width and
            // height, C to G its height twice. A 16x32 slot asks for A and B with 16 and 32, but
            // for C with 32 and 32. Files that do not exist are passed over and leave ok
            // unchanged.
            const struct {
                QString source;
                const char* suffix;
            } files[] = {
                {UserFontFileName('A', slot.id, slot.width, slot.height), "A"},
                {UserFontFileName('B', slot.id, slot.width, slot.height), "B"},
                {ExtMetricsFileName(slot.id), "EXT"},
                {UserFontFileName('C', slot.id, slot.height, slot.height), "C"},
                {UserFontFileName('D', slot.id, slot.height, slot.height), "D"},
                {UserFontFileName('G', slot.id, slot.height, slot.height), "G"},
                {UserFontFileName('F', slot.id, slot.height, slot.height), "F"},
                {UserFontFileName('E', slot.id, slot.height, slot.height), "E"},
            };
            // Each file under the name the folder has, in whatever case.
            for (const auto& f : files)
                if (const QString source = fw::FileIn(projectFolder, f.source); isFile(source))
                    ok = copyFont(source, output + QString::asprintf("f%04d%s.bin", slot.id, f.suffix)) && ok;
        }
    }

    if (m_pProject->ModelSupports(QStringLiteral("TTF"))) {
        for (const __Font_Library_Info& slot : m_extFontList) {
            const QString source = projectFolder.isEmpty() ? QString() : fw::FileIn(projectFolder, slot.name);
            // For extension slots the name itself is the file name; the plain-name test keeps the
            // copy from reaching outside the project font folder.
            if (!source.isEmpty() && IsPlainFileName(slot.name) && isFile(source))
                ok = copyFont(source, output + QString::asprintf("f%04d.ttf", slot.id)) && ok;
        }
        CopyCodePageTable(output);
    }
    return ok;
}

// Returns 0 when the document cannot be created, otherwise the result of Save; CompileFonts takes
// 0 as failure. Without a usable user font the table is still saved, with an empty root.
int CFontLibrary::WriteFontTableXml(const QString& outputFolder)
{
    CXmlDocHelper xml;
    if (!xml.Create())
        return 0;
    QDomElement root = xml.CreateElement(QStringLiteral("fontconfig"));
    for (const __Font_Library_Info& slot : m_userFontList) {
        if (slot.width == 0 || slot.height == 0 || slot.name.isEmpty())
            continue;
        QDomElement font = xml.CreateElement(QStringLiteral("font"));
        xml.SetAttribute(font, QStringLiteral("id"), QString::number(slot.id));
        xml.SetAttribute(font, QStringLiteral("type"), QStringLiteral("0"));
        xml.SetAttribute(font, QStringLiteral("width"), QString::number(slot.width));
        // Dwidth is written only while the slot's flag is on, whatever dbcsWidth holds.
        if (slot.dbcsWidthOn)
            xml.SetAttribute(font, QStringLiteral("Dwidth"), QString::number(slot.dbcsWidth));
        xml.SetAttribute(font, QStringLiteral("height"), QString::number(slot.height));
        xml.AppendChild(root, font);
    }
    // Must be set before Save.
    xml.m_pRoot = root;
    return xml.Save(outputFolder + QStringLiteral("fntcfg.kxm"));
}

// Reports problems as output lines only; nothing is returned, so CompileFonts's result does not
// depend on this table.
void CFontLibrary::CopyCodePageTable(const QString& outputFolder)
{
    // A shipped file: in the program's data folder.
    const QString programFolder = fw::ProgramDataFolder();
    if (!isDir(outputFolder) || !isDir(programFolder))
        return;
    const QString source = programFolder + QStringLiteral("cp2uni.bin");
    if (isFile(source))
        copyFont(source, outputFolder + QStringLiteral("cp2uni.bin"));
    else
        PrintOutput(source + QStringLiteral(" Not Exsit"));
}
