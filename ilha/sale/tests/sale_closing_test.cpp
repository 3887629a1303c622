// FecharPedido on the sale screen, offscreen, over a fresh station database
// and the emulated Bematech FI II printer.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ecf/bemafi32.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "ilha/sale/venda_frm.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;

namespace {

class Closing : public vexo::ilha::testing::IslandDatabaseFixture {
 protected:
  std::unique_ptr<PrinterDispatcher> dispatcher;
  std::unique_ptr<TVendaFrm> window;
  QStringList printed;

  void open(int model, int codPdv = 3) {
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (10, '789', 'Oleo de motor', 50, 25.90, 0, 0, 'UN')");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (11, 3, 1)");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (12, 5, 0)");
    dm.IBTransaction1().commitRetaining();
    PrinterSettings settings;
    settings.model = model;
    dispatcher = std::make_unique<PrinterDispatcher>(settings);
    dispatcher->ECF_Inicializa();
    dispatcher->ECF_Abre_Porta();
    SaleContext context;
    context.dm = &dm;
    context.dispatcher = dispatcher.get();
    context.codPdv = codPdv;
    context.pause = [](int) {};
    window = std::make_unique<TVendaFrm>(context);
    window->show();
    window->setAttendant(1);
    window->order().addProduct(*window->catalog().productByReference("789"), *Decimal::parse("2"));
    window->DBComboBox1->setCurrentIndex(Cartao);
  }
  void TearDown() override { window.reset(); }
  int orders() { return dm.IBTransaction1().scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(); }
};

TEST_F(Closing, AClosedSessionRefusesWithItsBoxAndKeepsTheOrder) {
  open(kGeneralGp2000, 5);
  window->FecharPedido();
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes.back().text, "Caixa está Fechado\rRealize a abertura do caixa e tente novamente...");
  EXPECT_EQ(window->order().rowCount(), 1);
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(orders(), 0);
}

TEST_F(Closing, NotConfirmedKeepsTheOrderAndWritesNothing) {
  open(kGeneralGp2000);
  prompt.answers = {Answer::No};
  window->FecharPedido();
  EXPECT_EQ(prompt.boxes.back().text, "Fechar Pedido e Imprimir Cupom Fiscal?");
  EXPECT_EQ(window->order().rowCount(), 1);
  EXPECT_EQ(orders(), 0);
}

TEST_F(Closing, AModelWithoutCouponBooksAndResetsKeepingTheAttendant) {
  open(kGeneralGp2000);
  prompt.answers = {Answer::Yes};
  window->FecharPedido();
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(window->order().isEmpty());
  EXPECT_EQ(window->attendantCode(), 1);
  EXPECT_EQ(window->Label12->text(), "Venda Avulso.");
  EXPECT_EQ(window->statusText(2), "Caixa Livre");
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(Closing, APrintedOrderWhoseBookingFailsIsBookedLaterWithoutASecondCoupon) {
  open(kBematechFi2);
  const int coupons = ecf::bemafi::printer().memory().value().coo;
  // The database refuses the order after the coupon printed.
  dm.IBTransaction1().executeDdl("create exception E_TEST_FAILURE 'falha de teste'");
  dm.IBTransaction1().executeDdl(
      "create trigger T_TEST_CLOSE for PEDIDOS before insert as begin "
      "if (rdb$get_context('USER_SESSION', 'FAIL') = '1') then "
      "exception E_TEST_FAILURE; end");
  dm.IBTransaction1().commitRetaining();
  dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', '1') from RDB$DATABASE");
  prompt.answers = {Answer::Yes};
  window->FecharPedido();
  EXPECT_EQ(orders(), 0);
  EXPECT_TRUE(window->printedNotBooked.has_value());
  EXPECT_EQ(window->order().rowCount(), 1);
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("O Cupom Fiscal foi impresso, mas o pedido não foi gravado"));
  EXPECT_EQ(ecf::bemafi::printer().memory().value().coo, coupons + 1);

  dm.IBTransaction1().scalar("select rdb$set_context('USER_SESSION', 'FAIL', null) from RDB$DATABASE");
  window->order().clear();  // the screen changed: the printed sale is booked all the same
  window->FecharPedido();  // no question, no coupon: the booking alone
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from PEDIDOS_ITENS").toInt(), 1);
  EXPECT_FALSE(window->printedNotBooked.has_value());
  EXPECT_EQ(ecf::bemafi::printer().memory().value().coo, coupons + 1);
}

}  // namespace
