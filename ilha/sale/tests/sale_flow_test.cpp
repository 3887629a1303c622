// The sale screen's steps and rules without a window: each rule as a key
// sequence against SaleFlow, over a catalog of a few products.
#include "ilha/sale/sale_flow.h"

#include <gtest/gtest.h>

#include <map>

#include "shared/testing/recording_prompt.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;

namespace {

// Uses the parsed value without checking it, so every literal passed here is written with a dot
// separator, such as "25.90", unlike the comma form that the key sequences use.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// Fills only what the cases read. A nonzero serial marks a product sold by serial number. taxCode
// is 1 for every catalog product, which lets the fueling test tell its row apart by tax code 2.
// The name becomes "Produto 789" for reference 789.
SaleProduct product(int code, const char* reference, const char* price, int serial = 0) {
  SaleProduct p;
  p.code = code;
  p.reference = reference;
  p.name = QString("Produto ") + reference;
  p.listPrice = dec(price);
  p.enableNumSerie = serial;
  p.taxCode = 1;
  return p;
}

// 789 oil at 25,90; BAL sweets at 0,50; PRM at 10,00, or 9,00 from 3; CEL sold by serial number
// (unit SN-1); RAD by serial number, 100,00, or 80,00 each from 2 units.
LocatedReference lookUp(const QString& reference) {
  // The catalog is rebuilt on every lookup. PRM's threshold of 3 and RAD's threshold of 2 are what
  // the promotion cases cross: 2 × 10,00 = 20,00 below the threshold, and 3 × 9,00 = 27,00 at it.
  SaleProduct promo = product(30, "PRM", "10.00");
  promo.promoQuantity = dec("3");
  promo.promoPrice = dec("9.00");
  SaleProduct radio = product(40, "RAD", "100.00", 1);
  radio.promoQuantity = dec("2");
  radio.promoPrice = dec("80.00");
  const std::map<QString, SaleProduct> products{{"789", product(10, "789", "25.90")},
                                                {"BAL", product(11, "BAL", "0.50")},
                                                {"PRM", promo},
                                                {"CEL", product(20, "CEL", "199.00", 1)},
                                                {"RAD", radio}};
  // A product reference matches first and carries no unit. This is why typing "CEL" itself is
  // refused as a serial-numbered product's reference, while "SN-1" is accepted.
  if (auto p = products.find(reference); p != products.end()) return {p->second, std::nullopt};
  // RD-1 and RD-2 are two units of the same product. Listing both reaches RAD's threshold of 2,
  // giving 2 × 80,00 = 160,00 over two rows.
  const std::map<QString, QString> units{{"SN-1", "CEL"}, {"RD-1", "RAD"}, {"RD-2", "RAD"}};
  if (auto u = units.find(reference); u != units.end()) {
    SerialUnit unit;
    unit.number = reference;
    // at() only ever sees keys that the units map names, and each of them is a catalog key.
    unit.productCode = products.at(u->second).code;
    return {products.at(u->second), unit};
  }
  // A default-constructed result is how an unknown reference such as "XYZ" reaches the flow, which
  // then refuses it as not registered.
  return {};
}

// A key sequence: "enter", "esc", "home", "f5" ... "f12", "ref:789" (typed
// in the reference box), "qty:1,5" ("qty:" empties it), "pay:1", "disc:10",
// "cash:300", "yes" (the next question's answer), "customer:5".
struct Case {
  // Passed to SCOPED_TRACE, so a failing expectation names the rule it belongs to.
  const char* rule;
  std::vector<const char*> keys;
  // The step the flow must be at after the last key. This is always checked.
  SaleStep step;
  const char* status = nullptr;  // the first panel's text after the last key
  const char* total = nullptr;   // the total due
  // -1 leaves the row count unchecked. Null status, total or box likewise skip their checks.
  int rows = -1;
  // Defaults to None, so a case that omits it expects the last named key to ask for nothing.
  SaleRequest request = SaleRequest::None;  // what the last key asked for
  const char* box = nullptr;                // the start of the last box
};

// The prompt is shared by every case in a test body. The run loop therefore clears its recorded
// boxes and queued answers before each case.
class SaleFlowRules : public ::testing::Test {
 protected:
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};

