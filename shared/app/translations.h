#pragma once
// Qt's own texts (the buttons of message boxes and file dialogs, the menus
// of entries) in Brazilian Portuguese, whatever the machine's locale: every
// other text of the programs is Portuguese already.
#include <QCoreApplication>

namespace vexo::app {

// Loads Qt's Brazilian Portuguese translation (Debian's
// qt6-translations-l10n) into the application; false, with a warning,
// when it is not installed.
bool installBrazilianTranslations(QCoreApplication& application);

}  // namespace vexo::app
