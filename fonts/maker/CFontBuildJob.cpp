/*
 * Builds the selected glyph files of one font slot with two makers and puts them in place in one
 * commit. Start runs the private run() on a worker thread with the settings, while Run calls it on
 * the caller's thread without them. run() stages each selected file in a group, adds the removals
 * and the settings file, commits, and then prints the fit lines. The worker and the polling thread
 * share the atomic flags and the makers' counters; the other public members are plain, so they
 * must be set before Start and left alone until IsRunning is false.
 */
#include "fonts/maker/CFontBuildJob.h"

#include "app/core/OutputSink.h"
#include "app/core/TextTable.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FileGroup.h"
#include "fw/files/FolderListing.h"
#include "project/FileGroupTelling.h"
#include "project/ProjectTexts.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

// Output text numbers of the failure lines.
constexpr int kCountryFailed = 27;
// Also the failure line of the EXT metrics file.
constexpr int kCodePageFailed = 28;

// Describes one double-byte file. The member pointer lets run and ExpectedProgress walk the same
// table, so a new file needs a single new row for both.
struct DbcsFile {
    int CFontBuildJob::*flag;
    char letter;
    int encoding;
    int failedText;
    int slotCount;
};
// The order here is the order in which the files are written. The last column feeds
// ExpectedProgress and must match the slots the DBCS maker counts.
const DbcsFile kDbcsFiles[] = {
    {&CFontBuildJob::m_bGb2312, 'C', kEncodingGb2312, 29, 8178},
    {&CFontBuildJob::m_bGbk, 'D', kEncodingGbk, 30, 23940},
    {&CFontBuildJob::m_bBig5, 'G', kEncodingBig5, 31, 13973},
    {&CFontBuildJob::m_bKorean, 'F', kEncodingKorean, 32, 8836},
    {&CFontBuildJob::m_bShiftJis, 'E', kEncodingShiftJis, 33, 11280},
};

// The first `count` of the characters, then "…" where there are more; a
// character that shows nothing (U+007F) by its number.
QStringList firstCharacters(const std::vector<uint16_t>& unicodes, size_t count)
{
    // A space is printable yet shows nothing, so it goes by number as well: U+0020. Nine
    // characters with a count of 8 give eight entries and the "…".
    QStringList shown;
    for (size_t i = 0; i < unicodes.size() && i < count; ++i) {
        const QChar c(unicodes[i]);
        shown << (c.isPrint() && !c.isSpace() ? QString(c) : QString::asprintf("U+%04X", unicodes[i]));
    }
    if (unicodes.size() > count)
        shown << QStringLiteral("…");
    return shown;
}

// Some of the characters, for a line.
QString characterList(const std::vector<uint16_t>& unicodes)
{
    // The full count goes in front of the list, so a list cut at 64 still tells how many there
    // are.
    const QStringList shown = firstCharacters(unicodes, 64);
    return fw::FillNumberedMarkers(UiTexts().Output(OutputText::FontFitCharacters),
                                   {QString::number(unicodes.size()), shown.join(u' ')});
}

// The name of an encoding's character set, as the builders list them.
QString characterSetName(int encoding)
{
    switch (encoding) {
    case kEncodingGb2312:
    case kEncodingGb2312Traditional: return QStringLiteral("GB2312");
    case kEncodingGbk: return QStringLiteral("GBK");
    case kEncodingBig5: return QStringLiteral("Big5");
    case kEncodingShiftJis: return QStringLiteral("Shift-JIS");
    case kEncodingKorean: return QStringLiteral("EUC-KR");
    default: return QStringLiteral("ASCII");
    }
}

// A few of the characters, for a line that counts them.
QString someCharacters(const std::vector<uint16_t>& unicodes) { return firstCharacters(unicodes, 8).join(u' '); }

} // namespace

// Gives up to three lines: missing characters, then vertical fit, then narrowing.
QStringList CellFitLines(const CFontMaker::CellFit& fit, const QString& face, int width, int height)
{
    const CMultilingual& texts = UiTexts();
    const QStringList cell{face, QString::number(width), QString::number(height)};
    QStringList lines;
    if (!fit.missing.empty())
        lines << fw::FillNumberedMarkers(texts.Output(OutputText::FontFaceLacksCharacters),
                                         {face, QString::number(fit.missing.size()), QString::number(fit.total),
                                          characterSetName(fit.encoding), someCharacters(fit.missing)});
    // Cut glyphs and a mere move exclude each other: the line for cut glyphs already carries the
    // raise, so the line for a move is left to fonts that lost no rows.
    if (!fit.cut.empty())
        lines << fw::FillNumberedMarkers(texts.Output(OutputText::FontGlyphsCutToFit),
                                         cell + QStringList{QString::number(fit.raise), characterList(fit.cut)});
    else if (fit.raise > 0)
        lines << fw::FillNumberedMarkers(texts.Output(OutputText::FontGlyphsMovedToFit), cell);
    if (!fit.narrowed.empty())
        lines << fw::FillNumberedMarkers(texts.Output(OutputText::FontGlyphsNarrowedToFit),
                                         cell + QStringList{characterList(fit.narrowed)});
    return lines;
}