  // drawerOnRequest defaults to false, which is why Home requests nothing in the cases. Ana, code
  // 1, is listed first; the closing checks expect attendant 1 and "Ana" without any key choosing
  // her.
  static std::unique_ptr<SaleFlow> newFlow(bool drawerOnRequest = false) {
    auto flow = std::make_unique<SaleFlow>(lookUp, drawerOnRequest);
    flow->setAttendants({{1, "Ana"}, {2, "Bruno"}});
    return flow;
  }

  // Returns the request of the last named key only. Text keys such as "cash:30" leave it as it
  // was, so a sequence ending in a text key reports what its last Enter or F-key asked for.
  SaleRequest play(SaleFlow& flow, const std::vector<const char*>& keys) {
    static const std::map<QString, SaleKey> named{
        {"enter", SaleKey::Enter}, {"esc", SaleKey::Escape}, {"home", SaleKey::Home}, {"f5", SaleKey::F5},
        {"f6", SaleKey::F6},       {"f7", SaleKey::F7},      {"f8", SaleKey::F8},     {"f12", SaleKey::F12}};
    SaleRequest request = SaleRequest::None;
    for (const char* k : keys) {
      const QString key = k;
      // The text after the first colon. It is empty for named keys and for "qty:", which is what
      // lets "qty:" empty the box.
      const QString value = key.section(':', 1);
      // An empty value gives nullopt rather than zero, so an empty box and a typed 0 reach the
      // flow differently. The comma becomes a dot before parsing, so "1,255" parses as 1.255.
      const auto amount = [&]() -> std::optional<Decimal> {
        if (value.isEmpty()) return std::nullopt;
        return Decimal::parse(QString(value).replace(',', '.').toStdString());
      };
      // "yes" only queues an answer; it presses nothing. It must therefore come before the key
      // whose question it answers, as in "qty:0", "yes", "enter". A case with no queued answer,
      // like "keeps the row on No", expects the question to be answered No.
      if (named.count(key)) request = flow.key(named.at(key));
      else if (key.startsWith("ref:")) flow.setReference(value);
      else if (key.startsWith("qty:")) flow.setQuantity(amount());
      else if (key.startsWith("pay:")) flow.setPaymentKind(value.toInt());
      else if (key.startsWith("disc:")) flow.setDiscount(amount());
      else if (key.startsWith("cash:")) flow.setReceived(amount());
      else if (key == "yes") prompt.answers.push_back(Answer::Yes);
      else if (key.startsWith("customer:")) flow.setCustomer(value.toInt(), "Cliente " + value);
      else ADD_FAILURE() << "unknown key " << k;
    }
    // The last request seen, or None if no named key asked for anything.
    return request;
  }
};

// Expected both for Enter on an empty reference and for F8 while nothing is listed.
const char* const kEmptyList = "Caixa Livre, não há itens na Lista de Compras...";

