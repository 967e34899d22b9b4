/*
 * Replaces a folder as a whole: the new state is built in a staging folder beside the target, gets
 * a list of its files and sizes, is synced and then takes the target's name by an exchange or by
 * renames. The calls run from Begin through filling StagingFolder() to Commit or Abandon, and a
 * non-empty m_staging marks a state that is still to be committed or deleted. The list tells a
 * complete state from a partial one, which RecoverWholeFolder uses to finish or clear an
 * interrupted replacement. A background thread deletes folders from a queue shared under a lock.
 */
#include "fw/files/WholeFolder.h"

#include "fw/base/LayerText.h"
#include "fw/files/AtomicFile.h"
#include "fw/files/FolderTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace fw {

namespace {

constexpr char kHeader[] = "velquin whole folder 1";
constexpr char kEnd[] = "end";

// QFileInfo gives an empty file name for a path that ends in a slash, so nameOf and parentOf
// depend on this. The root "/" stays as it is, and its empty name makes Begin refuse it.
QString withoutSlash(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.size() > 1 && clean.endsWith(u'/') ? clean.chopped(1) : clean;
}

QString parentOf(const QString& path) { return QFileInfo(path).absolutePath(); }
QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString stagedPrefix(const QString& name) { return QLatin1String(kTransientPrefix) + QStringLiteral("staged-") + name + u'-'; }
QString replacedPrefix(const QString& name)
{
    return QLatin1String(kTransientPrefix) + QStringLiteral("replaced-") + name + u'-';
}

bool isSkipped(const QString& name, const QStringList& skip) { return skip.contains(name, Qt::CaseInsensitive); }

// exists() follows links and is false for a link whose target is gone, but such a link still
// occupies the name.
bool existsOrLink(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// The files of a state, by their path below its folder, with their sizes;
// false (with the entry in *odd) when the tree holds something that is
// neither a plain file nor a folder.
bool listFiles(const QString& folder, const QStringList& skip, QHash<QString, qint64>& files, QString* odd)
{
    bool ok = true;
    const std::function<void(const QString&, const QString&)> walk = [&](const QString& dir, const QString& relative) {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            const QString path = relative + name;
            // The list file and the skipped folders are left out at the top level alone; deeper
            // entries with the same names count. A plain file or a link that bears a skipped name
            // is not left out either.
            if (relative.isEmpty() && (name == QLatin1String(kWholeFolderManifest) ||
                                       (entry.isDir() && !entry.isSymLink() && isSkipped(name, skip))))
                continue;
            // The link test comes first because isDir() and isFile() answer for the target of a
            // link. Following a link to a folder could also lead out of the tree or round in a
            // circle.
            if (entry.isSymLink() || !(entry.isDir() || entry.isFile())) {
                // While ok is still true this is the first odd entry, so *odd keeps that one when
                // more follow.
                if (ok && odd)
                    *odd = path;
                ok = false;
            } else if (entry.isDir()) {
                walk(entry.absoluteFilePath(), path + u'/');
            } else {
                files.insert(path, entry.size());
            }
        }
    };
    walk(folder, QString());
    return ok;
}

QByteArray manifestBytes(const QHash<QString, qint64>& files)
{
    QStringList names = files.keys();
    // A hash has no fixed order; sorting gives the same bytes for the same files. With a.txt of 3
    // bytes and sub/b of 10, the lines between header and end are "3 a.txt" and "10 sub/b".
    names.sort();
    QByteArray bytes = QByteArray(kHeader) + '\n';
    for (const QString& name : names)
        bytes += QByteArray::number(files.value(name)) + ' ' + name.toUtf8() + '\n';
    return bytes + kEnd + '\n';
}

bool readManifest(const QString& folder, QHash<QString, qint64>& files)
{
    QFile f(folder + u'/' + QLatin1String(kWholeFolderManifest));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The shortest valid list, header and end line, splits into three parts. A list cut off at
    // some point lacks the end line or its line feed and is refused.
    const QList<QByteArray> lines = f.readAll().split('\n');
    // The header, the lines, the end line and the empty text after its line feed.
    if (lines.size() < 3 || lines.first() != kHeader || lines.last() != "" || lines.at(lines.size() - 2) != kEnd)
        return false;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QByteArray& line = lines.at(i);
        // The first blank separates size and name, so a name may hold blanks: "12 my file" is size
        // 12 and "my file". A missing size, a negative one or an empty name makes the whole list
        // invalid.
        const qsizetype space = line.indexOf(' ');
        bool number = false;
        const qint64 size = space > 0 ? line.left(space).toLongLong(&number) : -1;
        if (!number || size < 0 || space + 1 >= line.size())
            return false;
        files.insert(QString::fromUtf8(line.mid(space + 1)), size);
    }
    return true;
}

