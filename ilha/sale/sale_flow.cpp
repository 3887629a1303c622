/*
 * Runs the sale screen as a state machine over SaleStep. key() sends each key to the handler of
 * the current step. The handlers move step_, set the SaleScreen flags and rewrite the three status
 * panels, and they return a SaleRequest only when the window must act, such as opening a picker,
 * opening the drawer or closing the order. At the reference step the lookup finds the product,
 * Abilita opens the quantity step, and AdicionaItem or removeCurrentReference changes the order
 * before Desabilita returns to the reference step. The payment, discount and cash steps stack on
 * top of one another, Escape unwinds them in reverse, and closed() takes the closing's outcome.
 */
#include "ilha/sale/sale_flow.h"

#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

// Status texts reached from more than one step; the empty-list text is used both by Enter and by
// F8 when the order has no rows.
const QString kEmptyList = QStringLiteral("Caixa Livre, não há itens na Lista de Compras...");
const QString kValidQuantity = QStringLiteral("Informe uma Quantidade válida e tente novamente...");
const QString kAttendantHint = QStringLiteral("Selecione o Atendente e tecle <Enter>  /  <Esc> Sair");
// The quantity that Abilita starts every line with, and the only quantity a serial-numbered
// product may go on with.
const Decimal kOne = Decimal::fromInt(1);

// Grouped thousands with two decimals, used for the promotion title and for the shop product's
// promotion text.
QString money(const Decimal& d) { return text::formatNumber(d, u"###,##0.00"); }

}  // namespace

// The customer label for a sale with no picked customer; resetOrder puts it back after every
// booked or cancelled order.
const QString SaleFlow::kWalkIn = QStringLiteral("Venda Avulso.");

// The flow starts at the attendant step (step_'s default) with its hint already in the first
// panel; drawerOnRequest decides whether Home at the reference step asks for the drawer.
SaleFlow::SaleFlow(ReferenceLookup lookup, bool drawerOnRequest)
    : lookup_(std::move(lookup)), drawerOnRequest_(drawerOnRequest) {
  status_[0] = kAttendantHint;
}

// ------------------------------------------------------------------ entries

int SaleFlow::attendantCode() const {
  // Any index outside the list, including the -1 that means no choice, reads as no attendant.
  return attendantIndex_ < 0 || attendantIndex_ >= int(attendants_.size()) ? -1 : attendants_[attendantIndex_].code;
}

// attendantCode's range check runs first, so the index is never read out of range here.
QString SaleFlow::attendantName() const { return attendantCode() < 0 ? QString() : attendants_[attendantIndex_].name; }

// A new list (every activation): the attendant chosen stays, else the first.
void SaleFlow::setAttendants(std::vector<Attendant> attendants) {
  // The code is read before the list is replaced, because the same index may name someone else in
  // the new list.
  const int chosen = attendantCode();
  attendants_ = std::move(attendants);
  attendantIndex_ = -1;
  // The choice is found again by code; if that code is gone or nothing was chosen, the first entry
  // is taken, so only an empty list leaves -1.
  if (chosen >= 0) chooseAttendant(chosen);
  if (attendantIndex_ < 0 && !attendants_.empty()) attendantIndex_ = 0;
}

// An index at or past the end clears the choice; a negative index is stored as given, and
// attendantCode reads it as none.
void SaleFlow::chooseAttendantAt(int index) { attendantIndex_ = index < int(attendants_.size()) ? index : -1; }

// A linear search by code; when nothing matches, the current choice is left unchanged.
bool SaleFlow::chooseAttendant(int code) {
  for (int i = 0; i < int(attendants_.size()); ++i)
    if (attendants_[i].code == code) {
      attendantIndex_ = i;
      return true;
    }
  return false;
}