TEST_F(SaleFlowRules, EachRuleOfTheFlowAsAKeySequence) {
  // Worked totals, cut to the cent. 1,5 × 25,90 = 38,85. Merging 1,5 and 1,255 gives 2,755, and
  // 2,755 × 25,90 = 71,3545, cut to 71,35. 0,001 × 0,50 = 0,0005 cuts to 0,00, so that line is
  // refused as 0. A discount of 0,90 leaves 25,90 − 0,90 = 25,00, and a discount of 1 leaves
  // 24,90. Twenty in cash is below 25,90 and is refused, while 30 closes the order.
  const std::vector<Case> cases = {
      {"the attendant chosen opens the reference step",
       {"enter"},
       SaleStep::Reference,
       "<F5> Produto  /  <F6> Cliente  /  <F7> Abastecimento  /  <Esc> Voltar",
       "0",
       0},
      {"Esc at the attendant closes the window",
       {"esc"},
       SaleStep::Attendant,
       nullptr,
       nullptr,
       -1,
       SaleRequest::CloseWindow},
      {"Enter on an empty reference with an empty list", {"enter", "enter"}, SaleStep::Reference, kEmptyList},
      {"an unknown reference is refused",
       {"enter", "ref:XYZ", "enter"},
       SaleStep::Reference,
       nullptr,
       "0",
       0,
       SaleRequest::None,
       "Referência de Produto não encontrada, produto não cadastrado..."},
      {"a serial-numbered product's reference is refused",
       {"enter", "ref:CEL", "enter"},
       SaleStep::Reference,
       nullptr,
       "0",
       0,
       SaleRequest::None,
       "Essa Referencia é de um Produto que Trabalha com Nº de Série"},
      {"a reference found asks its quantity, 1 at first",
       {"enter", "ref:789", "enter"},
       SaleStep::Quantity,
       "Indique a Quantidade e tecle <Enter>  /  <Esc> Voltar"},
      {"Esc at the quantity goes back", {"enter", "ref:789", "enter", "esc"}, SaleStep::Reference, nullptr, "0", 0},
      {"quantity x price cut to the cent",
       {"enter", "ref:789", "enter", "qty:1,5", "enter"},
       SaleStep::Reference,
       nullptr,
       "38.85",
       1},
      {"a repeated reference merges with three decimals",
       {"enter", "ref:789", "enter", "qty:1,5", "enter", "ref:789", "enter", "qty:1,255", "enter"},
       SaleStep::Reference,
       nullptr,
       "71.35",
       1},
      {"an empty quantity is refused",
       {"enter", "ref:789", "enter", "qty:", "enter"},
       SaleStep::Quantity,
       "Informe uma Quantidade válida e tente novamente...",
       "0",
       0},
      {"a quantity whose line is 0 is refused",
       {"enter", "ref:BAL", "enter", "qty:0,001", "enter"},
       SaleStep::Quantity,
       "Informe uma Quantidade válida e tente novamente...",
       "0",
       0},
      {"quantity 0 removes the listed row after Yes",
       {"enter", "ref:789", "enter", "enter", "ref:789", "enter", "qty:0", "yes", "enter"},
       SaleStep::Reference,
       nullptr,
       "0",
       0,
       SaleRequest::None,
       "Deseja excluir item da lista de compras?"},
      {"quantity 0 keeps the row on No",
       {"enter", "ref:789", "enter", "enter", "ref:789", "enter", "qty:0", "enter"},
       SaleStep::Quantity,
       nullptr,
       "25.90",
       1},
      {"quantity 0 of a reference not listed",
       {"enter", "ref:789", "enter", "qty:0", "enter"},
       SaleStep::Quantity,
       nullptr,
       "0",
       0,
       SaleRequest::None,
       "Impossível excluir produto"},
      {"a serial unit sells one at a time",
       {"enter", "ref:SN-1", "enter", "qty:2", "enter"},
       SaleStep::Reference,
       nullptr,
       "199.00",
       1,
       SaleRequest::None,
       "Só Pode ser vendido um Produto com Nº de Série de cada vez."},
      {"a serial unit typed with quantity 0 goes on with one",
       {"enter", "ref:SN-1", "enter", "qty:0", "enter"},
       SaleStep::Reference,
       nullptr,
       "199.00",
       1},
      {"a serial number already listed",
       {"enter", "ref:SN-1", "enter", "enter", "ref:SN-1", "enter", "enter"},
       SaleStep::Reference,
       nullptr,
       "199.00",
       1,
       SaleRequest::None,
       "Esse Nº de Série já está na lista de Venda."},
      {"below the promotion's threshold",
       {"enter", "ref:PRM", "enter", "qty:2", "enter"},
       SaleStep::Reference,
       nullptr,
       "20.00",
       1},
      {"at the promotion's threshold",
       {"enter", "ref:PRM", "enter", "qty:3", "enter"},
       SaleStep::Reference,
       nullptr,
       "27.00",
       1},
      {"serial units reaching the promotion",
       {"enter", "ref:RD-1", "enter", "enter", "ref:RD-2", "enter", "enter"},
       SaleStep::Reference,
       nullptr,
       "160.00",
       2},
      {"quantity 0 of a listed serial unit sells it as one unit, so it stays",
       {"enter", "ref:RD-1", "enter", "enter", "ref:RD-1", "enter", "qty:0", "enter"},
       SaleStep::Reference,
       nullptr,
       "100.00",
       1,
       SaleRequest::None,
       "Esse Nº de Série já está na lista de Venda."},
      {"F8 on an empty list", {"enter", "f8"}, SaleStep::Reference, kEmptyList},
      {"F8 with Yes cancels the order",
       {"enter", "ref:789", "enter", "enter", "customer:5", "yes", "f8"},
       SaleStep::Reference,
       nullptr,
       "0",
       0,
       SaleRequest::None,
       "Tem certeza que deseja Cancelar o Pedido?"},
      {"Esc with rows asks to cancel first",
       {"enter", "ref:789", "enter", "enter", "esc"},
       SaleStep::Reference,
       "Cancele o pedido e tente novamente...  /  <F8> Cancela Pedido",
       "25.90",
       1},
      {"Esc on an empty list goes back to the attendant",
       {"enter", "esc"},
       SaleStep::Attendant,
       "Selecione o Atendente e tecle <Enter>  /  <Esc> Sair"},
      {"Home opens no drawer unless asked to", {"enter", "home"}, SaleStep::Reference},
      {"F5, F6, F7 open the pickers",
       {"enter", "f5"},
       SaleStep::Reference,
       nullptr,
       nullptr,
       -1,
       SaleRequest::ProductPicker},
      {"F6", {"enter", "f6"}, SaleStep::Reference, nullptr, nullptr, -1, SaleRequest::CustomerPicker},
      {"F7", {"enter", "f7"}, SaleStep::Reference, nullptr, nullptr, -1, SaleRequest::FuelingPicker},
      {"Enter on an empty reference with rows asks the payment",
       {"enter", "ref:789", "enter", "enter", "enter"},
       SaleStep::Payment,
       "Selecione a Forma de Pagamento e tecle <Enter>  /  <F12> Efetuar Desconto"},
      {"no payment kind",
       {"enter", "ref:789", "enter", "enter", "enter", "enter"},
       SaleStep::Payment,
       "Selecione a forma de pagamento e tente novamente..."},
      {"Esc at the payment goes back and forgets the kind",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:2", "esc"},
       SaleStep::Reference},
      {"a card payment closes the order",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:3", "enter"},
       SaleStep::Payment,
       nullptr,
       "25.90",
       1,
       SaleRequest::CloseOrder},
      {"cash asks the amount received",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter"},
       SaleStep::Cash,
       "Indique o valor recebido em dinheiro  /  <Enter> Fechar o pedido  /  <Esc> Voltar"},
      {"too little cash",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter", "cash:20", "enter"},
       SaleStep::Cash,
       "Valor pago deve ser maior que o valor total do pedido"},
      {"no cash typed does nothing",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter", "enter"},
       SaleStep::Cash,
       nullptr,
       nullptr,
       -1,
       SaleRequest::None},
      {"enough cash closes the order",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter", "cash:30", "enter"},
       SaleStep::Cash,
       nullptr,
       "25.90",
       1,
       SaleRequest::CloseOrder},
      {"F12 without a kind",
       {"enter", "ref:789", "enter", "enter", "enter", "f12"},
       SaleStep::Payment,
       nullptr,
       nullptr,
       -1,
       SaleRequest::None,
       "Para efetuar um Desconto sobre Pedido:"},
      {"F12 with a kind asks the discount",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12"},
       SaleStep::Discount,
       "Indique o \"Valor Total\" do Desconto  /  <Esc> para Voltar"},
      {"a discount of the whole total",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12", "disc:25,90", "enter"},
       SaleStep::Discount,
       "Valor do DESCONTO deve ser menor que valor TOTAL."},
      {"a discount of 0",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12", "disc:0", "enter"},
       SaleStep::Discount,
       "Valor do DESCONTO não pode ser igual a 0 (zero)."},
      {"a discount in cash asks the amount received",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12", "disc:0,90", "enter"},
       SaleStep::Cash,
       nullptr,
       "25.00"},
      {"a discount by cheque closes the order",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:2", "f12", "disc:0,90", "enter"},
       SaleStep::Discount,
       nullptr,
       "25.00",
       1,
       SaleRequest::CloseOrder},
      {"Esc at the discount drops it",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12", "disc:1", "esc"},
       SaleStep::Payment,
       nullptr,
       "25.90"},
      {"Esc at the cash goes back to the discount shown",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "f12", "disc:1", "enter", "esc"},
       SaleStep::Discount,
       nullptr,
       "24.90"},
      {"Esc at the cash goes back to the payment",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter", "esc"},
       SaleStep::Payment},
      // Keys a step does not know change nothing.
      {"F7 at the quantity", {"enter", "ref:789", "enter", "f7"}, SaleStep::Quantity, nullptr, "0", 0},
      {"F8 at the payment",
       {"enter", "ref:789", "enter", "enter", "enter", "f8"},
       SaleStep::Payment,
       nullptr,
       "25.90",
       1},
      {"F12 at the reference", {"enter", "f12"}, SaleStep::Reference},
      {"F5 at the cash",
       {"enter", "ref:789", "enter", "enter", "enter", "pay:1", "enter", "f5"},
       SaleStep::Cash,
       nullptr,
       nullptr,
       -1,
       SaleRequest::None},
  };
  // Each case starts from a new flow, so steps, rows and discounts never carry over from the
  // previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Cleared so that a box or unused answer from an earlier case cannot satisfy or disturb this
    // one.
    prompt.boxes.clear();
    prompt.answers.clear();
    auto flow = newFlow();
    const SaleRequest request = play(*flow, c.keys);
    EXPECT_EQ(flow->step(), c.step);
    EXPECT_EQ(request, c.request);
    // The panel is read at index 0, the first one. Its text after the last key includes hints,
    // refusals and passing messages.
    if (c.status) {
      EXPECT_EQ(flow->status(0), QString(c.status));
    }
    if (c.total) {
      EXPECT_EQ(flow->order().totalDue(), dec(c.total));
    }
    if (c.rows >= 0) {
      EXPECT_EQ(flow->order().rowCount(), c.rows);
    }
    if (c.box) {
      // An ASSERT here returns from the whole test body, so the remaining cases do not run after
      // it.
      ASSERT_FALSE(prompt.boxes.empty());
      // Only the start is compared, since a box may carry more text after its first line. The full
      // text is streamed on failure.
      EXPECT_TRUE(prompt.boxes.back().text.startsWith(c.box)) << prompt.boxes.back().text.toStdString();
    }
  }
}