void setText(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

// A free name "<prefix>XXXXXX" in `parent`.
QString freeName(const QString& parent, const QString& prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (;;) {
        QString name = prefix;
        // sizeof counts the closing NUL of the string, and the - 1 keeps it from being drawn.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        if (!existsOrLink(parent + u'/' + name))
            return parent + u'/' + name;
    }
}

// The background deletions: one thread at a time works through the queue.
struct Remover {
    std::mutex lock;
    std::condition_variable done;
    std::deque<std::pair<QString, QString>> queue;
    std::thread worker;
    bool running = false;

    void work()
    {
        // The lock guards the queue and the running flag. It is released during the deletion, so
        // that callers can add folders without waiting for the disk.
        std::unique_lock<std::mutex> guard(lock);
        while (!queue.empty()) {
            const auto [folder, parent] = queue.front();
            queue.pop_front();
            guard.unlock();
            DeleteFolder(folder, parent);
            // The removal reaches the disk here, off the user's way: left
            // to itself it would weigh on the next flush of this file
            // system, the next compile's.
            SyncFolderEntries(parent);
            guard.lock();
        }
        // The flag falls under the same hold of the lock that found the queue empty. A folder
        // added later therefore sees running as false and starts a new worker, and none is left
        // lying in the queue.
        running = false;
        done.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> guard(lock);
        // Once running is false and the lock is free again, the worker has no more need of the
        // lock, so joining it while holding the lock cannot block for good.
        done.wait(guard, [this] { return !running; });
        if (worker.joinable())
            worker.join();
    }
    // Destroying a std::thread that is still joinable ends the program, so the static object
    // finishes its queue at exit.
    ~Remover() { wait(); }
};

Remover& remover()
{
    static Remover r;
    return r;
}

} // namespace

WholeFolderSwap::WholeFolderSwap(QStringList skipFolders) : m_skip(std::move(skipFolders)) {}

WholeFolderSwap::~WholeFolderSwap() { Abandon(); }

QString WholeFolderSwap::StagingFolder() const { return m_staging.isEmpty() ? QString() : m_staging + u'/'; }

bool WholeFolderSwap::Begin(const QString& folder, QString* error)
{
    // A staging folder left from an earlier Begin without Commit is deleted before its path is
    // overwritten.
    Abandon();
    m_replaced.clear();
    m_folder = withoutSlash(folder);
    if (!QDir::isAbsolutePath(m_folder) || nameOf(m_folder).isEmpty()) {
        setText(error, TextOf(LayerText::NoStateFolder, {folder}));
        return false;
    }
    // The old state of the last run may still be going; what it and any
    // killed run left is cleared first.
    WaitForFoldersDeleted();
    const QString parent = parentOf(m_folder);
    RecoverWholeFolder(m_folder, m_skip);
    // The text "staged-" and the folder name have to agree with stagedPrefix, by which
    // RecoverWholeFolder finds leftovers. The folder goes beside the target because a rename works
    // within one file system.
    const QString staging = MakeStagingFolder(parent, QStringLiteral("staged-") + nameOf(m_folder), &m_lock);
    if (staging.isEmpty()) {
        setText(error, TextOf(LayerText::CannotMakeFolderIn, {parent}));
        return false;
    }
    m_staging = staging;
    // Stays in force while the staging folder is filled; Commit ends it after syncing the tree in
    // one go.
    m_deferred = std::make_unique<DeferDurabilityBelow>(m_staging);
    return true;
}