// Typing a reference puts away what the last one showed.
void SaleFlow::setReference(const QString& text) {
  reference_ = text;
  // The promotion banner, name, price and subtotal belonged to the previous reference, so they are
  // hidden until Enter locates the new one; product_ itself stays set until clearProduct runs.
  screen_.promotionShown = false;
  productShown_ = false;
  productPrice_.clear();
  lineAmount_.reset();
  // The hint depends on whether the box is now empty: Enter means close the order when it is empty
  // and look the reference up when it is not.
  referenceHint();
}

void SaleFlow::setQuantity(const std::optional<Decimal>& quantity) {
  quantity_ = quantity;
  // Recomputes the shown price and subtotal for the new quantity; an empty box clears the
  // subtotal.
  CurrencyEdit5Change();
}

// A negative kind, such as the -1 of an unselected list, becomes NoPayment.
void SaleFlow::setPaymentKind(int kind) { paymentKind_ = kind < 0 ? NoPayment : kind; }

void SaleFlow::setDiscount(const std::optional<Decimal>& discount) {
  discount_ = discount;
  // The order treats an empty entry as a zero discount, so its discount follows the box as it is
  // typed.
  order_.setDiscount(discount.value_or(Decimal()));
}

void SaleFlow::setReceived(const std::optional<Decimal>& received) { received_ = received; }

// With no amount entered there is no change; otherwise changeFor gives received minus totalDue, or
// zero when that is short. For example, 50.00 received against 42.30 due gives 7.70.
std::optional<Decimal> SaleFlow::change() const {
  if (!received_) return std::nullopt;
  return changeFor(*received_, order_.totalDue());
}

// An entered discount counts only while its panel is shown; after Escape from the discount step or
// after backToReference it reads as zero.
Decimal SaleFlow::discount() const { return screen_.discountShown ? discount_.value_or(Decimal()) : Decimal(); }

QString SaleFlow::productName() const { return productShown_ && product_ ? product_->name : QString(); }

void SaleFlow::setCustomer(int code, const QString& name) {
  order_.SaleCustomerCode = code;
  customerLabel_ = name;
}

// A fueling that carries an attendant code selects that attendant when the code is listed; a zero
// code keeps the current choice.
void SaleFlow::takeFueling(const WaitingFueling& fueling) {
  if (fueling.attendant != 0) chooseAttendant(fueling.attendant);
  order_.addFueling(fueling);
}

void SaleFlow::pickerOpening(const QString& text) {
  // SavedStatusText is the same slot that passingMessage saves into, so whichever saves last
  // decides what is restored.
  SavedStatusText = status_[0];
  status_[0] = text;
}

void SaleFlow::pickerClosed() { status_[0] = SavedStatusText; }

void SaleFlow::passingMessage(const QString& text) {
  // Repeating the text that is already shown does nothing, so the saved text remains the one from
  // before the first showing.
  if (status_[0] == text) return;
  SavedStatusText = status_[0];
  status_[0] = text;
  // The window picks this up through takePassingMessageStart, and it later calls
  // passingMessageEnded to restore the saved text.
  passingStarted_ = true;
}

// The received amount becomes zero when nothing was entered; discountShown tells the closing
// whether the entered discount applies.
SaleToClose SaleFlow::saleToClose() const {
  return {order_,
          attendantCode(),
          attendantName(),
          paymentKind_,
          customerLabel_,
          screen_.discountShown,
          received_.value_or(Decimal())};
}

void SaleFlow::closed(SaleClosing::Outcome outcome) {
  switch (outcome) {
    case SaleClosing::Outcome::Booked:
      // A booked sale clears the rows, the discount and the customer, then reopens the entries at
      // the reference step.
      resetOrder();
      break;
    case SaleClosing::Outcome::PrintedNotBooked:
      resetOrder();  // the sale is kept in its reservation
      // A one-shot flag that the window reads once through takeRetryPending.
      retryPending_ = true;
      break;
    case SaleClosing::Outcome::NotConfirmed:
      break;  // back to the entry that asked for the closing
    case SaleClosing::Outcome::Refused:
    case SaleClosing::Outcome::NotPrinted:
      backToReference();  // the order stays, for the cashier to close again or cancel
      break;
    case SaleClosing::Outcome::Offline:
      backToReference();
      passingMessage(kDatabaseAway);  // the order stays
      break;
  }
}

