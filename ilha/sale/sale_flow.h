#pragma once
// The sale screen's steps and rules, without widgets: the attendant, then
// references or serial numbers with their quantities (quantity 0 removes a
// row), waiting fuelings and the customer, then the payment kind, an
// optional discount and, for cash, the amount received; what each key does
// at each step, the texts of the status panels and which parts of the
// screen are shown and open. TVendaFrm maps its keys and entries to it,
// draws what it says and runs what it asks for (a picker, the drawer, the
// closing of the order).
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/sale_order.h"

namespace vexo::ilha {

// The payment kinds of the payment list; the item index is the payment code.
enum PaymentKind { NoPayment = 0, Dinheiro = 1, Cheque = 2, Cartao = 3, Outros = 4 };

// The steps of an order; each one's entry holds the focus.
enum class SaleStep { Attendant, Reference, Quantity, Payment, Discount, Cash };

enum class SaleKey { Enter, Escape, Home, F5, F6, F7, F8, F12, Other };

// What a key asks the window to do beyond drawing the flow.
enum class SaleRequest {
  None,
  CloseWindow,
  ProductPicker,
  CustomerPicker,
  FuelingPicker,
  OpenDrawer,
  CloseOrder  // the window runs the closing, then tells closed()
};

// What the reference step found for a typed text.
struct LocatedReference {
  std::optional<SaleProduct> product;  // by REFERENCIA, or the serial unit's product
  std::optional<SerialUnit> unit;      // the serial unit whose NUM_SERIE it is
};
// Looks the reference up in the catalog; throws what the database threw.
using ReferenceLookup = std::function<LocatedReference(const QString& reference)>;

// Which parts of the screen are shown and which take input.
struct SaleScreen {
  bool attendantShown = true;      // the attendant list
  bool entryPanel = false;         // the reference and quantity panel
  bool productPanel = false;       // the located product's name, price and subtotal
  bool customerEnabled = false;    // "Cliente:" and the customer's name
  bool totalLabelEnabled = false;  // "Total:"
  bool totalEnabled = false;       // the order's total
  bool referenceEnabled = false;
  bool quantityEnabled = false;  // the quantity and the line's subtotal
  bool listEnabled = false;
  bool paymentShown = false, paymentEnabled = false;
  bool discountShown = false, discountEnabled = false;
  bool cashShown = false;  // the amount received and the change
  bool promotionShown = false;
};

class SaleFlow {
 public:
  static const QString kWalkIn;  // "Venda Avulso."

  // DrawerOnRequest: [ECF] GavetaInterv, Home opens the drawer.
  SaleFlow(ReferenceLookup lookup, bool drawerOnRequest);

  // --- the cashier's keys and entries
  SaleRequest key(SaleKey key);
  // The focus came to a step's entry (also back from a box): its hint.
  void focusEntered(SaleStep entry);
  void setReference(const QString& text);                    // typed in the reference box
  void setQuantity(const std::optional<Decimal>& quantity);  // nothing: the box is empty
  void setPaymentKind(int kind);
  void setDiscount(const std::optional<Decimal>& discount);
  void setReceived(const std::optional<Decimal>& received);
  void setAttendants(std::vector<Attendant> attendants);
  void chooseAttendantAt(int index);  // -1: none
  bool chooseAttendant(int code);     // false when the code is not listed

  // --- what the pickers and the closing bring
  void setCustomer(int code, const QString& name);
  void setPickedReference(const QString& reference) { reference_ = reference; }
  void takeFueling(const WaitingFueling& fueling);
  // The panel's text while a picker opens, then cleared, then restored.
  void pickerOpening(const QString& text);
  void pickerShown() { setStatus(0, {}); }
  void pickerClosed();
  // The order as the closing takes it.
  SaleToClose saleToClose() const;
  // Shown while the coupon prints.
  void printing() { setStatus(0, "Imprimindo Cupom Fiscal. Aguarde..."); }
  void closed(SaleClosing::Outcome outcome);
  // The passing message's time is up: the text before it comes back.
  void passingMessageEnded() { setStatus(0, SavedStatusText); }
  // A message in the first status panel for a moment, then the text before it.
  void passingMessage(const QString& text);