bool WholeFolderSwap::Commit(QString* error)
{
    if (m_staging.isEmpty()) {
        setText(error, TextOf(LayerText::NothingStaged));
        return false;
    }
    const QString parent = parentOf(m_folder);
    // Stopped by the test's hook: left as a kill would leave it.
    const auto killed = [this] {
        m_deferred.reset();
        m_lock.Release();
        // With the path cleared, the destructor's Abandon finds nothing to delete and the staging
        // folder stays on disk.
        m_staging.clear();
        return false;
    };
    const auto fail = [&](const QString& text) {
        setText(error, text);
        // Deletes the staged state. The message is complete by then, which matters because some
        // texts name m_staging and Abandon clears it.
        Abandon();
        return false;
    };

    if (!step(1))
        return killed();
    QHash<QString, qint64> files;
    QString odd;
    if (!listFiles(m_staging, m_skip, files, &odd))
        return fail(TextOf(LayerText::NeitherFileNorFolder, {m_staging + u'/' + odd}));
    QString why;
    if (!WriteFileAtomic(m_staging + u'/' + QLatin1String(kWholeFolderManifest), manifestBytes(files), &why))
        return fail(why);
    if (!step(2))
        return killed();
    // The files and their list are synced before the folder takes the target's name; in the other
    // order a power cut could leave that name on a state whose data had not reached the disk.
    if (!SyncFolderTree(m_staging))
        return fail(TextOf(LayerText::CannotWriteFile, {m_staging}));
    m_deferred.reset();

    QString replaced;
    if (existsOrLink(m_folder)) {
        if (!step(3))
            return killed();
        bool unsupported = m_forceFallback;
        if (!m_forceFallback && ExchangePaths(m_staging, m_folder, &unsupported)) {
            // After the exchange the staging path holds the old state, so that path is now the
            // replaced folder.
            replaced = m_staging;
        } else if (unsupported) {
            // Without an exchange two renames are needed, and between them the target name does
            // not exist. A stop there leaves the old state under the replaced prefix and the new
            // one under the staged prefix, where RecoverWholeFolder looks for both.
            const QString aside = freeName(parent, replacedPrefix(nameOf(m_folder)));
            if (!RenameNoReplace(m_folder, aside))
                return fail(TextOf(LayerText::CannotReplaceFolder, {m_folder}));
            replaced = aside;
            if (!step(4))
                return killed();
            if (!RenameNoReplace(m_staging, m_folder)) {
                // Gives the old state its name back before the staged one is deleted.
                RenameNoReplace(aside, m_folder);
                return fail(TextOf(LayerText::CannotReplaceFolder, {m_folder}));
            }
        } else {
            return fail(TextOf(LayerText::CannotReplaceFolder, {m_folder}));
        }
    } else {
        if (!step(4))
            return killed();
        if (!RenameNoReplace(m_staging, m_folder))
            return fail(TextOf(LayerText::CannotMake, {m_folder}));
    }
    m_lock.Release();
    // The staged state is in place now. Were the path kept, Abandon would delete what lies there,
    // which after an exchange is the old state.
    m_staging.clear();
    m_replaced = replaced;
    if (!step(5))
        return false;
    // Makes the renames themselves durable. A failure here is reported, but the new state stays in
    // place.
    if (!SyncFolderEntries(parent)) {
        setText(error, TextOf(LayerText::CannotWriteFile, {parent}));
        return false;
    }
    return true;
}

void WholeFolderSwap::Abandon()
{
    m_deferred.reset();
    if (!m_staging.isEmpty())
        DeleteFolder(m_staging, parentOf(m_staging));
    // The lock is held until the folder is gone, so that a recovery running meanwhile passes it
    // over as in use.
    m_lock.Release();
    m_staging.clear();
}

