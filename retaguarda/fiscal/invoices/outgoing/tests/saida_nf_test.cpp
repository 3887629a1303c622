// The outgoing invoice window on a real station database, driven through
// the back office's main window as the operator does: the note, its items
// and their stock stored in one unit, the amounts and their questions, the
// fiscal codes by state, the form layout's switches and the listing's door.
#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTableView>
#include <QScreen>
#include <QTest>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/serial_unit_picker.h"
#include "retaguarda/fiscal/invoices/outgoing/tests/saida_nf_fixture.h"
#include "retaguarda/fiscal/tests/other_station.h"
#include "platform/sintegra/records.h"
#include "retaguarda/fiscal/sintegra/sintegra_records.h"
#include "shared/config/config_file.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;
using data::DatasetState;
using ui::Answer;

// Fixture over the outgoing-note window. Each test starts from the same two stocked products, one
// customer and a short list of fiscal codes, so the stock figures, totals and code lists the tests
// assert can be traced back to the values seeded here.
class SaidaNfCadTest : public SaidaNfTest {
 public:
  // Keys of the rows SetUp stores. Tests use them to read stock back and to compare the
  // COD_PRODUTOS and COD_CLI_DESTINATARIO columns of stored notes.
  qint64 oil = 0, filter = 0, customer = 0;

  // Runs after the base fixture, so the database and main window already exist. Every test sees
  // the oil with 100 in stock at 25,50 and the filter with 50 in stock at 40,00.
  void SetUp() override {
    SaidaNfTest::SetUp();
    oil = addStock("7891", "ÓLEO 20W50", "100", "10", "25.5");
    filter = addStock("7892", "FILTRO DE AR", "50", "20", "40");
    // Only the oil carries ICMS, IPI and an observation. A row of 2 oils is therefore 51,00 with
    // an ICMS base of 51,00, tax 8,925 and IPI 5,10, and its observation is copied into the note's
    // additional data. The filter contributes 40,00 to the products and nothing to either tax.
    exec(
        "update PRODUTOS set ALIQUOTA_ICMS = 17.5, ALIQUOTA_IPI = 10, OBS = 'Produto perigoso' "
        "where COD_PRODUTOS = :P",
        {{"P", oil}});
    // The customer is in SP, the same state as the tax-file informant stored below. That makes the
    // window's fiscal-code list offer only the codes starting with 5 for this customer.
    exec(
        "insert into CADASTRO (NOME, UF, ENDERECO, CIDADE, CEP, CGCCPF, INSCESTRG) values "
        "('AUTO POSTO BOA VIAGEM', 'SP', 'RUA DAS FLORES, 10', 'CAMPINAS', '13010-000', '12345678000199', "
        "'123456789')");
    // The customer's key is read back by name because the insert lets the database assign CODCLI.
    customer = stored("select CODCLI from CADASTRO where NOME = 'AUTO POSTO BOA VIAGEM'").toInt64();
    // Two contact rows of different types are stored. The first test expects the phone list to
    // show only the type 1 value, so the type 3 row checks that other contact types are left out.
    exec("insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) values (:C, 1, '(19) 3232-1000')", {{"C", customer}});
    exec("insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) values (:C, 3, 'compras@boaviagem.com.br')",
         {{"C", customer}});
    exec("delete from CFOP_CODIGO");  // the codes of this test only
    // Codes 5102 and 5405 are offered for an in-state customer, and 6102 and 7102 join them when
    // no state is given. Code 1102 never shows in any list the tests read, since the window offers
    // outgoing codes only.
    for (auto [code, text] : {std::pair{5102, "Venda de mercadoria"},
                              {5405, "Venda com ST"},
                              {6102, "Venda para outro estado"},
                              {7102, "Exportação"},
                              {1102, "Compra"}})
      exec("insert into CFOP_CODIGO (COD_CFOP_CODIGO, DESC_OPERACAO) values (:C, :D)", {{"C", code}, {"D", text}});
    // The informant's single row with UF SP is what makes SP the in-state state for the code
    // filter. Its flags are stored as 0 and SINTEGRA as enabled.
    exec(
        "insert into SINTEGRA_INFO (COD_SINTEGRA_INFO, UF, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values (1, 'SP', 0, 0, 1)");
  }

  // Opens the window through the main window's menu entry. Tests call it again after openOnKey to
  // reach the window that is showing the note.
  TSaidaNFCadFrm* window() { return open<TSaidaNFCadFrm>("SaidaNotaMnu"); }

  // INSERIR, the customer from the picker and a fiscal code.
  TSaidaNFCadFrm* newNote(const QString& cfop = "5102") {
    // The window is opened before New so that click reaches its dataset.
    auto* w = window();
    click(Command::New);
    EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
    // withModal runs the first lambda, which opens the customer picker as a modal dialog, and
    // works the dialog with the second lambda while it is up. OkBtnClick copies the located
    // customer into the note's recipient fields.
    withModal([&] { w->chooseCustomer(); },
              [&](QWidget* modal) {
                auto& picker = *picker_cast(modal);
                EXPECT_EQ(picker.windowTitle(), "Selecione o Cliente");
                ASSERT_TRUE(picker.QrySelect()->locate("NOME", "AUTO POSTO BOA VIAGEM"));
                picker.OkBtnClick();
              });
    // The code is picked after the customer, because the list in the box is filtered by the
    // customer's state and would otherwise offer other codes.
    pick(w->cfopBox(), cfop);
    return w;
  }
  // The same at another station.
  TSaidaNFCadFrm* newNoteAt(OtherStation& b) {
    // Returns null when the other station's menu entry does not give this window class; callers
    // assert on that.
    auto* w = qobject_cast<TSaidaNFCadFrm*>(b.open("SaidaNotaMnu"));
    if (!w) return nullptr;
    // Commands go through the other station's main window, so that station's dataset goes into
    // insert rather than this one's.
    b.click(Command::New);
    withModal([&] { w->chooseCustomer(); },
              [&](QWidget* modal) {
                ASSERT_TRUE(picker_cast(modal)->QrySelect()->locate("NOME", "AUTO POSTO BOA VIAGEM"));
                picker_cast(modal)->OkBtnClick();
              });
    pick(w->cfopBox(), "5102");
    return w;
  }
  // An item found by its reference, its quantity typed, then "Adicionar".
  void addItem(TSaidaNFCadFrm* w, const QString& reference, const QString& quantity) {
    // The reference entry needs focus for the typed keys to land in it. Return looks the product
    // up and fills the product name, which the assertion checks, reporting the reference on
    // failure.
    w->referenceEdit()->setFocus();
    QTest::keyClicks(w->referenceEdit(), reference);
    QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
    ASSERT_EQ(w->productEdit()->text().isEmpty(), false) << reference.toStdString();
    // Cleared first so the typed quantity replaces whatever the lookup put there. A typed "1,5"
    // then reads as one and a half.
    w->quantityEdit()->clear();
    QTest::keyClicks(w->quantityEdit(), quantity);
    // Button1Click is the Adicionar action. It adds a new row, or grows the existing row when the
    // reference is already on the note.
    w->Button1Click();
  }
  // One string per stored item, ordered by NUM_ITEM, with columns joined by '|'. Numeric columns
  // come back with three places, e.g. "1|7892|1.000|40.000|40.000|0.000|0.000|<key>".
  QStringList itemRows(qint64 note) {
    return rows(
        "select NUM_ITEM, REF_PRODUTOS, QUANTIDADE, PRC_VENDA, SUBTOTAL, ALIQUOTA_ICMS, VALOR_IPI, COD_PRODUTOS from "
        "PEDIDOS_ITENS where COD_PEDIDOS = :P order by NUM_ITEM",
        {{"P", note}});
  }
  // Builds a fresh reader over the program's INI file on each call, so counters written by a save
  // in between are seen.
  Config config() { return Config(CreateIniFile(retaguarda::program())); }
};

