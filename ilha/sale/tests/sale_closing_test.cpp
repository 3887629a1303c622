// The closing of an order without the sale screen, over a fresh station
// database and the emulated Bematech FI II printer.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <map>

#include "platform/ecf/bemafi32.h"
#include "shared/config/config_file.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/sale_catalog.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;

namespace {

class Closing : public vexo::ilha::testing::IslandDatabaseFixture {
 protected:
  std::unique_ptr<PrinterDispatcher> dispatcher;
  std::unique_ptr<SaleClosing> closing;
  SaleToClose sale;

  void open(int model, int codPdv = 3) {
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (10, '789', 'Oleo de motor', 50, 25.90, 0, 0, 'UN')");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (11, 3, 1)");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (12, 5, 0)");
    dm.IBTransaction1().commitRetaining();
    usePrinter(model, codPdv);
    SaleCatalog catalog(dm.IBTransaction1(), "T01");
    sale.order.addProduct(*catalog.productByReference("789"), *Decimal::parse("2"));
    sale.attendant = 1;
    sale.attendantName = "Ana";
    sale.paymentKind = 3;  // "3 - Cartão"
    sale.customerLabel = "Venda Avulso.";
  }
  // The point of sale with printer model Model (the FI's library loaded from the build).
  void usePrinter(int model, int codPdv = 3) {
    PrinterSettings settings;
    settings.model = model;
    PrinterLibraries libraries;
    libraries.fi1 = &fi1;
    dispatcher = std::make_unique<PrinterDispatcher>(settings, libraries);
    dispatcher->ECF_Inicializa();
    dispatcher->ECF_Abre_Porta();
    closing = std::make_unique<SaleClosing>(ClosingSetup{&dm, dispatcher.get(), codPdv, "T01", [](int) {}});
  }
  int orders() { return dm.IBTransaction1().scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(); }
  QString journal() { return dir.read("ECF/bobina.txt"); }

  // Runs before each command the FI's library is given to send.
  std::function<void(const QString& command)> beforeFi1Command;
  LoadedBematechFi1Library fi1{MP20FI32_LIBRARY, [this](const QString& function, const QString& argument) {
                                 if (function == "FormataTX" && beforeFi1Command) beforeFi1Command(argument);
                               }};
};

TEST_F(Closing, APrinterSwitchedOffGivesOneBoxOnEveryModelAndNothingIsKept) {
  open(kBematechFi2);
  ecf::bemafi::printer().faults().set("Desligada", "1");
  for (int model : {kBematechFi1, kBematechFi2, kZanthusQz1000, kSwedaIfs7000}) {
    SCOPED_TRACE(model);
    usePrinter(model);
    prompt.boxes.clear();
    prompt.answers = {Answer::Yes};
    EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::NotPrinted);
    EXPECT_EQ(prompt.texts(), (QStringList{"Fechar Pedido e Imprimir Cupom Fiscal?",
                                           "O ECF não responde.\rVerifique se a impressora está ligada e conectada e "
                                           "tente novamente."}));
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
  }
  EXPECT_EQ(orders(), 0);
  EXPECT_FALSE(journal().contains("CUPOM FISCAL"));
}

// Only this island's own reservations, and only once their sale is no
// longer under way, are settled against its printer.
TEST_F(Closing, AReservationUnderWayOrOfAnotherIslandIsLeftAlone) {
  open(kBematechFi2);
  const int coo = ecf::bemafi::printer().memory().value().coo;
  SaleBooking underWay(dm.IBDatabase1(), {&sale.order, 1, sale.paymentKind, sale.customerLabel, 3});
  const QString serial = ecf::bemafi::printer().memory().value().serialNumber;
  underWay.reserve(kBematechFi2, coo + 1, serial);  // its coupon would be printing now
  EXPECT_TRUE(closing->settlePending());
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 1) << "not released meanwhile";
  underWay.book();
  EXPECT_EQ(orders(), 1);

  SaleBooking(dm.IBDatabase1(), {&sale.order, 1, sale.paymentKind, sale.customerLabel, 3})
      .reserve(kBematechFi2, coo + 1, serial);
  sql("update ILHA_RESERVA set ESTACAO = 'outra-maquina:/opt/vexo'");
  dm.IBTransaction1().commitRetaining();
  EXPECT_TRUE(closing->settlePending());
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 1)
      << "another island's sale is settled by its own printer";
}

