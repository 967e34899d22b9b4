#include "fonts/maker/CFontBuildJob.h"

#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "fw/files/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {

// Output text numbers of the failure lines.
constexpr int kCountryFailed = 27;
constexpr int kCodePageFailed = 28;

struct DbcsFile {
    int CFontBuildJob::*flag;
    char letter;
    int encoding;
    int failedText;
    int slotCount;
};
const DbcsFile kDbcsFiles[] = {
    {&CFontBuildJob::m_bGb2312, 'C', kEncodingGb2312, 29, 8178},
    {&CFontBuildJob::m_bGbk, 'D', kEncodingGbk, 30, 23940},
    {&CFontBuildJob::m_bBig5, 'G', kEncodingBig5, 31, 13973},
    {&CFontBuildJob::m_bKorean, 'F', kEncodingKorean, 32, 8836},
    {&CFontBuildJob::m_bShiftJis, 'E', kEncodingShiftJis, 33, 11280},
};

// The transient name a file of a run is written under until the run ends.
QString stagedName(const QString& name) { return QLatin1String(fw::kTransientPrefix) + QStringLiteral("font-") + name; }

} // namespace

CFontBuildJob::~CFontBuildJob()
{
    RequestStop();
    Wait();
}

QString CFontBuildJob::folder() const
{
    if (!m_strFolder.isEmpty())
        return m_strFolder.endsWith(u'/') ? m_strFolder : m_strFolder + u'/';
    return theApp.m_fontLibrary.GetProjectFontFolder();
}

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

bool CFontBuildJob::Run()
{
    m_singleByteMaker.ResetCounter();
    m_dbcsMaker.ResetCounter();
    m_singleByteMaker.SetStopFlag(&m_bStop);
    m_dbcsMaker.SetStopFlag(&m_bStop);
    const QString dir = folder();
    const uint16_t id = static_cast<uint16_t>(m_nFontId);
    const QString face1 = m_singleByteMaker.GetFaceName();
    const QString face2 = m_dbcsMaker.GetFaceName();
    const CMultilingual& texts = theApp.m_Multilingual;
    bool allWritten = true;
    QStringList written; // final names whose staged file is whole
    // Each file goes to its staged name; one whose final name cannot be
    // replaced (a folder or a read-only file there) counts as failed.
    const auto write = [&](const QString& name, const std::function<bool(const QString&)>& writer, int failedText) {
        if (StopRequested())
            return;
        const QString target = dir + name;
        const bool ok = !dir.isEmpty() && !QFileInfo(target).isDir() && fw::CanReplaceFileAtomic(target) &&
                        writer(dir + stagedName(name));
        if (ok) {
            written << name;
        } else if (!StopRequested()) {
            theApp.PrintOutput(texts.Output(failedText));
            allWritten = false;
        }
    };

    if (m_bCountry)
        write(CFontLibrary::UserFontFileName('A', id, m_nWidth, m_nHeight),
              [this](const QString& p) { return m_singleByteMaker.WriteCountryFile(p); }, kCountryFailed);
    if (m_bCodePage)
        write(CFontLibrary::UserFontFileName('B', id, m_nWidth, m_nHeight),
              [this](const QString& p) { return m_singleByteMaker.WriteCodePageFile(p); }, kCodePageFailed);
    if (m_bExt)
        write(CFontLibrary::ExtMetricsFileName(id),
              [this](const QString& p) { return m_singleByteMaker.WriteExtMetricsFile(p, m_bCodePage != 0); },
              kCodePageFailed);
    bool anyDbcs = false;
    for (const DbcsFile& f : kDbcsFiles) {
        if (!(this->*(f.flag)))
            continue;
        anyDbcs = true;
        m_dbcsMaker.SetEncoding(f.encoding);
        write(CFontLibrary::UserFontFileName(f.letter, id, m_nHeight, m_nHeight),
              [this](const QString& p) { return m_dbcsMaker.WriteMultiByteFile(p); }, f.failedText);
    }

    const bool stopped = StopRequested();
    if (allWritten && !stopped && !dir.isEmpty()) {
        // Every file is whole: each takes its name in one rename, then the
        // files of an earlier run that this one did not write go.
        for (const QString& name : written) {
            const QByteArray from = QFile::encodeName(dir + stagedName(name));
            const QByteArray to = QFile::encodeName(dir + name);
            if (std::rename(from.constData(), to.constData()) != 0) {
                theApp.PrintOutput(QStringLiteral("ERROR:Cannot create font file ") + dir + name);
                allWritten = false;
            }
        }
        if (allWritten) {
            QStringList old;
            for (char letter : {'A', 'B', 'C', 'D', 'E'})
                old << CFontLibrary::UserFontFileName(letter, id, m_nWidth, m_nHeight);
            old << CFontLibrary::ExtMetricsFileName(id);
            for (const QString& name : old)
                if (!written.contains(name) && QFileInfo(dir + name).isFile())
                    QFile::remove(dir + name);
        }
        fw::SyncFolderEntries(dir);
    }
    // What a failed or stopped run staged goes again.
    for (const QString& name : written)
        if (QFileInfo::exists(dir + stagedName(name)))
            QFile::remove(dir + stagedName(name));
    m_bSucceeded.store(allWritten && !stopped);
    if (stopped)
        return false;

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
    Wait();
    m_bRunning.store(true);
    m_bSucceeded.store(false);
    m_bStop.store(false);
    m_worker = std::thread([this, settings] {
        const bool selected = Run();
        const QString dir = folder();
        // The settings describe the files: they are kept only with a whole run.
        if (m_bSucceeded.load() && !dir.isEmpty() &&
            !WriteFontSettingsFile(dir + CFontLibrary::SettingsFileName(static_cast<uint16_t>(m_nFontId)), settings))
            m_bSucceeded.store(false);
        if (!selected)
            m_bSucceeded.store(false);
        m_bRunning.store(false);
    });
    return true;
}

void CFontBuildJob::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
