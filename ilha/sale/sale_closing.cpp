#include "ilha/sale/sale_closing.h"

#include <QThread>

#include "ilha/sale/booked_coupon.h"
#include "ilha/sale/printer_memory.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/sale_catalog.h"
#include "shared/config/config_file.h"
#include "shared/config/secret.h"
#include "shared/log/audit_log.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {
namespace {

const QString kClosed = "Caixa está Fechado\rRealize a abertura do caixa e tente novamente...";
const QString kPrinterSilent =
    "O ECF não responde.\rVerifique se a impressora está ligada e conectada e tente novamente.";

// The last coupon left as it is: whether it is a sale's that waits to be
// booked could not be seen.
void refuseCancel(const QString& message, const QString& cause) {
  WriteErrorLog("Cancela Último Cupom: cupom não cancelado, vendas à espera de gravação não verificadas", cause);
  ui::prompt().message("Atenção",
                       "O último Cupom Fiscal não foi cancelado: não foi possível verificar se ele é de uma venda "
                       "ainda não gravada.\r" +
                           message,
                       ui::Icon::Warning);
}

QString orderText(const SaleToClose& sale) {
  return QString("atendente %1, %2 itens, total %3")
      .arg(sale.attendant)
      .arg(sale.order.rowCount())
      .arg(text::formatNumber(sale.order.totalDue(), u"0.00"));
}

void add(Settled& total, const Settled& more) {
  total.booked += more.booked;
  total.cancelled += more.cancelled;
  total.released += more.released;
  total.held = more.held;  // of the last pass, which saw them all
}

// While a coupon prints: the drivers' boxes are kept, to be told in one box
// with what became of the order; questions still go to the cashier.
class KeptBoxes final : public ui::Prompt {
 public:
  KeptBoxes() : previous_(ui::prompt()) { ui::setPrompt(this); }
  ~KeptBoxes() override { ui::setPrompt(&previous_); }
  KeptBoxes(const KeptBoxes&) = delete;
  KeptBoxes& operator=(const KeptBoxes&) = delete;

  void message(const QString& title, const QString& text, ui::Icon icon) override {
    boxes_.push_back({title, text, icon});
  }
  ui::Answer ask(const QString& title, const QString& text, ui::Buttons buttons, ui::Answer defaultAnswer,
                 ui::Icon icon) override {
    return previous_.ask(title, text, buttons, defaultAnswer, icon);
  }
  std::optional<QString> openFile(const QString& title, const QString& start, const QString& filter) override {
    return previous_.openFile(title, start, filter);
  }
  void setBusy(bool busy) override { previous_.setBusy(busy); }

  // The coupon printed: the boxes as they came (a paper warning, ...).
  void replay() const {
    for (const Box& b : boxes_) previous_.message(b.title, b.text, b.icon);
  }
  // The coupon failed: what the printer said, without the confirmation of
  // the coupon's own cancel (the cashier is told what became of the order).
  QStringList errors() const {
    QStringList texts;
    for (const Box& b : boxes_)
      if (b.title != "Confirmação") texts << b.text;
    return texts;
  }

 private:
  struct Box {
    QString title, text;
    ui::Icon icon;
  };
  ui::Prompt& previous_;
  std::vector<Box> boxes_;
};

}  // namespace

// The printer could not say which coupon comes next.
struct NotPrintable {};

SaleClosing::SaleClosing(ClosingSetup setup) : setup_(std::move(setup)) {}
SaleClosing::~SaleClosing() = default;

void SaleClosing::pause(int milliseconds) const {
  if (setup_.pause) setup_.pause(milliseconds);
  else QThread::msleep(milliseconds);
}

// The cashier reads a sentence; the log keeps the engine's text. A database
// out of reach is told once per outage.
bool tellDatabaseFailure(const QString& what, const std::exception& error) {
  const ui::ErrorText text = ui::errorText(error);
  WriteErrorLog(what, text.cause);
  if (auto* down = dynamic_cast<const db::LinkDown*>(&error); down && !down->newOutage()) return false;
  const bool refused = dynamic_cast<const UserError*>(&error);
  ui::prompt().message("Atenção", text.message, refused ? ui::Icon::Information : ui::Icon::Error);
  return true;
}

