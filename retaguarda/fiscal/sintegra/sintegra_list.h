#pragma once
// TSIntegra_ListFrm, "Listagem :: Arquivo do SIntegra": writes the SINTEGRA
// file of one month for the registered informant. The operator picks the
// nature of the operations, the purpose of the file, the month, the output
// file and, optionally, the inventory of record 74; the run (SintegraRun)
// keeps a coloured log, shows its progress and stops on Esc or Sair. The run
// goes on a thread of its own, over a connection of its own, so the window
// answers while the file is written. The log can be
// saved as rich text; the state's validator program is started from the
// configuration file's [SINTEGRA] ValidadorPath.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <memory>

#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/sintegra/sintegra_run.h"

namespace vexo::fiscal {

// The log as rich text (RTF), with its colours.
QByteArray logAsRtf(const QTextDocument& log);

class TSIntegra_ListFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TSIntegra_ListFrm(retaguarda::ChildContext& context, QWidget* parent = nullptr);
  ~TSIntegra_ListFrm() override;

  // Where a run reads the station: by default a snapshot of the database
  // the back office's settings name, on a connection of the run's own.
  // Called when a run starts; the rows are read on the run's thread.
  using RowsFactory = std::function<std::unique_ptr<RowSource>()>;
  void setRowsFactory(RowsFactory factory) { rowsFactory_ = std::move(factory); }

  QComboBox* ComboBox2() const { return nature_; }
  QComboBox* ComboBox3() const { return purpose_; }
  QDateEdit* DateTimePicker1() const { return month_; }
  QLineEdit* Edit1() const { return target_; }
  QCheckBox* CheckBox1() const { return withInventory_; }
  QComboBox* DBLookupComboBox1() const { return inventory_; }
  QTextEdit* RichEdit1() const { return log_; }
  QPushButton* BitBtn1() const { return generate_; }
  QPushButton* BitBtn6() const { return open_; }
  QPushButton* BitBtn4() const { return saveLog_; }
  QPushButton* BitBtn2() const { return validator_; }
  QPushButton* BitBtn5() const { return exit_; }
  QFrame* Panel9() const { return progress_; }
  QLabel* Label5() const { return status_; }
  QProgressBar* ProgressBar1() const { return bar_; }
  bool running() const { return thread_ != nullptr; }

 public slots:
  void BitBtn1Click();  // the run
  void Add_Log(const QString& message, LogColour colour, int size = 10);
  void FormActivate();
  void CheckBox1Click();
  void Edit1Change();
  void RichEdit1Change();
  void BitBtn2Click();  // the validator
  void BitBtn3Click();  // the output file
  void BitBtn4Click();  // save the log
  void BitBtn5Click() { close(); }
  void BitBtn6Click();  // open the file
  void Status_Busca(int record);
  void Status_Registro(int record, int written, int failed);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void setRunning(bool running);
  void runEnded();
  // Runs the call on the window's thread, after what it has to do already.
  template <class Call>
  void post(Call call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  }

  retaguarda::ChildContext& context_;
  QTabWidget* tabs_ = nullptr;
  QGroupBox* group_ = nullptr;
  QComboBox* nature_ = nullptr;
  QComboBox* purpose_ = nullptr;
  QDateEdit* month_ = nullptr;
  QLineEdit* target_ = nullptr;
  QPushButton* locate_ = nullptr;
  QCheckBox* withInventory_ = nullptr;
  QComboBox* inventory_ = nullptr;
  QTextEdit* log_ = nullptr;
  QPushButton *generate_ = nullptr, *open_ = nullptr, *saveLog_ = nullptr, *validator_ = nullptr, *exit_ = nullptr;
  QFrame* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* bar_ = nullptr;
  RowsFactory rowsFactory_;
  std::unique_ptr<RowSource> rows_;
  std::unique_ptr<SintegraRun> run_;
  QThread* thread_ = nullptr;
  bool closeAfterRun_ = false;
};

void registerSintegraList();

}  // namespace vexo::fiscal
