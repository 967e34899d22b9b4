#pragma once
// The output of the last compile, kept aside while a new one is built.
// Take moves the output folders "Output/KDRV/", "Output/Font/" and
// "Output/IMG/" of the folder in use into a folder of its own beside
// "Output"; a compile that fails puts them back with Restore, so the
// output is the last good one again, and one that succeeds drops them
// with Discard. A kept output found by Take (a compile that was cut short)
// is put back first.
#include <QString>
#include <QStringList>

class CProjectManager;

class COutputSnapshot {
public:
    explicit COutputSnapshot(CProjectManager& project) : m_project(project) {}

    // False when an output folder could not be moved aside; whatever had
    // been moved is back in its place then.
    bool Take();
    // After a Take: deletes what the new compile wrote into the output
    // folders and moves the kept ones back; false, with *failedPath naming
    // what could not be put back (it stays in the keeping folder), when one
    // could not be. Without a Take nothing is touched.
    bool Restore(QString* failedPath = nullptr);
    // After a Take: deletes the kept output.
    void Discard();

    // The folder that keeps the output: the project folder's
    // ".velquin-last-output/".
    QString KeepFolder() const;

private:
    // The output folder of that name, as the folder getters spell it, and
    // its place in the keeping folder.
    QString outputFolder(const QString& name) const;
    QString keptFolder(const QString& name) const;
    bool putBack(QString* failedPath);

    CProjectManager& m_project;
    bool m_bTaken = false;
};