// --------------------------------------------------------------------- keys

SaleRequest SaleFlow::key(SaleKey key) {
  // Each key goes to the handler of the step that holds the focus; the trailing None only covers a
  // step_ outside the enum.
  switch (step_) {
    case SaleStep::Attendant:
      return attendantKey(key);
    case SaleStep::Reference:
      return referenceKey(key);
    case SaleStep::Quantity:
      return quantityKey(key);
    case SaleStep::Payment:
      return paymentKey(key);
    case SaleStep::Discount:
      return discountKey(key);
    case SaleStep::Cash:
      return cashKey(key);
  }
  return SaleRequest::None;
}

void SaleFlow::focusEntered(SaleStep entry) {
  // The attendant and quantity steps get no hint here: the constructor or Escape at the reference
  // step writes the first, and Abilita writes the second.
  switch (entry) {
    case SaleStep::Reference:
      referenceHint();
      break;
    case SaleStep::Payment:
      setStatus(0, "Selecione a Forma de Pagamento e tecle <Enter>  /  <F12> Efetuar Desconto");
      break;
    case SaleStep::Discount:
      setStatus(0, "Indique o \"Valor Total\" do Desconto  /  <Esc> para Voltar");
      break;
    case SaleStep::Cash:
      setStatus(0, "Indique o valor recebido em dinheiro  /  <Enter> Fechar o pedido  /  <Esc> Voltar");
      break;
    default:
      break;
  }
}

SaleRequest SaleFlow::attendantKey(SaleKey key) {
  // Escape at the attendant step is the only key in the flow that asks for the window to close.
  if (key == SaleKey::Escape) return SaleRequest::CloseWindow;
  if (key != SaleKey::Enter) return SaleRequest::None;
  if (attendantCode() < 0) {
    passingMessage("Selecione o Atendente e tente novamente...");
    return SaleRequest::None;
  }
  // Hides the attendant list and enables the entry, product, customer and total parts; Desabilita
  // then moves to the reference step.
  screen_.attendantShown = false;
  setStepLabelsEnabled(true);
  Desabilita();
  return SaleRequest::None;
}

SaleRequest SaleFlow::referenceKey(SaleKey key) {
  switch (key) {
    case SaleKey::Home:
      // Home asks for the drawer only when the flow was built with drawerOnRequest.
      return drawerOnRequest_ ? SaleRequest::OpenDrawer : SaleRequest::None;
    case SaleKey::Escape:
      // Going back to the attendant step is refused while the order has rows. With an empty order,
      // it hides the list, shows the attendant list again, clears the reference and the third
      // panel, and disables the step labels.
      if (!order_.isEmpty()) {
        passingMessage("Cancele o pedido e tente novamente...  /  <F8> Cancela Pedido");
        return SaleRequest::None;
      }
      screen_.listEnabled = false;
      screen_.attendantShown = true;
      reference_.clear();
      setStepLabelsEnabled(false);
      setStatus(2, {});
      step_ = SaleStep::Attendant;
      setStatus(0, kAttendantHint);
      return SaleRequest::None;
    case SaleKey::F5:
      return SaleRequest::ProductPicker;
    case SaleKey::F6:
      return SaleRequest::CustomerPicker;
    case SaleKey::F7:
      return SaleRequest::FuelingPicker;
    case SaleKey::F8:
      cancelOrder();
      return SaleRequest::None;
    case SaleKey::Enter:
      // Enter with text in the box looks that reference up. With an empty box, it moves to
      // payment, or shows the empty-list message when there is nothing to pay.
      if (!reference_.isEmpty()) locateReference();
      else if (order_.isEmpty()) passingMessage(kEmptyList);
      else startPayment();
      return SaleRequest::None;
    default:
      return SaleRequest::None;
  }
}