// The flow is built without newFlow, so no attendant is listed and Enter must stay at the
// attendant step with a refusal.
TEST_F(SaleFlowRules, NoAttendantNoSale) {
  SaleFlow flow(lookUp, false);
  flow.key(SaleKey::Enter);
  EXPECT_EQ(flow.step(), SaleStep::Attendant);
  EXPECT_EQ(flow.status(0), "Selecione o Atendente e tente novamente...");
  flow.setAttendants({{7, "Carla"}});
  // Setting the attendants selects the first listed one, so Enter then opens the reference step
  // without a further choice.
  EXPECT_EQ(flow.attendantCode(), 7) << "the first listed";
  flow.key(SaleKey::Enter);
  EXPECT_EQ(flow.step(), SaleStep::Reference);
}

TEST_F(SaleFlowRules, WhatEachStepShowsAndOpens) {
  auto flow = newFlow();
  // Bound once and read after each play. The checks rely on screen() returning a reference to
  // state the flow goes on updating.
  const SaleScreen& s = flow->screen();
  EXPECT_TRUE(s.attendantShown);
  EXPECT_FALSE(s.entryPanel || s.listEnabled || s.paymentShown || s.discountShown || s.cashShown);
  // Stops at the quantity step with the default quantity of 1, so the line is 1 × 25,90.
  play(*flow, {"enter", "ref:789", "enter"});
  EXPECT_FALSE(s.attendantShown);
  EXPECT_TRUE(s.entryPanel && s.quantityEnabled);
  EXPECT_FALSE(s.referenceEnabled);
  EXPECT_EQ(flow->productName(), "Produto 789");
  EXPECT_EQ(flow->quantity(), dec("1"));
  EXPECT_EQ(flow->lineAmount(), dec("25.90"));
  // Confirms quantity 1, then an empty reference moves to the payment step. Kind 1 is chosen and
  // F12 opens the discount, which disables the payment choice while keeping it shown.
  play(*flow, {"enter", "enter", "pay:1", "f12"});
  EXPECT_TRUE(s.paymentShown && !s.paymentEnabled && s.discountShown && s.discountEnabled);
  EXPECT_FALSE(s.entryPanel || s.listEnabled);
  // Change is 30 − (25,90 − 0,90) = 5,00. The discount box is disabled once the cash step is
  // reached.
  play(*flow, {"disc:0,90", "enter", "cash:30"});
  EXPECT_TRUE(s.cashShown && !s.discountEnabled);
  EXPECT_EQ(flow->change(), dec("5.00"));
  EXPECT_EQ(flow->discount(), dec("0.90"));
  // No customer was set, so the label is the walk-in text. Kind 1 is Dinheiro, the kind that leads
  // to the cash step.
  const SaleToClose sale = flow->saleToClose();
  EXPECT_EQ(sale.attendant, 1);
  EXPECT_EQ(sale.attendantName, "Ana");
  EXPECT_EQ(sale.paymentKind, Dinheiro);
  EXPECT_TRUE(sale.discountShown);
  EXPECT_EQ(sale.order.totalDue(), dec("25.00"));
  EXPECT_EQ(sale.customerLabel, "Venda Avulso.");
}

