#include "shared/app/translations.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

namespace vexo::app {

bool installBrazilianTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder) || !QCoreApplication::installTranslator(translator)) {
    qWarning().noquote() << "Traduções do Qt para o português não encontradas em" << folder
                         << "(pacote qt6-translations-l10n)";
    delete translator;
    return false;
  }
  return true;
}

}  // namespace vexo::app
