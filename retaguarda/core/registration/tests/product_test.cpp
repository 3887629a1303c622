// The stock product window: the name search after the typing pause, the
// reference search and check, the entries written on save, the look-ups by
// text keys and by the chosen group, the picker, the date, the key-0 row;
// and the numeric entries' exact decimals and refusals.
#include <QHeaderView>
#include <tuple>
#include <QVBoxLayout>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/cliente_cad.h"
#include "retaguarda/core/registration/customer_rules.h"
#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "shared/config/config_file.h"
#include "shared/testing/entry_keys.h"
#include "platform/testing/modal_watch.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

// ------------------------------------------------------------ numeric entry

class EntryKeysTest : public ::testing::TestWithParam<vexo::testing::EntryKeysCase> {};

// Typed by key events into the real entry: what it shows once left is what it holds.
TEST_P(EntryKeysTest, StoresWhatItShows) {
  const auto& c = GetParam();
  QWidget window;
  // Two decimals use the ",0.00" mask; any other count uses ",0.000".
  auto* entry = new widgets::DecimalEdit(c.decimals, c.decimals == 2 ? ",0.00" : ",0.000", &window);
  // A zero lower bound with no upper bound refuses negatives for cases that do not allow them.
  if (!c.negatives) entry->setRange(Decimal(0, 0), std::nullopt);
  auto* next = new QLineEdit(&window);
  (new QVBoxLayout(&window))->addWidget(entry);
  window.layout()->addWidget(next);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  next->setFocus();  // the entry gets the focus from the case's key or click
  // Each case starts from a shown zero, so the keys act on the entry's zero state.
  entry->setValue(Decimal(0, c.decimals));
  if (c.click) QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
  else entry->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(entry->hasFocus());
  vexo::testing::typeEntryKeys(entry, c.keys);
  // Moving the focus away makes the entry leave, and the checks below read what it holds after
  // leaving.
  next->setFocus();
  EXPECT_TRUE(entry->readable());
  EXPECT_EQ(entry->text(), c.shown);
  // The expected value is parsed from the case's text, so the comparison is on exact Decimal
  // digits and scale.
  EXPECT_EQ(entry->value(), *Decimal::parse(c.value));
}

