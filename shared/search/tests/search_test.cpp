// The generic search window and the customer picker against a real station database.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHeaderView>
#include <QTest>

#include "shared/data/testing/data_module_fixture.h"
#include "shared/log/audit_log.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/tcp_proxy.h"

using namespace vexo;
using namespace vexo::search;

namespace {

// ------------------------------------------------------------- statements

TEST(SearchStatement, SelectListConditionAndHiddenColumns) {
  // Hides the key in column 0, so the field list offers only the last two captions.
  SearchConfig plain{"CLASSE", "", {"CodClasse", "Nome", "OBS"}, {"CodClasse", "Classe_Cadastral", "Descritivo"}, {0}};
  EXPECT_EQ(plain.fieldListEntries(), QStringList({"Classe_Cadastral", "Descritivo"}));
  // searchField adds the one hidden column to the entry, so entry 0 reads fields[1 + 0].
  EXPECT_EQ(plain.searchField(0), "Nome") << "entry 0 with one hidden column is the second field";
  EXPECT_EQ(searchStatement(plain, "Nome"),
            "Select CodClasse CodClasse, Nome Classe_Cadastral, OBS Descritivo from CLASSE where Upper(Nome) like "
            "upper(:1)");

  // A join on the second field: GRUPOP and SUBGRUPOP are linked through CodgrupoP. Both hidden
  // columns have empty captions, which check() allows.
  SearchConfig join{"GRUPOP",
                    "SUBGRUPOP",
                    {"CodSubGrupoP", "CodgrupoP", "GrupoP.nome", "Nome"},
                    {"", "", "Grupo", "SubGrupo"},
                    {0, 1}};
  EXPECT_EQ(join.fieldListEntries(), QStringList({"Grupo", "SubGrupo"})) << "each deletion shifts the later entries";
  // Two hidden columns plus entry 1 gives fields[3].
  EXPECT_EQ(join.searchField(1), "Nome");
  // The empty captions leave "CodSubGrupoP ," with a space before the comma. The link in ON comes
  // from the bare column of fields[1].
  EXPECT_EQ(searchStatement(join, "Nome"),
            "Select CodSubGrupoP , CodgrupoP , GrupoP.nome Grupo, Nome SubGrupo from GRUPOP RIGHT OUTER JOIN SUBGRUPOP "
            "ON (GRUPOP.CodgrupoP = SUBGRUPOP.CodgrupoP) where Upper(Nome) like upper(:1)");

  // In order, these cases fail because of a semicolon and spaces in the table, a parenthesis in a
  // field, a caption with spaces, and a hidden column list that does not start at 0.
  for (const SearchConfig& bad : {SearchConfig{"CLASSE; drop table X", "", {"A"}, {"A"}, {}},
                                  SearchConfig{"CLASSE", "", {"Nome) or (1=1"}, {"N"}, {}},
                                  SearchConfig{"CLASSE", "", {"Nome"}, {"Nome da classe"}, {}},
                                  SearchConfig{"CLASSE", "", {"A", "B"}, {"A", "B"}, {1}}})
    EXPECT_THROW(bad.check(), std::invalid_argument) << bad.table.toStdString();
}

TEST(SearchStatement, PatternsSortToggleAndStatusTexts) {
  EXPECT_EQ(searchPattern(MatchMode::Contains, "gas"), "%gas%");
  EXPECT_EQ(searchPattern(MatchMode::StartsWith, "gas"), "gas%");
  EXPECT_EQ(searchPattern(MatchMode::Equals, "gas"), "gas");

  // The first click on the column that is already sorted ascending turns the sort descending.
  QString clause = "ORDER BY Nome";
  clause = toggledSort(clause, "Nome");
  EXPECT_EQ(clause, "ORDER BY Nome DESC");
  EXPECT_EQ(toggledSort(clause, "Nome"), "ORDER BY Nome") << "a third click sorts ascending again";
  // A click on another field always restarts ascending, whatever the current clause.
  EXPECT_EQ(toggledSort(clause, "OBS"), "ORDER BY OBS");

  // With no table given, the count is of products. Zero and one keep two leading spaces; larger
  // counts keep one.
  EXPECT_EQ(foundText(0), "  Nenhum Produto encontrado");
  EXPECT_EQ(foundText(1), "  1 Produto encontrado");
  EXPECT_EQ(foundText(7), " 7 Produtos encontrados");
  EXPECT_EQ(foundText(0, "CADASTRO"), "  Nenhum Cliente encontrado");
  EXPECT_EQ(foundText(1, "CADASTRO"), "  1 Cliente encontrado");
  EXPECT_EQ(foundText(3335, "CADASTRO"), " 3335 Clientes encontrados");
  EXPECT_EQ(browsingText(0), "Nenhum Registro Localizado");
  EXPECT_EQ(browsingText(3), "Dois cliques no registro desejado, para vizualiza-lo.");
}

// ------------------------------------------------------------- the windows

class SearchWindowTest : public vexo::testing::DataModuleFixture {
 protected:
  // Each test gets seven classes, including a quote and a lower-case name, plus two groups, their
  // subgroups and three customers. After the commit the transaction is started again for the
  // test's own statements.
  void SetUp() override {
    DataModuleFixture::SetUp();
    auto& t = dm.IBTransaction1();
    for (const char* name : {"Frota", "Frotista", "Varejo", "Atacado", "O'Brien", "frete", "Fretado"})
      t.execute("insert into CLASSE (NOME, OBS) values (:N, 'x')", {{"N", name}});
    t.execute("insert into GRUPOP (NOME) values ('Lubrificantes')");
    t.execute("insert into GRUPOP (NOME) values ('Filtros')");
    // Refers to group code 2, which the join tests expect to be "Filtros", the second group
    // inserted.
    t.execute("insert into SUBGRUPOP (CODGRUPOP, NOME) values (2, 'Filtro de ar')");
    t.execute("insert into SUBGRUPOP (CODGRUPOP, NOME) values (1, 'Oleo de motor')");
    t.execute("insert into CADASTRO (NOME) values ('Posto Central')");
    t.execute("insert into CADASTRO (NOME) values ('Pedro Alves')");
    t.execute("insert into CADASTRO (NOME) values ('Paulo Dias')");
    t.commit();
    t.start();
  }
  // Reads the program's audit log by its file name from the fixture's directory.
  QString log() const { return dir.read(QFileInfo(auditLogPath(currentProgram())).fileName()); }
  data::Dataset* classes() { return dm.dataset("DstClasse"); }