TEST_F(SaidaNfCadTest, ANewNoteIsStoredWithItsItemsAndTheirStockInOneUnitUnderTheKeyItsInsertReturned) {
  // Starts from the full insert path: New, customer picked, code 5102.
  auto* w = newNote();
  EXPECT_EQ(w->customerEdit()->text(), "AUTO POSTO BOA VIAGEM");
  EXPECT_EQ(w->textEntry("CIDADE_DESTINATARIO")->text(), "CAMPINAS");
  EXPECT_EQ(w->stateList()->currentText(), "SP");
  // Only the telephone row of the two contact rows reaches this list.
  EXPECT_EQ(retaguarda::testing::StationTest::items(w->phoneList()), QStringList{"(19) 3232-1000"})
      << "telephones only";
  // With no note stored yet, both the note number and the form counter are shown as 1, padded to
  // six digits.
  EXPECT_EQ(w->textEntry("NUM_NF")->text(), "000001");
  EXPECT_EQ(w->textEntry("NUM_FORM")->text(), "000001");
  addItem(w, "7891", "2");
  addItem(w, "7892", "1");
  ASSERT_EQ(w->items().size(), 2);
  // The window's list puts the latest item first, so the filter added second is at index 0.
  EXPECT_EQ(w->items().at(0).reference, "7892") << "the newest on top";
  // The oil's observation was copied into the additional data when its item was added.
  EXPECT_EQ(w->additionalData()->toPlainText(), "Produto perigoso");

  // The islands store coupons all day: a key previewed at INSERIR is stale by the save.
  const qint64 previewed = w->mainDataset()->keyValue().toInt64();
  addNote({.model = "2D", .state = "0"});
  const qint64 coupon = stored("select max(COD_PEDIDOS) from PEDIDOS").toInt64();
  EXPECT_EQ(coupon, previewed);

  // The save runs as one unit: header, items and stock changes.
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 note = stored("select COD_PEDIDOS from PEDIDOS where MODELO_NF = '1A'").toInt64();
  // The note's key comes after the coupon's, proving the save did not write over the previewed
  // key.
  EXPECT_GT(note, coupon);
  EXPECT_EQ(w->mainDataset()->keyValue().toInt64(), note) << "Mostrar shows the stored note";
  // No items were written under the previewed key; they followed the key the insert returned.
  EXPECT_EQ(itemRows(coupon), QStringList{});
  // NUM_ITEM follows the window's list from the top, so the filter is item 1. The oil row is 2 ×
  // 25,500 = 51,000 at rate 17,500 with IPI 10 % = 5,100.
  EXPECT_EQ(itemRows(note), (QStringList{"1|7892|1.000|40.000|40.000|0.000|0.000|" + QString::number(filter),
                                         "2|7891|2.000|25.500|51.000|17.500|5.100|" + QString::number(oil)}));
  // Each item's quantity is taken off its product: 100 − 2 = 98 and 50 − 1 = 49.
  EXPECT_EQ(stock(oil), "98.000");
  EXPECT_EQ(stock(filter), "49.000");
  QStringList header;
  // The header columns are read one by one and joined so a mismatch shows every value at once.
  for (const char* column :
       {"VALOR_TOTALPRODUTO", "VALOR_IPI", "VALOR_TOTALNF", "BASE_ICMS", "VALOR_ICMS", "ALIQUOTA_ICMS", "SITUACAO_NF",
        "EMITENTE_NF", "CFOP", "FONE_DESTINATARIO", "UF_DESTINATARIO", "COD_CLI_DESTINATARIO", "DADOS_ADICIONAIS"})
    header << stored(QString("select %1 from PEDIDOS where COD_PEDIDOS = :P").arg(column), {{"P", note}}).toString();
  // Products 51,00 + 40,00 = 91,00. IPI 5,10 makes the note 96,10. Only the oil is taxed, so the
  // base is 51,00 and the tax 51,00 × 17,5 % = 8,925.
  EXPECT_EQ(header.join('|'), "91.000|5.100|96.100|51.000|8.925|17.500|N|P|5102|(19) 3232-1000|SP|" +
                                  QString::number(customer) + "|Produto perigoso");
  // The stored items are loaded back into the list in the same top-first order.
  EXPECT_EQ(w->ListView1()->topLevelItem(0)->text(0), "7892") << "shown in the order entered";
  // After the save both counters point at the next number, 2.
  EXPECT_EQ(config().readString("NOTAFISCAL", "NumNota", {}), "2");
  EXPECT_EQ(config().readString("NOTAFISCAL", "ControleForm", {}), "2");

  // Edited and saved again unchanged: the stock is given back and taken once more.
  click(Command::Alterar);
  // Alterar puts the stored note back into edit with its items.
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // The save gives back the stock of the stored items and takes it again, so an unchanged note
  // leaves 98 and 49 as they were, neither doubled nor lost.
  EXPECT_EQ(stock(oil), "98.000");
  EXPECT_EQ(stock(filter), "49.000");
  EXPECT_EQ(itemRows(note).size(), 2);
  EXPECT_TRUE(itemRows(note).front().startsWith("1|7892|")) << "the order stays as entered";
  // The counter moves on every save, even though this save kept the note's own number.
  EXPECT_EQ(config().readString("NOTAFISCAL", "NumNota", {}), "3") << "every save counts";

  // A changed quantity: the note takes the difference.
  click(Command::Alterar);
  // The oil row already exists, so 1,5 is added to it: 2 + 1,5 = 3,5 oils, and the stock goes to
  // 100 − 3,5 = 96,5.
  addItem(w, "7891", "1,5");
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(stock(oil), "96.500");
  EXPECT_EQ(stock(filter), "49.000");
  // The third save leaves the counter at 4.
  EXPECT_EQ(config().readString("NOTAFISCAL", "NumNota", {}), "4");

  click(Command::New);
  // A new note shows the counter the last save left, padded to 000004.
  EXPECT_EQ(w->textEntry("NUM_NF")->text(), "000004");
}

