#include "ilha/sale/sale_closing.h"

#include <QApplication>
#include <QThread>

#include "ilha/sale/sale_booking.h"
#include "ilha/sale/venda_frm.h"
#include "shared/widgets/decimal_edit.h"
#include "shared/log/audit_log.h"
#include "shared/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {
namespace {

const QString kClosed = "Caixa está Fechado\rRealize a abertura do caixa e tente novamente...";

QString orderText(const TVendaFrm::UnbookedSale& sale) {
  return QString("atendente %1, %2 itens, total %3")
      .arg(sale.attendant)
      .arg(sale.order.rowCount())
      .arg(text::formatNumber(sale.order.totalDue(), u"0.00"));
}

void pause(TVendaFrm& w, int milliseconds) {
  if (w.context().pause)
    w.context().pause(milliseconds);
  else
    QThread::msleep(milliseconds);
}

// Step 7: whatever happened, the window is usable again.
struct Restore {
  TVendaFrm& w;
  ~Restore() {
    QApplication::processEvents();
    w.Panel9->hide();
    w.setEnabled(true);
  }
};

bool confirmed(TVendaFrm& w) {
  static_cast<QLabel*>(w.Panel9)->setText("Aguarde...\nImprimindo Cupom Fiscal");
  QWidget* caller = QApplication::focusWidget();
  if (ui::prompt().ask("Atenção", "Fechar Pedido e Imprimir Cupom Fiscal?", ui::Buttons::YesNo, ui::Answer::No,
                       ui::Icon::Question) == ui::Answer::Yes)
    return true;
  w.setEnabled(true);
  if (caller && caller->isEnabled() && caller->isVisible()) caller->setFocus();
  return false;
}

void openDrawerForSale(TVendaFrm& w) {
  const PrinterSettings& s = w.context().dispatcher->settings();
  if (s.drawerInstalled && (s.drawerForEverySale || w.paymentKind() == Dinheiro))
    w.context().dispatcher->ECF_Abre_Gaveta();
}

}  // namespace

CouponInput couponInput(TVendaFrm& w) {
  CouponInput c;
  c.items = couponItems(w.order(), w.catalog().taxRates(), w.context().defaultTaxName);
  if (!w.order().walkIn())
    if (auto row = w.context().dm->IBTransaction1().selectOne("Select * from cadastro where CODCLI = :CODCLI",
                                                             {{"CODCLI", w.order().SaleCustomerCode}})) {
      auto column = [&](const char* name) { return (*row)[row->indexOf(name)]; };
      CouponCustomer customer;
      if (!column("CGCCPF").isNull()) customer.cgcCpf = column("CGCCPF").toString();
      customer.name = w.Label12->text();
      customer.address = column("ENDERECO").toString();
      customer.reference = column("REFERENCIA").toString();
      customer.district = column("BAIRRO").toString();
      c.customer = customer;
    }
  c.total = w.order().totalDue();
  c.discount = w.order().discount();
  c.discountShown = w.Panel8->isVisible();
  c.paymentIndex = w.paymentKind();
  c.paymentText = paymentText(c.paymentIndex);
  c.attendant = w.DBLookupComboBox1->currentText();
  if (w.context().dispatcher) c.message = w.context().dispatcher->settings().promotionalMessage;
  return c;
}

void closeOrder(TVendaFrm& w) {
  data::TDM1& dm = *w.context().dm;
  w.setEnabled(false);
  Restore restore{w};
  std::optional<int> session;
  try {
    session = openCashSession(dm.IBTransaction1(), w.context().codPdv);
  } catch (const std::exception& e) {
    ui::prompt().message("Atenção", "Erro ao ler o Caixa:\r" + QString::fromUtf8(e.what()), ui::Icon::Error);
    return;
  }
  if (!session) {
    WriteLog("Fechar_Pedido: Caixa está Fechado durante a tentativa de venda", true);
    ui::prompt().message("Atenção", kClosed, ui::Icon::Information);
    return;
  }
  const bool printed = w.printedNotBooked.has_value();
  if (!printed && !confirmed(w)) return;
  w.Panel9->show();
  w.StatusPanels[0]->setText(printed ? "Gravando Pedido. Aguarde..." : "Imprimindo Cupom Fiscal. Aguarde...");
  ui::BusyCursor busy;
  QApplication::processEvents();

  // The booking stores the sale the coupon printed, even if the screen changed since.
  const TVendaFrm::UnbookedSale sale = printed ? *w.printedNotBooked
                                               : TVendaFrm::UnbookedSale{w.order(), w.attendantCode(),
                                                                         w.paymentKind(), w.Label12->text()};
  SaleBooking booking(dm.IBDatabase1(),
                      {&sale.order, sale.attendant, sale.paymentKind, sale.customerLabel, w.context().codPdv});
  try {
    booking.reserve();
  } catch (const SaleRefused& refused) {
    ui::prompt().message("Atenção", refused.text(), ui::Icon::Information);
    return;
  } catch (const std::exception& e) {
    ui::prompt().message("Atenção", "Erro ao preparar a venda:\r" + QString::fromUtf8(e.what()), ui::Icon::Error);
    return;
  }
  if (!printed) {
    if (w.context().dispatcher) {
      openDrawerForSale(w);
      if (!printCoupon(*w.context().dispatcher, couponInput(w), [&](int ms) { pause(w, ms); })) return;
    }
    w.printedNotBooked = sale;
  }
  try {
    booking.book();
  } catch (const std::exception& e) {
    const QString why = dynamic_cast<const SaleRefused*>(&e) ? static_cast<const SaleRefused&>(e).text()
                                                             : QString::fromUtf8(e.what());
    WriteLog(QString("Erro :: Fechar_Pedido: cupom impresso e pedido não gravado (%1): %2").arg(orderText(sale), why),
             true);
    ui::prompt().message("Atenção",
                         "O Cupom Fiscal foi impresso, mas o pedido não foi gravado:\r" + why +
                             "\r\rFeche o pedido novamente para gravá-lo (o cupom não será impresso de novo).",
                         ui::Icon::Warning);
    return;
  }
  dm.IBTransaction1().commitRetaining();  // the screen's queries see the sale
  w.printedNotBooked.reset();
  w.resetOrder();
  w.StatusPanels[2]->setText("Caixa Livre");
}

}  // namespace vexo::ilha
