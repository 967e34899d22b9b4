#pragma once
// Texts of the project object's own failure reports that the UI text table
// does not carry, in the language of the editor settings.
#include <QString>

enum class ProjectText {
    ProjectFileDamaged,    // message box: %s the file, %s what was wrong
    WorkingCopyIncomplete, // message box: %s the first file not copied
    PageFileMissing,       // output line: %s the page file
    PageFileUnreadable,    // output line: %s the page file, %s why
    SaveIncomplete,        // output line: %s the first file not written
};

QString GetProjectText(ProjectText text);
// The text with its "%s" filled in order.
QString GetProjectText(ProjectText text, const QString& a, const QString& b = QString());