const QString kDatabaseAway = "Sem conexão com a Base de Dados; tente de novo em instantes...";

std::optional<SaleClosing::Outcome> SaleClosing::onDatabase(const QString& what, const db::DatabaseLink::Work& work) {
  try {
    setup_.dm->runLinked(work);
    return std::nullopt;
  } catch (const db::LinkDown& down) {
    tellDatabaseFailure(what, down);
    return Outcome::Offline;
  } catch (const std::exception& e) {
    tellDatabaseFailure(what, e);
    return Outcome::Refused;
  }
}

CouponInput SaleClosing::couponInput(const SaleToClose& sale) {
  CouponInput c;
  c.items = couponItems(sale.order, SaleCatalog(setup_.dm->IBTransaction1(), setup_.defaultTaxName).taxRates(),
                        setup_.defaultTaxName);
  if (!sale.order.walkIn())
    if (auto row = setup_.dm->IBTransaction1().selectOne("Select * from cadastro where CODCLI = :CODCLI",
                                                         {{"CODCLI", sale.order.SaleCustomerCode}})) {
      auto column = [&](const char* name) { return (*row)[row->indexOf(name)]; };
      CouponCustomer customer;
      if (!column("CGCCPF").isNull()) customer.cgcCpf = column("CGCCPF").toString();
      customer.name = sale.customerLabel;
      customer.address = column("ENDERECO").toString();
      customer.reference = column("REFERENCIA").toString();
      customer.district = column("BAIRRO").toString();
      c.customer = customer;
    }
  c.total = sale.order.totalDue();
  c.discount = sale.order.discount();
  if (sale.paymentKind == 1) c.received = sale.received;  // change is given on cash only, as the screen shows
  c.discountShown = sale.discountShown;
  c.paymentIndex = sale.paymentKind;
  c.paymentText = paymentText(sale.paymentKind);
  c.attendant = sale.attendantName;
  if (setup_.dispatcher)
    c.message = couponMessage(setup_.dispatcher->settings(),
                              Config(QString::fromStdString(config::defaultConfigFile().string())));
  return c;
}

std::optional<SaleClosing::Outcome> SaleClosing::checkSession() {
  bool open = false;
  if (auto failed = onDatabase("Fechar_Pedido: leitura do Caixa", [&](const db::Attachment&, bool) {
        open = openCashSession(setup_.dm->IBTransaction1(), setup_.codPdv).has_value();
      }))
    return failed;
  if (open) return std::nullopt;
  WriteLog("Fechar_Pedido: Caixa está Fechado durante a tentativa de venda", true);
  ui::prompt().message("Atenção", kClosed, ui::Icon::Information);
  return Outcome::Refused;
}

bool SaleClosing::confirmed() {
  return ui::prompt().ask("Atenção", "Fechar Pedido e Imprimir Cupom Fiscal?", ui::Buttons::YesNo, ui::Answer::No,
                          ui::Icon::Question) == ui::Answer::Yes;
}

void SaleClosing::openDrawerFor(const SaleToClose& sale) {
  const PrinterSettings& s = setup_.dispatcher->settings();
  if (s.drawerInstalled && (s.drawerForEverySale || sale.paymentKind == 1)) setup_.dispatcher->ECF_Abre_Gaveta();
}

// Reservations left by a crash, a cut connection or a refused booking,
// before anything new is printed; a failure leaves them for the next time.
bool SaleClosing::settlePending(bool tellHeld) {
  Settled settled;
  bool failed = false;
  std::vector<std::pair<int, Notice>> notices;
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool) {
      add(settled, SaleSettlement(database, setup_.dispatcher, setup_.codPdv).settle());
      if (settled.any()) setup_.dm->IBTransaction1().commitRetaining();  // the screen's queries see it
      notices = noticesOf(database, setup_.codPdv);
    });
  } catch (const db::LinkDown& down) {
    tellDatabaseFailure("Fechar_Pedido: vendas pendentes não resolvidas", down);  // the outage's one box
    failed = true;
  } catch (const std::exception& e) {
    WriteErrorLog("Fechar_Pedido: vendas pendentes não resolvidas", ui::errorText(e).cause);
    failed = true;
  }
  std::vector<Notice> told;
  std::vector<int> keys;
  for (const auto& [key, notice] : notices) keys.push_back(key), told.push_back(notice);
  const std::vector<HeldSale> held = tellHeld ? settled.held : std::vector<HeldSale>{};
  if (!told.empty() || !held.empty())
    ui::prompt().message("Atenção", SaleSettlement::summary(told, held),
                         held.empty() ? ui::Icon::Information : ui::Icon::Warning);
  try {
    if (!keys.empty())  // told: a notice left (the database lost now) is told again
      setup_.dm->runLinked([&](const db::Attachment& database, bool) { dropNotices(database, keys); });
  } catch (const std::exception& e) {
    WriteErrorLog("Fechar_Pedido: avisos de vendas resolvidas não apagados", ui::errorText(e).cause);
  }
  return !failed && settled.held.empty();
}

