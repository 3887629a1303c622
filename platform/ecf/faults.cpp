/*
 * Reads the emulated printer's fault settings from an INI control file and turns each into a typed
 * answer, opening the file afresh through profile on every call so that changes made between calls
 * are seen; takeRefusal also consumes the entry it returns by writing the shortened list back
 * through set.
 */
#include "platform/ecf/faults.h"

#include <QFile>
#include <QStringList>

#include "platform/os/group_files.h"
#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"

namespace vexo::ecf {
namespace {

constexpr const char* kFaults = "Falhas";

// In the printer's folder, the station group's as the printer's other files.
os::IniProfile profile(const QString& path) {
  return os::IniProfile(path.toStdString(), {os::kGroupFileMode, os::stationGroup()});
}

}  // namespace

FaultControl::FaultControl(QString path) : path_(std::move(path)) {}

QString FaultControl::read(const QString& key) const {
  // A missing file reads as empty, which each getter maps to its no-fault default.
  if (!QFile::exists(path_)) return {};
  return QString::fromStdString(profile(path_).readString(kFaults, key.toStdString(), "")).trimmed();
}

bool FaultControl::printerOff() const { return read("Desligada") == "1"; }

Paper FaultControl::paper() const {
  QString p = read("Papel").toLower();
  if (p == "fim") return Paper::Out;
  if (p == "pouco") return Paper::Low;
  return Paper::Normal;
}

bool FaultControl::drawerStuck() const { return read("Gaveta").toLower() == "presa"; }

int FaultControl::drawerOpenReads() const {
  bool ok = false;
  int n = read("LeiturasGavetaAberta").toInt(&ok);
  // Empty, non-numeric or negative text falls back to 1; "0" is kept.
  return ok && n >= 0 ? n : 1;
}

QString FaultControl::serialNumber() const {
  if (!QFile::exists(path_)) return {};
  return QString::fromStdString(profile(path_).readString("Impressora", "NumeroSerie", "")).trimmed();
}

std::optional<InjectedRefusal> FaultControl::takeRefusal(const QString& function) {
  QStringList entries = read("Recusar").split(u',', Qt::SkipEmptyParts);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    QString entry = entries[i].trimmed();
    // With "VendeItem,FechaCupom:nak", takeRefusal("fechacupom") matches the name before the colon
    // without regard to case, writes back "VendeItem" and returns Nak; a name listed twice refuses
    // two calls.
    if (entry.section(u':', 0, 0).trimmed().compare(function, Qt::CaseInsensitive) != 0) continue;
    entries.removeAt(i);
    set("Recusar", entries.join(u','));
    QString mode = entry.section(u':', 1).trimmed().toLower();
    bool isCode = false;
    int code = mode.toInt(&isCode);
    if (mode == "nak") return InjectedRefusal{InjectedRefusal::Kind::Nak};
    if (mode == "vazia") return InjectedRefusal{InjectedRefusal::Kind::EmptyReply};
    if (mode == "truncada") return InjectedRefusal{InjectedRefusal::Kind::CutReply};
    if (isCode) return InjectedRefusal{InjectedRefusal::Kind::ResultCode, code};
    // An entry with no mode, or with an unknown one, is a plain NotExecuted refusal.
    return InjectedRefusal{};
  }
  return std::nullopt;
}

void FaultControl::set(const QString& key, const QString& value) {
  profile(path_).writeString(kFaults, key.toStdString(), value.toStdString());
}

void FaultControl::clear() { QFile::remove(path_); }

}  // namespace vexo::ecf