// The FI and Sweda coupons read [ECF] MsgP as they print, whatever
// EnableMsgP says; the FI II's is the one read at start.
TEST_F(Closing, ThePromotionalLineOfEachModel) {
  open(kBematechFi2);
  Config(dir.text() + "/VexoPostoConfig.ini").writeBool("ECF", "EnableMsgP", false);
  for (int model : {kBematechFi1, kBematechFi2, kSwedaIfs7000}) {
    SCOPED_TRACE(model);
    usePrinter(model);
    const QString line = QString("Volte sempre %1").arg(model);
    Config(dir.text() + "/VexoPostoConfig.ini").writeString("ECF", "MsgP", line);
    prompt.answers = {Answer::Yes};
    ASSERT_EQ(closing->close(sale), SaleClosing::Outcome::Booked) << prompt.texts().join(" / ").toStdString();
    EXPECT_EQ(journal().contains(line), model != kBematechFi2);
  }
}

// A promotional line longer than the printer's goes on, whole, on the
// next line; and the payment prints what the cashier received and the
// change, as the screen shows them (60,00 for 51,80: 8,20 back).
TEST_F(Closing, ALongPromotionalLineWrapsAndThePaymentShowsTheChange) {
  open(kBematechFi2);
  const QString message = "Posto Bom Preço: troque o óleo aqui e ganhe a lavagem - Fone (11) 3000-0000";  // 75
  Config(dir.text() + "/VexoPostoConfig.ini").writeString("ECF", "MsgP", message);
  sale.paymentKind = 1;
  sale.received = *Decimal::parse("60");
  for (int model : {kBematechFi1, kBematechFi2, kSwedaIfs7000}) {
    SCOPED_TRACE(model);
    usePrinter(model);
    if (model == kBematechFi2) {  // its line is the one read at start
      PrinterSettings settings = dispatcher->settings();
      settings.promotionalMessage = message;
      dispatcher = std::make_unique<PrinterDispatcher>(settings, PrinterLibraries{&fi1});
      closing = std::make_unique<SaleClosing>(ClosingSetup{&dm, dispatcher.get(), 3, "T01", [](int) {}});
    }
    const int printedBefore = int(journal().size());
    prompt.answers = {Answer::Yes};
    ASSERT_EQ(closing->close(sale), SaleClosing::Outcome::Booked) << prompt.texts().join(" / ").toStdString();
    const QStringList lines = journal().mid(printedBefore).split('\n');
    const int width = model == kSwedaIfs7000 ? 40 : 48;
    if (width == 48) {
      EXPECT_TRUE(lines.contains("Posto Bom Preço: troque o óleo aqui e ganhe a")) << journal().toStdString();
      EXPECT_TRUE(lines.contains("lavagem - Fone (11) 3000-0000")) << journal().toStdString();
    } else {
      EXPECT_TRUE(lines.contains("Posto Bom Preço: troque o óleo aqui e")) << journal().toStdString();
      EXPECT_TRUE(lines.contains("ganhe a lavagem - Fone (11) 3000-0000")) << journal().toStdString();
    }
    EXPECT_TRUE(journal().mid(printedBefore).contains(QRegularExpression("Dinheiro +60,00\n")))
        << journal().toStdString();
    EXPECT_TRUE(journal().mid(printedBefore).contains(QRegularExpression("TROCO R\\$ +8,20\n")))
        << journal().toStdString();
  }
}

TEST_F(Closing, AClosedSessionRefusesWithItsBoxAndKeepsTheOrder) {
  open(kGeneralGp2000, 5);
  EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::Refused);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text, "Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
  EXPECT_EQ(orders(), 0);
}

TEST_F(Closing, NotConfirmedKeepsTheOrderAndWritesNothing) {
  open(kGeneralGp2000);
  prompt.answers = {Answer::No};
  EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::NotConfirmed);
  EXPECT_EQ(prompt.boxes.back().text, "Fechar Pedido e Imprimir Cupom Fiscal?");
  EXPECT_EQ(orders(), 0);
}

TEST_F(Closing, AModelWithoutCouponBooks) {
  open(kGeneralGp2000);
  prompt.answers = {Answer::Yes};
  EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::Booked);
  EXPECT_EQ(orders(), 1);
}