  void configureClasses(TConsultaGeralListFrm& search) {
    search.SetStrValues(classes(), nullptr, "CLASSE", "", {"CodClasse", "Nome", "OBS"},
                        {"CodClasse", "Classe_Cadastral", "Descritivo"}, {0});
  }
  // The combo indexes follow the cases below: mode 0 finds by contains, 1 by starts-with and 2 by
  // equality. The field index counts only the visible entries.
  static void find(TConsultaGeralListFrm& search, const QString& text, int mode, int field = 0) {
    search.Edit1->setText(text);
    search.ComboBox1->setCurrentIndex(field);
    search.ComboBox2->setCurrentIndex(mode);
    search.BitBtn2Click();
  }
  // Only the rows already fetched are listed, so a statement read a screen at a time shows just
  // that screen.
  static QStringList names(data::Dataset* d, const QString& field) {
    QStringList out;
    for (int r = 0; r < d->fetchedRowCount(); ++r) out << d->fieldAt(r, field).toString();
    return out;
  }
};

TEST_F(SearchWindowTest, SearchesWithTheBoundTextAndReportsWhatItFound) {
  TConsultaGeralListFrm search(dm);
  configureClasses(search);
  search.show();
  // Of the three captions, the hidden key's is left out.
  EXPECT_EQ(search.ComboBox1->count(), 2) << "the hidden key is not offered";

  struct Case {
    QString text;
    int mode;
    QStringList found;
    QString status;
  } cases[] = {
      {"fr", 1, {"Fretado", "frete", "Frota", "Frotista"}, " 4 Produtos encontrados"},  // case ignored on both sides
      {"ot", 0, {"Frota", "Frotista"}, " 2 Produtos encontrados"},
      {"frota", 2, {"Frota"}, "  1 Produto encontrado"},
      {"o'brien", 2, {"O'Brien"}, "  1 Produto encontrado"},  // the text is a parameter, never SQL
      {"%", 0, {"Atacado", "Fretado", "frete", "Frota", "Frotista", "O'Brien", "Varejo"}, " 7 Produtos encontrados"},
      {"nada", 0, {}, "  Nenhum Produto encontrado"},
  };
  for (const auto& c : cases) {
    find(search, c.text, c.mode);
    QStringList found = names(search.QryConsulta(), "CLASSE_CADASTRAL");
    EXPECT_EQ(found, c.found) << c.text.toStdString();
    EXPECT_EQ(search.statusText(), c.status) << c.text.toStdString();
  }
  // The search adds the ascending sort on the searched field after the condition.
  EXPECT_EQ(search.QryConsulta()->selectSql(),
            "Select CodClasse CodClasse, Nome Classe_Cadastral, OBS Descritivo from CLASSE where Upper(Nome) like "
            "upper(:1) ORDER BY Nome");
  EXPECT_TRUE(search.DBGrid1->isColumnHidden(0));
  EXPECT_EQ(search.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Classe_Cadastral");

  // Title clicks: ascending, descending, ascending again, with the same text.
  find(search, "fr", 1);
  // Column 1 sorts on Nome, already ascending, so this click toggles it to DESC and the same four
  // rows come back reversed.
  search.DBGrid1TitleClick(1);
  EXPECT_EQ(search.sortClause(), "ORDER BY Nome DESC");
  EXPECT_EQ(names(search.QryConsulta(), "CLASSE_CADASTRAL"), QStringList({"Frotista", "Frota", "frete", "Fretado"}));
  search.DBGrid1TitleClick(1);
  EXPECT_EQ(search.sortClause(), "ORDER BY Nome");
  EXPECT_EQ(search.QryConsulta()->fetchedRowCount(), 4);
  // The rebuilt columns must hide the key again.
  EXPECT_TRUE(search.DBGrid1->isColumnHidden(0)) << "hidden again after the sort";
}

TEST_F(SearchWindowTest, PickMovesTheCallersDatasetOrSaysWhy) {
  dm.OpenIBArray({classes()});
  TConsultaGeralListFrm search(dm);
  configureClasses(search);
  search.show();

  // Picking before any search opens one error box and writes its reason to the audit log.
  search.DBGrid1DblClick();  // nothing searched yet
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes[0].text, "Impossível localizar registro: Não há registros a serem localizados...");
  EXPECT_TRUE(log().contains(
      "Erro :: Não há registro a localizar\n                  - Msg  :: Não há registros a serem localizados."));

  // An exact search finds Varejo. The double click moves the caller's dataset there and closes the
  // window.
  find(search, "Varejo", 2);
  search.DBGrid1DblClick();
  EXPECT_TRUE(search.picked());
  EXPECT_FALSE(search.isVisible()) << "a found row closes the window";
  EXPECT_EQ(classes()->field("NOME").toString(), "Varejo");

  // A row that is gone from the caller's dataset keeps the window open.
  search.show();
  find(search, "Atacado", 2);
  // The caller's dataset is reopened without Atacado, so the pick of the found Atacado row cannot
  // locate it there.
  classes()->setSelectSql("select * from CLASSE where NOME <> 'Atacado'");
  classes()->open();
  prompt.boxes.clear();
  search.DBGrid1DblClick();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].text, "Impossível localizar registro: Registro não encontrado...");
  EXPECT_TRUE(search.isVisible());
  EXPECT_TRUE(
      log().contains("Erro :: Não foi possível localizar registro selecionado na consulta\n"
                     "                  - Msg  :: Impossível localizar registro #13 Registro não encontrado."));
}

