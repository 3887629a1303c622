// The product group and subgroup windows: the deletion's questions and what
// becomes of the products, the subgroups of the chosen group, the search
// over the join.
#include <QTimer>

#include "retaguarda/core/registration/produto_subgrupo_cad.h"
#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;
using data::DatasetState;

class ProductGroupTest : public StationTest {
 protected:
  // Inserts a group and reads back its key by name, so each name given must be unique among the
  // groups of one test.
  qint64 addGroup(const QString& name) {
    exec("insert into GRUPOP (NOME) values (:N)", {{"N", name}});
    return stored("select CODGRUPOP from GRUPOP where NOME = :N", {{"N", name}}).toInt64();
  }
  // The key is looked up by NOME alone, not by group, so subgroup names must differ across all
  // groups of a test.
  qint64 addSubgroup(qint64 group, const QString& name) {
    exec("insert into SUBGRUPOP (CODGRUPOP, NOME) values (:G, :N)", {{"G", group}, {"N", name}});
    return stored("select CODSUBGRUPOP from SUBGRUPOP where NOME = :N", {{"N", name}}).toInt64();
  }
  // Either key can be a null db::Value, which leaves that column null.
  void classify(const QString& reference, const db::Value& group, const db::Value& subgroup) {
    exec("update PRODUTOS set COD_GRUPOP = :G, COD_SUBGRUPOP = :S where REFERENCIA = :R",
         {{"G", group}, {"S", subgroup}, {"R", reference}});
  }
  // Packs both keys as "group/subgroup" with -1 for null, so a product left with group 5 and no
  // subgroup reads "5/-1".
  QString classes(const QString& reference) {
    return stored(
               "select coalesce(COD_GRUPOP, -1) || '/' || coalesce(COD_SUBGRUPOP, -1) from PRODUTOS where "
               "REFERENCIA = :R",
               {{"R", reference}})
        .toString();
  }
};

struct GroupDeleteCase {
  const char* name;
  std::deque<ui::Answer> answers;
  // Counts the boxes the deletion shows for the queued answers: one refusal ends the questions at
  // that box.
  int questions;  // boxes asked
  bool deleted;
};

class GroupDeleteTest : public ProductGroupTest, public ::testing::WithParamInterface<GroupDeleteCase> {};

