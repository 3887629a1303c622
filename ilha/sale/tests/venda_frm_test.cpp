// The sale screen and its pickers offscreen, over a fresh station database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>

#include "ilha/sale/bicoenc_temp_list_frm.h"
#include "ilha/sale/cliente_list_frm.h"
#include "ilha/sale/produto_list_frm.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "ilha/sale/venda_frm.h"
#include "shared/widgets/decimal_edit.h"
#include "shared/testing/entry_keys.h"
#include "platform/testing/modal_watch.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;

namespace {

// Seeds a station database with two attendants, the shop product 789 (ICMS 17), the serial product
// CEL with unit SN-0001, pumps 1 and 2, three waiting fuelings and an open cash record. Then it
// opens the sale screen. prompt records the message boxes and supplies their answers.
class SaleScreen : public vexo::ilha::testing::IslandDatabaseFixture {
 protected:
  std::unique_ptr<TVendaFrm> window;
  // The orders booked (the screen closes them without a printer).
  int closings() { return dm.IBTransaction1().scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(); }

  void SetUp() override {
    IslandDatabaseFixture::SetUp();
    // Ana (1) sorts first by name and is preselected. Pump 2's first fueling belongs to Bruno (2).
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (2, 2, 'Bruno')");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND, ALIQUOTA_ICMS) values (10, '789', 'Óleo de motor', 50, 25.90, 0, 0, 'UN', 17)");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (20, 'CEL', 'Rádio automotivo', 3, 199.00, 0, 1, 'UN')");
    sql("insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE, COD_PRODUTOS, PRC_CUSTO) "
        "values (1, 'SN-0001', 20, 120)");
    for (int pump : {1, 2}) sql(QString("insert into BOMBA (COD_BOMBA, ID_BOMBA) values (%1, %1)").arg(pump));
    // Insertion order matters to the pickers: pump 2 by Bruno for 30 l, pump 2 with attendant 0
    // for 10 l, then pump 1 by Ana for 12.5 l (12.5 x 3.99 = 49.875, charged as 49.87).
    fueling(2, 2, "30.000", "5.890", "176.70");
    fueling(2, 0, "10.000", "5.890", "58.90");
    fueling(1, 1, "12.500", "3.990", "49.87");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (900, 0, 1)");
    // Commits the seeded rows before the screen is built, so its queries can read them.
    dm.IBTransaction1().commitRetaining();  // as the forecourt monitor leaves its fuelings
    SaleContext context;
    context.dm = &dm;
    context.logoText = "Auto Posto Teste";
    window = std::make_unique<TVendaFrm>(context);
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  // Destroys the screen at the end of each test.
  void TearDown() override { window.reset(); }