INSTANTIATE_TEST_SUITE_P(Keys, EntryKeysTest, ::testing::ValuesIn(vexo::testing::entryKeysCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A pasted text that is not a number stays, in red, for the operator to mend.
TEST(DecimalEditTest, APastedTextThatIsNotANumberIsNeverTakenForTheOldValue) {
  QWidget window;
  auto* entry = new widgets::DecimalEdit(2, ",0.00", &window);
  (new QVBoxLayout(&window))->addWidget(entry);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  entry->setValue(Decimal(7, 0));
  entry->setFocus();
  // Selecting everything first lets the insert replace the shown 7 rather than add to it.
  entry->selectAll();
  entry->insert("1-2");  // what a paste does
  // The bad text is kept as shown and flagged unreadable; it is not turned back into the old 7.
  EXPECT_FALSE(entry->readable());
  EXPECT_EQ(entry->text(), "1-2");
}

// ------------------------------------------------------------------ window

class ProductWindowTest : public StationTest {
 protected:
  TProdutoCadFrm* window = nullptr;

  void SetUp() override {
    StationTest::SetUp();
    // A short typing pause for the tests.
    Config(CreateIniFile(retaguarda::program())).writeInteger("IBDB", "TempoDigitacao", 50);
    principal->LoadDefaultIniVars();
  }
  void openProducts() {
    window = open<TProdutoCadFrm>("ProdutosMnu");
    ASSERT_TRUE(window);
  }
  // The extra text is spliced in as a raw SET clause, e.g. "PRC_VENDA = 12.5, EST_ATUAL = 3".
  qint64 addShopProduct(const QString& reference, const QString& name, const QString& extra = {}) {
    const qint64 key = addProduct(reference, name, db::Value(), 0);
    if (!extra.isEmpty()) exec("update PRODUTOS set " + extra + " where COD_PRODUTOS = :K", {{"K", key}});
    return key;
  }
  void type(const QString& column, const QString& text) {
    QWidget* entry = window->control(column);
    entry->setFocus();
    // Line edits are selected first so the typed text replaces the shown value; other widgets get
    // the keys as they are.
    if (auto* edit = qobject_cast<QLineEdit*>(entry)) edit->selectAll();
    QTest::keyClicks(entry, text);
  }
  void searchName(const QString& text) {
    window->nameEdit()->setFocus();
    QTest::keyClicks(window->nameEdit(), text);
    // Typing only starts the pause timer, and the search runs when the timer ends; the wait below
    // makes sure it has run.
    ASSERT_TRUE(window->searchTimer()->isActive()) << "the search waits for the typing pause";
    ASSERT_TRUE(vexo::testing::waitFor([&] { return !window->searchTimer()->isActive(); }));
  }
  // The name is spliced into the query, so it may be an expression as well as a column.
  db::Value column(const QString& reference, const QString& name) {
    return stored("select " + name + " from PRODUTOS where REFERENCIA = :R", {{"R", reference}});
  }
};

TEST_F(ProductWindowTest, TheNameSearchListsEveryStockProductContainingTheTextInAnyCase) {
  addShopProduct("O1", "OLEO LUBRIFICANTE");
  addShopProduct("O2", "oleo de freio");
  addShopProduct("F1", "FILTRO DE AR");
  // The final argument marks GC as a fuel, which the stock search must leave out even though its
  // name contains "LEO".
  addProduct("GC", "GASOLINA OLEOSA", 1);  // a fuel is not a stock product
  openProducts();
  searchName("LEO");
  EXPECT_TRUE(window->resultPanel()->isVisible());
  QStringList names;
  for (int row = 0; row < window->resultQuery()->fetchedRowCount(); ++row)
    names << window->resultQuery()->fieldAt(row, "NOME").toString();
  // The rows are sorted because the query order is not checked; the match ignores case, so "oleo
  // de freio" is found too.
  names.sort(Qt::CaseInsensitive);
  EXPECT_EQ(names, QStringList({"oleo de freio", "OLEO LUBRIFICANTE"}));
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), window->resultGrid()) << "several hits: the list takes the focus";
  QTest::keyClick(window->resultGrid(), Qt::Key_Down);
  // The reference of row 1 is read from the query, since which product comes second depends on the
  // query's order.
  const QString second = window->resultQuery()->fieldAt(1, "REFERENCIA").toString();
  QTest::keyClick(window->resultGrid(), Qt::Key_Return);
  EXPECT_EQ(window->referenceEdit()->text(), second);
  EXPECT_FALSE(window->resultPanel()->isVisible());
}

struct EnterCase {
  const char* name;
  const char* typed;
  const char* reference;  // shown after Enter
  QStringList boxes;
};

