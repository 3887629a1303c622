#pragma once
// The values that the settings windows of the back office and the island
// edit, read from the configuration file and written back where they
// changed. Each program loads and saves its own set of keys.
#include <QString>
#include <vector>

#include "shared/config/config_file.h"

namespace vexo::retaguarda {

struct ConfigValues {
  // [ECF], tab "Impressora Fiscal  "
  int tipoECF = 1;   // model: item index of the model list
  int comIndex = 0;  // port: item index, COM = index + 1
  bool enableMsgP = false;
  bool gavetaInstalada = false;
  bool enableGavetaTest = false;
  bool gavetaSanRe = false;
  bool gavetaInterv = false;
  int gavetaVenda = 1;  // item index of the two-way choice
  QString msgP;
  QString defTNome;
  QString defTVal;
  bool usaECF = false;
  // [IBDB], tab "Base de Dados"
  QString userName;
  QString password;  // in plain form; stored protected
  bool passwordUnreadable = false;
  int conexaoRemota = 1;  // 0 local, 1 remote
  QString serverName;
  bool loginPrompt = false;
  QString databasePath;
  // the other tabs
  QString helpFilePath;        // [HELP]
  bool enableLogFile = false;  // [MONITORIA]
  QString logoPath;            // [IMAGEM]
  // The island's tabs that never show ([OS], [NOTAFISCAL], [ORCAMENTO],
  // [BOLETO], [COTACAO], [MULTILOJA], [LOG]): their values as read, in the
  // order of hiddenKeys().
  std::vector<QString> hidden;

  bool remote() const { return conexaoRemota == 1; }
  friend bool operator==(const ConfigValues&, const ConfigValues&) = default;
};

// The model item of the Bematech FI II, whose library has a settings file of its own.
constexpr int kBematechFi2 = 1;

// A key of the island's hidden tabs and how it compares.
struct HiddenKey {
  enum class Kind { Text, Integer, Boolean, Float };
  QString section, key;
  Kind kind;
  QString readDefault;
};
// In the order of saving.
const std::vector<HiddenKey>& hiddenKeys();

// Reads the keys of the program's settings window (the back office's or
// the island's) with their read defaults.
ConfigValues loadConfigValues(const Config& config, Program program = Program::Retaguarda);

// Writes each value that differs from the file, in the program's order; a
// key that is missing from the file is written only when the value differs
// from what was loaded (Loaded), so an untouched missing key stays missing.
// With the FI II model it also writes the port into Bemafi32.ini. With a
// local database the server name is one blank; a new database path writes
// its folder (IbDBDir) first. Throws on failure.
void saveConfigValues(Config& config, const ConfigValues& values, const ConfigValues& loaded,
                      Program program = Program::Retaguarda);

// The FI II library's settings file beside the programs.
QString bemafiIniPath();
// The folder of a database path, without a trailing separator.
QString databaseFolder(const QString& path);

}  // namespace vexo::retaguarda
