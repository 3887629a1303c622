#pragma once
// TVendaFrm: the sale screen ("Frente de Caixa"), where the cashier builds
// one order from the keyboard: attendant, then references or serial numbers
// with their quantities, waiting fuelings (F7), the customer (F6), then the
// payment kind, an optional discount (F12) and, for cash, the amount
// received. The steps and rules are SaleFlow's and the order's arithmetic
// SaleOrder's: this window maps its keys and entries to the flow, draws
// what it says and runs what it asks for. Closing the order (the coupon and
// the booking) is SaleClosing's, which FecharPedido hands the order.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "ilha/printer/ecf_global.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/sale_flow.h"
#include "ilha/sale/sale_order.h"
#include "shared/data/data_module.h"

namespace vexo::widgets {
class DecimalEdit;
}

namespace vexo::ilha {

class TVendaFrm;

// What the sale screen gets from the main window.
struct SaleContext {
  data::TDM1* dm = nullptr;
  PrinterDispatcher* dispatcher = nullptr;
  QString defaultTaxName = "T01";  // [ECF] DefTNome
  int codPdv = 0;                  // [ECF] CodPDV
  QString logoText;                // the main window's logo label
  // The main window's "C&ancela Último Cupom" and "Leitura &X".
  std::function<void()> cancelLastCoupon, readingX;
  // The printers' pauses between commands (a plain sleep by default).
  std::function<void(int milliseconds)> pause;
};

class TVendaFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TVendaFrm(SaleContext context, QWidget* parent = nullptr);
  ~TVendaFrm() override;

  SaleOrder& order() { return flow_->order(); }
  SaleFlow& flow() { return *flow_; }
  const SaleContext& context() const { return context_; }
  SaleCatalog& catalog() { return *catalog_; }

  // --- published to the pickers and the closing
  int LocalizaItem(const QString& reference) const { return flow_->order().LocalizaItem(reference); }
  void FecharPedido();
  // The product picker's pick.
  void setReference(const QString& reference);
  // The customer picker's pick; -1 with "Venda Avulso." for a walk-in sale.
  void setCustomer(int code, const QString& name);
  // The waiting-fuelings picker's pick: the row, its attendant, the total.
  void takeFueling(const WaitingFueling& fueling);
  int attendantCode() const { return flow_->attendantCode(); }
  int paymentKind() const { return flow_->paymentKind(); }
  // The amounts the closing reads.
  Decimal discount() const { return flow_->discount(); }
  Decimal received() const { return flow_->received().value_or(Decimal()); }
  QString statusText(int panel) const;

  QComboBox* DBLookupComboBox1;  // attendant
  QLabel *DBText1, *Label12, *Label14, *Label15, *Label1, *Label13, *Label4, *Label6;
  QWidget *Panel1, *Panel4, *Panel6, *Panel7, *Panel8, *Panel9;
  QLineEdit* Edit1;                     // reference or serial number
  widgets::DecimalEdit* CurrencyEdit5;  // quantity
  QLineEdit *DBEdit4, *DBEdit6;         // product name and price
  widgets::DecimalEdit* CurrencyEdit1;  // line subtotal
  QGroupBox* GroupBox1;                 // promotion
  QTreeWidget* ListView1;
  QComboBox* DBComboBox1;  // payment kind
  widgets::DecimalEdit *CurrencyEdit6, *CurrencyEdit3, *CurrencyEdit4,
      *CurrencyEdit2;  // discount, cash, change, total
  QLabel *Label9, *Label10;
  QLabel* StatusPanels[3];
  QPushButton* Button1;

  // How often printed sales whose booking failed are tried again (5 s).
  void setPendingRetryInterval(std::chrono::milliseconds interval) { pendingTimer_->setInterval(interval); }

 signals:
  // Each retry of the booking of printed sales; `settled` once none is left.
  void pendingSalesRetried(bool settled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTimer* Timer1;         // the passing message's time
  QTimer* pendingTimer_;  // retries the booking of printed sales

  void buildLayout();
  void FormActivate();
  void run(SaleRequest request);
  template <typename Picker>
  void openPicker(const QString& opening);
  bool databaseAnswers(const QString& what);
  // Shows what the flow says: the steps' panels, entries, the list, the
  // status panels and the focus; then starts what it asked to start.
  void draw();
  void drawList();
  void drawEntries();
  void drawStatus();
  void showValue(widgets::DecimalEdit* edit, const std::optional<Decimal>& value);
  QWidget* entryOf(SaleStep step) const;

  SaleContext context_;
  std::unique_ptr<SaleCatalog> catalog_;
  std::unique_ptr<SaleClosing> closing_;
  std::unique_ptr<SaleFlow> flow_;
  int attendantsDrawn_ = -1;  // the attendant list the combo box holds (its size), -1 none yet
  bool drawing_ = false;
  std::map<const QWidget*, std::optional<Decimal>> drawnValues_;  // what each entry was last given
};

}  // namespace vexo::ilha