// The tax file of the note's month: each ICMS rate of the note has its own
// base and tax in record 50, and each item its base in record 54, adding up
// to the note's (the window keeps no tax per item).
TEST_F(SaidaNfCadTest, TheTaxFileCarriesTheNotesBasesAndTaxesByRate) {
  auto* w = newNote();
  addItem(w, "7891", "2");  // 51,00 at 17,5 %
  addItem(w, "7892", "1");  // 40,00 without ICMS
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 note = stored("select COD_PEDIDOS from PEDIDOS where MODELO_NF = '1A'").toInt64();
  // The emission date chooses the month the tax file covers.
  const QDate month =
      stored("select DATAHORA_EMISSAO from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}).toDateTime().date();

  // The tax file is read through a separate attachment and transaction, so it sees only what the
  // window's save committed.
  auto other = db::Attachment::connect(database.embedded());
  db::Transaction t(other);
  TransactionRows rows(t);
  QStringList lines;
  // The callback keeps every line it is given and answers whether the line is not an error line.
  SintegraRecords records(rows, {.month = month, .nature = 3, .purpose = 1, .inventory = {}}, [&](const QString& line) {
    lines << line;
    return !vexo::sintegra::isErrorLine(line);
  });
  QString errors;
  RecordCounts counts;
  records.sRegistro50(errors, counts);
  records.sRegistro54(errors, counts);
  t.commit();
  // Four lines are expected: one record 50 per ICMS rate on the note (0 % and 17,5 %) and one
  // record 54 per item.
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  // Writes an amount in cents padded with zeros, e.g. n(5100, 13) gives "0000000005100" for 51,00.
  const auto n = [](qint64 cents, int width) { return QString::number(cents).rightJustified(width, u'0'); };
  // Record 50 from position 57: total, base, ICMS, exempt, other, rate.
  EXPECT_EQ(lines[0].mid(56, 69), n(4000, 13) + n(0, 13) + n(0, 13) + n(0, 13) + n(0, 13) + "0000");
  // The 17,5 % line's total is 51,00 + 5,10 IPI = 56,10. Its base is 51,00 and its tax 8,925,
  // rounded to 893 cents.
  EXPECT_EQ(lines[1].mid(56, 69), n(5610, 13) + n(5100, 13) + n(893, 13) + n(0, 13) + n(0, 13) + "1750")
      << "51,00 x 17,5 % = 8,925 (8,93 in cents), with the IPI 5,10 in the total";
  // Record 54 from position 87: base, substitution base, IPI, rate.
  EXPECT_EQ(lines[2].mid(34, 3) + lines[2].mid(86, 40), "001" + n(0, 12) + n(0, 12) + n(0, 12) + "0000");
  // Item 002 is the oil: base 51,00, IPI 5,10, rate 17,50. The item bases add up to the 51,00 in
  // record 50.
  EXPECT_EQ(lines[3].mid(34, 3) + lines[3].mid(86, 40), "002" + n(5100, 12) + n(0, 12) + n(510, 12) + "1750");
}

// A rate with decimals typed into "ICMS (%):" stays what was typed: in the
// list, the stored item, the note's tax and the printing.
TEST_F(SaidaNfCadTest, AFractionalIcmsRateIsKeptExactAndShownWithItsDecimals) {
  auto* w = newNote();
  // The item is entered by hand here, instead of with addItem, so the ICMS rate can be typed
  // before Adicionar.
  w->referenceEdit()->setFocus();
  QTest::keyClicks(w->referenceEdit(), "7892");
  QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
  w->quantityEdit()->clear();
  QTest::keyClicks(w->quantityEdit(), "1");
  w->icmsEdit()->setFocus();
  // Selecting first makes the typed rate replace the one loaded with the product.
  w->icmsEdit()->selectAll();
  QTest::keyClicks(w->icmsEdit(), "12,5");
  w->Button1Click();
  ASSERT_EQ(w->items().size(), 1) << boxTexts().join('|').toStdString();
  // Decimal(125, 1) is 12,5, kept exact rather than rounded to a whole rate.
  EXPECT_EQ(w->items().at(0).icmsRate, Decimal(125, 1));
  EXPECT_EQ(w->ListView1()->topLevelItem(0)->text(8), "12,5");
  // The note's tax follows the typed rate: 40,00 × 12,5 % = 5,00.
  EXPECT_EQ(w->decimalEntry("VALOR_ICMS")->value(), Decimal::fromInt(5)) << "40,00 x 12,5 %";
  EXPECT_EQ(w->printedNote().items.at(0).icmsRate, "12,5");
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 note = stored("select COD_PEDIDOS from PEDIDOS where MODELO_NF = '1A'").toInt64();
  // The stored item keeps 12.500; the product's own rate is not used.
  EXPECT_EQ(itemRows(note), QStringList{"1|7892|1.000|40.000|40.000|12.500|0.000|" + QString::number(filter)});
  EXPECT_EQ(rows("select BASE_ICMS, VALOR_ICMS, ALIQUOTA_ICMS from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}),
            QStringList{"40.000|5.000|12.500"});
  EXPECT_EQ(w->ListView1()->topLevelItem(0)->text(8), "12,5") << "shown again from the stored item";
}

// The sales listing and the web monitor count invoices beside the island's
// coupons, selecting orders and items by their moment: a note's items are
// sold at its emission, through every save.
TEST_F(SaidaNfCadTest, ANotesItemsAreSoldAtItsEmissionForTheSalesListings) {
  auto* w = newNote();
  addItem(w, "7891", "2");  // 51,00
  addItem(w, "7892", "1");  // 40,00
  click(Command::Save);
  // The first save sells the items; the edit below changes the oil row.
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  click(Command::Alterar);
  addItem(w, "7891", "3");  // the oil row grows to 5: 127,50
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // The note is found by model 1A, which sets it apart from coupons.
  const qint64 note = stored("select COD_PEDIDOS from PEDIDOS where MODELO_NF = '1A'").toInt64();
  const QDate day =
      stored("select DATAHORA_EMISSAO from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}).toDateTime().date();
  // The whole day of emission, from midnight to 23:59:59.
  const db::Params period{{"A", QDateTime(day, QTime(0, 0))}, {"B", QDateTime(day, QTime(23, 59, 59))}};
  // As the back office's sales listing selects: orders of the period.
  EXPECT_EQ(stored("select sum(SUBTOTAL) from PEDIDOS_ITENS where COD_PEDIDOS in "
                   "(select COD_PEDIDOS from PEDIDOS where DATAHORA between :A and :B)",
                   period)
                .toString(),
            "167.500");
  // As the web monitor selects: items of the period.
  EXPECT_EQ(stored("select sum(SUBTOTAL) from PEDIDOS_ITENS where DATAHORA between :A and :B", period).toString(),
            "167.500");
}

// A save that fails part way must leave the database untouched and the window as it was typed.
TEST_F(SaidaNfCadTest, AFailedSaveStoresNothingAndKeepsTheNoteInEditWithItsItems) {
  auto* w = newNote();
  addItem(w, "7891", "2");
  addItem(w, "7892", "1");
  // Another station holds the filter's stock row in its open transaction.
  auto other = db::Attachment::connect(database.embedded());
  // The holder's transaction stays open until rollback. The no-op update locks the filter's
  // PRODUTOS row, so the window's stock update on it cannot go through.
  auto holder = std::make_unique<db::Transaction>(other);
  holder->execute("update PRODUTOS set EST_ATUAL = EST_ATUAL + 0 where COD_PRODUTOS = :P", {{"P", filter}});

  // The save meets the lock and fails after having started its writes.
  click(Command::Save);
  // The window stays in insert with the note as typed, so the clerk can try again.
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(w->items().size(), 2);
  EXPECT_EQ(w->customerEdit()->text(), "AUTO POSTO BOA VIAGEM");
  ASSERT_FALSE(boxTexts().isEmpty());
  EXPECT_EQ(prompt.boxes.back().title, "Atenção :: Erro");
  // Nothing of the note was kept: no header, no items.
  EXPECT_EQ(stored("select count(*) from PEDIDOS where MODELO_NF = '1A'").toInt64(), 0);
  EXPECT_EQ(count("PEDIDOS_ITENS"), 0);
  // The oil's stock was not held by the other transaction, yet it is still 100, so the whole unit
  // was rolled back.
  EXPECT_EQ(stock(oil), "100.000");
  // With no counter written, the default "1" passed to readString comes back.
  EXPECT_EQ(config().readString("NOTAFISCAL", "NumNota", "1"), "1") << "no count without a save";
  EXPECT_FALSE(w->Panel16()->isVisible());

  // Once the lock is released, the same typed note saves with both items and both stock changes.
  holder->rollback();
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(count("PEDIDOS_ITENS"), 2);
  EXPECT_EQ(stock(oil), "98.000");
  EXPECT_EQ(stock(filter), "49.000");
}

TEST_F(SaidaNfCadTest, AnEmptyListOrAMissingFieldRefusesTheSave) {
  auto* w = window();
  // A new note with no customer, no code and no items.
  click(Command::New);
  click(Command::Save);
  // The empty item list is checked before the mandatory fields.
  EXPECT_EQ(boxTexts().back(), "A Nota Fiscal deve ter pelo menos um item cadastrado.");
  w->referenceEdit()->setFocus();
  QTest::keyClicks(w->referenceEdit(), "7892");
  QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
  w->quantityEdit()->clear();
  QTest::keyClicks(w->quantityEdit(), "1");
  // With one item in place, the next save reaches the mandatory-field check.
  w->Button1Click();
  click(Command::Save);
  EXPECT_EQ(boxTexts().back(), retaguarda::mandatoryMessage());
  // The missing recipient name and code are marked on their labels.
  EXPECT_TRUE(marked(w->label("NOME_DESTINATARIO")));
  EXPECT_TRUE(marked(w->label("CFOP")));
  // The number is filled in by the window, so its label is not marked.
  EXPECT_FALSE(marked(w->label("NUM_NF")));
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  // A refused save writes no items.
  EXPECT_EQ(count("PEDIDOS_ITENS"), 0);
}

// Quantity 2 at 1,505 with IPI 10 %: total 3,01 and IPI 0,301 (shown 0,30).
TEST_F(SaidaNfCadTest, TheItemsAmountsFollowTheTypingAndAskWhenTypedOver) {
  // One row per case: a subtotal and an IPI value typed over the computed ones, and the question
  // expected. A null question means the item goes in without a box.
  struct Case {
    const char* subtotal;  // typed over the computed one; null: left
    const char* ipiValue;
    const char* question;  // null: none
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr},
      {"3,02", nullptr, "O valor calculado para \"Sub-Total\" não confere.\nDeseja continuar?"},
      {nullptr, "0,31", "O valor calculado para \"Valor IPI\" não confere.\nDeseja continuar?"},
      {"3,02", "0,31", "Os valores calculados para \"Sub-Total\" e \"Valor IPI\" não conferem.\nDeseja continuar?"},
  };
  auto* w = newNote();
  // One window serves every case, so each case must leave the item list and the entry fields empty
  // for the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question ? c.question : "none");
    // No to the mismatch question, so the item is not added.
    prompt.answers = {Answer::No};
    // Count of boxes before the case, used to prove the no-question case shows none.
    const int boxes = int(boxTexts().size());
    w->referenceEdit()->setFocus();
    QTest::keyClicks(w->referenceEdit(), "7892");
    QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
    // The price typed over the product's 40,00.
    w->priceEdit()->clear();
    QTest::keyClicks(w->priceEdit(), "1,505");
    w->quantityEdit()->clear();
    QTest::keyClicks(w->quantityEdit(), "2");
    w->ipiEdit()->clear();
    QTest::keyClicks(w->ipiEdit(), "10");
    // 2 × 1,505 = 3,010 and 10 % of that is 0,301. The entered item keeps the exact amounts while
    // the field shows 0,30.
    EXPECT_EQ(w->enteredItem().subtotal, Decimal(301, 2));
    EXPECT_EQ(w->enteredItem().ipiValue, Decimal(301, 3));
    EXPECT_EQ(w->ipiValueEdit()->text(), "0,30");
    // Typing over a computed amount is what triggers the question on Adicionar.
    if (c.subtotal) {
      w->subtotalEdit()->clear();
      QTest::keyClicks(w->subtotalEdit(), c.subtotal);
    }
    if (c.ipiValue) {
      w->ipiValueEdit()->clear();
      QTest::keyClicks(w->ipiValueEdit(), c.ipiValue);
    }
    w->Button1Click();
    if (!c.question) {
      EXPECT_EQ(int(boxTexts().size()), boxes);
      ASSERT_EQ(w->items().size(), 1);
      EXPECT_EQ(w->items().at(0).subtotal, Decimal(301, 2));
      // The stored item's IPI value is the two-place 0,30 that was shown, not the exact 0,301.
      EXPECT_EQ(w->items().at(0).ipiValue, Decimal(30, 2));
      EXPECT_EQ(w->items().at(0).ipiRate, Decimal::fromInt(10));
      const QTreeWidgetItem* row = w->ListView1()->topLevelItem(0);
      // Columns 7, 9 and 10 of the list are the subtotal, the IPI rate and the IPI value.
      EXPECT_EQ(QStringList({row->text(7), row->text(9), row->text(10)}).join('|'), "3,01|10|0,30");
      // Yes answers the removal question, so ExcluiItem empties the list for the next case.
      prompt.answers = {Answer::Yes};
      w->ExcluiItem("7892");
      EXPECT_TRUE(w->items().empty());
      continue;
    }
    // Each mismatch has its own wording: one amount in the singular, both in the plural.
    EXPECT_EQ(boxTexts().back(), c.question);
    EXPECT_EQ(prompt.boxes.back().title, "Atenção!");
    EXPECT_TRUE(w->items().empty()) << "No leaves the item in its fields";
    EXPECT_EQ(w->referenceEdit()->text(), "7892");
    // LimparCampos(0) clears the item's fields that No left filled.
    w->LimparCampos(0);
  }
}

// Quantity 99999999999 and price 99999999 overflow the exact decimal: the
// key that would make them is refused with a box before any arithmetic, and
// the program goes on with the note as typed.
TEST_F(SaidaNfCadTest, AQuantityAndPriceTooLargeForTheNoteAreRefusedAndTheNoteStays) {
  auto* w = newNote();
  // A first item already on the note must survive the refusal below.
  addItem(w, "7891", "2");
  w->referenceEdit()->setFocus();
  QTest::keyClicks(w->referenceEdit(), "7892");
  QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
  w->quantityEdit()->setFocus();
  w->quantityEdit()->selectAll();
  // Typing the quantity does not overflow: 99999999999 × 40 fits.
  QTest::keyClicks(w->quantityEdit(), "99999999999");
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString() << ": 99999999999 x 40 fits";
  w->priceEdit()->setFocus();
  w->priceEdit()->selectAll();
  // The price is typed one key at a time, and the check runs on each key before any arithmetic.
  QTest::keyClicks(w->priceEdit(), "99999999");
  ASSERT_FALSE(prompt.boxes.empty()) << "the price that would overflow is refused";
  EXPECT_TRUE(prompt.boxes.back().text.contains("grande demais")) << prompt.boxes.back().text.toStdString();
  // 99999999999 x 999 passes what the exact decimal holds at these places.
  EXPECT_EQ(w->priceEdit()->text(), "99");
  // The subtotal follows the accepted price: 99999999999 × 99 = 9 899 999 999 901.
  EXPECT_EQ(w->subtotalEdit()->value(), Decimal::fromInt(9'899'999'999'901));
  prompt.boxes.clear();
  // The huge item is still added, beside the oil.
  w->Button1Click();
  ASSERT_EQ(w->items().size(), 2) << boxTexts().join("|").toStdString();
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert) << "the note stays as typed";
  EXPECT_EQ(w->customerEdit()->text(), "AUTO POSTO BOA VIAGEM");
  // The oil, added first, has moved to index 1 under the newer item.
  EXPECT_EQ(w->items().at(1).reference, "7891");
}

