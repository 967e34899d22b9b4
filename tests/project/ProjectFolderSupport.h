#pragma once
// Helpers of the tests that work on project folders: answered message
// boxes, collected output lines, a checksum listing of a folder, and a new
// project set up in a test folder.
#include "app/core/CCorvaneApp.h"
#include "canvas/CWorkArea.h"
#include "fw/ui/DialogHook.h"
#include "project/CProjectManager.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QStringList>

// Answers every message box with OK and keeps its text.
struct DialogRecorder {
    DialogRecorder()
    {
        fw::SetDialogHook([this](const fw::DialogRequest& r) {
            texts << r.text;
            return fw::DialogAnswer{IDOK, {}, {}};
        });
    }
    ~DialogRecorder() { fw::SetDialogHook({}); }
    QStringList texts;
};

// Keeps the output lines.
struct OutputRecorder {
    OutputRecorder()
    {
        theApp.SetOutputSink([this](const QString& line) {
            std::lock_guard<std::mutex> lock(m);
            lines << line;
        });
    }
    ~OutputRecorder() { theApp.SetOutputSink({}); }
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(m);
        return lines;
    }
    std::mutex m;
    QStringList lines;
};

// The bytes of a BMP picture of that size in one colour.
inline QByteArray BmpBytes(QRgb colour, int width = 4, int height = 4)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Whether the relative path names the mark a save leaves in a saved folder.
inline bool isSaveMark(const QString& relative)
{
    return relative == QLatin1String(".velquin-last-save") || relative.endsWith(QLatin1String("/.velquin-last-save"));
}

// Every entry below the folder: its relative path, and for a file its
// size, modification time (with `times`) and SHA-1, sorted; two equal
// listings mean the folder was left exactly as it was. The folder of files
// a synchronisation replaced, which it deletes on its own after the save,
// is no part of it, nor the mark each save leaves (the stamp it left, which
// differs for the same files in a folder made anew).
inline QStringList ChecksumListing(const QString& folder, bool times = true)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString line = root.relativeFilePath(info.absoluteFilePath());
        if (line.startsWith(QLatin1String(".velquin-trash")) || isSaveMark(line))
            continue;
        if (info.isFile()) {
            QFile f(info.absoluteFilePath());
            f.open(QIODevice::ReadOnly);
            if (times)
                line += QStringLiteral(" %1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
            line += u' ' + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        } else {
            line += QLatin1Char('/');
        }
        out << line;
    }
    out.sort();
    return out;
}

// The same names and bytes, whenever the files were written.
inline QStringList ContentListing(const QString& folder) { return ChecksumListing(folder, false); }

// The names of every entry below `folder` (relative, sorted), whatever they
// hold; none when it is not there. As ChecksumListing, without the folder
// of replaced files a synchronisation deletes on its own, and the mark
// each save leaves.
inline QStringList NamesBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        if (!name.startsWith(QLatin1String(".velquin-trash")) && !isSaveMark(name))
            names << name;
    }
    names.sort();
    return names;
}

// A new project "<name>" of that screen as its working copy
// "<location><name>_0.tmp", as the New command makes it.
inline bool MakeNewProject(CProjectManager& p, const QString& location, const QString& name, int width = 800,
                           int height = 480)
{
    p.Reset();
    p.m_strLocation = location;
    p.m_strProjectName = name;
    p.m_strWorkFolderName = name + QStringLiteral("_0.tmp");
    p.m_nScreenWidth = width;
    p.m_nScreenHeight = height;
    p.m_nRotation = width < height ? 90 : 0;
    return p.CreateProjectFolders();
}

// An open page document as the application lists it, from its making to
// its end.
class FakeDocument : public CPageDocumentLink {
public:
    explicit FakeDocument(const QString& title, bool view = true) : m_title(title), m_bView(view)
    {
        m_area.ResetPage();
        m_area.m_strPageName = title;
        theApp.AddPageDocument(this);
    }
    ~FakeDocument() override { theApp.RemovePageDocument(this); }
    QString GetTitle() const override { return m_title; }
    CWorkArea* GetWorkArea() override { return &m_area; }
    void ApplyElementDefaults() override {}
    void SetTitle(const QString& title) override { m_title = title; }
    bool HasView() const override { return m_bView; }
    void CloseDocument() override
    {
        m_bClosed = true;
        theApp.RemovePageDocument(this);
    }

    QString m_title;
    bool m_bView;
    bool m_bClosed = false;
    CWorkArea m_area;
};

