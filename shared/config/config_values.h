#pragma once
// The values that the settings windows of the back office and the island
// edit, read from the configuration file and written back where they
// changed. Each program hands its own policy (SettingsPolicy): which keys
// it loads and the order in which it writes them.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "shared/config/config_file.h"

namespace vexo::config {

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

// One key compared as its type and written when it changed: a key that is
// missing from the file is written only when the value differs from what
// was loaded, so an untouched missing key stays missing.
class Saver {
 public:
  explicit Saver(Config& config) : config_(config) {}

  // Written holds the text to write in place of the number, when given.
  void integer(const QString& section, const QString& key, long long value, long long loaded,
               const QString& written = {});
  void boolean(const QString& section, const QString& key, bool value, bool loaded);
  // True when the value was written.
  bool text(const QString& section, const QString& key, const QString& value, const QString& loaded);
  bool changed(const QString& section, const QString& key, const QString& value, const QString& loaded) const;
  // A key of a hidden tab, compared as its kind; it keeps its text.
  void hidden(const HiddenKey& key, const QString& value, const QString& loaded);
  Config& config() { return config_; }

 private:
  Config& config_;
};

// The building blocks of a program's order of writing.
// The keys of the visible tabs, one by one, by their names in the file.
enum class SettingsKey {
  TipoECF,
  COM,
  EnableMsgP,
  GavetaInstalada,
  EnableGavetaTest,
  GavetaSanRe,
  GavetaInterv,
  GavetaVenda,
  MsgP,
  DefTNome,
  DefTVal,
  UsaECF,
  HelpFilePath,
  EnableLogFile,
  LogoPath
};
void saveKeys(Saver& save, const ConfigValues& values, const ConfigValues& loaded,
              std::initializer_list<SettingsKey> keys);
// With the FI II model the port goes into Bemafi32.ini as well.
void saveBemafiPort(const ConfigValues& values);
// The hidden keys of the given sections, in their order.
void saveHidden(Saver& save, const ConfigValues& values, const ConfigValues& loaded, const QStringList& sections);
// [IBDB]: with a local database the server name is one blank; a new
// database path writes its folder (IbDBDir) first; the password is stored
// protected.
void saveDatabase(Saver& save, const ConfigValues& values, const ConfigValues& loaded);

// What a program's settings window is: the boxes and tabs it shows and how
// they behave, the keys it reads, and its order of writing them.
struct SettingsPolicy {
  bool ecfUseBox = false;                  // shows "Usar ECF"
  bool withdrawalDrawerInert = false;      // "Abrir Gaveta após Sangria / Reforço" never changes
  bool drawerOptionsFollowClicks = false;  // the drawer's options follow "Gaveta Instalada" as it is clicked
  // "Sair" and the title bar's close leave without writing, and Esc does
  // nothing (else all three ask whether to save).
  bool leavesWithoutWriting = false;
  bool logoAndForecourtTabs = false;  // "Logomarca" and "Monitoria", with [IMAGEM] and [MONITORIA]
  bool keepsHiddenTabKeys = false;    // reads the keys of hiddenKeys() to write them back
  bool shortTaxGrid = false;          // the tax grid shows the name and the rate only
  // The tax rows are opened and closed with the window; a save without a
  // connection says they were not written.
  bool taxRowsWithWindow = false;
  QString helpFileName;         // in the program directory, when [HELP] has no HelpFilePath
  QString databaseFilePattern;  // of the database file picker, "*.ib" and the like
  // Writes each value that differs from the file, in the program's order.
  void (*save)(Saver& save, const ConfigValues& values, const ConfigValues& loaded) = nullptr;
};

// Reads the keys of the program's settings window with their read defaults.
ConfigValues loadConfigValues(const Config& config, const SettingsPolicy& policy);

// Writes each value that differs from the file, in the policy's order (see
// Saver). Throws on failure.
void saveConfigValues(Config& config, const ConfigValues& values, const ConfigValues& loaded,
                      const SettingsPolicy& policy);

// The FI II library's settings file beside the programs.
QString bemafiIniPath();
// The folder of a database path, without a trailing separator.
QString databaseFolder(const QString& path);

}  // namespace vexo::config
