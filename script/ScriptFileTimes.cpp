#include "script/ScriptFileTimes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

// The coarsest step of the file systems a project lives on (FAT keeps
// even seconds).
constexpr int kClockStepSeconds = 2;

} // namespace

void KeepScriptFileTimes(const QString& script, const QString& modbus, bool scriptNewer)
{
    const QFileInfo s(script);
    const QFileInfo m(modbus);
    if (!s.isFile() || !m.isFile())
        return;
    const QDateTime saved = s.lastModified();
    const QDateTime exported = m.lastModified();
    if (scriptNewer == (saved > exported))
        return;
    QFile file(modbus);
    if (!file.open(QIODevice::ReadOnly))
        return;
    file.setFileTime(scriptNewer ? saved.addSecs(-kClockStepSeconds) : saved, QFileDevice::FileModificationTime);
}