TEST_F(SearchWindowTest, JoinPickMovesBothDatasets) {
  auto* groups = dm.makeDataset("QryGrupo", "select * from GRUPOP order by NOME");
  auto* subgroups = dm.dataset("DstSubGrupoP");
  subgroups->setMaster(groups, "CODGRUPOP");
  groups->open();
  subgroups->open();
  TConsultaGeralListFrm search(dm);
  // With two hidden columns, field entry 1 is fields[3], "SUBGRUPOP.Nome". The search therefore
  // runs on subgroup names, and the pick moves the groups and then the subgroups.
  search.SetStrValues(groups, subgroups, "GRUPOP", "SUBGRUPOP",
                      {"SUBGRUPOP.CodSubGrupoP", "SUBGRUPOP.CodgrupoP", "GrupoP.nome", "SUBGRUPOP.Nome"},
                      {"", "", "Grupo", "SubGrupo_de_Produto"}, {0, 1});
  search.show();
  find(search, "filtro de", 1, 1);
  ASSERT_EQ(search.QryConsulta()->fetchedRowCount(), 1) << prompt.texts().join("|").toStdString();
  search.DBGrid1DblClick();
  EXPECT_TRUE(search.picked()) << prompt.texts().join("|").toStdString();
  // "Filtro de ar" belongs to group 2, so the group moves to Filtros and the linked subgroups
  // follow.
  EXPECT_EQ(groups->field("NOME").toString(), "Filtros");
  EXPECT_EQ(subgroups->field("NOME").toString(), "Filtro de ar");
}