void SaleFlow::cancelOrder() {
  if (order_.isEmpty()) {
    passingMessage(kEmptyList);
    return;
  }
  // The confirmation defaults to No, and any answer but Yes leaves the order untouched.
  if (ui::prompt().ask("Atenção", "Tem certeza que deseja Cancelar o Pedido?", Buttons::YesNo, Answer::No,
                       Icon::Question) != Answer::Yes)
    return;
  setStatus(0, "Cancelando pedido. Aguarde...");
  // The busy cursor lasts until the method returns, which covers resetOrder.
  ui::BusyCursor busy;
  resetOrder();
}

void SaleFlow::resetOrder() {
  // clear() empties the rows, zeroes the discount and sets the customer code to -1, so the label
  // is reset to match.
  order_.clear();
  customerLabel_ = kWalkIn;
  backToReference();
}

// The payment panels put away and the entries open again, at the reference
// step: the end of every closing, booked or not.
void SaleFlow::backToReference() {
  productShown_ = false;
  discount_.reset();
  received_.reset();
  // The order drops its discount as well, and every payment panel and payment entry is closed
  // before Desabilita returns to the reference step.
  order_.setDiscount({});
  paymentKind_ = NoPayment;
  screen_.paymentEnabled = screen_.paymentShown = false;
  screen_.discountEnabled = screen_.discountShown = false;
  showCash(false);
  setStepLabelsEnabled(true);
  Desabilita();
}

void SaleFlow::refuseReference(const QString& text) {
  setStatus(0, {});
  productShown_ = false;
  productPrice_.clear();
  // The message box is modal. Afterwards selectReference_ asks the window to select the box's text
  // so the cashier can type over it.
  ui::prompt().message("Atenção", text, Icon::Information);
  selectReference_ = true;
  referenceHint();
}

void SaleFlow::locateReference() {
  ui::BusyCursor busy;
  setStatus(0, "Localizando Produto. Aguarde...");
  LocatedReference found;
  try {
    // The lookup may throw. In that case the hint comes back, and the database-away message is
    // shown only when tellDatabaseFailure returns false.
    found = lookup_(reference_);
  } catch (const std::exception& e) {
    setStatus(0, {});
    referenceHint();
    if (!tellDatabaseFailure("Localizar produto \"" + reference_ + "\"", e)) passingMessage(kDatabaseAway);
    return;
  }
  // Three outcomes follow: a product found by its reference with no unit, a serial unit together
  // with its product, or neither.
  if (found.product && !found.unit) {
    // A product that sells only by serial number cannot be sold by its reference; the cashier has
    // to type one unit's number instead.
    if (found.product->serialOnly()) {
      refuseReference(
          "Essa Referencia é de um Produto que Trabalha com Nº de Série\nTente Novamente Digitanto um Nº de "
          "Série Refêrente a esse Produto.");
      return;
    }
    product_ = found.product;
    // Clearing unit_ makes AdicionaItem add by quantity instead of as a serial unit.
    unit_.reset();
    Abilita();
    showPromotion(*product_, false);
    return;
  }
  // With unit_ set, AdicionaItem calls addSerialUnit, which always adds exactly one unit whatever
  // the quantity box holds.
  if (found.unit && found.product) {
    product_ = found.product;
    unit_ = found.unit;
    Abilita();
    showPromotion(*product_, true);
    CurrencyEdit5Change();
    return;
  }
  // Reached when nothing was found, and also when a unit came back without its product.
  refuseReference(
      "Referência de Produto não encontrada, produto não cadastrado...\nDigite outra referência e tente "
      "novamente ou Pressione <F5> para Procurar Produtos");
}