TEST_F(SaidaNfCadTest, TheTotalsAddTheChargesAndTheIpiToTheProducts) {
  // A third product at 100,00 with IPI 10 % and no ICMS rate.
  exec(
      "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
      "APR_UND, ALIQUOTA_IPI) values ('9000', 'BALDE', 0, 10, 100, 0, 0, 'Un', 10)");
  auto* w = newNote();
  addItem(w, "9000", "1");
  for (auto [column, value] :
       {std::pair{"VALOR_FRETE", "10"}, {"VALOR_SEGURO", "5"}, {"OUTRAS_DESPESAS", "2"}, {"DESCONTO", "7"}}) {
    // Decimal::parse gives an optional, which is dereferenced since these literals always parse.
    w->decimalEntry(column)->setValue(*Decimal::parse(value));
  }
  // Resumo recomputes the note's totals from its items and charges.
  w->Resumo();
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALPRODUTO")->value(), Decimal::fromInt(100));
  EXPECT_EQ(w->decimalEntry("VALOR_IPI")->value(), Decimal::fromInt(10));
  // 100 + 10 IPI + 10 freight + 5 insurance + 2 other expenses − 7 discount = 120.
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALNF")->value(), Decimal::fromInt(120));
  EXPECT_EQ(w->decimalEntry("BASE_ICMS")->value(), Decimal()) << "no item has an ICMS rate";
}

TEST_F(SaidaNfCadTest, ARepeatedReferenceGrowsItsRowAndQuantityZeroAsksToRemoveIt) {
  auto* w = newNote();
  addItem(w, "7891", "2");
  addItem(w, "7892", "1");
  // A reference already on the note grows its own row: 2 + 1,5 = 3,5 oils, and no third row is
  // added.
  addItem(w, "7891", "1,5");
  ASSERT_EQ(w->items().size(), 2);
  // The oil row keeps its place below the filter, which was added after it.
  const NoteItem& oilRow = w->items().at(1);
  EXPECT_EQ(oilRow.quantity, Decimal(35, 1));
  // 3,5 × 25,50 = 89,25.
  EXPECT_EQ(oilRow.subtotal, Decimal(8925, 2));
  EXPECT_EQ(oilRow.ipiValue, Decimal(893, 2)) << "5,10 + 10 % of 1,5 x 25,50";
  const QTreeWidgetItem* shown = w->ListView1()->topLevelItem(1);
  // Columns 5, 7 and 10 show the quantity, subtotal and IPI value with two places.
  EXPECT_EQ(QStringList({shown->text(5), shown->text(7), shown->text(10)}).join('|'), "3,50|89,25|8,93");
  EXPECT_EQ(w->additionalData()->toPlainText(), "Produto perigoso") << "an observation joins once";
  // Products: 89,25 + 40,00 = 129,25.
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALPRODUTO")->value(), *Decimal::parse("129.25"));

  // Yes answers the removal question asked for a quantity of zero.
  prompt.answers = {Answer::Yes};
  // A quantity of zero on a reference already listed asks to remove that row instead of adding
  // one.
  addItem(w, "7891", "0");
  EXPECT_EQ(boxTexts().back(), "Deseja Realmente excluir esse Produto  (Ref. 7891) da sua Lista?");
  ASSERT_EQ(w->items().size(), 1);
  EXPECT_EQ(w->items().at(0).reference, "7892");
  // Only the filter's 40,00 is left in the products total.
  EXPECT_EQ(w->decimalEntry("VALOR_TOTALPRODUTO")->value(), Decimal::fromInt(40));
}

TEST_F(SaidaNfCadTest, ANewItemNeedsAQuantityAPriceAndAProduct) {
  auto* w = newNote();
  w->referenceEdit()->setFocus();
  QTest::keyClicks(w->referenceEdit(), "7892");
  QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
  // The product is loaded but no quantity was typed, so Adicionar is refused.
  w->Button1Click();
  EXPECT_EQ(boxTexts().back(), "Para adicionar um Produto, Quantidade deve ser diferente de zero");
  w->quantityEdit()->clear();
  QTest::keyClicks(w->quantityEdit(), "1");
  w->priceEdit()->clear();
  // A price of zero gives a zero subtotal, so both the price and the subtotal are marked.
  QTest::keyClicks(w->priceEdit(), "0");
  w->Button1Click();
  EXPECT_EQ(boxTexts().back(), retaguarda::mandatoryMessage());
  EXPECT_TRUE(marked(w->itemLabel("Valor Unitário:")));
  EXPECT_TRUE(marked(w->itemLabel("Sub-Total")));
  // The reference was found, so its label is not marked.
  EXPECT_FALSE(marked(w->itemLabel("Referência:")));
  EXPECT_TRUE(w->items().empty());

  w->referenceEdit()->setFocus();
  QTest::keyClicks(w->referenceEdit(), "X");  // a keystroke while a product is loaded clears the item
  EXPECT_EQ(w->referenceEdit()->text(), "");
  EXPECT_EQ(w->productEdit()->text(), "");
  // After the clearing keystroke, an unknown reference is looked up.
  QTest::keyClicks(w->referenceEdit(), "NADA");
  QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
  // The box text starts with a line break.
  EXPECT_EQ(boxTexts().back(), "\nReferência não cadastrada.");
  // The unknown reference is cleared from the entry.
  EXPECT_EQ(w->referenceEdit()->text(), "");
}