class NameEnterTest : public ProductWindowTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(NameEnterTest, OneHitOpensNoneSaysSo) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5, EST_ATUAL = 3");
  addShopProduct("F1", "FILTRO DE AR");
  openProducts();
  searchName(GetParam().typed);
  // Boxes from the search are dropped so the comparison covers only what Enter shows.
  prompt.boxes.clear();
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  EXPECT_EQ(window->referenceEdit()->text(), GetParam().reference);
  EXPECT_EQ(boxTexts(), GetParam().boxes);
  EXPECT_FALSE(window->resultPanel()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Searches, NameEnterTest,
                         ::testing::Values(EnterCase{"OneHit", "lubri", "O1", {}},
                                           EnterCase{"NoHit", "PNEU", "", {"Produto não Cadastrado."}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductWindowTest, AOneHitShowsTheProductsValues) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5, PRC_CUSTO = 8.2, VALOR_LUCRO = 50, EST_ATUAL = 3");
  openProducts();
  searchName("OLEO");
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  EXPECT_EQ(window->decimalEntry("PRC_VENDA")->value(), Decimal(125, 1));
  EXPECT_EQ(window->decimalEntry("EST_ATUAL")->text(), "3,00");
  // Suggestion = cost × (1 + margin): 8,20 × 1,5 = 12,30.
  EXPECT_EQ(window->findChild<QLineEdit*>("ComputedSUGESTAO")->text(), "12,30") << "8,20 + 50 %";
  // Stock value = stock × cost: 3 × 8,20 = 24,60.
  EXPECT_EQ(window->findChild<QLineEdit*>("ComputedVALOR_ESTOQUE")->text(), "24,60") << "3 × 8,20";
}

TEST_F(ProductWindowTest, ANewProductTakesTheNameOfASearchThatFoundNothing) {
  openProducts();
  searchName("PNEU ARO 13");
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  click(Command::New);
  ASSERT_EQ(window->mainDataset()->state(), DatasetState::Insert);
  // The text of the search that found nothing becomes the new product's name.
  EXPECT_EQ(window->nameEdit()->text(), "PNEU ARO 13");
  EXPECT_EQ(window->textEntry("APR_UND")->text(), "Un") << "the default unit";
  type("REFERENCIA", "P13");
  type("EST_ATUAL", "-4");
  // The point typed in "199.9" is taken as the decimal comma, so 199,90 is stored.
  type("PRC_VENDA", "199.9");
  click(Command::Save);
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("P13", "NOME").toString(), "PNEU ARO 13");
  EXPECT_EQ(column("P13", "EST_ATUAL").toDecimal(), Decimal(-4, 0)) << "a negative stock is stored";
  EXPECT_EQ(column("P13", "PRC_VENDA").toDecimal(), Decimal(19990, 2));
  // The three columns are concatenated: unit "Un", then 0 for TIPO_PRODUTO, then 0 for
  // ENABLE_NUMSERIE.
  EXPECT_EQ(column("P13", "APR_UND || TIPO_PRODUTO || ENABLE_NUMSERIE").toString(), "Un00");
}

struct ReferenceCase {
  const char* name;
  bool edit;  // edit O1, else a new product
  const char* reference;
  bool accepted;
};

class ProductReferenceTest : public ProductWindowTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ProductReferenceTest, IsUniqueOverEveryKindOfProductAndItsOwnIsNotChecked) {
  const auto& c = GetParam();
  addProduct("GC", "GASOLINA COMUM", 1);
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5");
  addShopProduct("F1", "FILTRO DE AR");
  openProducts();
  if (c.edit) {
    ASSERT_TRUE(window->showReference("O1"));
    click(Command::Alterar);
    type("PRC_VENDA", "13.9");
  } else {
    click(Command::New);
    type("NOME", "OUTRO");
    type("PRC_VENDA", "1");
  }
  type("REFERENCIA", c.reference);
  click(Command::Save);
  if (c.accepted) {
    EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
    EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);
  } else {
    // A refused reference keeps the row in edit or insert and puts the focus back on the reference
    // entry.
    EXPECT_EQ(boxTexts(), QStringList{"Referência já cadastrada!\nDigite uma outra diferente."});
    EXPECT_NE(window->mainDataset()->state(), DatasetState::Browse);
    EXPECT_EQ(QApplication::focusWidget(), window->referenceEdit());
  }
}

