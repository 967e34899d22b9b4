/*
 * Swaps the single Qt translator kept for the process: the old one is taken out first, then for
 * Chinese a new one is loaded from the folder in force.
 */
#include "fw/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace fw {

namespace {
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString QtTranslationsFolder()
{
    return folderOverride().isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folderOverride();
}

// Only the next load reads this; a translator already installed stays.
void SetQtTranslationsFolder(const QString& folder) { folderOverride() = folder; }

bool SetQtTranslations(int language)
{
    if (language != 0 && language != 1)
        return true;
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    if (language == 0)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // A failed load leaves none installed, as the earlier one is already gone.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QtTranslationsFolder()))
        return false;
    // The application takes no ownership, so the static must keep the translator alive.
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

} // namespace fw