// The pick moves the caller's group, and so reads its subgroups again: with
// the connection gone that fails, and the user is told so (not that there
// is nothing to pick), once, with the window left as it was.
TEST_F(SearchWindowTest, APickThatLosesTheConnectionSaysSoOnceAndTheWindowGoesOn) {
  VEXO_REQUIRE_SERVER();
  // Reconnects through a local proxy on the server port, so that proxy.cut() can later drop the
  // connection in the middle of the test.
  dm.disconnectDatabase();
  vexo::testing::TcpProxy proxy(3050);
  struct Detach {  // while the proxy still passes the detach on, with no cursor left on the lost connection
    data::TDM1& dm;
    ~Detach() {
      for (data::Dataset* dataset : dm.findChildren<data::Dataset*>()) dataset->close();
      dm.disconnectDatabase();
    }
  } detach{dm};
  db::ConnectionParams params = *database.server();
  params.remote = true;
  params.serverName = proxy.hostAndPort();
  dm.connectDatabase(params);
  auto* groups = dm.makeDataset("QryGrupo", "select * from GRUPOP order by NOME");
  auto* subgroups = dm.dataset("DstSubGrupoP");
  subgroups->setMaster(groups, "CODGRUPOP");
  groups->open();
  subgroups->open();
  // Groups are sorted by name, so Filtros comes before Lubrificantes and is current.
  ASSERT_EQ(groups->field("NOME").toString(), "Filtros");
  TConsultaGeralListFrm search(dm);
  search.SetStrValues(groups, subgroups, "GRUPOP", "SUBGRUPOP",
                      {"SUBGRUPOP.CodSubGrupoP", "SUBGRUPOP.CodgrupoP", "GrupoP.nome", "SUBGRUPOP.Nome"},
                      {"", "", "Grupo", "SubGrupo_de_Produto"}, {0, 1});
  search.show();
  QTest::keyClicks(search.Edit1, "oleo");
  // Return in each field moves on to the next one, and Return in the last one runs the search.
  // This is all done by key, as a clerk would.
  QTest::keyClick(search.Edit1, Qt::Key_Return);      // to "Campo:"
  QTest::keyClick(search.ComboBox1, Qt::Key_Down);    // "SubGrupo_de_Produto"
  QTest::keyClick(search.ComboBox1, Qt::Key_Return);  // to "Mostrar registros que:"
  QTest::keyClick(search.ComboBox2, Qt::Key_Return);  // search
  ASSERT_EQ(search.QryConsulta()->fetchedRowCount(), 1) << prompt.texts().join("|").toStdString();

  proxy.cut();
  // The pick has to move the groups to Lubrificantes, which reads the subgroups again over the cut
  // connection.
  QTest::keyClick(search.DBGrid1, Qt::Key_Return);  // pick "Oleo de motor", of the other group
  ASSERT_EQ(prompt.boxes.size(), 1u) << prompt.texts().join("|").toStdString();
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_EQ(prompt.boxes[0].text,
            "A conexão com a Base de Dados foi perdida.\n"
            "Verifique a rede e o servidor de banco de dados e abra o programa novamente.");
  EXPECT_TRUE(
      log().contains("Erro :: Não foi possível localizar registro selecionado na consulta\n"
                     "                  - Msg  :: "))
      << log().toStdString();
  // The failure must be handled by the window's own handler and never reach the generic
  // programming-error report.
  EXPECT_FALSE(log().contains("Falha de programação")) << "stopped at the handler";
  EXPECT_FALSE(search.picked());
  // The found row stays fetched, so the window can still be used after the failure.
  EXPECT_TRUE(search.isVisible()) << "the window stays, with what was found";
  EXPECT_EQ(search.QryConsulta()->fetchedRowCount(), 1);

  QTest::keyClicks(search.Edit1, " de");
  EXPECT_EQ(search.Edit1->text(), "oleo de") << "it still takes keys";
  QTest::keyClick(search.Edit1, Qt::Key_Escape);
  EXPECT_FALSE(search.isVisible()) << "and Esc leaves it";
  // Esc adds no second box.
  EXPECT_EQ(prompt.boxes.size(), 1u);
}