  // The pump number goes into both ID_BICO and ID_BOMBA. Every fueling is product 7, "Gasolina
  // Comum", and its amounts go into the SQL as the given strings.
  void fueling(int pump, int attendant, const char* litres, const char* price, const char* amount) {
    sql(QString("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
                "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, %1, %1, %2, 7, 'Gasolina Comum', 1, "
                "%3, %4, %5)")
            .arg(pump)
            .arg(attendant)
            .arg(litres, price, amount));
  }
  void key(QWidget* target, Qt::Key k) { QTest::keyClick(target, k); }
  void type(QWidget* target, const QString& text) { QTest::keyClicks(target, text); }
  // Replaces what an entry shows with the typed text.
  void retype(QLineEdit* entry, const QString& text) {
    // Without the selection, the keys would append to the old text instead of replacing it.
    entry->selectAll();
    QTest::keyClicks(entry, text);
  }
  // Captions in row order, newest first.
  QStringList captions() const {
    QStringList list;
    for (const SaleRow& r : window->order().rows()) list << r.caption;
    return list;
  }
  // Runs Action, with OnModal answering the picker it opens.
  template <typename Picker>
  void withPicker(const std::function<void()>& action, const std::function<void(Picker&)>& onModal) {
    bool seen = false;
    vexo::testing::ModalWatch watch([&](QWidget* modal) {
      if (seen) return;
      if (auto* picker = qobject_cast<Picker*>(modal)) {
        seen = true;
        onModal(*picker);
      }
    });
    action();
    watch.stop();
    EXPECT_TRUE(seen);
  }
};

TEST_F(SaleScreen, KeyRoadOfASaleWithAShopProductASerialUnitAndAFueling) {
  EXPECT_EQ(window->statusText(0), "Selecione o Atendente e tecle <Enter>  /  <Esc> Sair");
  EXPECT_EQ(window->attendantCode(), 1) << "the first attendant by name";
  // Enter on the attendant list hides it and moves on to the product entry.
  key(window->DBLookupComboBox1, Qt::Key_Return);
  EXPECT_FALSE(window->DBLookupComboBox1->isVisible());
  EXPECT_TRUE(window->Edit1->hasFocus() || window->Edit1->isEnabled());
  EXPECT_EQ(window->statusText(2), "Caixa Livre");

  // A shop product, twice: one row with the sum.
  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  EXPECT_FALSE(window->Edit1->isEnabled());
  EXPECT_EQ(window->DBEdit4->text(), "Óleo de motor");
  // 1.5 x 25.90 = 38.85. The amount updates as the quantity is typed, before Enter.
  retype(window->CurrencyEdit5, "1,5");
  EXPECT_EQ(window->CurrencyEdit1->value(), *Decimal::parse("38.85"));
  key(window->CurrencyEdit5, Qt::Key_Return);
  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  // 1.255 x 25.90 = 32.5045, cut to 32.50, so this row comes to 38.85 + 32.50 = 71.35.
  retype(window->CurrencyEdit5, "1,255");
  key(window->CurrencyEdit5, Qt::Key_Return);
  ASSERT_EQ(window->order().rowCount(), 1);
  EXPECT_EQ(window->order().rows()[0].sub[sub::Quantidade], "2,755");

  // The serial product's reference is refused; its unit sells one at a time.
  type(window->Edit1, "CEL");
  // A serial product's reference is refused with a box. Only the unit's serial number can be sold.
  key(window->Edit1, Qt::Key_Return);
  EXPECT_TRUE(prompt.boxes.back().text.startsWith("Essa Referencia é de um Produto que Trabalha com Nº de Série"));
  window->Edit1->clear();
  type(window->Edit1, "SN-0001");
  key(window->Edit1, Qt::Key_Return);
  // A quantity of 2 for a serial unit is refused with a box.
  retype(window->CurrencyEdit5, "2");
  key(window->CurrencyEdit5, Qt::Key_Return);
  EXPECT_EQ(prompt.boxes.back().text, "Só Pode ser vendido um Produto com Nº de Série de cada vez.");
  type(window->Edit1, "SN-0001");
  key(window->Edit1, Qt::Key_Return);
  key(window->CurrencyEdit5, Qt::Key_Return);
  EXPECT_EQ(prompt.boxes.back().text, "Esse Nº de Série já está na lista de Venda.");

  // A waiting fueling of pump 1 (F1 in the picker).
  withPicker<TVendaBicoEnc_TempListFrm>([&] { key(window->Edit1, Qt::Key_F7); },
                                        [&](TVendaBicoEnc_TempListFrm& p) { key(p.Edit2, Qt::Key_F1); });
  // The newest rows come first. Pump 1's fueling is Ana's, so the attendant stays 1.
  EXPECT_EQ(captions(), QStringList({"7", "SN-0001", "789"}));
  EXPECT_EQ(window->order().total(), *Decimal::parse("320.22")) << "71,35 + 199,00 + 49,87";
  EXPECT_EQ(window->attendantCode(), 1) << "the fueling's attendant";

  // Payment in cash with a discount.
  key(window->Edit1, Qt::Key_Return);
  EXPECT_TRUE(window->Panel7->isVisible());
  // The rows and the total take no input now, but stay readable.
  EXPECT_FALSE(window->ListView1->isEnabled());
  EXPECT_EQ(window->ListView1->palette().color(QPalette::Disabled, QPalette::Text),
            window->ListView1->palette().color(QPalette::Active, QPalette::Text));
  // Enter with no payment form chosen only sets a status message.
  key(window->DBComboBox1, Qt::Key_Return);
  EXPECT_EQ(window->statusText(0), "Selecione a forma de pagamento e tente novamente...");
  window->DBComboBox1->setCurrentIndex(Dinheiro);
  // F12 opens the discount panel.
  key(window->DBComboBox1, Qt::Key_F12);
  ASSERT_TRUE(window->Panel8->isVisible());
  // A discount equal to the total of 320.22 is refused. 320.22 - 10.22 = 310.00, and the amount
  // due changes while typing.
  retype(window->CurrencyEdit6, "320,22");
  key(window->CurrencyEdit6, Qt::Key_Return);
  EXPECT_EQ(window->statusText(0), "Valor do DESCONTO deve ser menor que valor TOTAL.");
  retype(window->CurrencyEdit6, "10,22");
  EXPECT_EQ(window->order().totalDue(), *Decimal::parse("310.00"));
  key(window->CurrencyEdit6, Qt::Key_Return);
  ASSERT_TRUE(window->CurrencyEdit3->isVisible());
  retype(window->CurrencyEdit3, "300");
  const QString before = window->statusText(0);
  QElapsedTimer shown;
  shown.start();
  // 300 is below the 310.00 due, so nothing is booked.
  key(window->CurrencyEdit3, Qt::Key_Return);
  EXPECT_EQ(window->statusText(0), "Valor pago deve ser maior que o valor total do pedido");
  EXPECT_EQ(closings(), 0);
  // The passing message goes after its 1.5 s (a coarse timer may come 5 %
  // early), the text before it comes back.
  ASSERT_TRUE(vexo::testing::waitFor([&] { return window->statusText(0) == before; }));
  // 1425 ms is 95 % of 1.5 s.
  EXPECT_GE(shown.elapsed(), 1425);
  std::printf("passing message shown for %lld ms\n", static_cast<long long>(shown.elapsed()));
  retype(window->CurrencyEdit3, "320");
  // 320 - 310 = 10.00 change, shown before Enter.
  EXPECT_EQ(window->CurrencyEdit4->value(), *Decimal::parse("10.00"));
  // The Yes answers the confirmation box that booking the order raises.
  prompt.answers = {Answer::Yes};
  key(window->CurrencyEdit3, Qt::Key_Return);
  EXPECT_EQ(closings(), 1) << prompt.texts().join(" / ").toStdString();
  EXPECT_TRUE(window->order().isEmpty()) << "ready for the next order";
  EXPECT_EQ(dm.IBTransaction1().scalar("select COD_FORMA_PGT from PEDIDOS where MODELO_NF = '2D'").toInt(), Dinheiro);
  EXPECT_EQ(dm.IBTransaction1().scalar("select DESCONTO from PEDIDOS where MODELO_NF = '2D'").toDecimal(),
            *Decimal::parse("10.22"));
}

// A serial unit typed with quantity 0 is sold as one unit after the box.
TEST_F(SaleScreen, ASerialUnitWithQuantityZeroGoesOnWithOne) {
  // After the box about a single unit, one unit at 199.00 is still added.
  key(window->DBLookupComboBox1, Qt::Key_Return);
  type(window->Edit1, "SN-0001");
  key(window->Edit1, Qt::Key_Return);
  retype(window->CurrencyEdit5, "0");
  key(window->CurrencyEdit5, Qt::Key_Return);
  EXPECT_EQ(prompt.boxes.back().text, "Só Pode ser vendido um Produto com Nº de Série de cada vez.");
  ASSERT_EQ(window->order().rowCount(), 1);
  EXPECT_EQ(window->order().rows()[0].quantity, *Decimal::parse("1"));
  EXPECT_EQ(window->order().total(), *Decimal::parse("199.00"));
}

TEST_F(SaleScreen, QuantityZeroRemovesAndF8CancelsTheOrder) {
  key(window->DBLookupComboBox1, Qt::Key_Return);
  // F8 on an empty order only sets the status text.
  key(window->Edit1, Qt::Key_F8);
  EXPECT_EQ(window->statusText(0), "Caixa Livre, não há itens na Lista de Compras...");
  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  // Enter without typing keeps the default quantity.
  key(window->CurrencyEdit5, Qt::Key_Return);
  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  // Typing 0 over the repeated product's quantity asks whether to remove its row, and Yes empties
  // the order.
  retype(window->CurrencyEdit5, "0");
  prompt.answers = {Answer::Yes};
  key(window->CurrencyEdit5, Qt::Key_Return);
  EXPECT_EQ(prompt.boxes.back().text, "Deseja excluir item da lista de compras?");
  EXPECT_TRUE(window->order().isEmpty());

  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  key(window->CurrencyEdit5, Qt::Key_Return);
  window->setCustomer(5, "Cliente");
  prompt.answers = {Answer::Yes};
  // With Yes, F8 cancels the order and also drops the customer, leaving code -1 and the walk-in
  // label.
  key(window->Edit1, Qt::Key_F8);
  EXPECT_TRUE(window->order().isEmpty());
  EXPECT_EQ(window->Label12->text(), "Venda Avulso.");
  EXPECT_EQ(window->order().SaleCustomerCode, -1);
}

TEST_F(SaleScreen, FuelingPickerLeavesOutTheFuelingsInTheOrderAndTakesTheAttendant) {
  key(window->DBLookupComboBox1, Qt::Key_Return);
  int listed = -1;
  withPicker<TVendaBicoEnc_TempListFrm>([&] { key(window->Edit1, Qt::Key_F7); },
                                        [&](TVendaBicoEnc_TempListFrm& p) {
                                          // All three seeded fuelings are listed. pumpWaiting
                                          // counts pumps from 0, so pumpWaiting(1) is pump 2.
                                          listed = p.QryBicoEnc_Temp->dataset()->fetchedRowCount();
                                          EXPECT_TRUE(p.BoxBomba[0]->isVisibleTo(&p));
                                          EXPECT_TRUE(p.BoxBomba[1]->isVisibleTo(&p));
                                          EXPECT_FALSE(p.BoxBomba[2]->isVisibleTo(&p)) << "no pump 3";
                                          EXPECT_TRUE(p.pumpWaiting(1));
                                          // F2 takes pump 2's first fueling, Bruno's, which
                                          // switches the attendant to 2.
                                          key(p.Edit2, Qt::Key_F2);
                                        });
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(window->attendantCode(), 2) << "Bruno, the fueling's attendant";
  ASSERT_EQ(window->order().rowCount(), 1);
  const QString taken = window->order().rows()[0].sub[sub::CodBicoEncTemp];

  withPicker<TVendaBicoEnc_TempListFrm>(
      [&] { key(window->Edit1, Qt::Key_F7); },
      [&](TVendaBicoEnc_TempListFrm& p) {
        listed = p.QryBicoEnc_Temp->dataset()->fetchedRowCount();
        // The fueling already in the order is left out of the list, leaving 2.
        for (int r = 0; r < listed; ++r)
          EXPECT_NE(p.QryBicoEnc_Temp->dataset()->fieldAt(r, "COD_BICOENC_TEMP").toString(), taken);
        key(p.Edit2, Qt::Key_F2);  // pump 2's other fueling, whose attendant is 0
      });
  EXPECT_EQ(listed, 2);
  EXPECT_EQ(window->order().rowCount(), 2);
  EXPECT_EQ(window->attendantCode(), 2) << "an attendant 0 leaves it unchanged";

  withPicker<TVendaBicoEnc_TempListFrm>([&] { key(window->Edit1, Qt::Key_F7); },
                                        [&](TVendaBicoEnc_TempListFrm& p) {
                                          key(p.Edit2, Qt::Key_F3);
                                          // F3 has no pump 3 fueling and raises a box, and Escape
                                          // then closes the picker.
                                          key(p.Edit2, Qt::Key_Escape);  // the box said so: away
                                        });
  EXPECT_EQ(prompt.boxes.back().text, "Não há abastecimento em aberto referente a esta bomba.");
  EXPECT_EQ(window->order().rowCount(), 2);
  // The three waiting fuelings remain in the table while the order holds two of them.
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from BICOENC_TEMP").toInt(), 3) << "the picker writes nothing";
}

// The pump boxes come from every waiting fueling, not only from the rows the
// grid has read: 250 fuelings of pump 1 ahead of pump 2's.
TEST_F(SaleScreen, FuelingPickerBoxesShowEveryPumpWithAWaitingFuelingOf250) {
  sql("delete from BICOENC_TEMP");
  for (int i = 0; i < 250; ++i) fueling(1, 1, "10.000", "5.890", "58.90");
  fueling(2, 2, "5.000", "5.890", "29.45");
  dm.IBTransaction1().commitRetaining();
  key(window->DBLookupComboBox1, Qt::Key_Return);
  withPicker<TVendaBicoEnc_TempListFrm>(
      [&] { key(window->Edit1, Qt::Key_F7); },
      [&](TVendaBicoEnc_TempListFrm& p) {
        for (int pump : {1, 2}) {
          SCOPED_TRACE(pump);
          // Compares each pump's box with a count over every waiting fueling. The index is pump -
          // 1 because pumpWaiting counts from 0.
          const bool bySql = dm.IBTransaction1()
                                 .scalar(QString("select count(*) from BICOENC_TEMP where COD_BICOENC_TEMP > 0 and "
                                                 "ID_BOMBA = %1")
                                             .arg(pump))
                                 .toInt() > 0;
          EXPECT_EQ(p.pumpWaiting(pump - 1), bySql);
        }
        // F2 takes pump 2's only fueling, 5 l.
        key(p.Edit2, Qt::Key_F2);
      });
  ASSERT_EQ(window->order().rowCount(), 1);
  EXPECT_EQ(window->order().rows()[0].quantity, *Decimal::parse("5")) << "pump 2's fueling";
}

// While the picker is open the forecourt and the other islands go on: one
// island sells pump 3's fueling, pump 4 finishes one, another island sells
// pump 1's while the cashier has its row chosen in the grid. F3 finds nothing
// waiting, F4 takes the new fueling, Enter on pump 1's row tells that it was
// sold and leaves it out; the order is then booked at hand arithmetic.
TEST_F(SaleScreen, FuelingPickerTakesOnlyWhatIsWaitingNowWhileFuelingsComeAndGo) {
  // Pumps 3 and 4 make the boxes F3 and F4. At first, only pump 3 has a fueling.
  for (int pump : {3, 4}) sql(QString("insert into BOMBA (COD_BOMBA, ID_BOMBA) values (%1, %1)").arg(pump));
  fueling(3, 1, "20.000", "6.000", "120.00");
  dm.IBTransaction1().commitRetaining();
  // A second attachment to the same embedded database, with its own transaction, plays the other
  // island.
  auto otherIsland = db::Attachment::connect(database.embedded());
  db::Transaction elsewhere(otherIsland);
  // Deletes the pump's waiting fuelings and commits, then starts the transaction again for its
  // next use.
  auto sellElsewhere = [&](int pump) {
    elsewhere.execute("delete from BICOENC_TEMP where ID_BOMBA = :P", {{"P", pump}});
    elsewhere.commit();
    elsewhere.start();
  };
  // The picker shown and active, its list read, before anything changes.
  auto shownAndActive = [&](TVendaBicoEnc_TempListFrm& p) {
    // Processing events lets the picker show and read its list before the data changes.
    QApplication::setActiveWindow(&p);
    QApplication::processEvents();
  };
  key(window->DBLookupComboBox1, Qt::Key_Return);
  withPicker<TVendaBicoEnc_TempListFrm>(
      [&] { key(window->Edit1, Qt::Key_F7); },
      [&](TVendaBicoEnc_TempListFrm& p) {
        shownAndActive(p);
        EXPECT_TRUE(p.pumpWaiting(2));
        EXPECT_FALSE(p.pumpWaiting(3));
        sellElsewhere(3);
        // Pump 4's new fueling, attendant 0: 8 l at 6.25 = 50.00.
        elsewhere.execute(
            "insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
            "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 4, 4, 0, 7, 'Gasolina Comum', 1, 8, "
            "6.25, 50)");
        elsewhere.commit();
        elsewhere.start();
        // Counting the texts first makes value(boxes) read the first text raised by the next key,
        // or an empty string if there is none.
        const auto boxes = prompt.texts().size();
        // The picker's list still showed pump 3's fueling, yet F3 finds it gone.
        key(p.Edit2, Qt::Key_F3);
        EXPECT_EQ(prompt.texts().value(boxes), "Não há abastecimento em aberto referente a esta bomba.");
        EXPECT_TRUE(window->order().isEmpty()) << "pump 3's fueling was sold by the other island";
        // F4 takes the fueling committed after the picker had read its list.
        key(p.Edit2, Qt::Key_F4);
      });
  ASSERT_EQ(captions(), QStringList({"7"}));
  EXPECT_EQ(window->order().rows()[0].quantity, *Decimal::parse("8"));

  QApplication::setActiveWindow(window.get());
  withPicker<TVendaBicoEnc_TempListFrm>(
      [&] { key(window->Edit1, Qt::Key_F7); },
      [&](TVendaBicoEnc_TempListFrm& p) {
        shownAndActive(p);
        ASSERT_EQ(p.QryBicoEnc_Temp->dataset()->fetchedRowCount(), 3) << "pump 2's two and pump 1's";
        p.DBGrid1->setFocus();
        // Two steps down from the first row reach the third, pump 1's fueling.
        for (int down = 0; down < 2; ++down) key(p.DBGrid1, Qt::Key_Down);
        ASSERT_EQ(p.QryBicoEnc_Temp->dataset()->field("ID_BOMBA").toInt(), 1);
        const QString sold = p.QryBicoEnc_Temp->dataset()->field("COD_BICOENC_TEMP").toString();
        sellElsewhere(1);
        const auto boxes = prompt.texts().size();
        key(p.DBGrid1, Qt::Key_Return);
        EXPECT_EQ(prompt.texts().value(boxes), "O abastecimento " + sold + " (Gasolina Comum) já foi vendido.");
        EXPECT_TRUE(p.isVisible()) << "the cashier chooses again";
        // The list is read again without the sold fueling, and pump 1's box goes off.
        EXPECT_EQ(p.QryBicoEnc_Temp->dataset()->fetchedRowCount(), 2);
        EXPECT_FALSE(p.pumpWaiting(0));
        key(p.Edit2, Qt::Key_F2);  // pump 2's first: 30 l at 5,890
      });
  QApplication::setActiveWindow(window.get());
  ASSERT_EQ(captions(), QStringList({"7", "7"}));
  // 50.00 + 176.70.
  EXPECT_EQ(window->order().total(), *Decimal::parse("226.70")) << "8 x 6,25 = 50,00 and 30 x 5,89 = 176,70";

  key(window->Edit1, Qt::Key_Return);
  // With a card chosen, Enter on the payment form books the order directly after the Yes, with no
  // discount or cash step.
  window->DBComboBox1->setCurrentIndex(Cartao);
  prompt.answers = {Answer::Yes};
  key(window->DBComboBox1, Qt::Key_Return);
  EXPECT_EQ(closings(), 1) << prompt.texts().join(" / ").toStdString();
  EXPECT_EQ(dm.IBTransaction1().scalar("select VALOR_TOTALNF from PEDIDOS where MODELO_NF = '2D'").toDecimal(),
            *Decimal::parse("226.70"));
  // Before booking, pump 2's two fuelings and pump 4's were waiting. The two in the order are gone
  // after booking.
  EXPECT_EQ(dm.IBTransaction1().scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "pump 2's other one";
}

TEST_F(SaleScreen, CustomerPickerRefusesBlockedCustomers) {
  sql("insert into CADASTRO (CODCLI, NOME, BLOQUEADO) values (1, 'Transportes Alfa', 0)");
  sql("insert into CADASTRO (CODCLI, NOME, BLOQUEADO) values (2, 'Transportes Beta', 1)");
  // A null BLOQUEADO is refused as well, as the loop over rows 1 and 2 shows.
  sql("insert into CADASTRO (CODCLI, NOME, BLOQUEADO) values (3, 'Transportes Gama', null)");
  TVendaClienteListFrm picker(*window);
  picker.show();
  type(picker.Edit1, "transportes");
  key(picker.Edit1, Qt::Key_Return);
  ASSERT_EQ(picker.QryClientes->dataset()->fetchedRowCount(), 3);
  EXPECT_EQ(picker.DBGrid1->model()->index(1, 1).data().toString(), " - Bloqueado -");
  EXPECT_EQ(picker.DBGrid1->model()->index(0, 1).data().toString(), " - Normal - ");

  picker.QryClientes->dataset()->moveTo(0);
  picker.pick();
  EXPECT_EQ(window->order().SaleCustomerCode, 1);
  EXPECT_EQ(window->Label12->text(), "Transportes Alfa");

  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    TVendaClienteListFrm again(*window);
    again.show();
    // The customer is set first so the test can show that a refusal also resets the screen to
    // walk-in.
    window->setCustomer(1, "Transportes Alfa");
    type(again.Edit1, "transportes");
    key(again.Edit1, Qt::Key_Return);
    again.QryClientes->dataset()->moveTo(row);
    again.pick();
    EXPECT_TRUE(again.isVisible()) << "the picker stays open";
    EXPECT_EQ(prompt.boxes.back().text, "Este Cliente está Bloqueado para compras.");
    EXPECT_EQ(window->order().SaleCustomerCode, -1);
    EXPECT_EQ(window->Label12->text(), "Venda Avulso.");
  }

  TVendaClienteListFrm walkIn(*window);
  walkIn.show();
  window->setCustomer(1, "Transportes Alfa");
  prompt.answers = {Answer::Yes};
  // F1 with Yes chooses a walk-in sale and closes the picker.
  key(walkIn.Edit1, Qt::Key_F1);
  EXPECT_EQ(prompt.boxes.back().text, "Selecionar Venda Avulso?");
  EXPECT_EQ(window->order().SaleCustomerCode, -1);
  EXPECT_FALSE(walkIn.isVisible());
}

TEST_F(SaleScreen, ProductPickerSearchesSortsAndPicks) {
  TVendaProdutoListFrm picker(*window);
  picker.show();
  QApplication::setActiveWindow(&picker);
  // Emitting the header signal directly, before any search, leaves the query closed.
  picker.DBGrid1->horizontalHeader()->sectionClicked(1);  // before a search: nothing
  EXPECT_FALSE(picker.QryProdutos->opened());
  // Both names contain "o", so both are listed. "Óleo de motor" comes first.
  type(picker.Edit3, "o");
  key(picker.Edit3, Qt::Key_Return);
  ASSERT_EQ(picker.QryProdutos->dataset()->fetchedRowCount(), 2) << "names containing the text, any case";
  EXPECT_EQ(picker.QryProdutos->dataset()->fieldAt(0, "NOME").toString(), "Óleo de motor");
  key(picker.Edit3, Qt::Key_Return);
  EXPECT_TRUE(picker.DBGrid1->hasFocus()) << "a repeated search goes to the grid";

  // Each click on the name column flips the order, starting with ascending.
  picker.DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(picker.QryProdutos->dataset()->fieldAt(0, "NOME").toString(), "Óleo de motor") << "by name ascending";
  picker.DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(picker.QryProdutos->dataset()->fieldAt(0, "NOME").toString(), "Rádio automotivo") << "then descending";
  picker.DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(picker.QryProdutos->dataset()->fieldAt(0, "NOME").toString(), "Óleo de motor");

  picker.Edit3->clear();
  type(picker.Edit3, "nada disso");
  key(picker.Edit3, Qt::Key_Return);
  EXPECT_EQ(prompt.boxes.back().text, "Nenhum registro encontrado.");
  EXPECT_EQ(picker.Strip->text(), "  Nenhum Produto encontrado");

  // Edit2 searches by reference, and "78" finds only 789. pick puts the reference into the sale
  // screen's entry and closes.
  type(picker.Edit2, "78");
  key(picker.Edit2, Qt::Key_Return);
  ASSERT_EQ(picker.QryProdutos->dataset()->fetchedRowCount(), 1);
  picker.pick();
  EXPECT_EQ(window->Edit1->text(), "789");
  EXPECT_FALSE(picker.isVisible());
}

// The numeric entry table typed by keys into the sale screen's quantity,
// discount and cash boxes, each focused by the screen itself (its text
// selected) and carried on by Enter to the order's next step. Each box takes
// the cases of its places and sign; the click cases stay with the back
// office, since the cashier works the island from the keyboard. Every box
// starts at 0, as the table's cases do.
class SaleScreenEntries : public SaleScreen {
 protected:
  // Keeps the table's cases with the given number of places that are neither negative nor typed by
  // clicks.
  static std::vector<vexo::testing::EntryKeysCase> casesOf(int decimals) {
    std::vector<vexo::testing::EntryKeysCase> out;
    for (const auto& c : vexo::testing::entryKeysCases())
      if (c.decimals == decimals && !c.negatives && !c.click) out.push_back(c);
    return out;
  }
  static Decimal valueOf(const vexo::testing::EntryKeysCase& c) { return *Decimal::parse(c.value); }
  // A product of its own, with stock for every case.
  void product(int code, const QString& reference, const char* price) {
    // The reference goes into both REFERENCIA and the name, for example "Produto TV".
    sql(QString("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, "
                "ENABLE_NUMSERIE, APR_UND) values (%1, '%2', 'Produto %2', 100000, %3, 0, 0, 'UN')")
            .arg(code)
            .arg(reference, price));
  }
  // The reference typed, the quantity taken as it stands or typed over.
  void addLine(const QString& reference, const QString& quantity = {}) {
    type(window->Edit1, reference);
    key(window->Edit1, Qt::Key_Return);
    // An empty quantity keeps the box's own value.
    if (!quantity.isEmpty()) retype(window->CurrencyEdit5, quantity);
    key(window->CurrencyEdit5, Qt::Key_Return);
  }
  // Into the payment step, paying in cash.
  void payInCash() {
    key(window->Edit1, Qt::Key_Return);
    // Enter with rows moves the focus to the payment form.
    ASSERT_TRUE(window->DBComboBox1->hasFocus());
    window->DBComboBox1->setCurrentIndex(Dinheiro);
  }
  void typeCase(widgets::DecimalEdit* box, const vexo::testing::EntryKeysCase& c) {
    ASSERT_TRUE(box->hasFocus());
    // Because the whole text is selected, the first key replaces the starting 0.
    ASSERT_EQ(box->selectedText(), box->text()) << "focused with its text selected";
    vexo::testing::typeEntryKeys(box, c.keys);
  }
};

TEST_F(SaleScreenEntries, QuantityStoresWhatItShows) {
  key(window->DBLookupComboBox1, Qt::Key_Return);
  const auto cases = casesOf(3);
  ASSERT_GE(cases.size(), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    type(window->Edit1, "789");
    key(window->Edit1, Qt::Key_Return);
    // Each case starts from 0 with three places, and the text is selected as the table expects.
    window->CurrencyEdit5->setValue(Decimal(0, 3));
    window->CurrencyEdit5->selectAll();
    typeCase(window->CurrencyEdit5, c);
    key(window->CurrencyEdit5, Qt::Key_Return);
    ASSERT_EQ(window->order().rowCount(), 1);
    EXPECT_EQ(window->order().rows()[0].quantity, valueOf(c));
    EXPECT_EQ(window->order().rows()[0].sub[sub::Quantidade], c.shown);
    prompt.answers = {Answer::Yes};
    // F8 with Yes empties the order, so each case starts from a single fresh row.
    key(window->Edit1, Qt::Key_F8);
    ASSERT_TRUE(window->order().isEmpty());
  }
}

// An order of 100.000,00: a discount below it is taken, 0 and one not below
// it are refused where they were typed.
TEST_F(SaleScreenEntries, DiscountStoresWhatItShows) {
  product(30, "TV", "1000.00");
  const Decimal total = *Decimal::parse("100000.00");
  key(window->DBLookupComboBox1, Qt::Key_Return);
  // 100 x 1000.00 = 100000.00.
  addLine("TV", "100");
  ASSERT_EQ(window->order().total(), total);
  payInCash();
  for (const auto& c : casesOf(2)) {
    SCOPED_TRACE(c.name);
    // Resets the box before F12 focuses it, so each case starts from 0.
    window->CurrencyEdit6->setValue(Decimal(0, 2));
    key(window->DBComboBox1, Qt::Key_F12);
    typeCase(window->CurrencyEdit6, c);
    key(window->CurrencyEdit6, Qt::Key_Return);
    const Decimal discount = valueOf(c);
    if (discount.isZero()) {
      EXPECT_EQ(window->statusText(0), "Valor do DESCONTO não pode ser igual a 0 (zero).");
      EXPECT_TRUE(window->CurrencyEdit6->hasFocus());
    } else if (discount >= total) {
      EXPECT_EQ(window->statusText(0), "Valor do DESCONTO deve ser menor que valor TOTAL.");
      EXPECT_TRUE(window->CurrencyEdit6->hasFocus());
    } else {
      EXPECT_TRUE(window->CurrencyEdit3->hasFocus()) << "on to the cash";
      EXPECT_EQ(window->CurrencyEdit6->text(), c.shown);
      EXPECT_EQ(window->discount(), discount);
      EXPECT_EQ(window->order().totalDue(), total - discount);
      // Escape leaves the cash box back to the discount.
      key(window->CurrencyEdit3, Qt::Key_Escape);
    }
    // Escape leaves the discount, returning the focus to the payment form for the next case.
    key(window->CurrencyEdit6, Qt::Key_Escape);
    ASSERT_TRUE(window->DBComboBox1->hasFocus());
  }
}

// One order of 0,50 per case: cash that covers it closes the order with its
// change; 0 waits for an amount.
TEST_F(SaleScreenEntries, CashStoresWhatItShowsAndClosesTheOrders) {
  product(40, "BALA", "0.50");
  const Decimal due = *Decimal::parse("0.50");
  key(window->DBLookupComboBox1, Qt::Key_Return);
  int closed = 0;
  for (const auto& c : casesOf(2)) {
    SCOPED_TRACE(c.name);
    addLine("BALA");
    ASSERT_EQ(window->order().totalDue(), due);
    payInCash();
    // Resets the cash box before Enter focuses it, for the same reason.
    window->CurrencyEdit3->setValue(Decimal(0, 2));
    key(window->DBComboBox1, Qt::Key_Return);
    typeCase(window->CurrencyEdit3, c);
    const Decimal received = valueOf(c);
    EXPECT_EQ(window->received(), received);
    EXPECT_EQ(window->CurrencyEdit4->value(), received.isZero() ? Decimal(0, 2) : received - due) << "the change";
    prompt.answers = {Answer::Yes};
    key(window->CurrencyEdit3, Qt::Key_Return);
    if (received.isZero()) {
      EXPECT_TRUE(window->CurrencyEdit3->hasFocus()) << "waits for an amount";
      // The two Escapes and the F8 back out of the payment and cancel the order, so the next case
      // starts empty.
      key(window->CurrencyEdit3, Qt::Key_Escape);
      key(window->DBComboBox1, Qt::Key_Escape);
      prompt.answers = {Answer::Yes};
      key(window->Edit1, Qt::Key_F8);
    } else {
      ++closed;
    }
    ASSERT_TRUE(window->order().isEmpty());
    EXPECT_EQ(closings(), closed);
  }
  // Every nonzero case closes one order, and at least 8 are expected.
  EXPECT_GE(closed, 8);
}

TEST_F(SaleScreen, Screenshot) {
  key(window->DBLookupComboBox1, Qt::Key_Return);
  // Each is added with its default quantity.
  for (const char* ref : {"789", "SN-0001"}) {
    type(window->Edit1, ref);
    key(window->Edit1, Qt::Key_Return);
    key(window->CurrencyEdit5, Qt::Key_Return);
  }
  withPicker<TVendaBicoEnc_TempListFrm>([&] { key(window->Edit1, Qt::Key_F7); },
                                        [&](TVendaBicoEnc_TempListFrm& p) {
                                          vexo::testing::checkScreenshot(&p, "ilha-abastecimentos");
                                          key(p.Edit2, Qt::Key_F2);
                                        });
  ASSERT_EQ(window->order().rowCount(), 3);
  // A fixed size keeps the screen's image comparable.
  window->resize(1100, 720);
  vexo::testing::checkScreenshot(window.get(), "ilha-venda");
}

}  // namespace
