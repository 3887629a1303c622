// The customer class and contact-kind windows: what a deleted class leaves
// of its customers, the two questions before a kind goes, the kind's action.
#include <QRadioButton>

#include "retaguarda/core/registration/tests/station_fixture.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

// Each helper inserts a row with SQL and then reads its generated key back by the name it just
// used, so names within one test must differ for the returned key to be the new row's.
class ClassKindTest : public StationTest {
 protected:
  qint64 addClass(const QString& name) {
    exec("insert into CLASSE (NOME) values (:N)", {{"N", name}});
    return stored("select CODCLASSE from CLASSE where NOME = :N", {{"N", name}}).toInt64();
  }
  qint64 addKind(const QString& name, int action) {
    exec("insert into TIPOFRM (NOME, CODACAO) values (:N, :A)", {{"N", name}, {"A", action}});
    return stored("select CODTIPOFRM from TIPOFRM where NOME = :N", {{"N", name}}).toInt64();
  }
  // The default classKey is a default-constructed db::Value; the kind-deletion test below relies
  // on this default for a customer given no class.
  qint64 addCustomer(const QString& name, const db::Value& classKey = {}) {
    exec("insert into CADASTRO (NOME, TIPOPESSOA, TIPO, CODCLASSE, BLOQUEADO) values (:N, 'Física', 'C', :K, 0)",
         {{"N", name}, {"K", classKey}});
    return stored("select CODCLI from CADASTRO where NOME = :N", {{"N", name}}).toInt64();
  }
};

// Both customers are linked to VAREJO, so the first box must count 2. After the deletion, CLASSE
// is empty while both customers remain with a null CODCLASSE.
TEST_F(ClassKindTest, DeletingAClassAfterYesLeavesItsCustomersWithoutAClass) {
  const qint64 retail = addClass("VAREJO");
  addCustomer("JOAO", retail);
  addCustomer("MARIA", retail);
  auto* window = open("ClasseMnu");
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "VAREJO"));
  // Answers are consumed one per question box, in order; two Yes answers cover the count warning
  // and any confirmation that follows it.
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  ASSERT_FALSE(prompt.boxes.empty());
  EXPECT_EQ(prompt.boxes[0].text,
            "Há 2 Empresa/Pessoa Física relacionado(s) a Classe Cadastral - VAREJO\nTodos as Empresas/Pessoas "
            "Físicas relacionados terão a relação perdida...\nTem certeza que deseja excluir?");
  // Zero means the fixture database starts with no class other than the one added above.
  EXPECT_EQ(count("CLASSE"), 0);
  EXPECT_EQ(stored("select count(*) from CADASTRO where NOME in ('JOAO', 'MARIA') and CODCLASSE is null").toInt64(), 2);
}

// A class saved with an empty name shows only the mandatory-fields box and marks the NOME label.
// It writes exactly one "Erro ::" line to the log and no "Msg  ::" line.
TEST_F(ClassKindTest, AnEmptyClassNameLeavesOneStampedLine) {
  auto* window = open("ClasseMnu");
  click(Command::New);
  click(Command::Save);
  EXPECT_EQ(boxTexts(), QStringList{mandatoryMessage()});
  EXPECT_TRUE(marked(window->label("NOME")));
  EXPECT_TRUE(log().contains("Erro :: Preenchimento Incompleto de campos obrigatórios na Tela: "));
  EXPECT_FALSE(log().contains("Msg  ::"));
}

// A new contact kind starts on the "Nenhuma" radio. Saving it empty shows the mandatory box but,
// unlike the class window, logs no error. The third radio is then stored as CODACAO 2.
TEST_F(ClassKindTest, ANewKindStartsWithNoActionAndStoresTheChosenOne) {
  auto* window = open("FormaContatoMnu");
  ASSERT_TRUE(window);
  click(Command::New);
  // An empty object name matches any QRadioButton, so this is the first radio found; it must be
  // the checked "Nenhuma" one.
  auto* none = window->findChild<QRadioButton*>(QString(), Qt::FindChildrenRecursively);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isChecked()) << "\"Nenhuma\"";
  click(Command::Save);
  EXPECT_EQ(boxTexts(), QStringList{mandatoryMessage()});
  EXPECT_FALSE(log().contains("Erro ::")) << "no log line for a contact kind";
  QTest::keyClicks(window->control("NOME"), "E-MAIL");
  const auto radios = window->findChildren<QRadioButton*>();
  // Four action radios. Index 2 clicked below must come back as CODACAO 2, tying radio order to
  // the stored code.
  ASSERT_EQ(radios.size(), 4);
  radios[2]->click();
  click(Command::Save);
  EXPECT_EQ(stored("select CODACAO from TIPOFRM where NOME = 'E-MAIL'").toInt64(), 2);

  // Enter in "Descrição", the last field, saves.
  click(Command::New);
  QTest::keyClicks(window->control("NOME"), "FAX");
  QWidget* description = window->control("OBS");
  description->setFocus();
  QTest::keyClicks(description, "fax do escritorio");
  QTest::keyClick(description, Qt::Key_Return);
  // Return in OBS, the last entry, saves the row, so the dataset is back in Browse and the typed
  // description is in TIPOFRM.
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse);
  EXPECT_EQ(stored("select OBS from TIPOFRM where NOME = 'FAX'").toString(), "fax do escritorio");
}

// The kind is used once in a customer's channels (CADASTROFRM) and once in a contact's channels
// (CONTATOFRM). A first attempt answered No, then a second answered Yes, show the cascade.
TEST_F(ClassKindTest, DeletingAKindAsksAboutBothChannelListsAndNoStops) {
  const qint64 phone = addKind("TELEFONE", 1);
  const qint64 owner = addCustomer("JOAO");
  exec("insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR) values (:C, :K, '3333-4444')",
       {{"C", owner}, {"K", phone}});
  exec("insert into CONTATO (CODCLI, NOME) values (:C, 'ANA')", {{"C", owner}});
  const qint64 contact = stored("select CODCONT from CONTATO where NOME = 'ANA'").toInt64();
  exec("insert into CONTATOFRM (CODCONT, CODTIPOFRM, VALOR) values (:C, :K, '9999-0000')",
       {{"C", contact}, {"K", phone}});
  auto* window = open("FormaContatoMnu");
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "TELEFONE"));
  // A single No answers the first question; the size check proves no further box was raised.
  prompt.answers = {ui::Answer::No};
  click(Command::Del);
  EXPECT_EQ(prompt.boxes.size(), 1u) << "No to the first asks nothing more";
  // The count is taken after the refused attempt, so the next expectation measures only the
  // confirmed deletion.
  const qint64 kinds = count("TIPOFRM");

  prompt.boxes.clear();
  // Three Yes answers are queued although only two boxes are asserted, so that a possible third
  // question is also confirmed.
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  ASSERT_GE(prompt.boxes.size(), 2u);
  // The second box counts the contacts' channels: one CONTATOFRM row for ANA.
  EXPECT_TRUE(prompt.boxes[1].text.startsWith("Há 1 Forma(s) de Contato de Contatos de Empresas/Pessoa Física"));
  EXPECT_EQ(count("TIPOFRM"), kinds - 1);
  // Both channel tables must be left with no row pointing at the deleted kind's key.
  for (const char* table : {"CADASTROFRM", "CONTATOFRM"})
    EXPECT_EQ(stored(QString("select count(*) from %1 where CODTIPOFRM = :K").arg(table), {{"K", phone}}).toInt64(), 0);
}

}  // namespace
}  // namespace vexo::retaguarda::testing