TEST_F(SearchWindowTest, TooLongTextIsReportedAndAnotherTableStartsAfresh) {
  TConsultaGeralListFrm search(dm);
  configureClasses(search);
  search.show();
  // Forty characters are more than the 30 that NOME holds. The window reports the length by the
  // caption, not with the server's message.
  find(search, QString(40, 'x'), 2);  // NOME holds 30 characters
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(
      prompt.boxes[0].text,
      "Texto digitado é maior que o tamanho disponível do campo \"Classe_Cadastral\"\nDigite um texto menor e tente "
      "novamente.");
  EXPECT_TRUE(
      log().contains("Erro :: Consulta incorreta\n                  - Msg  :: Texto digitado é maior que o "
                     "tamanho disponível do campo \"Classe_Cadastral\" #13 Digite um texto menor e tente "
                     "novamente."));

  // Starts-with "fro" finds Frota and Frotista. Closing with BitBtn1 and showing again keeps the
  // text, the mode and those two rows.
  find(search, "fro", 1);
  search.BitBtn1Click();
  search.show();  // same table: as it was left
  EXPECT_EQ(search.Edit1->text(), "fro");
  EXPECT_EQ(search.ComboBox2->currentIndex(), 1);
  EXPECT_EQ(search.QryConsulta()->fetchedRowCount(), 2);
  search.BitBtn1Click();

  // A different table clears the text and the mode and leaves the query closed.
  search.SetStrValues(dm.dataset("DstGrupoP"), nullptr, "GRUPOP", "", {"CodGrupoP", "Nome", "OBS"},
                      {"CodGrupoP", "Grupo_de_Produtos", "Descritivo"}, {0});
  search.show();
  EXPECT_EQ(search.Edit1->text(), "");
  EXPECT_EQ(search.ComboBox2->currentIndex(), 0);
  EXPECT_FALSE(search.QryConsulta()->isActive());
}

TEST_F(SearchWindowTest, ARefusedStatementShowsItsOwnErrorNotTheTooLongText) {
  TConsultaGeralListFrm search(dm);
  // NOME_ANTIGO is not a column of CLASSE, so the server refuses the statement.
  search.SetStrValues(classes(), nullptr, "CLASSE", "", {"CodClasse", "NOME_ANTIGO"}, {"CodClasse", "Nome_Antigo"},
                      {0});
  search.show();
  find(search, "fro", 0);
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção :: Erro");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Impossível realizar a consulta:\n"))
      << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(prompt.boxes[0].text.contains("A Base de Dados recusou a operação"))
      << prompt.boxes[0].text.toStdString();
  // A refused statement must not be mistaken for text that is too long.
  EXPECT_FALSE(prompt.boxes[0].text.contains("maior que o tamanho"));
  EXPECT_TRUE(
      log().contains("Erro :: Consulta incorreta\n                  - Msg  :: Impossível realizar a consulta #13 "));
  EXPECT_TRUE(log().contains("NOME_ANTIGO")) << "the server's reason goes to the log";
  EXPECT_FALSE(search.QryConsulta()->isActive());
}