// The CFOP list, opened on the back office's screens, tells codes whose
// descriptions begin alike apart: 5102 and 5405 do not read the same.
TEST_F(SaidaNfCadTest, TheCfopListTellsCodesThatBeginAlikeApartScreenshot) {
  // Both descriptions are made long and begin with the same words, so a narrow column could cut
  // them to the same text.
  exec(
      "update CFOP_CODIGO set DESC_OPERACAO = 'Venda de mercadoria adquirida ou recebida de terceiros' where "
      "COD_CFOP_CODIGO = 5102");
  exec(
      "update CFOP_CODIGO set DESC_OPERACAO = 'Venda de mercadoria adquirida ou recebida de terceiros em operação "
      "com mercadoria sujeita ao regime de substituição tributária, na condição de contribuinte substituído' where "
      "COD_CFOP_CODIGO = 5405");
  // The check and the screenshot are repeated at each of the back office's screen sizes.
  for (const QSize& screen : vexo::testing::kBackOfficeScreens) {
    const QString name = QString("TSaidaNFCadFrm-cfop-%1x%2").arg(screen.width()).arg(screen.height());
    SCOPED_TRACE(name.toStdString());
    vexo::testing::showOnScreen(principal.get(), screen, true);
    ASSERT_TRUE(vexo::testing::waitFor([&] {  // the workspace takes its new size
      return principal->frameGeometry().size() == principal->screen()->availableGeometry().size();
    }));
    // A new note per size, so the popup is laid out at that size.
    auto* w = newNote();
    QComboBox* box = w->cfopBox();
    box->showPopup();
    // The popup's view is a table with the code in column 0 and the description in column 1.
    auto* view = qobject_cast<QTableView*>(box->view());
    ASSERT_TRUE(view);
    ASSERT_TRUE(vexo::testing::waitFor([&] { return view->isVisible(); }));
    QStringList seen;
    for (int row = 0; row < box->count(); ++row) {
      const QString code = box->model()->index(row, 0).data().toString();
      // Each code must fit its column without being cut.
      EXPECT_LE(view->fontMetrics().horizontalAdvance(code), view->columnWidth(0)) << code.toStdString();
      const QString description = box->model()->index(row, 1).data().toString();
      // The description as the table would draw it, cut with an ellipsis to its column.
      seen << view->fontMetrics().elidedText(description, Qt::ElideRight, view->columnWidth(1) - 8);
    }
    // Only the two in-state codes are offered to the SP customer.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_NE(seen[0], seen[1]) << "5102 and 5405 read alike: " << seen[0].toStdString();
    vexo::testing::checkScreenshotOn(view->window(), screen, name);
    box->hidePopup();
    // Cancel and close, so the next size opens a fresh window; the event loop runs a few times so
    // the close takes effect before the next round.
    click(Command::Cancelar);
    w->parentWidget()->close();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
}

TEST_F(SaidaNfCadTest, FiscalCodesFollowTheCustomersStateAndAStoredCodeStillShows) {
  auto* w = newNote();
  QStringList codes;
  // The customer's state decides the list: only the 5xxx codes for an SP customer.
  for (int i = 0; i < w->cfopBox()->count(); ++i) codes << w->cfopBox()->itemText(i);
  EXPECT_EQ(codes, (QStringList{"5102", "5405"})) << "a customer of the informant's state";
  EXPECT_EQ(w->natureEdit()->text(), "");
  // A focus-out sent by hand stands for the clerk leaving the box. It fills the nature from the
  // code's description.
  QFocusEvent left(QEvent::FocusOut);
  QApplication::sendEvent(w->cfopBox(), &left);
  EXPECT_EQ(w->natureEdit()->text(), "Venda de mercadoria") << "leaving the box";

  // With an empty state the filter offers every outgoing code, 5, 6 and 7, but never 1102.
  w->Filtra_CFOP("");
  codes.clear();
  for (int i = 0; i < w->cfopBox()->count(); ++i) codes << w->cfopBox()->itemText(i);
  EXPECT_EQ(codes, (QStringList{"5102", "5405", "6102", "7102"})) << "no state: every outgoing code";
  click(Command::Cancelar);

  // A note stored under a code its state's list lacks shows that code.
  const qint64 note = addNote({.number = "000077"});
  // Code 6102 is not in the SP list, yet it is stored on this note.
  exec("update PEDIDOS set UF_DESTINATARIO = 'SP', CFOP = 6102 where COD_PEDIDOS = :P", {{"P", note}});
  addNoteItem(note, oil, "7891", "1");
  // openOnKey shows the stored note in the open window.
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, note));
  // The stored code is added to the box so it can be shown.
  EXPECT_EQ(w->cfopBox()->currentText(), "6102");
  EXPECT_EQ(w->printedNote().cfop, "6102");
  click(Command::Alterar);
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  QApplication::processEvents();  // the lists read again after the commit
  // The stored code still shows after a save and the re-read of the lists.
  EXPECT_EQ(w->cfopBox()->currentText(), "6102");
  // The save wrote 6102 back unchanged.
  EXPECT_EQ(stored("select CFOP from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}).toInt64(), 6102);
}

TEST_F(SaidaNfCadTest, TheLayoutSwitchesEntriesOffAndLengthsNeverPassTheirColumns) {
  auto* w = window();
  click(Command::New);  // browsing, every entry of the note's pages is off
  EXPECT_FALSE(w->control("DESCONTO")->isEnabledTo(w->GroupBox1())) << "the discount is off by default";
  EXPECT_FALSE(w->label("DESCONTO")->isEnabledTo(w->GroupBox1()));
  EXPECT_TRUE(w->control("VALOR_FRETE")->isEnabledTo(w->GroupBox1()));
  // The entry's length follows the column the field is stored in, whatever the layout allows.
  EXPECT_EQ(w->customerEdit()->maxLength(), 50) << "the layout allows 80; NOME_DESTINATARIO holds 50";
  EXPECT_EQ(w->textEntry("NUM_FORM")->maxLength(), 6);
  EXPECT_EQ(w->textEntry("CNPJ_DESTINATARIO")->maxLength(), 19);

  // The layout switches controls by the names they carry. Turning "CheckBox62" on enables the
  // discount, turning "CheckBox39" off disables the vehicle plate, and "CurrencyEdit7" sets the
  // carrier's length.
  NfLayout layout;
  layout.setChecked("CheckBox62", true);
  layout.setChecked("CheckBox39", false);
  layout.setValue("CurrencyEdit7", 20);
  w->setFormLayout(layout);
  EXPECT_TRUE(w->control("DESCONTO")->isEnabledTo(w->GroupBox1()));
  EXPECT_FALSE(w->control("TRANSP_PLACA_VEICULO")->isEnabledTo(w->GroupBox1()));
  // The carrier's entry takes the 20 set in the layout.
  EXPECT_EQ(w->carrierEdit()->maxLength(), 20);
}

TEST_F(SaidaNfCadTest, AnObservationThatWouldOverflowTheAdditionalDataIsRefused) {
  auto* w = newNote();
  // The additional data is filled almost to its limit before the oil adds its observation.
  w->additionalData()->setPlainText(QString(250, 'x'));
  addItem(w, "7891", "1");
  ASSERT_EQ(w->items().size(), 1) << "the item joins the note";
  // The item still goes in; only its observation is refused, with a box.
  EXPECT_TRUE(boxTexts().back().startsWith("A observação do produto não cabe nos Dados Adicionais"));
  // The additional data keeps exactly what was there.
  EXPECT_EQ(w->additionalData()->toPlainText(), QString(250, 'x'));

  // Additional data that is too long is refused at the save, and the box names its length.
  w->additionalData()->setPlainText(QString(256, 'y'));
  click(Command::Save);
  EXPECT_TRUE(boxTexts().back().startsWith("Os Dados Adicionais têm 256 caracteres"));
  // The refused note stays in insert and nothing is stored.
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  EXPECT_EQ(stored("select count(*) from PEDIDOS where MODELO_NF = '1A'").toInt64(), 0);
}

TEST_F(SaidaNfCadTest, OpenOnKeyShowsAStoredNoteAndAsksBeforeLeavingAnEdit) {
  // State "S" makes the note a cancelled one, as NotaCancelada confirms below.
  const qint64 note = addNote({.state = "S", .number = "000042", .name = "TRANSPORTES SILVA"});
  addNoteItem(note, oil, "7891", "2", "51", {}, "ÓLEO 20W50");
  addNoteItem(note, filter, "7892", "1", "40", {}, "FILTRO DE AR");
  // The items are numbered so the oil is item 1 and shows first.
  exec("update PEDIDOS_ITENS set NUM_ITEM = case REF_PRODUTOS when '7891' then 1 else 2 end");
  exec("update PEDIDOS set CFOP = 5102 where COD_PEDIDOS = :P", {{"P", note}});
  // A coupon, model 2D, is stored to check that this window refuses it.
  const qint64 coupon = addNote({.model = "2D", .state = "0"});

  // openOnKey returns false for a key that is not an invoice.
  EXPECT_FALSE(TSaidaNFCadFrm::openOnKey(*principal, coupon)) << "a coupon is not shown here";
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, note));
  auto* w = window();
  EXPECT_EQ(w->mainDataset()->keyValue().toInt64(), note);
  EXPECT_EQ(w->customerEdit()->text(), "TRANSPORTES SILVA");
  EXPECT_TRUE(w->NotaCancelada());
  EXPECT_FALSE(w->Panel14()->isHidden());
  ASSERT_EQ(w->ListView1()->topLevelItemCount(), 2);
  EXPECT_EQ(w->ListView1()->topLevelItem(0)->text(0), "7891");
  // Column 5 shows the quantity with two places.
  EXPECT_EQ(w->ListView1()->topLevelItem(0)->text(5), "2,00");

  // A cancelled note's edit stores the header only.
  click(Command::Alterar);
  // Alterar works on a cancelled note too.
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Edit);
  const qint64 other = addNote({.number = "000043", .name = "OUTRO CLIENTE"});
  // No to leaving the edit: openOnKey returns false and the edit stays.
  prompt.answers = {Answer::No};
  EXPECT_FALSE(TSaidaNFCadFrm::openOnKey(*principal, other));
  EXPECT_EQ(boxTexts().back().left(23), "Deseja Sair Sem Salvar?");
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Edit) << "No keeps the edit";
  // Saving the cancelled note writes its header only. The stock stays at 100 and the two items are
  // neither rewritten nor duplicated.
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(stock(oil), "100.000") << "a cancelled note takes no stock";
  EXPECT_EQ(count("PEDIDOS_ITENS"), 2);

  // Yes drops the edit and opens the other note, which is not cancelled.
  prompt.answers = {Answer::Yes};
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, other));
  EXPECT_EQ(w->customerEdit()->text(), "OUTRO CLIENTE");
  EXPECT_FALSE(w->NotaCancelada());
}