INSTANTIATE_TEST_SUITE_P(References, ProductReferenceTest,
                         ::testing::Values(ReferenceCase{"NewWithAFuelsReference", false, "GC", false},
                                           ReferenceCase{"NewWithAShopProductsReference", false, "F1", false},
                                           ReferenceCase{"NewWithAFreshReference", false, "N1", true},
                                           ReferenceCase{"EditKeepingItsOwn", true, "O1", true},
                                           ReferenceCase{"EditToAFuelsReference", true, "GC", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductWindowTest, APromotionNeedsAPriceAndAPriceAboveTheSalePriceOnlyWarns) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  type("PRM_QUANT", "10");
  click(Command::Save);
  // A promotion quantity with a zero promotion price is refused, and the row stays in Edit.
  EXPECT_EQ(boxTexts(), QStringList{"Preço de Promoção não pode ser zero"});
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);

  prompt.boxes.clear();
  type("PRM_PRC", "13");
  // A promotion price of 13 above the 12,5 sale price only sets this status text; the save below
  // shows no box.
  EXPECT_EQ(principal->statusText(0).toStdString(),
            "Atenção: Preço de PROMOÇÃO digitado maior que o preço de VENDA normal.");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("O1", "PRM_QUANT").toDecimal(), Decimal(10, 0));
  EXPECT_EQ(column("O1", "PRM_PRC").toDecimal(), Decimal(13, 0));
}

TEST_F(ProductWindowTest, SavingWithoutTouchingTheTaxTabOrTheStockKeepsThem) {
  addShopProduct("O1", "OLEO LUBRIFICANTE",
                 "PRC_VENDA = 12.5, ALIQUOTA_ICMS_SUBST = 12.345, ALIQUOTA_ICMS = 17, EST_ATUAL = 10");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  // The stock changes in the database while the window is editing, so the save must not write back
  // the 10 it loaded.
  exec("update PRODUTOS set EST_ATUAL = EST_ATUAL - 2 where REFERENCIA = 'O1'");  // a sale at the island
  type("PRC_VENDA", "13.9");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("O1", "PRC_VENDA").toDecimal(), Decimal(139, 1));
  // The three-decimal rate 12,345 comes back exactly, since the tax tab was never touched.
  EXPECT_EQ(column("O1", "ALIQUOTA_ICMS_SUBST").toDecimal(), Decimal(12345, 3));
  EXPECT_EQ(column("O1", "ALIQUOTA_ICMS").toDecimal(), Decimal(17, 0));
  EXPECT_EQ(column("O1", "EST_ATUAL").toDecimal(), Decimal(8, 0)) << "the island's sale stays";
}

// A sale price typed over a known cost carries the margin along (and with
// it the suggestion), below the cost too.
TEST_F(ProductWindowTest, APriceTypedOverACostCarriesTheMarginAlong) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.3, PRC_CUSTO = 8.2, VALOR_LUCRO = 50");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  for (auto [price, margin, suggestion] : {std::tuple{"10.25", Decimal(25, 0), "10,25"},
                                           std::tuple{"8", Decimal(-244, 2), "8,00"}}) {  // -0,2 / 8,2 = -2,439 %
    type("PRC_VENDA", price);
    EXPECT_EQ(window->decimalEntry("VALOR_LUCRO")->value(), margin) << price;
    EXPECT_EQ(window->findChild<QLineEdit*>("ComputedSUGESTAO")->text(), suggestion) << price;
  }
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("O1", "VALOR_LUCRO").toDecimal(), Decimal(-244, 2));
}

// A stock takes nine digits before the comma; the keys beyond are dropped.
TEST_F(ProductWindowTest, AStockTakesAtMostNineDigitsBeforeTheComma) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5, EST_ATUAL = 3");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  for (const char* column : {"EST_ATUAL", "EST_MIN", "EST_IDEAL"}) {
    // Twelve digits are typed and only the first nine, 123456789, are kept.
    type(column, "123456789012");
    EXPECT_EQ(window->decimalEntry(column)->value(), Decimal(123456789, 0)) << column;
  }
  click(Command::Save);
  EXPECT_EQ(column("O1", "EST_ATUAL").toDecimal(), Decimal(123456789, 0));
}

