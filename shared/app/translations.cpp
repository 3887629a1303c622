/*
 * Loads Qt's Brazilian Portuguese catalogue, from the installed share folder when one sits beside
 * the program or else from Qt's own translations path, and installs it into the application.
 */
#include "shared/app/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtDebug>

namespace vexo::app {

namespace {

// An installed program (PREFIX/lib/vexo-posto) has them in
// PREFIX/share/vexo-posto/translations; else Qt's own folder holds them.
QString translationsFolder() {
  // Two levels up from the executable's folder; the probe file decides, so a folder there without
  // that catalogue is passed over.
  const QString installed = QCoreApplication::applicationDirPath() + "/../../share/vexo-posto/translations";
  if (QFileInfo::exists(installed + "/qtbase_pt_BR.qm")) return QDir::cleanPath(installed);
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

}  // namespace

bool installBrazilianTranslations(QCoreApplication& application) {
  // Parented to the application, so an installed translator lives as long as it; on any failure it
  // is deleted at once.
  auto* translator = new QTranslator(&application);
  const QString folder = translationsFolder();
  if (!translator->load(QStringLiteral("qtbase_pt_BR"), folder) || !QCoreApplication::installTranslator(translator)) {
    qWarning().noquote() << "Traduções do Qt para o português não encontradas em" << folder
                         << "(pacote qt6-translations-l10n)";
    delete translator;
    return false;
  }
  return true;
}

}  // namespace vexo::app
