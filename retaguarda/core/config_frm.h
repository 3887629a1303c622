#pragma once
// TConfigFrm: the back office's settings window ("Configurações"). It edits
// the point of sale's fiscal printer settings and tax codes (TRIBECF), the
// database connection, the help file, the logo and one setting of the
// forecourt monitor, and writes back only what changed.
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

#include "retaguarda/core/config_values.h"
#include "shared/data/data_module.h"
#include "shared/data/field_binder.h"

namespace vexo::retaguarda {

class TConfigFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TConfigFrm(data::TDM1& dm, QWidget* parent = nullptr);
  ~TConfigFrm() override;

  data::Dataset* DstTribECF() const { return tributos_; }
  ConfigValues fieldValues() const;
  void setFieldValues(const ConfigValues& values);
  bool taxGridUnlocked() const { return DBGrid1->isEnabled(); }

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
  QLineEdit *HelpFilePath, *LogoPath;
  QLabel* LogoImage;
  QCheckBox* EnableLogFile;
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

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override { Save(); }

 private:
  QWidget* buildPrinterTab();
  QWidget* buildDatabaseTab();
  QWidget* buildPathTab(const QString& caption, QLineEdit*& edit, const QString& title, const QString& filter,
                        QLabel** picture);
  QWidget* buildTaxGrid(QWidget* parent);
  void choosePath(QLineEdit* edit, const QString& title, const QString& filter);
  void showLogo();
  bool writeSettings();
  void dropTaxChanges();

  data::TDM1& dm_;
  data::Dataset* tributos_;
  data::FieldBinder* binder_;
  ConfigValues loaded_;
  bool closing_ = false;
};

}  // namespace vexo::retaguarda
