#pragma once
// TVendaFrm: the sale screen ("Frente de Caixa"), where the cashier builds
// one order from the keyboard: attendant, then references or serial numbers
// with their quantities, waiting fuelings (F7), the customer (F6), then the
// payment kind, an optional discount (F12) and, for cash, the amount
// received. The order's arithmetic lives in SaleOrder; this window shows it
// and moves through the steps. Closing the order (the coupon and the
// booking) is SaleClosing's, which FecharPedido hands the order.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <optional>

#include "ilha/printer/ecf_global.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/sale_order.h"
#include "shared/data/data_module.h"

namespace vexo::retaguarda {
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

// The payment kinds of the payment list; the item index is the payment code.
enum PaymentKind { NoPayment = 0, Dinheiro = 1, Cheque = 2, Cartao = 3, Outros = 4 };

class TVendaFrm : public QDialog {
  Q_OBJECT
 public:
  explicit TVendaFrm(SaleContext context, QWidget* parent = nullptr);
  ~TVendaFrm() override;

  SaleOrder& order() { return order_; }
  const SaleContext& context() const { return context_; }
  SaleCatalog& catalog() { return *catalog_; }

  // --- published to the pickers and the closing
  void AdicionaItem();
  int LocalizaItem(const QString& reference) const { return order_.LocalizaItem(reference); }
  void Abilita();
  void Desabilita();
  void CurrencyEdit5Change();
  void FecharPedido();
  // The product picker's pick.
  void setReference(const QString& reference) { Edit1->setText(reference); }
  // The customer picker's pick; -1 with "Venda Avulso." for a walk-in sale.
  void setCustomer(int code, const QString& name);
  // The waiting-fuelings picker's pick: the row, its attendant, the total.
  void takeFueling(const WaitingFueling& fueling);
  int attendantCode() const;
  void setAttendant(int code);
  int paymentKind() const;
  // The amounts the closing reads.
  Decimal discount() const;
  Decimal received() const;
  QString statusText(int panel) const;
  // Back to the reference step with an empty order, keeping the attendant
  // (after a closed or a cancelled order).
  void resetOrder();
  // A message in the first status panel for 1.5 s, then the text before it.
  void passingMessage(const QString& text);

  QComboBox* DBLookupComboBox1;  // attendant
  QLabel *DBText1, *Label12, *Label14, *Label15, *Label1, *Label13, *Label4, *Label6;
  QWidget *Panel1, *Panel4, *Panel6, *Panel7, *Panel8, *Panel9;
  QLineEdit* Edit1;                        // reference or serial number
  retaguarda::DecimalEdit* CurrencyEdit5;  // quantity
  QLineEdit *DBEdit4, *DBEdit6;            // product name and price
  retaguarda::DecimalEdit* CurrencyEdit1;  // line subtotal
  QGroupBox* GroupBox1;                    // promotion
  QTreeWidget* ListView1;
  QComboBox* DBComboBox1;  // payment kind
  retaguarda::DecimalEdit *CurrencyEdit6, *CurrencyEdit3, *CurrencyEdit4,
      *CurrencyEdit2;  // discount, cash, change, total
  QLabel *Label9, *Label10;
  QLabel* StatusPanels[3];
  QPushButton* Button1;
  QTimer* Timer1;
  QTimer* pendingTimer_;  // retries the booking of printed sales

  // The module's state kept for the whole run.
  static QString SavedStatusText;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildLayout();
  void FormActivate();
  bool attendantKey(int key);
  bool referenceKey(int key);
  bool quantityKey(int key);
  bool paymentKey(int key);
  bool discountKey(int key);
  bool cashKey(int key);
  void locateReference();
  void removeCurrentReference();
  void startPayment();
  void showCash(bool shown);
  void backToReference();
  SaleToClose saleToClose() const;
  void cancelOrder();
  bool databaseAnswers(const QString& what);
  template <typename Picker>
  void openPicker(const QString& opening);
  void showOrder();
  void showTotal();
  void showPromotion(const SaleProduct& product, bool fromSerialUnit);
  void referenceHint();
  void setStepLabelsEnabled(bool enabled);
  void setStatus(int panel, const QString& text);

  SaleContext context_;
  std::unique_ptr<SaleCatalog> catalog_;
  std::unique_ptr<SaleClosing> closing_;
  SaleOrder order_;
  std::optional<SaleProduct> product_;  // located by the reference step
  std::optional<SerialUnit> unit_;      // the serial unit located, if any
  std::vector<Attendant> attendants_;
  Decimal totalBeforeDiscount_;
};

}  // namespace vexo::ilha