// A coupon that failed: its own sale settled at once against the printer,
// and one box with what the printer said and what became of the order.
SaleClosing::Outcome SaleClosing::afterFailedCoupon(int reservation, const QStringList& printerSaid) {
  std::optional<Settled> settled;
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool) {
      settled = SaleSettlement(database, setup_.dispatcher, setup_.codPdv).settle(reservation);
      if (settled->any()) setup_.dm->IBTransaction1().commitRetaining();
    });
  } catch (const std::exception& e) {
    WriteErrorLog("Fechar_Pedido: venda do cupom não impresso não resolvida", ui::errorText(e).cause);
  }
  QString said = printerSaid.isEmpty() ? QString("O Cupom Fiscal não foi impresso.") : printerSaid.join("\r\r");
  Outcome outcome = Outcome::PrintedNotBooked;
  QString become;
  const HeldSale* held = nullptr;
  if (settled)
    for (const HeldSale& h : settled->held)
      if (h.key == reservation) held = &h;
  if (settled && settled->own == NoticeKind::Booked) {
    become = "O Cupom Fiscal foi impresso apesar disso, e a venda foi gravada.";
    outcome = Outcome::Booked;
  } else if (settled && settled->own) {
    become = "O pedido continua na tela, para fechá-lo de novo ou cancelá-lo (nada foi registrado).";
    outcome = Outcome::NotPrinted;
  } else if (held) {
    become =
        QString("A venda ficou guardada (venda guardada nº %1): %2.\r%3").arg(held->key).arg(held->reason, held->toDo);
  } else {
    become = "A venda ficou guardada e será resolvida assim que a base de dados responder; o pedido saiu da tela.";
  }
  ui::prompt().message("Atenção", said + "\r\r" + become, ui::Icon::Warning);
  return outcome;
}

// The printer's reading the sale's coupon number comes from (its last COO
// and its serial number); none for a model that prints no coupon. Throws
// NotPrintable, after one box, when the printer cannot tell its number or
// its serial number (a sale it printed could not be settled against it).
std::optional<CouponState> SaleClosing::expectedCoupon() {
  if (!setup_.dispatcher || !setup_.dispatcher->printsCoupons()) return std::nullopt;
  const auto state = setup_.dispatcher->couponState();
  if (state && !state->serial.isEmpty()) return state;
  if (!state) {
    WriteLog("Erro :: Fechar_Pedido: o ECF não respondeu à leitura do número do cupom", true);
    ui::prompt().message("Atenção", kPrinterSilent, ui::Icon::Warning);
  } else {
    WriteLog("Erro :: Fechar_Pedido: o ECF não informou o seu número de série", true);
    ui::prompt().message("Atenção",
                         "O ECF não informa o seu número de série: o Cupom Fiscal não foi impresso.\rVerifique o "
                         "ECF e tente novamente.",
                         ui::Icon::Warning);
  }
  throw NotPrintable();
}

bool SaleClosing::cancelLastCoupon() {
  if (!setup_.dispatcher) return false;
  PrinterDispatcher& printer = *setup_.dispatcher;
  if (!printer.printsCoupons()) {  // no sale printed a coupon to cancel
    WriteLog("Cancela Último Cupom: o modelo do ECF não imprime cupom nas vendas; nada enviado", true);
    ui::prompt().message("Atenção", documentNotMade(printer.settings().model, "Cancela Último Cupom"),
                         ui::Icon::Information);
    return false;
  }
  const auto mark = markLastCoupon();
  if (!mark) return false;
  if (printer.ECF_Cancela_Cupom()) {
    if (mark->bookedOrder) undoCancelledBooking(*mark->bookedOrder);
    return true;
  }
  keepIfStanding(*mark);
  return false;
}