// A stored note is read without ALTERAR: its pages turn, its entries stay off.
TEST_F(SaidaNfCadTest, AStoredNotesPagesCanBeReadWhileBrowsing) {
  const qint64 note = addNote({.number = "000052"});
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, note));
  auto* w = window();
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse);
  // The pages stay enabled while browsing, so the clerk can turn them without Alterar.
  ASSERT_TRUE(w->tabs()->isEnabled());
  for (int page = 0; page < w->tabs()->count(); ++page) {
    w->tabs()->setCurrentIndex(page);
    EXPECT_EQ(w->tabs()->currentIndex(), page) << w->tabs()->tabText(page).toStdString();
  }
  EXPECT_FALSE(w->control("VALOR_FRETE")->isEnabled()) << "its entries stay off";
  click(Command::Alterar);
  // Alterar is what enables the entries.
  EXPECT_TRUE(w->control("VALOR_FRETE")->isEnabled());
}

TEST_F(SaidaNfCadTest, APrintConfirmedAsRightMarksTheNotePrinted) {
  const qint64 note = addNote({.number = "000051"});
  addNoteItem(note, oil, "7891", "2", "51", {}, "ÓLEO 20W50");
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, note));
  auto* w = window();
  // The printer setting points at a file in the test's directory, so printing writes there.
  config().writeString("NOTAFISCAL", "Impressora", QDir(dir.text()).filePath("impressora.prn"));
  // Queues the answers, clicks Imprimir, and in the preview presses its print button and closes
  // it. The last answer goes to the question asking whether the print came out right.
  auto print = [&](std::deque<Answer> answers) {
    prompt.answers = answers;
    withModal([&] { click(Command::Imprimir); },
              [](QWidget* preview) {
                for (auto* b : preview->findChildren<QAbstractButton*>())
                  if (b->text() == "&Imprimir") b->click();
                preview->close();
              });
  };
  // No to the confirmation leaves IMP_OK at 0.
  print({Answer::Yes, Answer::No});
  EXPECT_EQ(boxTexts().back(), "A impressão foi feita corretamente?");
  EXPECT_EQ(stored("select IMP_OK from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}).toInt64(), 0);
  // Yes marks the note printed, and the window stays in browse.
  print({Answer::Yes, Answer::Yes});
  EXPECT_EQ(stored("select IMP_OK from PEDIDOS where COD_PEDIDOS = :P", {{"P", note}}).toInt64(), 1);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Browse);
}

TEST_F(SaidaNfCadTest, ThePlaceholderRowOffersOnlyInsertAndThePicture) {
  const qint64 note = addNote({.number = "000123", .name = "AUTO POSTO BOA VIAGEM"});
  exec(
      "update PEDIDOS set UF_DESTINATARIO = 'SP', CFOP = 5102, NATUREZA_OP = 'Venda de mercadoria', "
      "CIDADE_DESTINATARIO = 'CAMPINAS', ENDERECO_DESTINATARIO = 'RUA DAS FLORES, 10', VALOR_TOTALPRODUTO = 91, "
      "VALOR_TOTALNF = 96.1, VALOR_IPI = 5.1, BASE_ICMS = 51, VALOR_ICMS = 9.18, ALIQUOTA_ICMS = 18 "
      "where COD_PEDIDOS = :P",
      {{"P", note}});
  addNoteItem(note, oil, "7891", "2", "51", {}, "ÓLEO 20W50");
  addNoteItem(note, filter, "7892", "1", "40", {}, "FILTRO DE AR");
  auto* w = window();
  // Opened without a note, the window shows a row with key 0 and offers New alone.
  EXPECT_EQ(w->mainDataset()->keyValue().toInt64(), 0);
  EXPECT_TRUE(principal->sideButton(Command::New)->isVisible());
  EXPECT_FALSE(principal->sideButton(Command::Alterar)->isVisible());
  EXPECT_FALSE(principal->sideButton(Command::Imprimir)->isVisible());

  // Once a stored note is shown, Alterar and Imprimir appear.
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, note));
  EXPECT_TRUE(principal->sideButton(Command::Alterar)->isVisible());
  EXPECT_TRUE(principal->sideButton(Command::Imprimir)->isVisible());
  w->itemPages()->setCurrentIndex(1);
  // The screenshots are taken only when the directory variable is set; the assertions above run
  // always.
  if (const QString dir = qEnvironmentVariable("VEXO_SCREENSHOT_DIR"); !dir.isEmpty()) {
    principal->resize(1200, 860);
    QApplication::processEvents();
    vexo::testing::checkScreenshot(principal.get(), "saida_nf_cad");
    click(Command::Alterar);
    w->itemPages()->setCurrentIndex(0);
    w->referenceEdit()->setFocus();
    QTest::keyClicks(w->referenceEdit(), "7892");
    QTest::keyClick(w->referenceEdit(), Qt::Key_Return);
    w->quantityEdit()->clear();
    QTest::keyClicks(w->quantityEdit(), "3");
    QApplication::processEvents();
    vexo::testing::checkScreenshot(principal.get(), "saida_nf_cad_item");
    w->tabs()->setCurrentIndex(2);
    QApplication::processEvents();
    vexo::testing::checkScreenshot(principal.get(), "saida_nf_cad_carrier");
  }
}

TEST_F(SaidaNfCadTest, EscClosesTheWindowWhileBrowsingAndCancelsANewNoteFromTheCustomersName) {
  auto* w = newNote();
  // Esc in the customer's name during an insert cancels the new note.
  QTest::keyClick(w->customerEdit(), Qt::Key_Escape);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Browse);
  QPointer<TSaidaNFCadFrm> open(w);
  // Esc on the window while browsing closes it. The QPointer is null if the window was deleted and
  // otherwise must be hidden.
  QTest::keyClick(w, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(open.isNull() || !open->isVisible());
}

