#include "ilha/sale/sale_closing.h"

#include <QThread>

#include "ilha/sale/sale_booking.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/sale_settlement.h"
#include "shared/config/config_file.h"
#include "shared/config/secret.h"
#include "shared/log/audit_log.h"
#include "shared/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {
namespace {

const QString kClosed = "Caixa está Fechado\rRealize a abertura do caixa e tente novamente...";

QString orderText(const SaleToClose& sale) {
  return QString("atendente %1, %2 itens, total %3")
      .arg(sale.attendant)
      .arg(sale.order.rowCount())
      .arg(text::formatNumber(sale.order.totalDue(), u"0.00"));
}

QString reason(const std::exception& e) {
  if (auto* refused = dynamic_cast<const SaleRefused*>(&e)) return refused->text();
  return QString::fromUtf8(e.what());
}

}  // namespace

// The printer could not say which coupon comes next.
struct NotPrintable {};

SaleClosing::SaleClosing(ClosingSetup setup) : setup_(std::move(setup)) {}
SaleClosing::~SaleClosing() = default;

void SaleClosing::pause(int milliseconds) const {
  if (setup_.pause)
    setup_.pause(milliseconds);
  else
    QThread::msleep(milliseconds);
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
  c.discountShown = sale.discountShown;
  c.paymentIndex = sale.paymentKind;
  c.paymentText = paymentText(sale.paymentKind);
  c.attendant = sale.attendantName;
  if (setup_.dispatcher)
    c.message = couponMessage(setup_.dispatcher->settings(),
                              Config(QString::fromStdString(config::defaultConfigFile().string())));
  return c;
}

bool SaleClosing::sessionOpen() {
  if (openCashSession(setup_.dm->IBTransaction1(), setup_.codPdv)) return true;
  WriteLog("Fechar_Pedido: Caixa está Fechado durante a tentativa de venda", true);
  ui::prompt().message("Atenção", kClosed, ui::Icon::Information);
  return false;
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
bool SaleClosing::settlePending() {
  try {
    const Settled settled = SaleSettlement(setup_.dm->IBDatabase1(), setup_.dispatcher, setup_.codPdv).settle();
    if (settled.any()) {
      ui::prompt().message("Atenção", SaleSettlement::summary(settled), ui::Icon::Information);
      setup_.dm->IBTransaction1().commitRetaining();  // the screen's queries see it
    }
    return settled.left == 0;
  } catch (const std::exception& e) {
    WriteLog("Erro :: Fechar_Pedido: vendas pendentes não resolvidas: " + QString::fromUtf8(e.what()), true);
    return false;
  }
}

// The coupon number the sale's coupon will take; nothing when the printer
// cannot tell, and then nothing is printed (one box says so).
std::optional<int> SaleClosing::expectedCoupon() {
  if (!setup_.dispatcher || !setup_.dispatcher->printsCoupons()) return std::nullopt;
  if (auto state = setup_.dispatcher->couponState()) return state->lastCoo + 1;
  WriteLog("Erro :: Fechar_Pedido: o ECF não respondeu à leitura do número do cupom", true);
  ui::prompt().message("Atenção",
                       "O ECF não responde.\rVerifique se a impressora está ligada e conectada e tente novamente.",
                       ui::Icon::Warning);
  throw NotPrintable();
}

SaleClosing::Outcome SaleClosing::close(const SaleToClose& sale, const std::function<void()>& printing) {
  settlePending();
  try {
    if (!sessionOpen()) return Outcome::Refused;
  } catch (const std::exception& e) {
    ui::prompt().message("Atenção", "Erro ao ler o Caixa:\r" + QString::fromUtf8(e.what()), ui::Icon::Error);
    return Outcome::Refused;
  }
  if (!confirmed()) return Outcome::NotConfirmed;
  if (printing) printing();
  ui::BusyCursor busy;

  SaleBooking booking(setup_.dm->IBDatabase1(),
                      {&sale.order, sale.attendant, sale.paymentKind, sale.customerLabel, setup_.codPdv});
  try {
    const int model = setup_.dispatcher ? setup_.dispatcher->settings().model : -1;
    booking.reserve(model, expectedCoupon());
  } catch (const NotPrintable&) {
    return Outcome::NotPrinted;
  } catch (const std::exception& e) {
    ui::prompt().message("Atenção", reason(e), ui::Icon::Information);
    return Outcome::Refused;
  }
  if (setup_.dispatcher) {
    openDrawerFor(sale);
    if (!printCoupon(*setup_.dispatcher, couponInput(sale), [this](int ms) { pause(ms); })) {
      settlePending();  // an FI coupon left open is cancelled; the reservation goes
      return Outcome::NotPrinted;
    }
  }
  try {
    booking.book();
  } catch (const std::exception& e) {
    WriteLog(QString("Erro :: Fechar_Pedido: cupom impresso e pedido não gravado (%1): %2")
                 .arg(orderText(sale), reason(e)),
             true);
    ui::prompt().message("Atenção",
                         "O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado:\r" + reason(e) +
                             "\r\rA venda está guardada e será gravada assim que a base de dados responder "
                             "(o cupom não será impresso de novo).",
                         ui::Icon::Warning);
    return Outcome::PrintedNotBooked;
  }
  setup_.dm->IBTransaction1().commitRetaining();  // the screen's queries see the sale
  return Outcome::Booked;
}

}  // namespace vexo::ilha