  // --- what the window draws
  SaleStep step() const { return step_; }
  const SaleScreen& screen() const { return screen_; }
  const SaleOrder& order() const { return order_; }
  SaleOrder& order() { return order_; }
  QString status(int panel) const { return panel >= 0 && panel < 3 ? status_[panel] : QString(); }
  void setStatus(int panel, const QString& text) { status_[panel] = text; }
  const QString& customerLabel() const { return customerLabel_; }
  const std::vector<Attendant>& attendants() const { return attendants_; }
  int attendantIndex() const { return attendantIndex_; }
  int attendantCode() const;  // -1: none chosen
  QString attendantName() const;
  const QString& reference() const { return reference_; }
  const std::optional<Decimal>& quantity() const { return quantity_; }
  int paymentKind() const { return paymentKind_; }
  const std::optional<Decimal>& discountEntry() const { return discount_; }
  const std::optional<Decimal>& received() const { return received_; }
  // The change: received - total once it covers the total (nothing while
  // the cash boxes are empty).
  std::optional<Decimal> change() const;
  // The discount closing would take: the entered one while its panel is shown.
  Decimal discount() const;
  // The located product's name, price as shown, and the line's subtotal.
  QString productName() const;
  QString productPrice() const { return productPrice_; }
  const std::optional<Decimal>& lineAmount() const { return lineAmount_; }
  const QString& promotionTitle() const { return promotionTitle_; }
  const QString& promotionText() const { return promotionText_; }

  // One-shot requests for the window, taken as it draws.
  bool takePassingMessageStart() { return std::exchange(passingStarted_, false); }
  bool takeSelectReference() { return std::exchange(selectReference_, false); }
  bool takeSelectQuantity() { return std::exchange(selectQuantity_, false); }
  bool takeRetryPending() { return std::exchange(retryPending_, false); }

  // The first panel's text to restore after a passing message or a picker.
  QString SavedStatusText;

  // --- the Part's steps, published as the screen's
  void Abilita();
  void Desabilita();
  void AdicionaItem();
  void CurrencyEdit5Change();
  void resetOrder();

 private:
  SaleRequest attendantKey(SaleKey key);
  SaleRequest referenceKey(SaleKey key);
  SaleRequest quantityKey(SaleKey key);
  SaleRequest paymentKey(SaleKey key);
  SaleRequest discountKey(SaleKey key);
  SaleRequest cashKey(SaleKey key);
  void locateReference();
  void refuseReference(const QString& text);
  void removeCurrentReference();
  void cancelOrder();
  void startPayment();
  void showCash(bool shown);
  void backToReference();
  void showPromotion(const SaleProduct& product, bool fromSerialUnit);
  void referenceHint();
  void setStepLabelsEnabled(bool enabled);
  void clearProduct();

  ReferenceLookup lookup_;
  bool drawerOnRequest_ = false;
  SaleStep step_ = SaleStep::Attendant;
  SaleScreen screen_;
  SaleOrder order_;
  QString status_[3];
  QString customerLabel_ = kWalkIn;
  std::vector<Attendant> attendants_;
  int attendantIndex_ = -1;
  QString reference_;
  std::optional<Decimal> quantity_, discount_, received_, lineAmount_;
  int paymentKind_ = NoPayment;
  std::optional<SaleProduct> product_;  // located by the reference step
  std::optional<SerialUnit> unit_;      // the serial unit located, if any
  bool productShown_ = false;           // its name and price in the product panel
  QString productPrice_;
  QString promotionTitle_ = " Promoção: ", promotionText_;
  Decimal TotalBeforeDiscount;
  bool passingStarted_ = false, selectReference_ = false, selectQuantity_ = false, retryPending_ = false;
};

}  // namespace vexo::ilha
