/*
 * Gives the font tests a throwaway project on disk wired to a CFontLibrary, a catcher for the
 * application's output lines, and helpers that build little-endian bytes.
 */
#pragma once
// A project folder for the font library tests, and small byte helpers.
#include "app/core/CCorvaneApp.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/CProjectManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QString>

#include <mutex>
#include <ostream>

// Both folders exist before SetProject is called. The library is handed a pointer to project, so
// project is declared before fonts and outlives it.
struct FontProject {
    FontProject()
    {
        project.m_strLocation = dir.path();
        project.m_strWorkFolderName = QStringLiteral("Demo_1.tmp");
        QDir().mkpath(fontFolder());
        QDir().mkpath(programFolder());
        fonts.SetProject(&project);
    }
    QString projectFolder() const { return dir.path() + QStringLiteral("Demo_1.tmp/"); }
    QString fontFolder() const { return projectFolder() + QStringLiteral("Resource/Font/"); }
    QString programFolder() const { return dir.path() + QStringLiteral("bin/Font/"); }

    testsupport::TempFolder dir;
    CProjectManager project;
    CFontLibrary fonts;
};

// The output lines printed, from any thread, while it lives.
struct CapturedLines {
    CapturedLines()
    {
        // The sink holds this, which is why copying is deleted; the lock is there because lines
        // may come from several threads.
        theApp.SetOutputSink([this](const QString& line) {
            std::lock_guard<std::mutex> hold(lock);
            lines << line;
        });
    }
    ~CapturedLines() { theApp.SetOutputSink({}); }
    CapturedLines(const CapturedLines&) = delete;
    CapturedLines& operator=(const CapturedLines&) = delete;
    std::mutex lock;
    QStringList lines;
};

// Little-endian UTF-16 of a text, as a fixed field of `units` units.
inline QByteArray utf16Field(const QString& text, int units)
{
    QByteArray field(units * 2, '\0');
    // Longer text is cut with no terminator, shorter text is zero-filled: "AB" in 3 units gives 41
    // 00 42 00 00 00.
    for (qsizetype i = 0; i < text.size() && i < units; ++i) {
        field[2 * i] = static_cast<char>(text.at(i).unicode() & 0xFF);
        field[2 * i + 1] = static_cast<char>(text.at(i).unicode() >> 8);
    }
    return field;
}

// Low byte first: 300 gives 2C 01.
inline QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v & 0xFF);
    b[1] = static_cast<char>((v >> 8) & 0xFF);
    return b;
}
