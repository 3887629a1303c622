// The product listing and its printout offscreen on a real station
// database: products, companies, groups and serial units written as the
// registrations and the incoming invoices write them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTest>

#include "db/testing/gtest_qt.h"
#include "platform/textprint/text_preview.h"
#include "retaguarda/core/registration/produto_cad.h"
#include "retaguarda/fiscal/listings/produto_list.h"
#include "retaguarda/fiscal/listings/produto_list_sel.h"
#include "retaguarda/fiscal/tests/inventory_fixture.h"
#include "retaguarda/fiscal/common/warranty.h"
#include "platform/testing/screenshot.h"

namespace vexo::fiscal::testing {
namespace {

using data::Command;

// Fixture: SetUp seeds one supplier company and two product groups, where only the first has a
// subgroup, then opens the product listing. The helpers write products and serial units and drive
// the filters, Gerar and the grid.
class ProdutoListTest : public InventoryTest {
 public:
  // The listing opened in SetUp; every test reads its grid, filters and panels through it.
  TProdutoListFrm* window = nullptr;
  // Keys of the seeded supplier and of both groups, read back after each insert so products can
  // point at them.
  qint64 shell = 0, oils = 0, filters = 0;

  // Both window sets are registered because the tests open the product window and the group window
  // by name from the listing.
  void registerWindows() override {
    retaguarda::registerRegistrationWindows();
    registerFiscalWindows();
  }
  void SetUp() override {
    // The base SetUp runs first, since the seeding below relies on its exec and stored.
    InventoryTest::SetUp();
    shell = addCompany("SHELL DISTRIBUIDORA", "F");
    exec("insert into GRUPOP (NOME) values ('LUBRIFICANTES')");
    // The new group's key is read back as the largest CODGRUPOP.
    oils = stored("select max(CODGRUPOP) from GRUPOP").toInt64();
    exec("insert into SUBGRUPOP (CODGRUPOP, NOME) values (:G, 'MOTOR')", {{"G", oils}});
    exec("insert into GRUPOP (NOME) values ('FILTROS')");
    filters = stored("select max(CODGRUPOP) from GRUPOP").toInt64();
    // The window is opened by its menu name, and the ASSERT stops the test if it did not open.
    window = open<TProdutoListFrm>("ListProdMnu");
    ASSERT_TRUE(window);
  }
  // Inserts a CADASTRO row of the given TIPO and returns its key. The tests pass "F" for
  // companies, and the supplier and maker pickers are expected to offer only those rows.
  qint64 addCompany(const QString& name, const char* kind) {
    exec("insert into CADASTRO (NOME, TIPO) values (:N, :T)", {{"N", name}, {"T", kind}});
    return stored("select max(CODCLI) from CADASTRO").toInt64();
  }
  // A shop product; More sets other columns ("EST_MIN = 5").
  qint64 product(const QString& reference, const QString& name, const char* stock = "1", const QString& more = {}) {
    // Every product gets cost 10.5 and price 18.5 from addStock, and more is pasted as-is into the
    // SET clause, so it must be valid column assignments.
    const qint64 key = addStock(reference, name, stock, "10.5", "18.5");
    // An empty more leaves the row exactly as addStock wrote it.
    if (!more.isEmpty()) exec("update PRODUTOS set " + more + " where COD_PRODUTOS = :K", {{"K", key}});
    return key;
  }
  // Turns on serial tracking for the product, then adds one unit with GARANTIA_POSVENDA 90 and end
  // as FIM_GARANTIA_FABRICANTE; a null end gives a unit that has no end date.
  void serial(qint64 product, const QString& number, const db::Value& end) {
    exec("update PRODUTOS set ENABLE_NUMSERIE = 1 where COD_PRODUTOS = :P", {{"P", product}});
    exec(
        "insert into PRODUTOS_NSERIE (NUM_SERIE, COD_PRODUTOS, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE) "
        "values (:N, :P, 90, :E)",
        {{"N", number}, {"P", product}, {"E", end}});
  }
  // Column 0 of the grid, in row order, so each comparison also checks how the listing sorts.
  QStringList references() const { return gridColumn(window->DBGrid1(), 0); }
  // Finds a filter check box by its object name and sets it.
  void check(const char* name, bool on = true) { window->filterCheck(name)->setChecked(on); }
  void generate() {
    click(Command::Gerar);
    // processEvents lets queued updates settle before the test reads the grid or the panels.
    QApplication::processEvents();
  }
  void moveTo(const QString& reference) {
    // If the reference is not listed, indexOf gives -1 and the ASSERT below fails and prints that
    // reference.
    const int row = int(references().indexOf(reference));
    ASSERT_GE(row, 0) << reference.toStdString();
    window->DBGrid1()->selectRow(row);
    // processEvents lets the changed selection refresh the serial panel before any check.
    QApplication::processEvents();
  }
};

// Items are separated by ";" and ranges are written "a-b". Ranges compare as text, so "20-25"
// takes "20", "200" and "25", because "200" sorts between "20" and "25". "9-10" is refused because
// "9" sorts after "10".
TEST_F(ProdutoListTest, ReferenceItemsAndRangesCompareAsTexts) {
  // Eight references whose text order differs from their numeric order: as numbers 3 < 9 < 10, but
  // as text "10" < "3" < "9".
  for (const char* ref : {"0", "10", "20", "200", "25", "26", "3", "9"}) product(ref, QString("ITEM ") + ref);
  struct Case {
    const char* typed;
    QStringList listed;
    QStringList boxes;
  };
  const Case cases[] = {
      {"10;20-25", {"10", "20", "200", "25"}, {}},
      {"3;9", {"3", "9"}, {}},
      {"9-10", {"0"}, {"A combinação 9-10 é invalida.\nDigite em ordem numerica 10-9"}},
      {"26;9-10;3", {"0", "26", "3"}, {"A combinação 9-10 é invalida.\nDigite em ordem numerica 10-9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Boxes are cleared for each case so it is compared only with its own messages.
    prompt.boxes.clear();
    window->filterEdit("Edit1")->setText(c.typed);
    generate();
    EXPECT_EQ(references(), c.listed);
    EXPECT_EQ(boxTexts(), c.boxes);
  }
}

TEST_F(ProdutoListTest, StockBoxesJoinWithAnd) {
  // The stocks are -2, 0, 3 and 9, against minimum 1 and ideal 5. Only B1 also sets PRM_QUANT,
  // which is what the promotion box picks.
  product("N1", "NEGATIVO", "-2", "EST_MIN = 1, EST_IDEAL = 5");
  product("Z1", "ZERADO", "0", "EST_MIN = 1, EST_IDEAL = 5");
  product("B1", "ABAIXO DO IDEAL", "3", "EST_MIN = 1, EST_IDEAL = 5, PRM_QUANT = 2");
  product("P1", "FOLGADO", "9", "EST_MIN = 1, EST_IDEAL = 5");
  struct Case {
    std::vector<const char*> boxes;
    QStringList listed;
  };
  // Single boxes: below the minimum of 1 gives -2 and 0; below the ideal of 5 adds the 3. Two
  // boxes must both hold, so below ideal and positive leaves only B1, and negative with positive
  // leaves nothing. Rows come back in reference order.
  const Case cases[] = {{{"CheckBox1"}, {"N1", "Z1"}},        // Abaixo do Mínimo
                        {{"CheckBox2"}, {"B1", "N1", "Z1"}},  // Abaixo do Ideal
                        {{"CheckBox3"}, {"B1"}},              // Em Promoção
                        {{"CheckBox4"}, {"N1"}},              // Negativo
                        {{"CheckBox5"}, {"B1", "P1"}},        // Positivo
                        {{"CheckBox6"}, {"Z1"}},              // Zerado
                        {{"CheckBox2", "CheckBox5"}, {"B1"}},
                        {{"CheckBox4", "CheckBox5"}, {}}};
  for (const Case& c : cases) {
    // Limpar unchecks the previous case's boxes; without it their conditions would pile up.
    click(Command::Limpar);
    for (const char* box : c.boxes) check(box);
    generate();
    EXPECT_EQ(references(), c.listed) << c.boxes.front();
    // The result is shown only when at least one row is listed.
    EXPECT_EQ(window->resultShown(), !c.listed.isEmpty());
  }
  // The last case lists nothing, so the strip is left with the not-found text.
  EXPECT_EQ(window->stripText(), " Nenhum Produto Encontrado");
}

TEST_F(ProdutoListTest, NameCompanyGroupAndPurchasePeriodFilters) {
  const qint64 bosch = addCompany("BOSCH LTDA", "F");
  // A customer whose name looks like a company's, to show that both pickers leave out "C" rows.
  addCompany("BOSCH CLIENTE", "C");
  // O1 was last bought at the last instant of March from SHELL as supplier. O2 was bought at the
  // first instant of April, and F1 early in March with BOSCH as maker.
  product("O1", "Óleo Motor 20W50", "1",
          QString("COD_GRUPOP = %1, COD_CLI_FORNECEDOR = %2, ULT_COMPRA = '2024-03-31 23:59:59.9990'")
              .arg(oils)
              .arg(shell));
  product("O2", "OLEO 2T", "1", QString("COD_GRUPOP = %1, ULT_COMPRA = '2024-04-01 00:00:00'").arg(oils));
  product(
      "F1", "FILTRO DE AR", "1",
      QString("COD_GRUPOP = %1, COD_CLI_FABRICANTE = %2, ULT_COMPRA = '2024-03-01 00:00:00'").arg(filters).arg(bosch));
  // The subgroup is looked up by name and set on O1 only, so the subgroup case separates O1 from
  // O2, which share a group.
  const qint64 motor = stored("select CODSUBGRUPOP from SUBGRUPOP where NOME = 'MOTOR'").toInt64();
  exec("update PRODUTOS set COD_SUBGRUPOP = :S where REFERENCIA = 'O1'", {{"S", motor}});

  // Opens the company picker from the given filter, checks the names it offers in order, then
  // locates the wanted name and confirms it.
  auto pickCompany = [&](const char* filter, const QString& name, const QStringList& offered) {
    withModal([&] { window->pickFilter(filter); },
              [&](QWidget* modal) {
                auto* picker = picker_cast(modal);
                ASSERT_TRUE(picker);
                QStringList names;
                // fetchRow returns false after the last row, which ends the loop, so names gathers
                // every row offered.
                for (int r = 0; picker->QrySelect()->fetchRow(r); ++r)
                  names << picker->QrySelect()->fieldAt(r, "NOME").toString();
                EXPECT_EQ(names, offered) << "companies only";
                ASSERT_TRUE(picker->QrySelect()->locate("NOME", name));
                picker->OkBtnClick();
              });
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    QStringList listed;
  };
  const Case cases[] = {
      {"name, any case", [&] { window->filterEdit("Edit2")->setText("óleo"); }, {"O1"}},
      {"supplier",
       [&] {
         pickCompany("Edit3", "SHELL DISTRIBUIDORA", {"BOSCH LTDA", "SHELL DISTRIBUIDORA"});
       },
       {"O1"}},
      {"maker",
       [&] {
         pickCompany("Edit4", "BOSCH LTDA", {"BOSCH LTDA", "SHELL DISTRIBUIDORA"});
       },
       {"F1"}},
      {"group", [&] { pick(window->filterList("DBLookupComboBox1"), "LUBRIFICANTES"); }, {"O1", "O2"}},
      {"subgroup",
       [&] {
         pick(window->filterList("DBLookupComboBox1"), "LUBRIFICANTES");
         pick(window->filterList("DBLookupComboBox2"), "MOTOR");
       },
       {"O1"}},
      {"March, to its last instant",
       [&] {
         window->filterEdit("DateEdit1")->setText("01/03/2024");
         window->filterEdit("DateEdit2")->setText("31/03/2024");
       },
       {"F1", "O1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Limpar clears the previous case's filters, so each case applies only its own.
    click(Command::Limpar);
    c.set();
    generate();
    EXPECT_EQ(references(), c.listed);
  }
  pick(window->filterList("DBLookupComboBox1"), "LUBRIFICANTES");
  // Once a group is chosen, the subgroup list holds an empty entry plus that group's subgroups;
  // FILTROS has none, so only the empty entry is left.
  EXPECT_EQ(StationTest::items(window->filterList("DBLookupComboBox2")), (QStringList{"", "MOTOR"}))
      << "the group's subgroups";
  pick(window->filterList("DBLookupComboBox1"), "FILTROS");
  EXPECT_EQ(StationTest::items(window->filterList("DBLookupComboBox2")), QStringList{""});
}

TEST_F(ProdutoListTest, OneDateAloneOrReversedDatesAreRefused) {
  product("O1", "OLEO", "1", "ULT_COMPRA = '2024-03-10 10:00:00'");
  // A start date alone, an end date alone, or an end before the start all give the same box.
  const std::pair<const char*, const char*> periods[] = {
      {"01/03/2024", ""}, {"", "31/03/2024"}, {"31/03/2024", "01/03/2024"}};
  for (const auto& [from, to] : periods) {
    SCOPED_TRACE(std::string(from) + "-" + to);
    click(Command::Limpar);
    prompt.boxes.clear();
    window->filterEdit("DateEdit1")->setText(from);
    window->filterEdit("DateEdit2")->setText(to);
    generate();
    EXPECT_EQ(boxTexts(), QStringList{"Data final deve ser MAIOR que a data inicial\nVerifique e tente novamente."});
    // An inactive main query shows that no search ran after the refusal.
    EXPECT_FALSE(window->mainQuery()->isActive());
  }
}

TEST_F(ProdutoListTest, SerialUnitsShowWithTheirWarrantyStates) {
  const QDate today = QDate::currentDate();
  const qint64 battery = product("B1", "BATERIA 60A");
  // SN-1 ends at the very start of today, SN-2 one minute before it, and SN-3 has no end.
  serial(battery, "SN-1", QDateTime(today, QTime(0, 0)));
  serial(battery, "SN-2", QDateTime(today.addDays(-1), QTime(23, 59)));
  serial(battery, "SN-3", db::Value());
  product("F1", "FILTRO");

  generate();
  moveTo("B1");
  // The serial panel and CheckBox8 stay off until CheckBox7 is checked.
  EXPECT_FALSE(window->serialPanel()->isVisible()) << "only while asked for";
  EXPECT_FALSE(window->filterCheck("CheckBox8")->isEnabled());

  check("CheckBox7");
  EXPECT_TRUE(window->filterCheck("CheckBox8")->isEnabled());
  generate();
  moveTo("B1");
  EXPECT_TRUE(window->serialPanel()->isVisible());
  QTableView* grid = window->serialGrid();
  // Column 2 of the serial grid draws the warranty end through WarrantyDelegate; its displayed
  // text is appended to each serial number.
  auto* delegate = dynamic_cast<WarrantyDelegate*>(grid->itemDelegateForColumn(2));
  ASSERT_TRUE(delegate);
  QStringList states;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    states << grid->model()->index(r, 0).data().toString() + delegate->displayed(grid->model()->index(r, 2));
  // Sorting makes the comparison independent of the serial grid's row order.
  states.sort();
  EXPECT_EQ(states,
            (QStringList{"SN-1        - Em Garantia -", "SN-2       - Sem Garantia -", "SN-3       - Sem Garantia -"}));
  moveTo("F1");
  EXPECT_FALSE(window->serialPanel()->isVisible()) << "a product without serial units";

  // Out of warranty: the products with units whose end has passed by now,
  // and only those units (an empty end date is no end).
  check("CheckBox8");
  // The state text counts an end at today's start as still in force, but this filter compares ends
  // with the present instant. So SN-1 shows as in warranty above yet is listed here, and SN-3,
  // with no end, is not.
  generate();
  EXPECT_EQ(references(), QStringList{"B1"});
  EXPECT_EQ(gridColumn(grid, 0), (QStringList{"SN-1", "SN-2"}));
  check("CheckBox7", false);
  // Unchecking CheckBox7 also unchecks and disables CheckBox8.
  EXPECT_FALSE(window->filterCheck("CheckBox8")->isChecked());
  EXPECT_FALSE(window->filterCheck("CheckBox8")->isEnabled());
}

TEST_F(ProdutoListTest, TitlesSortThroughTheJoinedTables) {
  // The ECF tax names sort in the opposite order to their products: A gets "T18" and B gets "F".
  exec("insert into TRIBECF (CODECF, NOME) values (91, 'T18')");
  exec("insert into TRIBECF (CODECF, NOME) values (92, 'F')");
  product("A", "A", "1", "COD_ECF = 91");
  product("B", "B", "1", "COD_ECF = 92");
  generate();
  EXPECT_EQ(references(), (QStringList{"A", "B"}));
  // Column 5 is the tax column; the ASSERT on its header stops the test if the index has drifted.
  const int taxes = 5;
  ASSERT_EQ(window->DBGrid1()->model()->headerData(taxes, Qt::Horizontal).toString(), "Tributação");
  // Clicking the header orders the query by the joined TribEcf name, so B ("F") comes before A
  // ("T18").
  window->DBGrid1()->horizontalHeader()->sectionClicked(taxes);
  EXPECT_TRUE(window->mainQuery()->selectSql().endsWith("ORDER BY TribEcf.nome"));
  EXPECT_EQ(references(), (QStringList{"B", "A"}));
}

TEST_F(ProdutoListTest, EnterOpensTheProductInTheProductWindow) {
  product("O1", "OLEO 2T");
  product("F1", "FILTRO DE AR");
  generate();
  // The grid takes focus first, so the Return key below goes to it.
  window->DBGrid1()->setFocus();
  moveTo("F1");
  QTest::keyClick(window->DBGrid1(), Qt::Key_Return);
  // Enter opens the product window by its menu name, showing the selected row's product.
  auto* products = qobject_cast<retaguarda::TProdutoCadFrm*>(principal->childWindow("ProdutosMnu"));
  ASSERT_TRUE(products);
  EXPECT_EQ(products->nameEdit()->text(), "FILTRO DE AR");

  // and the product window's LOCALIZAR comes back to the listing.
  ASSERT_TRUE(principal->commandVisible(Command::Consulta));
  click(Command::Consulta);
  // Consulta in the product window comes back to the same listing instance, not to a new one.
  EXPECT_EQ(principal->childWindow("ListProdMnu"), window);

  click(Command::Limpar);
  window->filterEdit("Edit1")->setText("nada");
  generate();
  prompt.boxes.clear();
  // When nothing is listed, openProduct only shows a box.
  window->openProduct();
  EXPECT_EQ(boxTexts(), QStringList{"Nenhum Produto Selecionado"});
}

TEST_F(ProdutoListTest, TheGroupCaptionOpensTheGroupWindowOnTheChosenGroup) {
  pick(window->filterList("DBLookupComboBox1"), "LUBRIFICANTES");
  // Clicking the group combo's caption opens the group window with DstGrupoP placed on the chosen
  // group.
  QTest::mouseClick(window->filterLabel("DBLookupComboBox1"), Qt::LeftButton);
  ASSERT_TRUE(principal->childWindow("GrupoProdMnu"));
  EXPECT_EQ(dm.dataset("DstGrupoP")->field("NOME").toString(), "LUBRIFICANTES");
}

TEST_F(ProdutoListTest, ImprimirOpensTheColumnPickerOnlyOverAResult) {
  product("O1", "OLEO 2T");
  // Imprimir before any Gerar only shows a box.
  window->Imprimir();
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_TRUE(boxTexts()[0].startsWith("Nenhum relatório válido gerado"));
  generate();
  withModal([&] { click(Command::Imprimir); },
            [&](QWidget* modal) {
              auto* picker = qobject_cast<TProdutoListSelFrm*>(modal);
              ASSERT_TRUE(picker);
              EXPECT_EQ(picker->windowTitle(), "Seleção :: Campos de Produtos");
              // CheckBox14 is disabled because Gerar ran without CheckBox7.
              EXPECT_FALSE(picker->CheckBox14()->isEnabled()) << "without the serial list";
              picker->BitBtn3Click();
            });
}

TEST_F(ProdutoListTest, ThePickerCountsTheLineAndColumnsLeaveInReverseOrder) {
  product("O1", "OLEO 2T");
  generate();
  TProdutoListSelFrm picker(*window);
  auto box = [&](const char* caption) { return picker.columnBox(columnOf(caption)); };
  box("  Nome")->setChecked(true);
  // Each chosen column lowers the count of free characters on the 80-character line: 38, then 24,
  // 16 and 5. So Referência takes 14, Estoque 8 and Fornecedor 11.
  EXPECT_EQ(picker.counter()->text(), "38");
  box("  Referência")->setChecked(true);
  EXPECT_EQ(picker.counter()->text(), "24");
  // A chosen box shows its place in the order as a prefix and turns bold.
  EXPECT_EQ(box("  Referência")->text(), "2 -   Referência");
  EXPECT_TRUE(box("  Referência")->font().bold());
  box("  Nome")->setChecked(false);
  // Only the most recently chosen column can be unchecked, so unchecking Nome here does nothing.
  EXPECT_TRUE(box("  Nome")->isChecked()) << "not the last one chosen";
  box("  Estoque")->setChecked(true);
  EXPECT_EQ(picker.counter()->text(), "16");
  box("  Fornecedor")->setChecked(true);
  EXPECT_EQ(picker.counter()->text(), "5");
  prompt.boxes.clear();
  box("  Preço de Venda")->setChecked(true);
  // Preço de Venda does not fit in the 5 characters left, so it is refused with a box and the
  // count stays the same.
  EXPECT_FALSE(box("  Preço de Venda")->isChecked());
  EXPECT_EQ(boxTexts(), QStringList{"Não é possivel imprimir mais do que 80 caracteres por linha"});
  EXPECT_EQ(picker.counter()->text(), "5");
  box("  Fornecedor")->setChecked(false);
  // Dropping Fornecedor gives back its 11 characters: 5 + 11 = 16, and its prefix goes away.
  EXPECT_EQ(picker.counter()->text(), "16");
  EXPECT_EQ(box("  Fornecedor")->text(), "  Fornecedor");
}

// The printout's text, page by page, against the file kept beside the tests
// (VEXO_UPDATE_GOLDEN=1 writes it anew).
TEST_F(ProdutoListTest, ThePrintoutMatchesItsGoldenPages) {
  // ManualClock fixes the present, so the printout's stamps and warranty states stay the same on
  // every run.
  vexo::testing::ManualClock now(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
  const qint64 battery = product("B01", "BATERIA 60A MOURA", "3", "EST_IDEAL = 5, PRC_CUSTO = 310.25, PRC_VENDA = 420");
  // One unit ends after the clock, one before it, and one has no end.
  serial(battery, "MR-2024-001", QDateTime(QDate(2025, 5, 1), QTime(0, 0)));
  serial(battery, "MR-2024-002", QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
  serial(battery, "MR-2024-003", db::Value());
  {
    // 59 more products are written through a second attachment and committed in a single
    // transaction.
    auto other = db::Attachment::connect(database.embedded());
    db::Transaction t(other);
    for (int i = 1; i <= 59; ++i)
      t.execute(
          "insert into PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, EST_IDEAL, PRC_VENDA, EST_MIN, "
          "ENABLE_NUMSERIE, APR_UND) values (:R, :N, 0, :E, 6, 18.5, 0, 0, 'Un')",
          {{"R", QString("P%1").arg(i, 2, 10, QChar('0'))},
           {"N", QString("Peça de reposição nº %1").arg(i)},
           {"E", i % 7 == 0 ? -1 : 4}});
    t.commit();
  }
  check("CheckBox7");
  generate();
  TProdutoListSelFrm picker(*window);
  // The columns are checked in this order, which sets the order of the printout's columns.
  for (const char* caption : {"  Referência", "  Nome", "  Estoque", " Reposição de Estoque", "  Und. de Venda"})
    picker.columnBox(columnOf(caption))->setChecked(true);
  // The serial list can be turned on here because CheckBox7 was checked before Gerar.
  picker.CheckBox14()->setChecked(true);
  std::optional<textprint::TextDocument> printed;
  // The text viewer is swapped for one that captures the document, and it is reset right after
  // printing.
  setTextViewer([&](const textprint::TextDocument& doc, QWidget*) { printed = doc; });
  picker.BitBtn1Click();
  setTextViewer({});
  EXPECT_TRUE(prompt.boxes.empty()) << boxTexts().join('|').toStdString();
  ASSERT_TRUE(printed);
  // Each page is set up for 63 lines.
  EXPECT_EQ(printed->setup().lines, 63);

  QString text;
  for (int page = 0; page < int(printed->pages().size()); ++page)
    text += "=== página " + QString::number(page + 1) + "\n" + printed->pageLines(page).join('\n') + "\n";
  const QString path =
      qEnvironmentVariable("VEXO_TEST_SOURCE_DIR") + "/retaguarda/fiscal/listings/tests/golden/product_printout.txt";
  QFile golden(path);
  // With VEXO_UPDATE_GOLDEN set, the file is rewritten first and then read back, so that run
  // compares the text with itself.
  if (qEnvironmentVariableIsSet("VEXO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
    golden.write(text.toUtf8());
    golden.close();
  }
  // A missing golden file fails with its path printed.
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString();
  EXPECT_EQ(text, QString::fromUtf8(golden.readAll()));
}

TEST_F(ProdutoListTest, Screenshots) {
  principal->resize(1280, 800);
  const qint64 battery = product("B01", "BATERIA 60A MOURA", "3", QString("EST_IDEAL = 5, COD_GRUPOP = %1").arg(oils));
  // One unit with an end a year ahead and one three days past, so the screenshot shows both
  // warranty states.
  serial(battery, "MR-2024-001", QDateTime(QDate::currentDate().addYears(1), QTime(0, 0)));
  serial(battery, "MR-2024-002", QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0)));
  product("O1", "ÓLEO MOTOR 20W50", "12", QString("COD_CLI_FORNECEDOR = %1, COD_GRUPOP = %2").arg(shell).arg(oils));
  product("F1", "FILTRO DE AR", "-2");
  check("CheckBox7");
  generate();
  moveTo("B01");
  vexo::testing::checkScreenshot(window->parentWidget(), "TProdutoListFrm");
  TProdutoListSelFrm picker(*window);
  for (const char* caption : {"  Nome", "  Referência", "  Estoque"})
    picker.columnBox(columnOf(caption))->setChecked(true);
  picker.CheckBox14()->setChecked(true);
  picker.show();
  vexo::testing::checkScreenshot(&picker, "TProdutoListSelFrm");
  std::optional<textprint::TextDocument> printed;
  setTextViewer([&](const textprint::TextDocument& doc, QWidget*) { printed = doc; });
  picker.BitBtn1Click();
  setTextViewer({});
  ASSERT_TRUE(printed);
  const QString printout = QDir(vexo::testing::screenshotFolder()).filePath("ProdutoPrintout.png");
  // Only the first page is rendered to a PNG in the screenshot folder.
  ASSERT_TRUE(textprint::renderTextPage(*printed, 0).save(printout));
}

}  // namespace
}  // namespace vexo::fiscal::testing