// Without a face name set on the maker, its log font's face stands in.
QString AskedFace(const CFontMaker& maker)
{
    return maker.GetFaceName().isEmpty() ? maker.LogFont().face : maker.GetFaceName();
}

// Destroying a joinable std::thread ends the program, and the worker uses this object. The stop
// request comes first so that the wait is short.
CFontBuildJob::~CFontBuildJob()
{
    RequestStop();
    Wait();
}

// Ends in '/' when taken from m_strFolder. It can be empty when the library has no project font
// folder; run then counts as failed.
QString CFontBuildJob::folder() const
{
    if (!m_strFolder.isEmpty())
        return m_strFolder.endsWith(u'/') ? m_strFolder : m_strFolder + u'/';
    return FontLibrary().GetProjectFontFolder();
}

// Has to agree with what the makers count, or the progress never meets its end. A with EXT gives
// 1408 + 17162 = 18570; with B as well it is 1408 + 2304 + 44810 = 48522, since B widens the EXT
// file.
int CFontBuildJob::ExpectedProgress() const
{
    int total = 0;
    if (m_bCountry)
        total += 1408;
    if (m_bCodePage)
        total += 2304;
    if (m_bExt)
        total += m_bCodePage ? 44810 : 17162;
    for (const DbcsFile& f : kDbcsFiles)
        if (this->*(f.flag))
            total += f.slotCount;
    return total;
}

bool CFontBuildJob::Run() { return run(nullptr); }