// The clerk's typed note, as the window hands it to its store, stored by the
// store alone gives the very row the window's save stored: the window has no
// other way of writing the header.
TEST_F(SaidaNfCadTest, TheWindowStoresItsTypedNoteThroughTheStoreAndNothingElse) {
  auto* w = newNote();
  addItem(w, "7891", "2");
  addItem(w, "7892", "1");
  auto* freight = w->decimalEntry("VALOR_FRETE");
  // The freight entry is on one of the pages; that page is made current so the entry can take
  // focus.
  for (int page = 0; page < w->tabs()->count(); ++page)
    if (w->tabs()->widget(page)->isAncestorOf(freight)) w->tabs()->setCurrentIndex(page);
  freight->setFocus();
  freight->selectAll();
  QTest::keyClicks(freight, "5");
  // Return commits the typed freight of 5.
  QTest::keyClick(freight, Qt::Key_Return);
  EXPECT_EQ(freight->value(), Decimal::fromInt(5));
  // The typed note is captured before the save, as the window would hand it to its store.
  const OutgoingNote typed = w->typedNote();
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 byWindow = w->mainDataset()->keyValue().toInt64();

  // The captured note is stored again by the store alone, in the same transaction, with the same
  // user and sector codes.
  const qint64 byStore = saveOutgoingNote(dm.IBTransaction1(), typed, {dm.CurrentUserCode, dm.CurrentSectorCode});
  // commitRetaining makes the row visible to the reads below while keeping the transaction open.
  dm.IBTransaction1().commitRetaining();
  // Columns left out of the comparison because they differ between the two rows: keys, number and
  // stamp.
  const QString kept = "COD_PEDIDOS, NUM_NF, ULTATUAL, NUM_ITEM, COD_PEDIDOS_ITENS";
  auto noteRow = [&](qint64 key) {
    QStringList cells;
    const auto row = dm.IBTransaction1().selectOne("select * from PEDIDOS where COD_PEDIDOS = :P", {{"P", key}});
    for (std::size_t c = 0; c < row->columns().size(); ++c)
      if (!kept.contains(row->columns()[c].name)) cells << row->columns()[c].name + "=" + (*row)[int(c)].toString();
    return cells;
  };
  EXPECT_EQ(noteRow(byWindow), noteRow(byStore));
  const QString items =
      "select REF_PRODUTOS, QUANTIDADE, PRC_VENDA, SUBTOTAL, ALIQUOTA_ICMS, VALOR_IPI, DATAHORA from PEDIDOS_ITENS "
      "where COD_PEDIDOS = :P order by NUM_ITEM";
  // The items match as well, including DATAHORA, so both saves took the item moment from the typed
  // note.
  EXPECT_EQ(rows(items, {{"P", byWindow}}), rows(items, {{"P", byStore}}));
  // The store gave the second row the next number, since 000001 was already used.
  EXPECT_EQ(rows("select NUM_NF from PEDIDOS where COD_PEDIDOS in (:A, :B) order by COD_PEDIDOS",
                 {{"A", byWindow}, {"B", byStore}}),
            (QStringList{"000001", "000002"}))
      << "the second save of one number took the next";

  // A note with figures never given (NULL), saved again through the window,
  // keeps them NULL while they show 0, and is stamped.
  const qint64 old = addNote({.number = "000009"});
  addNoteItem(old, oil, "7891", "1", "25.5");
  exec("update PEDIDOS set CFOP = 5102 where COD_PEDIDOS = :P", {{"P", old}});
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*principal, old));
  click(Command::Alterar);
  // NULL shows as zero in the entry.
  EXPECT_EQ(w->decimalEntry("VALOR_FRETE")->value(), Decimal());
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // The empty cells are NULLs kept through the save, while ULTATUAL was set.
  EXPECT_EQ(rows("select VALOR_FRETE, VALOR_SEGURO, DESCONTO, VALOR_ICMS_SUBST, TRANSP_QNT, "
                 "case when ULTATUAL is null then 'sem carimbo' else 'carimbada' end from PEDIDOS "
                 "where COD_PEDIDOS = :P",
                 {{"P", old}}),
            QStringList{"|||||carimbada"});
}

// Goods kept by serial number leave by their units: the clerk picks them
// (Space ticks each, Enter sells the ticked ones, Esc leaves with none) and
// the item's quantity is their number. A first note sells two of three; a
// second note, started meanwhile at another station with one of them,
// is refused at its save with a box naming it, and its next picker offers
// only the unit left. Stock and units in stock agree after each save.
TEST_F(SaidaNfCadTest, AProductKeptBySerialNumberIsSoldByTheUnitsPicked) {
  // Three units in stock, so the product's stock is three.
  const qint64 pump = addSerialStock("7893", "BOMBA DAGUA", {"BA-01", "BA-02", "BA-03"});
  // Types the reference and answers the picker with these keys; the units it offered.
  auto pickUnits = [&](TSaidaNFCadFrm* w, const std::vector<int>& keys) {
    QStringList offered;
    w->referenceEdit()->setFocus();
    QTest::keyClicks(w->referenceEdit(), "7893");
    // Return on the reference opens the picker modally for a product kept by serial number.
    withModal([&] { QTest::keyClick(w->referenceEdit(), Qt::Key_Return); },
              [&](QWidget* modal) {
                auto* picker = qobject_cast<SerialUnitPicker*>(modal);
                ASSERT_NE(picker, nullptr);
                for (int i = 0; i < picker->list()->count(); ++i) offered << picker->list()->item(i)->text();
                for (int key : keys) QTest::keyClick(picker->list(), Qt::Key(key));
              });
    return offered;
  };
  auto* wa = newNote();
  // Esc offers all three and leaves without taking the product.
  EXPECT_EQ(pickUnits(wa, {Qt::Key_Escape}), (QStringList{"BA-01", "BA-02", "BA-03"}));
  EXPECT_TRUE(wa->productEdit()->text().isEmpty()) << "left with none: nothing taken";
  // Space ticks BA-01, two Downs reach BA-03, Space ticks it, and Return sells the two ticked.
  pickUnits(wa, {Qt::Key_Space, Qt::Key_Down, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return});
  EXPECT_EQ(wa->productEdit()->text(), "BOMBA DAGUA");
  EXPECT_EQ(wa->quantityEdit()->text(), "2,00") << "the units picked";
  // The quantity is the count of units picked and cannot be typed over.
  EXPECT_TRUE(wa->quantityEdit()->isReadOnly());
  wa->Button1Click();
  ASSERT_EQ(wa->items().size(), 1);
  EXPECT_EQ(wa->items().at(0).quantity, Decimal::fromInt(2));
  // Units already on this note are not offered again, leaving BA-02 alone.
  EXPECT_EQ(pickUnits(wa, {Qt::Key_Escape}), QStringList{"BA-02"}) << "a unit is picked once per note";

  // A second station over the same database, with its own window.
  OtherStation b(database.embedded());
  auto* wb = newNoteAt(b);
  ASSERT_NE(wb, nullptr);
  pickUnits(wb, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});  // BA-03 alone
  wb->Button1Click();
  ASSERT_EQ(wb->items().size(), 1);

  // The first station saves first and takes BA-01 and BA-03.
  click(Command::Save);
  ASSERT_EQ(wa->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 note = wa->mainDataset()->keyValue().toInt64();
  // The units sold are tied to the note in PEDIDOS_NSERIE.
  EXPECT_EQ(rows("select NUM_SERIE from PEDIDOS_NSERIE where COD_PEDIDOS = :P order by NUM_SERIE", {{"P", note}}),
            (QStringList{"BA-01", "BA-03"}));
  EXPECT_EQ(unitsInStock(pump), QStringList{"BA-02"});
  // Stock and units agree: 3 − 2 = 1, and BA-02 is the only unit in stock.
  EXPECT_EQ(stock(pump), "1.000");

  prompt.boxes.clear();
  // The second station's save finds BA-03 gone and is refused.
  b.click(Command::Save);
  EXPECT_EQ(wb->mainDataset()->state(), DatasetState::Insert) << "refused, kept as typed";
  EXPECT_TRUE(boxTexts().join('|').contains("O Nº de Série BA-03 do produto \"BOMBA DAGUA\" não está mais em estoque"))
      << boxTexts().join(" | ").toStdString();
  // The refused save moved neither the units nor the stock.
  EXPECT_EQ(unitsInStock(pump), QStringList{"BA-02"});
  EXPECT_EQ(stock(pump), "1.000");
  b.click(Command::Cancelar);
  // The next new note at that station is offered only BA-02.
  b.click(Command::New);
  EXPECT_EQ(pickUnits(wb, {Qt::Key_Escape}), QStringList{"BA-02"});
}