// "Venda :" showing "0,00": a click into it and "5.5" store 5,50, not 550.
TEST_F(ProductWindowTest, APriceTypedWithAPointAfterAClickIsStoredAsShown) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 0");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  widgets::DecimalEdit* price = window->decimalEntry("PRC_VENDA");
  ASSERT_EQ(price->text(), "0,00");
  QTest::mouseClick(price, Qt::LeftButton, {}, price->rect().center());
  QTest::keyClicks(price, "5.5");
  // The point is shown as a comma and the click does not keep the old "0,00" digits, so the value
  // is 5,5 rather than 550.
  EXPECT_EQ(price->text(), "5,5");
  click(Command::Save);
  EXPECT_EQ(column("O1", "PRC_VENDA").toDecimal(), Decimal(55, 1)) << boxTexts().join("|").toStdString();
}

TEST_F(ProductWindowTest, AnEntryThatIsNotANumberRefusesTheSave) {
  addShopProduct("O1", "OLEO LUBRIFICANTE", "PRC_VENDA = 12.5, EST_ATUAL = 10");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  widgets::DecimalEdit* stock = window->decimalEntry("EST_ATUAL");
  stock->setFocus();
  stock->selectAll();
  // insert puts the text in the way a paste does, so the "-" reaches the entry.
  stock->insert("1-5");                    // pasted: typed, the "-" would be refused
  QTest::keyClick(stock, Qt::Key_Return);  // leaving it says so too
  QApplication::processEvents();
  // Leaving by Return shows the invalid-number box and keeps the focus in the entry.
  EXPECT_EQ(boxTexts(), QStringList{"\"1-5\" não é um número válido.\nDigite um valor numérico e tente novamente."});
  EXPECT_EQ(QApplication::focusWidget(), window->decimalEntry("EST_ATUAL"));
  prompt.boxes.clear();
  click(Command::Save);
  // Save shows the same message only once, stays in Edit and leaves the stored stock at 10.
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "\"1-5\" não é um número válido.\nDigite um valor numérico e tente novamente.");
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(QApplication::focusWidget(), window->decimalEntry("EST_ATUAL"));
  EXPECT_EQ(column("O1", "EST_ATUAL").toDecimal(), Decimal(10, 0));
}

// A drop-down of codes opens wide enough for each description whole, so
// that codes whose descriptions begin alike read apart.
TEST_F(ProductWindowTest, ADropDownOfCodesShowsEachDescriptionWhole) {
  // The two descriptions begin with the same long text, so they read apart only when shown whole.
  const QString common = "Venda de mercadoria adquirida ou recebida de terceiros";
  exec("insert into NCM (COD_NCM, CODIGO_NCM, DESC_NCM) values (21, '5102', :D)", {{"D", common}});
  exec("insert into NCM (COD_NCM, CODIGO_NCM, DESC_NCM) values (22, '5405', :D)",
       {{"D", common + " em operação com mercadoria sujeita ao regime de substituição tributária"}});
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  // The main window is shown at 1024×768, so the width bound below is that screen's width.
  vexo::testing::showOnScreen(principal.get(), {1024, 768}, true);
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  window->tabs()->setCurrentIndex(1);
  QApplication::processEvents();
  QComboBox* codes = window->list("CODIGO_NCM");
  auto* view = qobject_cast<QTableView*>(codes->view());
  ASSERT_TRUE(view);
  codes->showPopup();
  QApplication::processEvents();
  for (int row = 0; row < codes->model()->rowCount(); ++row) {
    const QString text = codes->model()->index(row, 1).data().toString();
    // Column 1 holds the descriptions; it must be at least as wide as each text's pixel advance.
    EXPECT_GE(view->columnWidth(1), view->fontMetrics().horizontalAdvance(text)) << text.toStdString();
  }
  EXPECT_LE(view->window()->frameGeometry().width(), 1024) << "within the screen";
  codes->hidePopup();
}