bool CFontBuildJob::run(const CFontSettings* settings)
{
    // GetProgress adds both counters, so both start from zero even if one maker has nothing to
    // write.
    m_singleByteMaker.ResetCounter();
    m_dbcsMaker.ResetCounter();
    // Both makers watch the same flag, so one RequestStop reaches whichever is drawing.
    m_singleByteMaker.SetStopFlag(&m_bStop);
    m_dbcsMaker.SetStopFlag(&m_bStop);
    const QString dir = folder();
    const uint16_t id = static_cast<uint16_t>(m_nFontId);
    const QString face1 = m_singleByteMaker.GetFaceName();
    const QString face2 = m_dbcsMaker.GetFaceName();
    const CMultilingual& texts = UiTexts();
    // What killed runs left in the font folder goes first.
    if (!dir.isEmpty())
        fw::SweepAbandonedEntries(dir, FontFolderGroupScope(FontLibrary().GetProjectFontFolder(),
                                                            CFontLibrary::GetUserFontFolder())
                                           .AddFolder(dir));
    // Without a folder the run has failed from the start, and each selected file still prints its
    // failure line.
    bool allWritten = !dir.isEmpty();
    QStringList written;
    // The files of the run, the removal of the earlier files it does not
    // replace and its settings file take their places together, or none
    // does.
    fw::FileGroup group(dir);
    // How each font's glyphs were fitted to the cell, each line said once.
    QStringList fitLines;
    // Called right after each font file, because the makers are reused and LastFit speaks of the
    // latest font. The lines are held back until the commit has worked.
    const auto noteFit = [&](const CFontMaker& maker) {
        for (const QString& line : CellFitLines(maker.LastFit(), AskedFace(maker), maker.CellWidth(), maker.CellHeight()))
            if (!fitLines.contains(line))
                fitLines << line;
    };
    // Stages one file. A failure spoils the commit but lets the next files be tried, so that all
    // failures get reported. A writer that gave up because of a stop prints nothing and is not
    // counted as a failure.
    const auto write = [&](const QString& name, const std::function<bool(const QString&)>& writer, int failedText) {
        if (StopRequested())
            return;
        // Over a file of that name in another case, never beside it.
        if (!dir.isEmpty() && group.Produce(fw::FileIn(dir, name), writer)) {
            written << name;
        } else if (!StopRequested()) {
            PrintOutput(texts.Output(failedText));
            allWritten = false;
        }
    };

    // The country and code-page files are one font: its fit is measured
    // over the characters of both.
    m_singleByteMaker.SetFontCharacters(CFontMaker::SingleByteFontCharacters(m_bCodePage != 0));
    if (m_bCountry) {
        write(CFontLibrary::UserFontFileName('A', id, m_nWidth, m_nHeight),
              [this](const QString& p) { return m_singleByteMaker.WriteCountryFile(p); }, kCountryFailed);
        noteFit(m_singleByteMaker);
    }
    if (m_bCodePage) {
        write(CFontLibrary::UserFontFileName('B', id, m_nWidth, m_nHeight),
              [this](const QString& p) { return m_singleByteMaker.WriteCodePageFile(p); }, kCodePageFailed);
        noteFit(m_singleByteMaker);
    }
    if (m_bExt)
        write(CFontLibrary::ExtMetricsFileName(id),
              [this](const QString& p) { return m_singleByteMaker.WriteExtMetricsFile(p, m_bCodePage != 0); },
              kCodePageFailed);
    bool anyDbcs = false;
    for (const DbcsFile& f : kDbcsFiles) {
        if (!(this->*(f.flag)))
            continue;
        anyDbcs = true;
        // One maker serves all double-byte files, so the encoding has to be set before its file is
        // written.
        m_dbcsMaker.SetEncoding(f.encoding);
        write(CFontLibrary::UserFontFileName(f.letter, id, m_nHeight, m_nHeight),
              [this](const QString& p) { return m_dbcsMaker.WriteMultiByteFile(p); }, f.failedText);
        noteFit(m_dbcsMaker);
    }

    // Read once, so that the commit, the printing and the result below all go by the same answer
    // even if a stop comes in between.
    const bool stopped = StopRequested();
    if (allWritten && !stopped) {
        // The files of an earlier run that this one did not write go with
        // the same commit.
        QStringList old;
        for (char letter : {'A', 'B', 'C', 'D', 'E'})
            old << CFontLibrary::UserFontFileName(letter, id, m_nWidth, m_nHeight);
        old << CFontLibrary::ExtMetricsFileName(id);
        for (const QString& name : old)
            if (const QString file = fw::FileIn(dir, name); !written.contains(name) && QFileInfo(file).isFile())
                allWritten = group.Remove(file) && allWritten;
        QString why;
        // Staged last and only while nothing has failed, so the settings never describe files that
        // were not replaced.
        if (allWritten && settings &&
            !group.Write(fw::FileIn(dir, CFontLibrary::SettingsFileName(id)), BuildFontSettings(*settings), &why)) {
            PrintOutput(FillTextMarkers(texts.Output(OutputText::ErrorLine), {why}));
            allWritten = false;
        }
        if (allWritten && !group.Commit(&why)) {
            PrintOutput(FillTextMarkers(texts.Output(OutputText::FontFilesNotCreated), {why}));
            allWritten = false;
        }
    }
    // A failed or stopped run's staged files go with the group.
    group.Abandon();
    // The fit lines describe files now in the folder; after a failure the earlier files are still
    // there, so nothing is said.
    if (allWritten && !stopped)
        for (const QString& line : fitLines)
            PrintOutput(line);
    m_bSucceeded.store(allWritten && !stopped);
    if (stopped)
        return false;

    // Names the result by size, faces and id: 8 by 16 with face Sans and id 160 gives
    // "8x16_Sans_160". It is built after a failed write too, so a true return tells that a glyph
    // file was selected, not that it was written.
    const bool singleByte = m_bCountry || m_bCodePage;
    const QString id10 = QString::number(m_nFontId);
    if (singleByte && anyDbcs)
        m_strResultName = QString::asprintf("%dx%d_", m_nWidth, m_nHeight) + face1 + u'_' + face2 + u'_' + id10;
    else if (singleByte)
        m_strResultName = QString::asprintf("%dx%d_", m_nWidth, m_nHeight) + face1 + u'_' + id10;
    else if (anyDbcs)
        m_strResultName = QString::asprintf("%dx%d_", m_nHeight, m_nHeight) + face2 + u'_' + id10;
    else
        return false;
    return true;
}

bool CFontBuildJob::Start(const CFontSettings& settings)
{
    if (m_bRunning.load())
        return false;
    // Joins a worker that has ended but was not waited for; assigning over a joinable thread would
    // end the program.
    Wait();
    // Set before the thread exists, so a poll right after Start already sees a running job. The
    // stop flag must be cleared before the launch too, or the new run would stop at once.
    m_bRunning.store(true);
    m_bSucceeded.store(false);
    m_bStop.store(false);
    // The settings are captured by copy, as the caller's object may be gone while the worker runs.
    m_worker = std::thread([this, settings] {
        // The settings describe the files: they are written with them, in
        // one commit.
        const bool selected = run(&settings);
        if (!selected)
            m_bSucceeded.store(false);
        // Comes last: whoever sees the job no longer running can read Succeeded and
        // m_strResultName in their final state.
        m_bRunning.store(false);
    });
    return true;
}

// Does nothing without a worker or after an earlier join. It does not ask the run to stop, so on
// its own it waits for the whole run.
void CFontBuildJob::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
