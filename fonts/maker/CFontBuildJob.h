#pragma once
// Writes every glyph file of one user font in one run: the country file A,
// the code-page file B and the EXT metrics file with the single-byte maker,
// and the DBCS files C, D, G, F, E with the DBCS maker, into the project
// font folder. The run goes on a worker thread (Start); the builder dialog
// polls GetProgress and IsRunning and touches no window from the worker.
//
// The files of a run, with the removal of the slot's earlier files it does
// not replace and (from Start) the settings file, are one group replaced as
// a whole (fw::FileGroup): a run that fails, is stopped or is killed leaves
// the slot's earlier files and settings as they were, and the next run
// finishes or undoes what a killed one left in the font folder.
#include "fonts/maker/CFontMaker.h"
#include "fonts/maker/CFontSettings.h"

#include <QString>

#include <atomic>
#include <thread>

// The lines that say how many of the font's characters the face does not
// hold, and how its glyphs were fitted to its cell (moved up, some still
// losing rows, some narrowed), in the language in force; none for a face
// that holds every character and whose glyphs sit as it puts them. `face` is the
// face asked for, the cell the maker's.
QStringList CellFitLines(const CFontMaker::CellFit& fit, const QString& face, int width, int height);
// The face a maker was asked for.
QString AskedFace(const CFontMaker& maker);

class CFontBuildJob {
public:
    CFontBuildJob() = default;
    ~CFontBuildJob();
    CFontBuildJob(const CFontBuildJob&) = delete;
    CFontBuildJob& operator=(const CFontBuildJob&) = delete;

    // TRUE when at least one of A, B, C, D, G, F, E was selected. A file
    // that cannot be written prints its line and the run goes on, but then
    // none of the run's files replaces its earlier version.
    bool Run();
    // Asks a running Run to stop at its next chunk of glyphs; it then
    // writes nothing. Cleared by the next Start.
    void RequestStop() { m_bStop.store(true); }
    bool StopRequested() const { return m_bStop.load(); }
    // Progress: glyph slots written, EXT bytes counted.
    int GetProgress() const { return m_singleByteMaker.GetProgress() + m_dbcsMaker.GetProgress(); }
    // The progress a complete run reaches with the current flags.
    int ExpectedProgress() const;

    // Runs Run and then, when every file was written, the settings file on
    // a worker thread; false while a run is still going.
    bool Start(const CFontSettings& settings);
    bool IsRunning() const { return m_bRunning.load(); }
    // After a run: whether every selected file was written.
    bool Succeeded() const { return m_bSucceeded.load(); }
    // Waits for the worker (if any) to end.
    void Wait();

    // The folder the files go to; empty: the project font folder of the
    // application's font library.
    QString m_strFolder;

    CFontMaker m_singleByteMaker;
    CFontMaker m_dbcsMaker;
    int m_bExt = 0;
    int m_bCountry = 0;  // A
    int m_bCodePage = 0; // B
    int m_bDbcs = 0;     // set by the dialog; the run does not read it
    int m_bGb2312 = 0;   // C
    int m_bGbk = 0;      // D
    int m_bBig5 = 0;     // G
    int m_bKorean = 0;   // F
    int m_bShiftJis = 0; // E
    int m_nFontId = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    QString m_strResultName;

private:
    QString folder() const;
    // Run, with the settings file in the same commit when given.
    bool run(const CFontSettings* settings);

    std::thread m_worker;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bSucceeded{false};
    std::atomic<bool> m_bStop{false};
};