TEST_F(ProductWindowTest, TextKeyedAndDependentLookUpsAndTheDateAreStoredAsChosen) {
  exec("insert into SITUACAO_TRIBUTARIA (COD_SITUACAO_TRIBUTARIA, COD_ST, DESCRICAO) values (20, '060', 'ST')");
  exec("insert into NCM (COD_NCM, CODIGO_NCM, DESC_NCM) values (20, '2710.12.59', 'Gasolina')");
  exec("insert into GRUPOP (NOME) values ('OLEOS')");
  exec("insert into GRUPOP (NOME) values ('PECAS')");
  exec("insert into SUBGRUPOP (CODGRUPOP, NOME) select CODGRUPOP, '2 TEMPOS' from GRUPOP where NOME = 'OLEOS'");
  exec("insert into SUBGRUPOP (CODGRUPOP, NOME) select CODGRUPOP, 'FILTROS' from GRUPOP where NOME = 'PECAS'");
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  pick(window->list("COD_GRUPOP"), "OLEOS");
  // Picking a group fills the subgroup list with that group's subgroups only.
  EXPECT_EQ(items(window->list("COD_SUBGRUPOP")), QStringList{"2 TEMPOS"}) << "the chosen group's subgroups";
  pick(window->list("COD_SUBGRUPOP"), "2 TEMPOS");
  pick(window->list("COD_GRUPOP"), "PECAS");
  EXPECT_EQ(items(window->list("COD_SUBGRUPOP")), QStringList{"FILTROS"});
  // A new group leaves no subgroup chosen, so the stored subgroup is null, read back as "".
  EXPECT_EQ(window->list("COD_SUBGRUPOP")->currentIndex(), -1) << "another group: no subgroup";
  window->tabs()->setCurrentIndex(1);
  pick(window->list("S_TRIB"), "060");
  pick(window->list("CODIGO_NCM"), "2710.12.59");
  EXPECT_EQ(window->list("CODIGO_NCM")->model()->columnCount(), 2) << "the code and its description";
  window->tabs()->setCurrentIndex(0);
  // Read day/month/year, as the check below shows: 05/03/24 is stored as 2024-03-05.
  type("ULT_COMPRA", "05/03/24");
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  // Both text-keyed lists store the chosen code text, "060" and "2710.12.59", not a numeric key.
  EXPECT_EQ(column("O1", "S_TRIB").toString(), "060");
  EXPECT_EQ(column("O1", "CODIGO_NCM").toString(), "2710.12.59");
  EXPECT_EQ(column("O1", "COD_SUBGRUPOP").toString(), "");
  EXPECT_EQ(column("O1", "COD_GRUPOP").toInt64(),
            stored("select CODGRUPOP from GRUPOP where NOME = 'PECAS'").toInt64());
  EXPECT_EQ(column("O1", "ULT_COMPRA").toDateTime().date(), QDate(2024, 3, 5));
}

TEST_F(ProductWindowTest, AnInvalidDateSaysSoAndKeepsTheFocus) {
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  // 31 February is no real date, so the entry refuses it once left.
  type("ULT_COMPRA", "31/02/24");
  QTest::keyClick(window->control("ULT_COMPRA"), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"});
  EXPECT_EQ(QApplication::focusWidget(), window->control("ULT_COMPRA"));
}

// SALVAR with an invalid date stores nothing and keeps the edit; emptied, the
// date is null and the row is saved.
TEST_F(ProductWindowTest, AnInvalidDateStopsTheSaveUntilItIsMendedOrEmptied) {
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5, ULT_COMPRA = '2024-03-05', NOME = 'OLEO 2T'");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  type("NOME", "OLEO 4T");
  type("ULT_COMPRA", "31/02/26");
  click(Command::Save);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"});
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Edit);
  EXPECT_EQ(QApplication::focusWidget(), window->control("ULT_COMPRA"));
  // The bad date blocks the whole save, so the new name "OLEO 4T" is not stored either.
  EXPECT_EQ(column("O1", "NOME").toString(), "OLEO 2T") << "nothing stored";
  EXPECT_EQ(qobject_cast<QLineEdit*>(window->control("ULT_COMPRA"))->text(), "31/02/26") << "the edit stays";

  prompt.boxes.clear();
  // Typing an empty text sends no keys; the clear() below is what empties the entry.
  type("ULT_COMPRA", "");
  qobject_cast<QLineEdit*>(window->control("ULT_COMPRA"))->clear();
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("O1", "NOME").toString(), "OLEO 4T");
  // An empty date is saved as null, and the name change from before goes through with it.
  EXPECT_TRUE(column("O1", "ULT_COMPRA").isNull());
}