// The printer cancelled a booked sale's coupon: the booking goes. With the
// database lost meanwhile, the mark stays for the next settlement.
void SaleClosing::undoCancelledBooking(int order) {
  std::optional<BookedCoupon> undone;
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool) {
      db::Transaction t(database);
      const auto row = t.selectOne("select VALOR_TOTALNF from PEDIDOS where COD_PEDIDOS = :P", {{"P", order}});
      t.commit();
      if (row && undoBooking(database, order)) undone = BookedCoupon{order, 0, {}, true, (*row)[0].toDecimal()};
      setup_.dm->IBTransaction1().commitRetaining();  // the screens' queries see it
    });
  } catch (const std::exception& e) {
    WriteErrorLog(QString("Cancela Último Cupom: cupom cancelado e pedido %1 ainda não desfeito").arg(order),
                  ui::errorText(e).cause);
    ui::prompt().message("Atenção",
                         "O Cupom Fiscal foi cancelado, mas a sua venda ainda não saiu do caixa: ela sai assim que "
                         "a base de dados responder.",
                         ui::Icon::Warning);
    return;
  }
  if (!undone) return;
  WriteLog(QString("Cancela Último Cupom: pedido %1 desfeito").arg(order), true);
  ui::prompt().message("Atenção",
                       QString("A venda do cupom cancelado (pedido %1, R$ %2) foi desfeita: ela saiu do caixa, o "
                               "estoque e os números de série voltaram e os seus abastecimentos aguardam venda.")
                           .arg(order)
                           .arg(text::formatNumber(undone->total, u"0.00")),
                       ui::Icon::Information);
}

// The sales whose coupon is the printer's last, marked; nothing, with a box,
// when the database or the printer does not answer.
std::optional<LastCouponMark> SaleClosing::markLastCoupon() {
  std::optional<LastCouponMark> mark;
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool) {
      mark = SaleSettlement(database, setup_.dispatcher, setup_.codPdv).markLastCoupon();
    });
  } catch (const std::exception& e) {
    const ui::ErrorText text = ui::errorText(e);
    refuseCancel(text.message, text.cause);
    return std::nullopt;
  }
  if (!mark) refuseCancel(kPrinterSilent, "o ECF não respondeu à leitura do número do cupom");
  return mark;
}

// A cancel that failed: a coupon that still stands is booked, not released.
void SaleClosing::keepIfStanding(const LastCouponMark& mark) {
  if (mark.reservations.empty() && !mark.bookedOrder) return;
  bool known = false;
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool) {
      known = SaleSettlement(database, setup_.dispatcher, setup_.codPdv).unmarkIfStanding(mark);
    });
  } catch (const std::exception& e) {
    WriteErrorLog("Cancela Último Cupom: cupom não cancelado e a sua venda continua marcada", ui::errorText(e).cause);
    return;
  }
  if (!known)
    WriteLog("Erro :: Cancela Último Cupom: o ECF não disse se o cupom foi cancelado; a sua venda continua marcada",
             true);
}

// The coupon, with the drivers' cancellations after a failed step guarded:
// only an open coupon, once its reservation records that it is cancelled, so
// that no settlement books it. Unrecorded (the database away), the coupon
// stays open for the settlement to cancel.
bool SaleClosing::printGuarded(const CouponInput& input, SaleBooking& booking, QStringList& printerSaid) {
  PrinterDispatcher& printer = *setup_.dispatcher;
  printer.setCancelGuard([&] {
    const auto state = printer.couponState();
    if (!state || !state->open) return false;
    try {
      booking.markCouponCancelled();
      return true;
    } catch (const std::exception& e) {
      WriteErrorLog("Fechar_Pedido: cupom aberto não cancelado, reserva não marcada", ui::errorText(e).cause);
      return false;
    }
  });
  struct Unguard {
    PrinterDispatcher& printer;
    ~Unguard() { printer.setCancelGuard({}); }
  } unguard{printer};
  KeptBoxes boxes;
  const bool printed = printCoupon(printer, input, [this](int ms) { pause(ms); });
  if (printed) boxes.replay();
  else printerSaid = boxes.errors();
  return printed;
}