// On the GP-2000, which prints no coupon, the sale is kept as well: the
// screen was cleared for the next order.
TEST_F(Closing, APrintedOrderWhoseBookingFailsIsBookedLaterWithoutASecondCoupon) {
  struct Case {
    int model;
    const char* box;
    int coupons;  // printed for the sale
  };
  const Case cases[] = {
      {kBematechFi2, "O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado", 1},
      {kGeneralGp2000, "O pedido ainda não foi gravado", 0},
  };
  open(kBematechFi2);
  // The database refuses the order after the coupon printed.
  dm.IBTransaction1().executeDdl("create exception E_TEST_FAILURE 'falha de teste'");
  dm.IBTransaction1().executeDdl(
      "create trigger T_TEST_CLOSE for PEDIDOS before insert as begin "
      "if (rdb$get_context('USER_SESSION', 'FAIL') = '1') then "
      "exception E_TEST_FAILURE; end");
  dm.IBTransaction1().commitRetaining();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    usePrinter(c.model);
    const int coupons = ecf::bemafi::printer().memory().value().coo, ordersBefore = orders();
    dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', '1') from RDB$DATABASE");
    prompt.answers = {Answer::Yes};
    EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::PrintedNotBooked);
    EXPECT_EQ(orders(), ordersBefore);
    EXPECT_TRUE(prompt.boxes.back().text.startsWith(c.box)) << prompt.boxes.back().text.toStdString();
    EXPECT_EQ(ecf::bemafi::printer().memory().value().coo, coupons + c.coupons);
    EXPECT_FALSE(closing->settlePending()) << "still refused";

    dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', null) from RDB$DATABASE");
    EXPECT_TRUE(closing->settlePending());  // no question, no coupon: the booking alone
    EXPECT_EQ(prompt.boxes.back().text, "1 venda(s) com Cupom Fiscal impresso gravada(s) agora.");
    EXPECT_EQ(orders(), ordersBefore + 1);
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from PEDIDOS_ITENS").toInt(), ordersBefore + 1);
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(ecf::bemafi::printer().memory().value().coo, coupons + c.coupons);
  }
}

// A coupon step the printer refuses once the coupon is open: the driver
// cancels the coupon, its reservation marked first, and the sale is neither
// booked nor held; the order closes on the next try.
TEST_F(Closing, ACouponCancelledAfterARefusedStepIsNeitherBookedNorHeld) {
  struct Case {
    int model;
    const char* refusal;
    int atPause;                  // set at the coupon sequence's n-th pause (0: before the closing)
    const char* fi1Command = "";  // the FI: set as the command that begins so is sent
  };
  const Case cases[] = {
      {kBematechFi1, "FormataTX", -1, "\x1b|9|"},   // its item; the FI leaves the coupon open
      {kBematechFi1, "FormataTX", -1, "\x1b|34|"},  // its closing
      {kBematechFi2, "VendeItem", 0},
      {kBematechFi2, "FechaCupom", 0},
      {kBematechFi2, "FechaCupom:nak", 0},  // the closing not understood
      {kSwedaIfs7000, "EnviaComando", 1},   // its totalling, after the item
      {kSwedaIfs7000, "EnviaComando", 2},   // its closing
  };
  open(kBematechFi2);
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2 at pause %3").arg(c.model).arg(c.refusal).arg(c.atPause).toStdString());
    usePrinter(c.model);
    int pauses = 0;
    auto refuse = [&] { ecf::bemafi::printer().faults().set("Recusar", c.refusal); };
    closing = std::make_unique<SaleClosing>(ClosingSetup{&dm, dispatcher.get(), 3, "T01", [&](int) {
                                                           if (++pauses == c.atPause) refuse();
                                                         }});
    if (c.atPause == 0) refuse();
    beforeFi1Command = [&, once = true](const QString& command) mutable {
      if (*c.fi1Command && command.startsWith(c.fi1Command) && std::exchange(once, false)) refuse();
    };
    const int coo = ecf::bemafi::printer().memory().value().coo, ordersBefore = orders();
    prompt.boxes.clear();
    prompt.answers = {Answer::Yes};
    EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::NotPrinted);
    auto memory = ecf::bemafi::printer().memory().value();
    EXPECT_EQ(memory.coo, coo + 1);
    EXPECT_FALSE(memory.openCoupon.has_value());
    EXPECT_FALSE(memory.lastCoupon.has_value()) << "the coupon was cancelled";
    EXPECT_EQ(orders(), ordersBefore) << prompt.texts().join(" / ").toStdString();
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    for (const QString& text : prompt.texts()) EXPECT_FALSE(text.contains("gravada")) << text.toStdString();
    // The question, then one box: what the printer said and that the order stays.
    ASSERT_EQ(prompt.texts().size(), 2) << prompt.texts().join(" / ").toStdString();
    EXPECT_TRUE(
        prompt.texts()[1].endsWith("O pedido continua na tela, para fechá-lo de novo ou cancelá-lo (nada foi "
                                   "registrado)."))
        << prompt.texts()[1].toStdString();
    EXPECT_FALSE(prompt.texts()[1].contains("Cancelado com sucesso")) << prompt.texts()[1].toStdString();

    prompt.answers = {Answer::Yes};
    EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::Booked) << prompt.texts().join(" / ").toStdString();
    memory = ecf::bemafi::printer().memory().value();
    EXPECT_EQ(orders(), ordersBefore + 1);
    ASSERT_TRUE(memory.lastCoupon.has_value());
    EXPECT_EQ(memory.lastCoupon->coo, coo + 2);
  }
}

