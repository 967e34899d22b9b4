#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of edit
// fields) in the user-interface language: Simplified Chinese takes Qt's
// "qtbase_zh_CN" translations from Qt's translations folder (Debian's
// qt6-translations-l10n), English takes none.
#include <QString>

namespace fw {

// Installs the translations of `language` (0 English, 1 Simplified
// Chinese) in place of those installed before; any other value changes
// nothing. False when the Chinese translations are not installed, in which
// case Qt's texts stay English.
bool SetQtTranslations(int language);

// The translations folder that SetQtTranslations reads (Qt's own unless a
// test points it elsewhere; an empty path restores Qt's).
QString QtTranslationsFolder();
void SetQtTranslationsFolder(const QString& folder);

} // namespace fw