// What the closing's outcome leaves on the screen.
TEST_F(SaleFlowRules, AfterTheClosing) {
  // For each closing outcome, the rows left, the step returned to, and whether a retry is pending.
  struct Outcome {
    SaleClosing::Outcome outcome;
    int rows;
    SaleStep step;
    bool retry;
  } outcomes[] = {
      {SaleClosing::Outcome::Booked, 0, SaleStep::Reference, false},
      {SaleClosing::Outcome::PrintedNotBooked, 0, SaleStep::Reference, true},
      {SaleClosing::Outcome::NotConfirmed, 1, SaleStep::Cash, false},
      {SaleClosing::Outcome::Refused, 1, SaleStep::Reference, false},
      {SaleClosing::Outcome::NotPrinted, 1, SaleStep::Reference, false},
      {SaleClosing::Outcome::Offline, 1, SaleStep::Reference, false},
  };
  // Each outcome gets its own flow with an identical order, so only the outcome differs between
  // runs.
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(int(o.outcome));
    auto flow = newFlow();
    // Stops at the cash step with 30 received and customer 5 set. This lets the loop see what each
    // outcome clears, including the customer.
    play(*flow, {"enter", "ref:789", "enter", "enter", "customer:5", "enter", "pay:1", "enter", "cash:30"});
    // Only Booked and PrintedNotBooked empty the list. NotConfirmed keeps the flow at the cash
    // step, and every other outcome returns to the reference with the rows kept.
    flow->closed(o.outcome);
    EXPECT_EQ(flow->order().rowCount(), o.rows);
    EXPECT_EQ(flow->step(), o.step);
    EXPECT_EQ(flow->takeRetryPending(), o.retry);
    EXPECT_EQ(flow->attendantCode(), 1) << "the attendant stays";
    // Going back to the reference step drops the payment kind, the amount received and both
    // payment panels, even when the rows stay.
    if (o.step == SaleStep::Reference) {
      EXPECT_FALSE(flow->screen().paymentShown || flow->screen().cashShown);
      EXPECT_EQ(flow->paymentKind(), NoPayment);
      EXPECT_FALSE(flow->received().has_value());
    }
    // The customer is cleared together with the rows and is kept whenever the rows survive.
    EXPECT_EQ(flow->customerLabel(), o.rows == 0 ? "Venda Avulso." : "Cliente 5");
  }
}