// A printer that stops answering in the middle of a coupon: one box, with
// what the driver said and that the sale is held until the printer answers
// (the order leaves the screen); the printer back, the open coupon is
// cancelled and the sale released, and that box says so.
TEST_F(Closing, APrinterThatStopsAnsweringMidCouponHoldsTheSaleAndSaysSoInOneBox) {
  open(kBematechFi2);
  int pauses = 0;
  closing = std::make_unique<SaleClosing>(ClosingSetup{&dm, dispatcher.get(), 3, "T01", [&](int) {
                                                         if (++pauses == 1)  // after the item
                                                           ecf::bemafi::printer().faults().set("Desligada", "1");
                                                       }});
  prompt.boxes.clear();
  prompt.answers = {Answer::Yes};
  EXPECT_EQ(closing->close(sale), SaleClosing::Outcome::PrintedNotBooked);
  ASSERT_EQ(prompt.texts().size(), 2) << prompt.texts().join(" / ").toStdString();
  const int held = dm.IBTransaction1().scalar("select max(COD_ILHA_RESERVA) from ILHA_RESERVA").toInt();
  EXPECT_TRUE(prompt.texts()[1].contains(
      QString("A venda ficou guardada (venda guardada nº %1): o ECF não responde.").arg(held)))
      << prompt.texts()[1].toStdString();
  EXPECT_EQ(orders(), 0);

  ecf::bemafi::printer().faults().clear();
  prompt.boxes.clear();
  EXPECT_TRUE(closing->settlePending());
  // One box: the driver's own confirmation of the cancel does not show.
  EXPECT_EQ(prompt.texts(), (QStringList{"1 Cupom(ns) Fiscal(is) deixado(s) aberto(s) cancelado(s)."}));
  EXPECT_EQ(orders(), 0);
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
  EXPECT_FALSE(ecf::bemafi::printer().memory().value().openCoupon.has_value());
}

// The cancel of a booked sale's coupon left halfway (killed after the mark,
// before or after the printer cancelled): the next settlement undoes the
// booking when the coupon is gone, and withdraws the mark when it stands.
TEST_F(Closing, ACancelOfABookedCouponLeftHalfwayIsFinishedByTheSettlement) {
  open(kBematechFi2);
  for (bool printerCancelled : {false, true}) {
    SCOPED_TRACE(printerCancelled);
    const int ordersBefore = orders();
    prompt.answers = {Answer::Yes};
    ASSERT_EQ(closing->close(sale), SaleClosing::Outcome::Booked);
    ASSERT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_CUPOM").toInt(), 1);
    sql("update ILHA_CUPOM set CANCELAR = 1");
    dm.IBTransaction1().commitRetaining();
    if (printerCancelled) {
      ASSERT_EQ(Bematech_FI_CancelaCupom(), 1);
    }
    const int booked = dm.IBTransaction1().scalar("select max(COD_PEDIDOS) from PEDIDOS").toInt();
    prompt.boxes.clear();
    EXPECT_TRUE(closing->settlePending());
    EXPECT_EQ(orders(), ordersBefore + (printerCancelled ? 0 : 1));
    // The cashier is told what left the cash session.
    if (printerCancelled)
      EXPECT_TRUE(prompt.texts().join(" / ").contains(
          QString("1 venda(s) de Cupom Fiscal cancelado desfeita(s) agora: saíram do caixa, e os seus abastecimentos "
                  "aguardam venda de novo (pedido %1, R$ ")
              .arg(booked)))
          << prompt.texts().join(" / ").toStdString();
    else EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(" / ").toStdString();
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_CUPOM where CANCELAR = 1").toInt(), 0);
    EXPECT_EQ(dm.IBTransaction1().scalar("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10").toDecimal(),
              *Decimal::parse(printerCancelled ? "50" : "48"));
    if (!printerCancelled) {  // the next round starts from a cancelled coupon and its undone sale
      prompt.answers = {Answer::Yes};
      ASSERT_TRUE(closing->cancelLastCoupon());
      EXPECT_EQ(orders(), ordersBefore);
    }
  }
}