TEST_F(ProductWindowTest, ALetterInTheSupplierOpensThePickerOnItAndDeleteEmptiesIt) {
  exec("insert into CADASTRO (NOME, TIPO) values ('SHELL DISTRIBUIDORA', 'F')");
  exec("insert into CADASTRO (NOME, TIPO) values ('SUPERMERCADO', 'C')");
  exec("insert into CADASTRO (NOME, TIPO) values ('ATACADO', 'F')");
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  openProducts();
  ASSERT_TRUE(window->showReference("O1"));
  click(Command::Alterar);
  QStringList offered;
  vexo::testing::ModalWatch watch([&](QWidget* modal) {
    // Any other modal that opens is left alone; only the picker is checked and answered.
    if (modal != picker.get()) return;
    for (int row = 0; row < picker->QrySelect()->fetchedRowCount(); ++row)
      offered << picker->QrySelect()->fieldAt(row, "NOME").toString();
    EXPECT_EQ(picker->windowTitle(), "Selecione o Fornecedor");
    // The letter typed into the supplier entry becomes the picker's filter text.
    EXPECT_EQ(picker->Edit1->text(), "S");
    picker->OkBtnClick();
  });
  QWidget* supplier = window->control("COD_CLI_FORNECEDOR");
  supplier->setFocus();
  QTest::keyClick(supplier, Qt::Key_S);
  // The watch is stopped once the key has opened and answered the picker, so later modals are not
  // handled.
  watch.stop();
  EXPECT_TRUE(offered.contains("SHELL DISTRIBUIDORA"));
  // SUPERMERCADO begins with "S" too, but its TIPO 'C' keeps it off the supplier list.
  EXPECT_FALSE(offered.contains("SUPERMERCADO")) << "suppliers only";
  EXPECT_EQ(window->textEntry("COD_CLI_FORNECEDOR")->text(), "SHELL DISTRIBUIDORA");
  EXPECT_EQ(window->focusWidget(), window->control("COD_CLI_FABRICANTE")) << "on to the maker";
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join("|").toStdString();
  EXPECT_EQ(column("O1", "COD_CLI_FORNECEDOR").toInt64(),
            stored("select CODCLI from CADASTRO where NOME = 'SHELL DISTRIBUIDORA'").toInt64());

  click(Command::Alterar);
  EXPECT_EQ(window->textEntry("COD_CLI_FORNECEDOR")->text(), "SHELL DISTRIBUIDORA");
  // Delete empties the supplier, and the save below stores null.
  QTest::keyClick(window->control("COD_CLI_FORNECEDOR"), Qt::Key_Delete);
  EXPECT_TRUE(window->textEntry("COD_CLI_FORNECEDOR")->text().isEmpty());
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << "its own reference is not checked: " << boxTexts().join("|").toStdString();
  EXPECT_TRUE(column("O1", "COD_CLI_FORNECEDOR").isNull());
}

TEST_F(ProductWindowTest, TheKeyZeroRowCannotBeEditedNorDeleted) {
  // Changing the key-0 row's type puts it in the product list; the window then opens on that row.
  exec("update PRODUTOS set TIPO_PRODUTO = 0 where COD_PRODUTOS = 0");  // an older base lists it
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  openProducts();
  ASSERT_EQ(window->mainDataset()->keyValue().toInt64(), 0);
  EXPECT_FALSE(principal->commandVisible(Command::Alterar));
  EXPECT_FALSE(principal->commandVisible(Command::Del));
  EXPECT_TRUE(principal->commandVisible(Command::New));
  EXPECT_FALSE(principal->commandVisible(Command::Consulta)) << "a program without the product listing";
  // Cancelling on the key-0 row shows the no-product box and leaves the dataset in Browse.
  window->Editcancel();
  EXPECT_EQ(boxTexts(), QStringList{"Nenhum Produto selecionado\nSelecione um registro e tente novamente"});
  EXPECT_EQ(window->mainDataset()->state(), DatasetState::Browse);

  ASSERT_TRUE(window->showReference("O1"));
  // On a real product the edit command shows again, and the deletion below removes O1.
  EXPECT_TRUE(principal->commandVisible(Command::Alterar));
  prompt.answers = {ui::Answer::Yes};
  click(Command::Del);
  EXPECT_EQ(count("PRODUTOS"), 1) << "only the placeholder row is left";
}

