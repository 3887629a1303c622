#pragma once
// TConfigFrm: the settings window ("Configurações") of the back office and
// of the island. It edits the point of sale's fiscal printer settings and
// tax codes (TRIBECF), the database connection and the help file, and in
// the back office also the logo and one setting of the forecourt monitor;
// it writes back only what changed.
//
// Each program hands its own SettingsPolicy: the island's window has no
// "Usar ECF", an inert withdrawal-drawer box, drawer options that follow
// "Gaveta Instalada" at once, "Sair" that leaves without writing, Esc that
// does nothing, the keys of its hidden tabs kept, and the printer tab only
// once the main window exists.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

#include "shared/config/config_values.h"
#include "shared/data/data_module.h"
#include "shared/data/field_binder.h"

namespace vexo::widgets {

struct ConfigFrmOptions {
  const config::SettingsPolicy& policy;
  // The fiscal printer tab; the island hides it before its main window exists.
  bool printerTab = true;
};

class TConfigFrm : public QDialog {
  Q_OBJECT
 public:
  TConfigFrm(data::TDM1& dm, ConfigFrmOptions options, QWidget* parent = nullptr);
  ~TConfigFrm() override;

  const config::SettingsPolicy& policy() const { return options_.policy; }

  data::Dataset* DstTribECF() const { return tributos_; }
  config::ConfigValues fieldValues() const;
  void setFieldValues(const config::ConfigValues& values);
  bool taxGridUnlocked() const { return DBGrid1->isEnabled(); }
  // The settings file could not be read: the fields are not its values, and
  // nothing is saved until it is read again.
  bool fileUnread() const { return !unreadReason_.isEmpty(); }

  // Tab "Impressora Fiscal  "
  QComboBox* ComboBox1;  // model
  QComboBox* ComboBox2;  // port
  QLabel* ModelImage;
  QCheckBox *EnableMsgP, *GavetaInstalada, *EnableGavetaTest, *GavetaSanRe, *GavetaInterv, *UsaECF;
  QRadioButton *GavetaDinheiro, *GavetaTodas;
  QLineEdit *MsgP, *DefTNome, *DefTVal;
  QGroupBox* TributosGroup;
  QTableView* DBGrid1;
  QWidget* Navigator;
  QLineEdit *TribNome, *TribValor;
  // Tab "Base de Dados"
  QLineEdit *UserName, *Password, *ServerName, *DatabasePath;
  QLabel* ServerNameLabel;
  QRadioButton *Local, *Remoto;
  QCheckBox* LoginPrompt;
  // Other tabs
  QLineEdit* HelpFilePath;
  QLineEdit* LogoPath = nullptr;  // with the logo and forecourt tabs only, as the two below
  QLabel* LogoImage = nullptr;
  QCheckBox* EnableLogFile = nullptr;
  QTabWidget* Tabs;
  QPushButton *SalvarBtn, *CancelarBtn, *SairBtn;

 public slots:
  void LoadDefaultIniVars();
  // "Salvar", "Sair" and Esc: asks, and writes what changed.
  void Save();
  // "Cancelar": asks, and loads every field again.
  void EditCancel();
  void ComboBox1Click();
  void RadioGroup1Click();
  void AlteraIncluirTributos1Click();
  void FormActivate();
  // "Gaveta Instalada" as clicked, where its options follow it.
  void CheckBox10Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Esc and the title bar's close: ask to save, or leave without writing
  // (and ignore Esc), as the policy says.
  void reject() override {
    if (policy().leavesWithoutWriting) leave();
    else Save();
  }
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  QWidget* buildPrinterTab();
  QWidget* buildDatabaseTab();
  QWidget* buildPathTab(const QString& caption, QLineEdit*& edit, const QString& title, const QString& filter,
                        QLabel** picture);
  QWidget* buildTaxGrid(QWidget* parent);
  void choosePath(QLineEdit* edit, const QString& title, const QString& filter);
  void showLogo();
  bool writeSettings();
  bool postTaxRow();
  void saveTaxRows();
  void dropTaxChanges();
  void leave();
  void enableDrawerOptions(bool enabled);

  data::TDM1& dm_;
  ConfigFrmOptions options_;
  data::Dataset* tributos_;
  data::FieldBinder* binder_;
  config::ConfigValues loaded_;
  bool closing_ = false;
  QString unreadReason_;  // why the file could not be read, for the box
};

}  // namespace vexo::widgets
