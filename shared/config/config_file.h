#pragma once
// The station's configuration file, VexoPostoConfig.ini, beside the
// programs. Each program completes it with its own defaults (CreateIniFile)
// and reads its keys with its own read defaults, as its profile says.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/os/ini_profile.h"
#include "shared/program.h"

namespace vexo {

// The program directory as text, without a trailing separator.
QString programDirectoryText();

// The configuration file's path, beside the programs.
QString configFilePath();

// Dates in the file follow the Brazilian short date whatever the machine's
// locale (base/text/format.h). The month part of log names: the short date from its third character on
// without "/", i.e. MMYYYY.
QString monthTag(const QDate& date);

// Completes the file with the program's missing keys, in the program's order,
// never changing a key that exists, and returns the file's path. A failure
// shows its box (and, in the back office and the island, logs it); the path
// is returned all the same.
QString CreateIniFile(const ProgramProfile& program);
inline QString CreateIniFile() { return CreateIniFile(currentProgram()); }

// The keys a program's CreateIniFile writes, in order, with their defaults
// as they would be written now.
std::vector<os::IniEntry> defaultEntries(const ProgramProfile& program);

// The configuration file and its lock are the station's users' only: mode
// 0660, the station's group.
os::FileAccess stationFileAccess();

// The configuration file, for reading and writing single values. A read of
// a file that is there but cannot be read throws a UserError that names it.
class Config {
 public:
  explicit Config(const QString& path);
  QString readString(const QString& section, const QString& key, const QString& fallback) const;
  long long readInteger(const QString& section, const QString& key, long long fallback) const;
  bool readBool(const QString& section, const QString& key, bool fallback) const;
  bool keyExists(const QString& section, const QString& key) const;
  void writeString(const QString& section, const QString& key, const QString& value);
  void writeInteger(const QString& section, const QString& key, long long value);
  void writeBool(const QString& section, const QString& key, bool value);
  const os::IniProfile& profile() const { return ini_; }

 private:
  template <class Read>
  auto reading(Read read) const;
  os::IniProfile ini_;
};

// The database connection as [IBDB] describes it.
struct ConnectionSettings {
  QString serverName;
  QString databasePath;
  bool remote = false;
  bool loginPrompt = false;
  QString user;
  QString password;
  // The stored password could not be decoded: the connection fails (the
  // value itself is never shown or logged).
  bool passwordUnreadable = false;

  // IbDBPath, or IbServerName + ":" + IbDBPath for a remote database.
  QString databaseName() const;
};

// Reads [IBDB] with the given program's read defaults.
ConnectionSettings readConnectionSettings(const Config& config, const ProgramProfile& program);

// The installation's default database password, a setting of the build.
QString defaultDatabasePassword();

}  // namespace vexo
