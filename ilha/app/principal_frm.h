#pragma once
// TPrincipalFrm: the island's main window. Its only job is to give access
// to the sale window, the printer commands (through the dispatcher), the
// settings window, the calculator, help and the about box. When it is
// created it reads the point-of-sale settings and starts the printer
// driver; when it is shown it tells whether the cash session is open and
// offers the printer items of the configured model.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>

#include "ilha/app/island_settings.h"
#include "ilha/printer/ecf_global.h"
#include "shared/data/data_module.h"

namespace vexo::ilha {

struct ClosingSetup;
struct SaleContext;

// Builds the dispatcher of the configured model with its drivers.
using DispatcherFactory = std::function<std::unique_ptr<PrinterDispatcher>(const PrinterSettings&)>;
std::unique_ptr<PrinterDispatcher> makePrinterDispatcher(const PrinterSettings& settings);

class TPrincipalFrm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TPrincipalFrm(data::TDM1& dm, DispatcherFactory dispatcher = makePrinterDispatcher,
                         QWidget* parent = nullptr);
  ~TPrincipalFrm() override;

  const IslandSettings& settings() const { return settings_; }
  PrinterDispatcher& dispatcher() { return *dispatcher_; }
  data::TDM1& DM1() { return dm_; }
  QString LogoLabel() const { return logoLabel_->text(); }
  QString statusText(int panel) const;
  void setStatusText(int panel, const QString& text);
  // A menu item by its handler name ("LeituraX1", "ConfigMnu"), or null.
  QAction* menuAction(const QString& name) const;
  QToolButton* vendasButton() const { return vendasButton_; }
  bool hasBackground() const { return hasBackground_; }
  // What the sale window gets from this window (Vendas opens it with it).
  SaleContext saleContext();

 public slots:
  // The settings of the run, then the printer driver's start.
  void LoadDefaultIniVars();
  void ModuloVendasMnuClick();
  void ConfigMnuClick();
  void IniciodeDiaClick();
  void LeituraX1Click();
  void CancelaltimoCupom1Click();
  void FecharClick() { close(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  ClosingSetup closingSetup();
  void buildMenus();
  void buildPrinterMenu(QMenu* menu);
  void buildToolBar();
  void buildSidePanel(QWidget* parent);
  void buildStatusBar();
  QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key = {},
                   std::function<void()> run = {});
  // Shows the text in panel 0 while the printer works, then restores it.
  void sendToPrinter(const QString& text, const std::function<void()>& operation);
  void settleBeforeDocument();
  bool documentRefused(const QString& what);

  data::TDM1& dm_;
  DispatcherFactory makeDispatcher_;
  std::unique_ptr<PrinterDispatcher> dispatcher_;
  IslandSettings settings_;
  QLabel* logoLabel_;
  QLabel* panels_[3];
  QToolButton* vendasButton_ = nullptr;
  std::map<QString, QAction*> items_;  // by lower-case handler name
  bool shown_ = false;
  bool hasBackground_ = false;
};

}  // namespace vexo::ilha