// The customer registration's search counts customers, not products.
TEST_F(SearchWindowTest, CustomerSearchCountsCustomers) {
  TConsultaGeralListFrm search(dm);
  // The hidden key has an empty caption. The table name alone makes the status count customers.
  search.SetStrValues(dm.dataset("DstCadastro"), nullptr, "CADASTRO", "", {"CodCli", "Nome"}, {"", "Nome"}, {0});
  search.show();
  const struct {
    QString text;
    int mode;
    QString status;
  } cases[] = {{"p", 1, " 3 Clientes encontrados"},
               {"pedro alves", 2, "  1 Cliente encontrado"},
               {"nada", 0, "  Nenhum Cliente encontrado"}};
  for (const auto& c : cases) {
    find(search, c.text, c.mode);
    EXPECT_EQ(search.statusText(), c.status) << c.text.toStdString();
  }
}

// The island's search.
TEST_F(SearchWindowTest, SearchLeavingOutKeyZeroNeverFindsIt) {
  // The options add a condition that drops key 0, and leave only the "nothing found" status
  // written.
  TConsultaGeralListFrm search(dm, {.leavesOutKeyZero = true, .tellsOnlyNothingFound = true});
  search.SetStrValues(dm.dataset("DstCadastro"), nullptr, "CADASTRO", "", {"CodCli", "Nome"}, {"", "Nome"}, {0});
  search.show();
  // Empty text with contains becomes "%%", so every customer but the placeholder with key 0 is
  // found.
  find(search, "", 0);
  EXPECT_TRUE(search.QryConsulta()->selectSql().contains(" where (CodCli <> 0) and Upper(Nome) like upper(:1)"));
  EXPECT_EQ(search.QryConsulta()->fetchedRowCount(), 3) << "the placeholder row is left out";
  // With rows found, the status keeps the browsing text instead of a count.
  EXPECT_EQ(search.statusText(), "Dois cliques no registro desejado, para vizualiza-lo.")
      << "only 'nothing found' is written";
  find(search, "nada", 0);
  EXPECT_EQ(search.statusText(), "  Nenhum Cliente encontrado");
}

TEST_F(SearchWindowTest, PickerLocatesByPrefixIgnoringCase) {
  TSelectFrm picker(dm);
  EXPECT_EQ(picker.windowTitle(), "Selecione a Empresa / Pessoa Física");
  int oks = 0;
  QString chosen;
  picker.setOkAction([&] {
    ++oks;
    chosen = picker.QrySelect()->field("NOME").toString();
    picker.accept();
  });
  // The default query excludes key 0 and is sorted by NOME, so the picker reads it from the typed
  // name on.
  picker.QrySelect()->open();
  EXPECT_EQ(names(picker.QrySelect(), "NOME"), QStringList({"Paulo Dias", "Pedro Alves", "Posto Central"}))
      << "the placeholder row is not listed";

  // showEvent upper-cases the letter, runs the search with it and then resets the letter to null.
  picker.SelectFirstChar = 'p';
  picker.show();
  QApplication::setActiveWindow(&picker);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  EXPECT_EQ(picker.Edit1->text(), "P") << "the letter that opened the picker starts the search";
  EXPECT_TRUE(picker.SelectFirstChar.isNull());
  // The edit upper-cases each keystroke, and each edit reopens the list from the typed text.
  QTest::keyClicks(picker.Edit1, "os");
  EXPECT_EQ(picker.Edit1->text(), "POS") << "an upper-case edit";
  EXPECT_EQ(picker.QrySelect()->field("NOME").toString(), "Posto Central");
  QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
  // Two backspaces leave "P". Adding "e" makes "PE", whose first match is Pedro Alves.
  QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
  QTest::keyClicks(picker.Edit1, "e");
  EXPECT_EQ(picker.QrySelect()->field("NOME").toString(), "Pedro Alves");

  // Return in the edit runs the caller's action once. accept() passes through done(), which clears
  // the edit.
  QTest::keyClick(picker.Edit1, Qt::Key_Return);
  EXPECT_EQ(oks, 1);
  EXPECT_EQ(chosen, "Pedro Alves");
  EXPECT_EQ(picker.Edit1->text(), "") << "closing clears the edit";

  // Another caller's query and action.
  picker.setQuery("SELECT CODCLASSE, NOME FROM CLASSE ORDER BY NOME");
  picker.QrySelect()->open();
  picker.show();
  QApplication::setActiveWindow(&picker);
  QCoreApplication::processEvents();
  QTest::keyClicks(picker.Edit1, "va");
  QTest::keyClick(picker.Edit1, Qt::Key_Return);
  EXPECT_EQ(chosen, "Varejo");
}