// A sale whose model prints no coupon, recorded as past its printing: a
// booking that fails from here is booked by the settlement, as a printed
// one. Unrecorded, the sale is released and the order stays on the screen.
std::optional<SaleClosing::Outcome> SaleClosing::markNothingToPrint(std::unique_ptr<SaleBooking>& booking,
                                                                    const SaleToBook& toBook) {
  const int reservation = booking->reservation();
  auto failed = onDatabase("Fechar_Pedido: reserva da venda", [&](const db::Attachment& database, bool again) {
    if (again) {  // on a new connection, after a cut one
      booking = std::make_unique<SaleBooking>(database, toBook);
      booking->resume(reservation);
    }
    booking->markNothingToPrint();
  });
  if (failed) {
    booking.reset();
    settlePending();
  }
  return failed;
}

SaleClosing::Outcome SaleClosing::close(const SaleToClose& sale, const std::function<void()>& printing) {
  settlePending();
  if (auto failed = checkSession()) return *failed;
  if (!confirmed()) return Outcome::NotConfirmed;
  if (printing) printing();
  ui::BusyCursor busy;

  std::optional<CouponState> reading;
  try {
    reading = expectedCoupon();
  } catch (const NotPrintable&) {
    return Outcome::NotPrinted;
  }
  const std::optional<int> coupon = reading ? std::optional<int>(reading->lastCoo + 1) : std::nullopt;
  const QString printerSerial = reading ? reading->serial : QString();
  const SaleToBook toBook{&sale.order, sale.attendant, sale.paymentKind, sale.customerLabel, setup_.codPdv};
  const int model = setup_.dispatcher ? setup_.dispatcher->settings().model : -1;
  std::unique_ptr<SaleBooking> booking;
  CouponInput input;
  if (auto failed = onDatabase("Fechar_Pedido: reserva da venda", [&](const db::Attachment& database, bool again) {
        // A cut attempt may have committed its reservation: nothing was
        // printed for it, so the settlement releases it.
        if (again) SaleSettlement(database, setup_.dispatcher, setup_.codPdv).settle();
        if (reading) notePrinterReading(database, *reading);
        input = couponInput(sale);
        booking = std::make_unique<SaleBooking>(database, toBook);
        booking->reserve(model, coupon, printerSerial);
      }))
    return *failed;
  if (setup_.dispatcher) {
    openDrawerFor(sale);
    if (coupon) input.opened = [&] { notePrinterOpened(printerSerial, *coupon); };
    QStringList printerSaid;
    if (!printGuarded(input, *booking, printerSaid)) {
      const int reservation = booking->reservation();
      booking.reset();  // its lock goes, so that the settlement cancels an FI coupon left open and releases it
      return afterFailedCoupon(reservation, printerSaid);
    }
    if (!coupon)
      if (auto failed = markNothingToPrint(booking, toBook)) return *failed;
  }
  const int reservation = booking->reservation();
  try {
    setup_.dm->runLinked([&](const db::Attachment& database, bool again) {
      if (again) {  // on a new connection, after a cut one
        booking.reset();
        if (!reservationStands(database, reservation)) return;  // the cut attempt's commit went through
        booking = std::make_unique<SaleBooking>(database, toBook);
        booking->resume(reservation);
      }
      booking->book();
      setup_.dm->IBTransaction1().commitRetaining();  // the screen's queries see the sale
    });
  } catch (const std::exception& e) {
    booking.reset();  // the settlement takes the reservation from here
    const ui::ErrorText text = ui::errorText(e);
    const QString kept = "\r\rA venda está guardada e será gravada assim que a base de dados responder";
    WriteErrorLog(QString("Fechar_Pedido: %1 e pedido não gravado (%2)")
                      .arg(coupon ? "cupom impresso" : "venda sem cupom", orderText(sale)),
                  text.cause);
    ui::prompt().message("Atenção",
                         coupon ? "O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado:\r" + text.message +
                                      kept + " (o cupom não será impresso de novo)."
                                : "O pedido ainda não foi gravado:\r" + text.message + kept + ".",
                         ui::Icon::Warning);
    return Outcome::PrintedNotBooked;
  }
  return Outcome::Booked;
}

}  // namespace vexo::ilha
