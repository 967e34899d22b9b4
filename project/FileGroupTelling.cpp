/*
 * Words the outcome of a recovery as a single printed line and builds the two scopes that say
 * which folders a group may touch. The outcome's `what` picks the sentence; for a refused or cut
 * short group its `why` is first turned into a clause, which then goes into that sentence as a
 * value. The wording comes from the project text table, so it follows the language set at the
 * moment of printing.
 */
#include "project/FileGroupTelling.h"

#include "app/core/OutputSink.h"
#include "fonts/maker/CFontLibrary.h"
#include "project/ProjectTexts.h"

#include <QDir>

namespace {

QString refusalText(const fw::FileGroupOutcome& outcome)
{
    switch (outcome.why) {
    case fw::FileGroupRefusal::NotWhole:
        // Leaves the switch for the return at the end, which also answers a value outside the
        // listed cases, so the sentence around it still gets a reason.
        break;
    case fw::FileGroupRefusal::OtherFolder:
        return GetProjectText(ProjectText::JournalOfAnotherFolder);
    case fw::FileGroupRefusal::FolderOutside:
        return GetProjectText(ProjectText::FileGroupFolderOutside, QDir::cleanPath(outcome.name));
    case fw::FileGroupRefusal::NotPlainFile:
        return GetProjectText(ProjectText::FileGroupNamesNoPlainFile, outcome.name);
    case fw::FileGroupRefusal::FolderGone:
        return GetProjectText(ProjectText::FileGroupFolderGone, QDir::cleanPath(outcome.name));
    case fw::FileGroupRefusal::NoPlainJournal:
        return GetProjectText(ProjectText::FileGroupJournalNoPlainFile, outcome.name);
    case fw::FileGroupRefusal::OtherUsersFile:
        return GetProjectText(ProjectText::FileGroupFileOfOtherUser, outcome.name);
    case fw::FileGroupRefusal::OtherNames:
        return GetProjectText(ProjectText::FileGroupFileHasOtherNames, outcome.name);
    case fw::FileGroupRefusal::OthersCanWrite:
        return GetProjectText(ProjectText::FileGroupOthersCanWrite, outcome.name);
    case fw::FileGroupRefusal::OffItsFolder:
        return GetProjectText(ProjectText::FileGroupOffItsFolder, QDir::cleanPath(outcome.name));
    }
    return GetProjectText(ProjectText::FileGroupNotWhole);
}

} // namespace

void TellFileGroupOutcome(const fw::FileGroupOutcome& outcome)
{
    const QString folder = QDir::cleanPath(outcome.folder);
    switch (outcome.what) {
    case fw::FileGroupOutcome::What::Finished:
        PrintOutput(GetProjectText(ProjectText::FileGroupFinished, folder));
        return;
    case fw::FileGroupOutcome::What::SetAside: {
        QString line = GetProjectText(ProjectText::FileGroupSetAside, {folder, outcome.name, outcome.journal});
        // The second sentence is joined without a separator, since the English text brings its own
        // leading space; with no staged file it is left out rather than printed with an empty
        // name.
        if (!outcome.staged.isEmpty())
            line += GetProjectText(ProjectText::FileGroupNewContentKept, outcome.staged);
        PrintOutput(line);
        return;
    }
    case fw::FileGroupOutcome::What::Refused:
        PrintOutput(GetProjectText(ProjectText::FileGroupRefused, outcome.journal, refusalText(outcome)));
        return;
    case fw::FileGroupOutcome::What::CutShort:
        // The values fill the text's four markers by position: folder, reason, new files, journal.
        PrintOutput(GetProjectText(ProjectText::FileGroupCutShort, {folder, refusalText(outcome),
                                                                    outcome.newFiles.join(QStringLiteral(", ")),
                                                                    outcome.journal}));
        return;
    }
}

fw::FileGroupScope WorkingCopyGroupScope(const QString& copy)
{
    fw::FileGroupScope scope;
    scope.AddTree(copy).AddFolder(CFontLibrary::GetUserFontFolder());
    return scope;
}

fw::FileGroupScope FontFolderGroupScope(const QString& projectFontFolder, const QString& userFontFolder)
{
    return fw::FileGroupScope({projectFontFolder, userFontFolder});
}