// The picker of the units, as the clerk sees it, two of them ticked.
TEST_F(SaidaNfCadTest, TheSerialUnitPickerScreenshot) {
  // Each unit is an id with its number; picked() gives back the ticked ones in list order.
  SerialUnitPicker picker("BOMBA DAGUA", {{1, "BA-01"}, {2, "BA-02"}, {3, "BA-03"}, {4, "BA-04"}});
  picker.show();
  QTest::keyClick(picker.list(), Qt::Key_Space);
  QTest::keyClick(picker.list(), Qt::Key_Down);
  QTest::keyClick(picker.list(), Qt::Key_Down);
  QTest::keyClick(picker.list(), Qt::Key_Space);
  EXPECT_EQ(picker.picked(), (std::vector<StockUnit>{{1, "BA-01"}, {3, "BA-03"}}));
  vexo::testing::checkScreenshot(&picker, "serial_unit_picker");
}

// A note selling more than the stock asks first; No keeps it in edit.
TEST_F(SaidaNfCadTest, SellingMoreThanTheStockAsksFirst) {
  auto* w = newNote();
  // 60 filters against a stock of 50.
  addItem(w, "7892", "60");
  prompt.answers = {Answer::No};
  click(Command::Save);
  EXPECT_EQ(w->mainDataset()->state(), DatasetState::Insert);
  // The box lists each product that would go below zero, with stock and quantity to three places.
  EXPECT_EQ(boxTexts().back(),
            "O estoque destes produtos ficará negativo:\n   FILTRO DE AR: estoque 50,000, saem 60,000\n\n"
            "Deseja continuar com a gravação assim mesmo?");
  // No leaves the note in insert and stores nothing.
  EXPECT_EQ(count("PEDIDOS_ITENS"), 0);
  prompt.answers = {Answer::Yes};
  click(Command::Save);
  ASSERT_EQ(w->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // Yes stores the note anyway: 50 − 60 = −10.
  EXPECT_EQ(stock(filter), "-10.000");
}

// Two clerks at two stations start a note each: both windows offer
// 000001. A save under way elsewhere holds the numbering, so a save at that
// moment is refused and stays as typed; once it ends, the first save takes
// 000001 and the second the next number, and says so.
TEST_F(SaidaNfCadTest, TwoStationsSavingAtOnceNeverStoreOneNumber) {
  OtherStation b(database.embedded());
  auto* wa = newNote();
  addItem(wa, "7891", "1");
  auto* wb = newNoteAt(b);
  ASSERT_NE(wb, nullptr);
  addItem(wb, "7892", "2");
  // Both windows show 000001 from the counter before either saves.
  EXPECT_EQ(wa->textEntry("NUM_NF")->text(), "000001");
  EXPECT_EQ(wb->textEntry("NUM_NF")->text(), "000001");

  auto third = db::Attachment::connect(database.embedded());
  auto underWay = std::make_unique<db::Transaction>(third);
  // The third attachment locks the row with key 0 and holds it until rollback. A save that meets
  // that lock is refused instead of waiting.
  underWay->selectOne("select COD_PEDIDOS from PEDIDOS where COD_PEDIDOS = 0 with lock");
  click(Command::Save);
  // The refused save keeps the note in insert with its item.
  EXPECT_EQ(wa->mainDataset()->state(), DatasetState::Insert);
  EXPECT_TRUE(boxTexts().join('|').contains("Outra estação está gravando uma Nota Fiscal neste momento."));
  EXPECT_EQ(wa->items().size(), 1);
  underWay->rollback();

  // With the lock released, the first station takes 000001.
  click(Command::Save);
  ASSERT_EQ(wa->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  prompt.boxes.clear();
  b.click(Command::Save);
  ASSERT_EQ(wb->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  // The second station finds 000001 used, stores 000002 and says so in a single box.
  EXPECT_EQ(boxTexts(), QStringList{"O Nº 000001 já foi usado por outra estação.\nA Nota Fiscal foi gravada com o Nº "
                                    "000002."});
  EXPECT_EQ(rows("select NUM_NF, NOME_DESTINATARIO from PEDIDOS where MODELO_NF = '1A' order by COD_PEDIDOS"),
            (QStringList{"000001|AUTO POSTO BOA VIAGEM", "000002|AUTO POSTO BOA VIAGEM"}));
  EXPECT_EQ(wb->textEntry("NUM_NF")->text(), "000002") << "the window shows the note as stored";
  // Both notes took their stock: 100 − 1 and 50 − 2.
  EXPECT_EQ(stock(oil), "99.000");
  EXPECT_EQ(stock(filter), "48.000");
  // Two saves leave the counter at 3.
  EXPECT_EQ(config().readString("NOTAFISCAL", "NumNota", {}), "3");
  click(Command::New);
  EXPECT_EQ(wa->textEntry("NUM_NF")->text(), "000003") << "the counters as the last save left them";
}

// Two clerks change one note: the second save finds the note saved by the
// other since it was read, says what the other stored and keeps this
// clerk's values on the screen; over a note deleted elsewhere the save is
// refused alike, and nothing moves.
TEST_F(SaidaNfCadTest, ASaveOverANoteChangedOrDeletedAtAnotherStationIsRefusedAndKeepsTheEdit) {
  auto* wa = newNote();
  addItem(wa, "7891", "2");
  click(Command::Save);
  ASSERT_EQ(wa->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();
  const qint64 note = wa->mainDataset()->keyValue().toInt64();

  OtherStation b(database.embedded());
  // The other station opens the same stored note.
  ASSERT_TRUE(TSaidaNFCadFrm::openOnKey(*b.principal, note));
  auto* wb = qobject_cast<TSaidaNFCadFrm*>(b.open("SaidaNotaMnu"));
  // Both stations are in edit over the same note.
  click(Command::Alterar);
  b.click(Command::Alterar);
  addItem(wb, "7892", "1");  // 51,00 + 5,10 + 40,00
  // The other station saves first; its note totals 51,00 + 5,10 + 40,00 = 96,10.
  b.click(Command::Save);
  ASSERT_EQ(wb->mainDataset()->state(), DatasetState::Browse) << boxTexts().join(" | ").toStdString();

  // This clerk's change, which must not reach the stored row.
  wa->natureEdit()->setText("VENDA A PRAZO");
  prompt.boxes.clear();
  // The save finds the note changed since it was read and refuses with exactly one box, quoting
  // the other station's total.
  click(Command::Save);
  EXPECT_EQ(wa->mainDataset()->state(), DatasetState::Edit);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  const QString box = prompt.boxes.back().text;
  EXPECT_TRUE(box.startsWith("Outra estação gravou esta Nota Fiscal em ")) << box.toStdString();
  EXPECT_TRUE(box.contains("Valor Total Nota: 96,10")) << box.toStdString();
  EXPECT_EQ(wa->natureEdit()->text(), "VENDA A PRAZO") << "the clerk's value stays";
  EXPECT_EQ(wa->items().size(), 1);
  // The stored row is still the other station's: total 96,10 and not this clerk's nature.
  EXPECT_EQ(rows("select VALOR_TOTALNF, case when NATUREZA_OP = 'VENDA A PRAZO' then 'A' else 'B' end from PEDIDOS "
                 "where COD_PEDIDOS = :P",
                 {{"P", note}}),
            QStringList{"96.100|B"})
      << "as the other station stored it";
  // The stock is as the other station's save left it: 98 oils and 49 filters.
  EXPECT_EQ(stock(oil), "98.000");
  EXPECT_EQ(stock(filter), "49.000");

  // Cancelled, the note shows as stored; changed again, it is deleted at
  // the other station before the save.
  click(Command::Cancelar);
  EXPECT_EQ(wa->items().size(), 2);
  click(Command::Alterar);
  // The other station deletes the note while this one is in edit.
  ASSERT_TRUE(deleteNote(b.dm.IBTransaction1(), note));
  prompt.boxes.clear();
  click(Command::Save);
  EXPECT_EQ(wa->mainDataset()->state(), DatasetState::Edit);
  EXPECT_TRUE(boxTexts().join('|').contains("A Nota Fiscal não está mais cadastrada (excluída por outra estação)."))
      << boxTexts().join('|').toStdString();
  // The note is gone, and the stock is back at 100 and 50 from the delete. The refused save moved
  // nothing further.
  EXPECT_EQ(count("PEDIDOS where COD_PEDIDOS = " + QString::number(note)), 0);
  EXPECT_EQ(stock(oil), "100.000");
  EXPECT_EQ(stock(filter), "50.000");
}

}  // namespace
}  // namespace vexo::fiscal::testing