// Built with drawerOnRequest true, so Home is expected to ask for the drawer here.
TEST_F(SaleFlowRules, PassingMessagesPickersFuelingsAndTheDrawer) {
  auto flow = newFlow(true);
  play(*flow, {"enter"});
  // The reference step's hint, which each passing message and each picker must give back when it
  // ends.
  const QString hint = flow->status(0);
  play(*flow, {"f8"});
  EXPECT_EQ(flow->status(0), kEmptyList);
  // The first F8 on an empty list starts a passing message. The second shows the same text, so
  // nothing new is started.
  EXPECT_TRUE(flow->takePassingMessageStart());
  play(*flow, {"f8"});
  EXPECT_FALSE(flow->takePassingMessageStart()) << "the same message shown is not started again";
  flow->passingMessageEnded();
  EXPECT_EQ(flow->status(0), hint);

  EXPECT_EQ(play(*flow, {"home"}), SaleRequest::OpenDrawer);
  // While a picker is up the first panel is empty. Closing the picker restores the hint, not the
  // opening text.
  flow->pickerOpening("Abrindo tela de consulta de abastecimentos...");
  flow->pickerShown();
  EXPECT_EQ(flow->status(0), "");
  // Taking a fueling adds a row at the pump's own amount and tax code. It also switches to the
  // fueling's attendant when that attendant is listed; here that is Bruno, code 2.
  flow->takeFueling({41, 1, 2, 2, 7, "Gasolina Comum", dec("4.404"), dec("5.790"), dec("25.50"), 2});
  flow->pickerClosed();
  EXPECT_EQ(flow->status(0), hint);
  EXPECT_EQ(flow->attendantCode(), 2) << "the fueling's attendant";
  ASSERT_EQ(flow->order().rowCount(), 1);
  const SaleRow& fuel = flow->order().rows().front();
  EXPECT_EQ(fuel.amount, dec("25.50")) << "what the pump charged, not 4,404 x 5,790 = 25,49";
  EXPECT_EQ(fuel.taxCode, 2);
  // The row's shown subtotal uses a comma separator, unlike the Decimal amount.
  EXPECT_EQ(fuel.sub[sub::SubTotal], "25,50");
  // 1,000 × 5,790 = 5,79, so this row needs no rounding. The total becomes 25,50 + 5,79 = 31,29.
  flow->takeFueling({42, 1, 2, 9, 7, "Gasolina Comum", dec("1.000"), dec("5.790"), dec("5.79"), 2});
  EXPECT_EQ(flow->attendantCode(), 2) << "an attendant not listed leaves it unchanged";
  EXPECT_EQ(flow->order().totalDue(), dec("31.29"));
}

}  // namespace