bool RecoverWholeFolder(const QString& folder, const QStringList& skipFolders)
{
    const QString target = withoutSlash(folder);
    const QString parent = parentOf(target);
    const QString name = nameOf(target);
    if (!QDir::isAbsolutePath(target) || name.isEmpty() || !QFileInfo(parent).isDir())
        return false;
    struct Candidate {
        QString path;
        bool staged;
    };
    QList<Candidate> left;
    const QStringList entries = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const QString path = parent + u'/' + entry;
        const bool staged = entry.startsWith(stagedPrefix(name));
        if ((!staged && !entry.startsWith(replacedPrefix(name))) || QFileInfo(path).isSymLink())
            continue;
        // A staging folder of a compile that runs now.
        if (!FolderLock::IsFree(path))
            continue;
        left.append({path, staged});
    }
    if (left.isEmpty())
        return true;

    bool ok = true;
    bool changed = false;
    // When the target exists, no state has to be brought back, and the leftovers are just deleted
    // below.
    if (!existsOrLink(target)) {
        // Cut short between the two renames of a replacement: the new whole
        // state is staged, the old one set aside; the newest whole one of
        // the kind that comes first takes the name.
        const Candidate* best = nullptr;
        QDateTime bestTime;
        for (const bool staged : {true, false}) {
            for (const Candidate& c : left) {
                if (c.staged != staged || !IsWholeFolder(c.path, skipFolders))
                    continue;
                // The list is written after the files of a state, so its time serves as the time
                // the state was completed.
                const QDateTime time =
                    QFileInfo(c.path + u'/' + QLatin1String(kWholeFolderManifest)).lastModified();
                if (!best || time > bestTime) {
                    best = &c;
                    bestTime = time;
                }
            }
            if (best)
                break;
        }
        if (best) {
            ok = RenameNoReplace(best->path, target);
            changed = true;
            if (ok)
                left.removeIf([&](const Candidate& c) { return c.path == best->path; });
        }
    }
    for (const Candidate& c : left) {
        // The deletion stands before "&& ok" so that it runs for the remaining leftovers even
        // after one has failed; the sync below is written the same way.
        ok = DeleteFolder(c.path, parent).ok && ok;
        changed = true;
    }
    if (changed)
        ok = SyncFolderEntries(parent) && ok;
    return ok;
}

bool IsWholeFolder(const QString& folder, const QStringList& skipFolders, QString* why)
{
    const QString path = withoutSlash(folder);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink()) {
        setText(why, TextOf(LayerText::NotAFolder, {path}));
        return false;
    }
    QHash<QString, qint64> listed;
    if (!readManifest(path, listed)) {
        setText(why, TextOf(LayerText::NoCompleteList, {path}));
        return false;
    }
    QHash<QString, qint64> present;
    QString odd;
    if (!listFiles(path, skipFolders, present, &odd)) {
        setText(why, TextOf(LayerText::NeitherFileNorFolder, {path + u'/' + odd}));
        return false;
    }
    // Two passes compare the sets both ways. This one finds listed files that are gone or have
    // another size; contents are not read.
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const auto found = present.constFind(it.key());
        if (found == present.cend()) {
            setText(why, TextOf(LayerText::IsMissing, {path + u'/' + it.key()}));
            return false;
        }
        if (found.value() != it.value()) {
            setText(why, TextOf(LayerText::HasAnotherSize, {path + u'/' + it.key()}));
            return false;
        }
    }
    // Finds files the list does not name: with a listed and a and b present, the first pass
    // succeeds and b fails here.
    for (auto it = present.cbegin(); it != present.cend(); ++it) {
        if (!listed.contains(it.key())) {
            setText(why, TextOf(LayerText::IsNoPartOfIt, {path + u'/' + it.key()}));
            return false;
        }
    }
    return true;
}

bool WriteWholeFolderManifest(const QString& folder, const QStringList& skipFolders)
{
    const QString path = withoutSlash(folder);
    QHash<QString, qint64> files;
    // An existing list is not counted among the files and is replaced by the new one. An odd entry
    // in the tree stops this before anything is written.
    return QFileInfo(path).isDir() && listFiles(path, skipFolders, files, nullptr) &&
           WriteFileAtomic(path + u'/' + QLatin1String(kWholeFolderManifest), manifestBytes(files));
}

void DeleteFolderLater(const QString& folder, const QString& expectedParent)
{
    Remover& r = remover();
    std::unique_lock<std::mutex> guard(r.lock);
    r.queue.emplace_back(folder, expectedParent);
    // The running worker looks at the queue again after its current folder and picks the new one
    // up.
    if (r.running)
        return;
    // The last worker has left its loop; its thread ends at once.
    if (r.worker.joinable())
        r.worker.join();
    // Set before the thread starts, so that a wait or another call arriving first already counts
    // the worker as running. The worker itself blocks on the lock until this function returns.
    r.running = true;
    r.worker = std::thread([&r] { r.work(); });
}

void WaitForFoldersDeleted() { remover().wait(); }

} // namespace fw