TEST_F(ProductWindowTest, AnotherWindowOpensAProductByItsReference) {
  addProduct("GC", "GASOLINA COMUM", 1);
  addShopProduct("O1", "OLEO 2T", "PRC_VENDA = 12.5");
  addShopProduct("F1", "FILTRO DE AR");
  // Opening by reference returns true and opens the products window on F1's row.
  EXPECT_TRUE(TProdutoCadFrm::openOnReference(*principal, "F1"));
  auto* products = qobject_cast<TProdutoCadFrm*>(principal->childWindow("ProdutosMnu"));
  ASSERT_TRUE(products);
  EXPECT_EQ(products->nameEdit()->text(), "FILTRO DE AR");
  // A fuel's reference is refused with a box that names the reference.
  EXPECT_FALSE(TProdutoCadFrm::openOnReference(*principal, "GC")) << "a fuel is no stock product";
  EXPECT_EQ(boxTexts(), QStringList{"GC\nReferência não cadastrada."});
}

// Every name typed as a search shows what it found alike: a titled panel
// over a read-only grid of the rows, one row chosen at a time.
TEST_F(ProductWindowTest, EveryNameSearchShowsWhatItFoundAlike) {
  addShopProduct("O1", "OLEO LUBRIFICANTE");
  addShopProduct("O2", "OLEO DE FREIO");
  exec("insert into CADASTRO (NOME, TIPOPESSOA, TIPO, BLOQUEADO) values ('POSTO OLEO BOM', :K, 'C', 0)",
       {{"K", kCompany}});
  exec("insert into CONTATO (CODCLI, NOME) select CODCLI, 'OLEGARIO' from CADASTRO where NOME = 'POSTO OLEO BOM'");
  openProducts();
  // Both searches run on "OLE": two products, one company name and one contact name match.
  searchName("OLE");
  auto* customers = open<TClienteCadFrm>("CadCliMnu");
  ASSERT_TRUE(customers);
  QTest::keyClicks(customers->nameEdit(), "OLE");
  ASSERT_TRUE(vexo::testing::waitFor([&] { return !customers->searchTimer()->isActive(); }));

  struct Case {
    const char* what;
    QGroupBox* panel;
    QTableView* grid;
    QString title;
    QStringList columns;
    int rows;
  } const cases[] = {
      {"products", window->resultPanel(), window->resultGrid(), "Produtos", {"Produto", "Referência"}, 2},
      {"companies",
       customers->companiesPanel(),
       customers->companiesGrid(),
       "Empresas / Pessoas Físicas",
       {"Empresas / Pessoas Físicas"},
       1},
      {"contacts", customers->contactsPanel(), customers->contactsGrid(), "Contatos", {"Contatos"}, 1},
  };
  // Each panel is checked the same way: shown, titled, with the listed column headers, the row
  // count, read-only, one whole row chosen at a time and no row header.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.panel->isHidden());
    EXPECT_EQ(c.panel->title(), c.title);
    QStringList columns;
    for (int i = 0; i < c.grid->model()->columnCount(); ++i)
      columns << c.grid->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(c.grid->model()->rowCount(), c.rows);
    EXPECT_EQ(c.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(c.grid->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(c.grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(c.grid->verticalHeader()->isHidden());
  }
}

}  // namespace
}  // namespace vexo::retaguarda::testing