TEST_P(GroupDeleteTest, AsksAboutSubgroupsThenProductsAndLeavesTheProductsUnclassified) {
  const auto& c = GetParam();
  const qint64 oils = addGroup("OLEOS");
  const qint64 other = addGroup("PECAS");
  const qint64 twoStroke = addSubgroup(oils, "2 TEMPOS");
  const qint64 filters = addSubgroup(other, "FILTROS");
  addProduct("O2T", "OLEO 2T", db::Value(), 0);
  addProduct("F1", "FILTRO", db::Value(), 0);
  addProduct("MIX", "MISTURADO", db::Value(), 0);
  classify("O2T", oils, twoStroke);
  classify("F1", other, filters);
  // MIX sits in PECAS but points at a subgroup of OLEOS, so deleting OLEOS must clear its subgroup
  // while its group stays.
  classify("MIX", other, twoStroke);  // another group's product in this group's subgroup
  auto* window = open("GrupoProdMnu");
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "OLEOS"));
  // The answers are consumed by the boxes in order: subgroup question, product question, then a
  // third box whose text is not checked.
  prompt.answers = c.answers;
  click(Command::Del);

  ASSERT_EQ(int(prompt.boxes.size()), c.questions) << boxTexts().join("|").toStdString();
  EXPECT_EQ(prompt.boxes[0].title, "Atenção");
  // One subgroup counts here: only "2 TEMPOS" belongs to OLEOS, while FILTROS belongs to PECAS.
  EXPECT_EQ(prompt.boxes[0].text,
            "Há 1 Sub-Grupo(s) de Produto relacionado(s) ao Grupo de Produto - OLEOS\nTodos os Sub-Grupos de "
            "Produto relacionados serão excluídos...\n\nTem certeza que deseja excluir?");
  if (c.questions > 1) {
    EXPECT_EQ(prompt.boxes[1].title, "Atenção!");
    // One product counts here: O2T is the only product whose group is OLEOS; MIX's group is PECAS.
    EXPECT_EQ(prompt.boxes[1].text,
              "Há 1 Produto(s) relacionado(s) ao Grupo de Produto - OLEOS\nTodos os Produtos relacionados terão a "
              "relação perdida...\n\nTem certeza que deseja excluir?");
  }
  // A refusal at any box must leave every row and every product's classification as it was.
  if (!c.deleted) {
    EXPECT_EQ(count("GRUPOP"), 2);
    EXPECT_EQ(count("SUBGRUPOP"), 2);
    EXPECT_EQ(classes("O2T"), QString("%1/%2").arg(oils).arg(twoStroke));
    return;
  }
  EXPECT_EQ(count("GRUPOP"), 1);
  EXPECT_EQ(count("SUBGRUPOP"), 1) << "its subgroups went with it";
  // O2T loses both keys, since both its group and its subgroup are gone.
  EXPECT_EQ(classes("O2T"), "-1/-1");
  EXPECT_EQ(classes("MIX"), QString("%1/-1").arg(other)) << "no product keeps a subgroup that is gone";
  // F1 belongs wholly to PECAS and keeps both keys.
  EXPECT_EQ(classes("F1"), QString("%1/%2").arg(other).arg(filters));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GroupDeleteTest,
    ::testing::Values(GroupDeleteCase{"NoToTheSubgroups", {ui::Answer::No}, 1, false},
                      GroupDeleteCase{"NoToTheProducts", {ui::Answer::Yes, ui::Answer::No}, 2, false},
                      GroupDeleteCase{"YesToAll", {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes}, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProductGroupTest, AnEmptyNameIsMarkedAndLogged) {
  auto* window = open("GrupoProdMnu");
  click(Command::New);
  click(Command::Save);
  // Saving a new row with an empty name is refused with the mandatory-fields box, and the name's
  // label is marked.
  EXPECT_EQ(boxTexts(), QStringList{mandatoryMessage()});
  EXPECT_TRUE(marked(window->label("NOME")));
  EXPECT_TRUE(log().contains("Msg  :: Campos obrigatórios não prenchidos"));
  QTest::keyClicks(window->control("NOME"), "LUBRIFICANTES");
  click(Command::Save);
  // Once the name is typed, the same new row saves and becomes the only group.
  EXPECT_EQ(count("GRUPOP"), 1);
}

TEST_F(ProductGroupTest, ASubgroupIsAddedToTheChosenGroupAndItsDeletionKeepsTheSelector) {
  // ACESSORIOS is added first so that the selector does not already stand on OLEOS.
  addGroup("ACESSORIOS");
  const qint64 oils = addGroup("OLEOS");
  addSubgroup(oils, "2 TEMPOS");
  addProduct("O2T", "OLEO 2T", db::Value(), 0);
  auto* window = open<TProdutoSubgrupoCadFrm>("SubGrupoProdMnu");
  ASSERT_TRUE(window);
  pick(window->masterSelector(), "OLEOS");
  // Only "2 TEMPOS" belongs to OLEOS, so the list holds that one subgroup.
  ASSERT_EQ(window->mainDataset()->fetchedRowCount(), 1);
  click(Command::New);
  EXPECT_EQ(window->mainDataset()->field("CODGRUPOP").toInt64(), oils) << "the chosen group's key";
  QTest::keyClicks(window->control("NOME"), "4 TEMPOS");
  click(Command::Save);
  EXPECT_EQ(stored("select CODGRUPOP from SUBGRUPOP where NOME = '4 TEMPOS'").toInt64(), oils);

  const qint64 twoStroke = stored("select CODSUBGRUPOP from SUBGRUPOP where NOME = '2 TEMPOS'").toInt64();
  classify("O2T", oils, twoStroke);
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "2 TEMPOS"));
  // Boxes from the save are dropped so that the count below covers the deletion alone.
  prompt.boxes.clear();
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  // The subgroup question is skipped because "2 TEMPOS" no longer has subgroups under it; the
  // product question comes first.
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Há 1 Produto(s) relacionado(s) ao Sub-Grupo de Produto - 2 TEMPOS\nTodos os Produtos relacionados "
            "terão a relação perdida...\n\nTem certeza que deseja excluir?");
  // The product keeps its group and loses only the deleted subgroup.
  EXPECT_EQ(classes("O2T"), QString("%1/-1").arg(oils));
  EXPECT_EQ(window->masterSelector()->currentText(), "OLEOS");
  // After the deletion the selector stays on OLEOS and the list shows only the "4 TEMPOS" subgroup
  // added above.
  EXPECT_EQ(window->mainDataset()->fetchedRowCount(), 1);
}

TEST_F(ProductGroupTest, WithoutGroupsTheSubgroupWindowSaysSoAndCloses) {
  open("SubGrupoProdMnu");
  // Lets pending events run, so the message box and the closing happen before they are checked.
  QApplication::processEvents();
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Informação");
  EXPECT_TRUE(prompt.boxes[0].text.startsWith("Não há Grupo de Produto cadastrado\n"));
  EXPECT_TRUE(prompt.boxes[0].text.endsWith("Programa >Produto >Grupo de Produto"));
  EXPECT_FALSE(principal->childWindow("SubGrupoProdMnu"));
}

TEST_F(ProductGroupTest, ASearchPickShowsTheSubgroupUnderItsOwnGroup) {
  addGroup("ACESSORIOS");
  const qint64 oils = addGroup("OLEOS");
  addSubgroup(oils, "2 TEMPOS");
  addSubgroup(oils, "4 TEMPOS");
  auto* window = open<TProdutoSubgrupoCadFrm>("SubGrupoProdMnu");
  ASSERT_EQ(window->masterSelector()->currentText(), "ACESSORIOS");
  // A zero-delay timer runs these steps from the event loop, once the search window opened by the
  // click below is up.
  QTimer::singleShot(0, [this] {
    search->ComboBox1->setCurrentIndex(1);  // "SubGrupo_de_Produto"
    search->Edit1->setText("4 tem");
    search->BitBtn2Click();
    search->DBGrid1DblClick();
  });
  click(Command::Consulta);
  EXPECT_EQ(search->windowTitle(), "Consulta de SubGrupo de Produto");
  EXPECT_TRUE(search->picked()) << boxTexts().join("|").toStdString();
  // The picked subgroup belongs to OLEOS, so the selector moves from ACESSORIOS to OLEOS and the
  // row becomes current.
  EXPECT_EQ(window->masterSelector()->currentText(), "OLEOS");
  EXPECT_EQ(window->mainDataset()->field("NOME").toString(), "4 TEMPOS");
}

}  // namespace
}  // namespace vexo::retaguarda::testing