void SaleFlow::showPromotion(const SaleProduct& p, bool fromSerialUnit) {
  // Without a positive promotion quantity and price, nothing changes and promotionShown stays
  // false, as Desabilita or setReference left it.
  if (!p.hasPromotion()) return;
  const Decimal q = *p.promoQuantity, price = *p.promoPrice;
  // A serial unit gets the compact text; a shop product also gets a title priced at one unit. For
  // example, with promotion 3 at 9.50 and list 10.00 the text is "3.00 x 9.50 = 28.50" and the
  // title is " Promoção: 1 x 10.00 = 10.00 ". The title is left unchanged for serial units.
  if (fromSerialUnit) {
    promotionText_ = text::formatGeneral(q) + " x " + text::formatNumber(price, u"0.00") + " = " +
                     text::formatNumber(price * q, u"0.00");
  } else {
    promotionText_ = money(q) + " x " + money(price) + " = " + money(price * q);
    promotionTitle_ = " Promoção: 1 x " + money(p.listPrice) + " = " + money(p.listPrice) + " ";
  }
  screen_.promotionShown = true;
}

void SaleFlow::clearProduct() {
  productShown_ = false;
  productPrice_.clear();
  product_.reset();
  unit_.reset();
}

// The reference step.
void SaleFlow::Desabilita() {
  // The list and the total take input only when the order has rows, and the third panel gets its
  // empty-order text only then. The quantity, the subtotal and the located product are cleared
  // every time.
  screen_.promotionShown = false;
  screen_.listEnabled = !order_.isEmpty();
  screen_.totalEnabled = !order_.isEmpty();
  setStatus(2, order_.isEmpty() ? "Caixa Livre" : QString());
  lineAmount_.reset();
  quantity_.reset();
  screen_.quantityEnabled = false;
  clearProduct();
  screen_.referenceEnabled = true;
  step_ = SaleStep::Reference;
  referenceHint();
}

void SaleFlow::referenceHint() {
  const QString keys = "<F5> Produto  /  <F6> Cliente  /  <F7> Abastecimento  /  ";
  // An empty order offers Escape back to the attendant step. A non-empty order with an empty box
  // offers F8 and Enter to close. With a reference typed, Enter looks it up, so only F8 is added.
  if (order_.isEmpty()) setStatus(0, keys + "<Esc> Voltar");
  else if (reference_.isEmpty()) setStatus(0, keys + "<F8> Cancela Pedido  /  <Enter> Fechar Pedido");
  else setStatus(0, keys + "<F8> Cancela Pedido");
}

// The quantity step.
void SaleFlow::Abilita() {
  // Needs product_ set. The list is closed while a line is edited, the quantity starts at 1, and
  // selectQuantity_ asks the window to select it.
  setStatus(0, {});
  productShown_ = true;
  // Shows the list price first; the CurrencyEdit5Change call below replaces it with the line price
  // for quantity 1.
  productPrice_ = text::formatNumber(product_->listPrice, u",0.000");
  screen_.referenceEnabled = false;
  screen_.quantityEnabled = true;
  screen_.listEnabled = false;
  quantity_ = kOne;
  selectQuantity_ = true;
  step_ = SaleStep::Quantity;
  CurrencyEdit5Change();
  setStatus(0, order_.isEmpty() ? "Indique a Quantidade e tecle <Enter>  /  <Esc> Voltar"
                                : "Indique a Quantidade e tecle <Enter>  /  <0> Excluir produto da lista   /  <Esc> "
                                  "Voltar");
}

void SaleFlow::CurrencyEdit5Change() {
  // With no product or no quantity, only the subtotal is cleared and the shown price keeps its
  // last text.
  if (!product_ || !quantity_) {
    lineAmount_.reset();
    return;
  }
  // Uses the same SaleOrder rules that a new row is stored with. For example, list 10.00 with
  // promotion 3 at 9.00 gives 9.000 and 27.00 at quantity 3, and 10.000 and 20.00 at quantity 2.
  productPrice_ = text::formatNumber(SaleOrder::linePrice(*product_, *quantity_), u",0.000");
  lineAmount_ = SaleOrder::lineAmount(*product_, *quantity_);
}