// A picker over many names reads a screen at a time: the typed text starts
// the list at the first name at or after it (any case), and the rest comes
// as the clerk moves down.
TEST_F(SearchWindowTest, PickerReadsAScreenAtATimeFromTheTypedName) {
  auto& t = dm.IBTransaction1();
  t.executeDdl(
      "execute block as declare n integer = 1000; begin while (n < 3000) do begin "
      "insert into CADASTRO (NOME) values ('Cliente ' || :n); n = n + 1; end end");
  t.commit();
  t.start();
  TSelectFrm picker(dm);
  picker.setOkAction([&] { picker.accept(); });
  picker.QrySelect()->open();
  // One screen is one fetch batch of the dataset.
  const int screen = data::Dataset::kFetchBatch;
  EXPECT_LE(picker.QrySelect()->fetchedRowCount(), screen) << "the first screen alone";
  // Sorted by name, "Cliente 1000" comes first, ahead of the three customers from SetUp.
  EXPECT_EQ(picker.QrySelect()->field("NOME").toString(), "Cliente 1000");

  picker.show();
  QApplication::setActiveWindow(&picker);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  // The edit shows "CLIENTE 19", while the parameter gets the lower-case text, so the list starts
  // at Cliente 1900.
  QTest::keyClicks(picker.Edit1, "cliente 19");
  EXPECT_EQ(picker.QrySelect()->field("NOME").toString(), "Cliente 1900");
  EXPECT_LE(picker.QrySelect()->fetchedRowCount(), screen) << "read from the typed name on";
  // Down from the edit moves the focus to the grid and fetches and moves to the next row.
  QTest::keyClick(picker.Edit1, Qt::Key_Down);
  // Five moves past one screen force the next batch to be fetched.
  for (int down = 0; down < screen + 5; ++down) QTest::keyClick(picker.DBGrid1, Qt::Key_Down);
  EXPECT_GT(picker.QrySelect()->fetchedRowCount(), screen) << "the next screen read as the clerk moves down";
  EXPECT_GT(picker.QrySelect()->field("NOME").toString(), "Cliente 1999");

  // The grid has the focus here, so this backspace changes the text without searching. Only after
  // setFocus do the edits reopen the list.
  QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
  picker.Edit1->setFocus();
  // One backspace plus ten removes all ten characters of "CLIENTE 19". Empty text reopens the
  // caller's whole statement.
  for (int i = 0; i < 10; ++i) QTest::keyClick(picker.Edit1, Qt::Key_Backspace);
  EXPECT_EQ(picker.Edit1->text(), "");
  EXPECT_EQ(picker.QrySelect()->field("NOME").toString(), "Cliente 1000") << "no text: the whole list again";
  QTest::keyClicks(picker.Edit1, "Z");
  EXPECT_TRUE(picker.QrySelect()->isEmpty()) << "no name at or after it";
  // Return with an empty list still runs the action, which accepts and hides the picker.
  QTest::keyClick(picker.Edit1, Qt::Key_Return);
  EXPECT_FALSE(picker.isVisible());
}

}  // namespace