// A reservation a crash left, settled by what the printer says of the
// coupon it expected.
TEST_F(Closing, ALeftReservationIsSettledByThePrintersCouponNumberAndState) {
  struct Case {
    const char* name;
    const char* couponCommands;  // sent: A AbreCupom, V VendeItem, F FechaCupom, C CancelaCupom
    bool markedCancelled;        // the reservation records that its coupon is cancelled
    int orders, reservations, couponsAdded;
    bool openAfter;
    const char* printedOn = nullptr;  // the serial number it records; none: the printer's own
    int cooAhead = 0;                 // the printer's COO when reserved, past its COO now
  };
  const Case cases[] = {
      {"killed before the coupon opened", "", false, 0, 0, 0, false},
      {"killed with the coupon open", "AV", false, 0, 0, 1, false},
      {"killed after the coupon closed", "AVF", false, 1, 0, 1, false},
      {"killed after marking its open coupon cancelled", "AV", true, 0, 0, 1, false},
      {"killed after cancelling its open coupon, before the release", "AVC", true, 0, 0, 1, false},
      // The printer answering now is not the one the sale was printed on:
      // neither booked nor released, whatever its numbers say.
      {"printed on a printer replaced since", "AVF", false, 0, 1, 1, false, "BE9999999999999999"},
      {"never printed, a printer replaced since", "", false, 0, 1, 0, false, "BE9999999999999999"},
      {"a reservation that names no printer", "AVF", false, 0, 1, 1, false, ""},
      {"its printer's memory wiped since: its COO went back", "", false, 0, 1, 0, false, nullptr, 3},
  };
  open(kBematechFi2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = ecf::bemafi::printer().memory().value().coo;
    const int ordersBefore = orders();
    const QString serial = c.printedOn ? c.printedOn : ecf::bemafi::printer().memory().value().serialNumber;
    SaleBooking(dm.IBDatabase1(), {&sale.order, 1, sale.paymentKind, sale.customerLabel, 3})
        .reserve(kBematechFi2, before + 1 + c.cooAhead, serial);
    // The coupon as far as the kill let it go.
    if (c.markedCancelled) {
      sql("update ILHA_RESERVA set CUPOM_CANCELADO = 1");
      dm.IBTransaction1().commitRetaining();
    }
    const std::map<char, std::function<int()>> commands{
        {'A', [] { return Bematech_FI_AbreCupom(""); }},
        {'V', [] { return Bematech_FI_VendeItem("789", "Oleo", "T01", "F", "0020000", 3, "25900", "$", "0000"); }},
        {'F', [] { return Bematech_FI_FechaCupom("Cartao", "D", "$", "0000", "5180", ""); }},
        {'C', [] { return Bematech_FI_CancelaCupom(); }}};
    for (const char* command = c.couponCommands; *command; ++command) ASSERT_EQ(commands.at(*command)(), 1);

    prompt.boxes.clear();
    EXPECT_EQ(closing->settlePending(), c.reservations == 0);
    EXPECT_EQ(closing->settlePending(), c.reservations == 0) << "a second settlement settles nothing more";
    EXPECT_EQ(orders() - ordersBefore, c.orders);
    EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from ILHA_RESERVA").toInt(), c.reservations);
    const auto memory = ecf::bemafi::printer().memory().value();
    EXPECT_EQ(memory.coo - before, c.couponsAdded) << "no second coupon";
    EXPECT_EQ(memory.openCoupon.has_value(), c.openAfter);
    if (c.reservations) {  // held: each settlement names it, with the printer it waits for
      ASSERT_EQ(prompt.boxes.size(), 2u);
      EXPECT_TRUE(prompt.texts()[1].contains("Venda guardada nº")) << prompt.texts()[1].toStdString();
      EXPECT_TRUE(prompt.texts()[1].contains("total R$ 51,80")) << prompt.texts()[1].toStdString();
      if (c.printedOn && *c.printedOn) {
        EXPECT_TRUE(prompt.texts()[1].contains(QString("Reconecte o ECF ") + c.printedOn))
            << prompt.texts()[1].toStdString();
      }
      sql("delete from ILHA_RESERVA");  // settled by hand, for the next case
      dm.IBTransaction1().commitRetaining();
    }
  }
}

}  // namespace