SaleRequest SaleFlow::quantityKey(SaleKey key) {
  if (key == SaleKey::Escape) {
    Desabilita();
    return SaleRequest::None;
  }
  // Enter does nothing when no product has been located.
  if (key != SaleKey::Enter || !product_) return SaleRequest::None;
  // A serial-numbered product goes on with the quantity forced back to 1 after the message,
  // instead of being refused.
  if (product_->enableNumSerie == 1 && quantity_.value_or(Decimal()) != kOne) {
    ui::prompt().message("Atenção", "Só Pode ser vendido um Produto com Nº de Série de cada vez.", Icon::Information);
    quantity_ = kOne;
    CurrencyEdit5Change();  // the line goes on with the one unit
  }
  // An empty quantity is refused. So is a positive one whose subtotal cuts to zero: 0.001 at 1.00
  // gives 0.001, which cuts to 0.00.
  if (!quantity_) {
    passingMessage(kValidQuantity);
  } else if (!quantity_->isZero()) {
    if (!lineAmount_.value_or(Decimal()).isZero()) AdicionaItem();
    else passingMessage(kValidQuantity);
  } else {
    // A quantity of zero removes the listed row whose caption equals the typed reference.
    removeCurrentReference();
  }
  return SaleRequest::None;
}

void SaleFlow::removeCurrentReference() {
  // Only non-fuel rows are searched, and the first one whose caption equals the box's text is
  // taken.
  const int index = order_.LocalizaItem(reference_);
  if (index < 0) {
    ui::prompt().message("Atenção",
                         "Impossível excluir produto: Referência de produto não encontrada na lista de compras...",
                         Icon::Information);
    // On a miss, the flow stays at the quantity step with its box selected again; a No answer
    // below also stays there.
    selectQuantity_ = true;
    return;
  }
  if (ui::prompt().ask("Atenção", "Deseja excluir item da lista de compras?", Buttons::YesNo, Answer::No,
                       Icon::Question) != Answer::Yes)
    return;
  setStatus(0, "Excluindo produto \"" + reference_ + "\" da lista. Aguarde...");
  ui::BusyCursor busy;
  order_.removeAt(index);
  reference_.clear();
  // The box is cleared before Desabilita, so the reference hint offers Enter to close the order.
  Desabilita();
}

void SaleFlow::AdicionaItem() {
  if (!product_) return;
  const Decimal quantity = quantity_.value_or(Decimal());
  setStatus(0, "Adicionando produto \"" + reference_ + "\" x \"" + text::formatNumber(quantity, u",0.000") +
                   "\" à lista. Aguarde...");
  ui::BusyCursor busy;
  // A located serial unit is added as one unit; otherwise addProduct merges the quantity into a
  // row with the same reference.
  const auto added = unit_ ? order_.addSerialUnit(*product_, *unit_) : order_.addProduct(*product_, quantity);
  if (added == SaleOrder::Added::SerialAlreadyListed)
    ui::prompt().message("Atenção", "Esse Nº de Série já está na lista de Venda.", Icon::Information);
  // Whether the row was added, merged or refused as a duplicate serial, the box is cleared and the
  // flow returns to the reference step.
  reference_.clear();
  Desabilita();
}

// ------------------------------------------------------------------ payment

void SaleFlow::startPayment() {
  // The undiscounted total is kept here, so that checkDiscount compares against it however the
  // order's discount changes afterwards.
  TotalBeforeDiscount = order_.total();
  screen_.listEnabled = false;
  screen_.paymentEnabled = screen_.paymentShown = true;
  // The entry and product panels are hidden while the payment panels are open; Escape at this step
  // brings them back.
  screen_.entryPanel = false;
  screen_.productPanel = false;
  step_ = SaleStep::Payment;
  focusEntered(SaleStep::Payment);
}

void SaleFlow::showCash(bool shown) { screen_.cashShown = shown; }

SaleRequest SaleFlow::paymentKey(SaleKey key) {
  switch (key) {
    case SaleKey::Escape:
      paymentKind_ = NoPayment;
      screen_.paymentEnabled = screen_.paymentShown = false;
      screen_.entryPanel = screen_.productPanel = true;
      screen_.referenceEnabled = true;
      step_ = SaleStep::Reference;
      referenceHint();
      return SaleRequest::None;
    case SaleKey::F12:
      // A discount can only be entered after a payment kind is chosen.
      if (paymentKind_ == NoPayment) {
        ui::prompt().message("Atenção.",
                             "Para efetuar um Desconto sobre Pedido:\nSelecione primeiramente a forma de pagamento e "
                             "então pressione <F12>.",
                             Icon::Information);
        return SaleRequest::None;
      }
      screen_.paymentEnabled = false;
      screen_.discountEnabled = screen_.discountShown = true;
      step_ = SaleStep::Discount;
      focusEntered(step_);
      return SaleRequest::None;
    case SaleKey::Enter:
      if (paymentKind_ == NoPayment) {
        passingMessage("Selecione a forma de pagamento e tente novamente...");
        return SaleRequest::None;
      }
      // Only cash needs the amount received; any other kind asks the window to close the order at
      // once.
      if (paymentKind_ != Dinheiro) return SaleRequest::CloseOrder;
      showCash(true);
      screen_.paymentEnabled = false;
      step_ = SaleStep::Cash;
      focusEntered(step_);
      return SaleRequest::None;
    default:
      return SaleRequest::None;
  }
}

SaleRequest SaleFlow::discountKey(SaleKey key) {
  if (key == SaleKey::Escape) {
    // Clears the discount in both the flow and the order before going back to the payment list.
    setDiscount(std::nullopt);
    screen_.discountEnabled = screen_.discountShown = false;
    screen_.paymentEnabled = true;
    step_ = SaleStep::Payment;
    focusEntered(step_);
    return SaleRequest::None;
  }
  if (key != SaleKey::Enter) return SaleRequest::None;
  // The check uses the total taken at startPayment. With 100.00, a discount of 100.00 is
  // NotBelowTotal, 99.99 is Ok, and zero or an empty box is NotPositive.
  switch (checkDiscount(TotalBeforeDiscount, discount_.value_or(Decimal()))) {
    case DiscountCheck::NotPositive:
      setStatus(0, "Valor do DESCONTO não pode ser igual a 0 (zero).");
      return SaleRequest::None;
    case DiscountCheck::NotBelowTotal:
      setStatus(0, "Valor do DESCONTO deve ser menor que valor TOTAL.");
      return SaleRequest::None;
    case DiscountCheck::Ok:
      break;
  }
  // Non-cash kinds close with the discount applied; cash goes on to the amount received.
  if (paymentKind_ != Dinheiro) return SaleRequest::CloseOrder;
  showCash(true);
  screen_.discountEnabled = false;
  step_ = SaleStep::Cash;
  focusEntered(step_);
  return SaleRequest::None;
}

SaleRequest SaleFlow::cashKey(SaleKey key) {
  if (key == SaleKey::Escape) {
    received_.reset();
    showCash(false);
    // Escape goes back to the discount step when its panel is shown, otherwise to the payment
    // list, and clears the amount received.
    if (screen_.discountShown) {
      screen_.discountEnabled = true;
      step_ = SaleStep::Discount;
    } else {
      screen_.paymentEnabled = true;
      step_ = SaleStep::Payment;
    }
    focusEntered(step_);
    return SaleRequest::None;
  }
  // Enter does nothing while the amount is empty or zero.
  if (key != SaleKey::Enter || received_.value_or(Decimal()).isZero()) return SaleRequest::None;
  // Compared against totalDue, which already takes the discount off. For example, 40.00 received
  // against 42.30 due shows the message and keeps the cash step.
  if (cashCovers(*received_, order_.totalDue())) return SaleRequest::CloseOrder;
  passingMessage("Valor pago deve ser maior que o valor total do pedido");
  return SaleRequest::None;
}

void SaleFlow::setStepLabelsEnabled(bool enabled) {
  // The one switch for the panels and totals that the attendant step hides and the reference step
  // opens.
  screen_.entryPanel = screen_.productPanel = screen_.customerEnabled = screen_.totalLabelEnabled =
      screen_.totalEnabled = enabled;
}

}  // namespace vexo::ilha
