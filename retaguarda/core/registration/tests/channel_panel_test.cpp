// The channel panel of the customer and contact windows: its buttons by
// state, the channels of a new customer (written with it, or not at all),
// the action of a channel (the dialer on a modem), and the contact window
// opened from a customer.
#include <QMdiSubWindow>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/cliente_cad.h"
#include "retaguarda/core/registration/contato_cad.h"
#include "retaguarda/core/registration/customer_rules.h"
#include "retaguarda/core/registration/tests/pty_modem.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "shared/config/config_file.h"
#include "shared/testing/wait_for.h"

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

// The seeded kinds, by their names: 1 Telefone (dial), 2 Celular (dial),
// 3 E-mail, 4 Página na Internet, 5 Fax (no action).
constexpr int kTelefone = 1, kFax = 5;

// Seeds customers and channels straight into the database, then drives the customer and contact
// windows and their channel panels.
class ChannelPanelTest : public StationTest {
 protected:
  // Reads the key back by name, so each name must be unique within a test.
  qint64 addCustomer(const QString& name, const QString& kind = kCompany) {
    exec("insert into CADASTRO (NOME, TIPOPESSOA, TIPO, BLOQUEADO) values (:N, :K, 'C', 0)",
         {{"N", name}, {"K", kind}});
    return stored("select CODCLI from CADASTRO where NOME = :N", {{"N", name}}).toInt64();
  }
  void addChannel(qint64 owner, int kind, const QString& value, const QString& table = "CADASTROFRM") {
    // Customer channels live in CADASTROFRM keyed by CODCLI; any other table is taken as the
    // contacts' one, keyed by CODCONT.
    const QString ownerColumn = table == "CADASTROFRM" ? "CODCLI" : "CODCONT";
    exec("insert into " + table + " (" + ownerColumn + ", CODTIPOFRM, VALOR) values (:O, :K, :V)",
         {{"O", owner}, {"K", kind}, {"V", value}});
  }
  TClienteCadFrm* openOn(qint64 customer) {
    auto* window = open<TClienteCadFrm>("CadCliMnu");
    EXPECT_TRUE(window && window->mainDataset()->locate("CODCLI", customer));
    return window;
  }
  // Lists the visible buttons in a fixed order, then the action link as "link:" plus its caption,
  // so whole states compare as one list.
  static QStringList shown(const ChannelPanel* panel) {
    QStringList out;
    for (const char* name : {"NOVO", "SALVAR", "CANCELAR", "ALTERAR", "EXCLUIR"})
      if (!panel->button(name)->isHidden()) out << name;
    if (!panel->actionLink()->isHidden()) out << "link:" + panel->actionLink()->text();
    return out;
  }
  // Types into a cell of the channel grid, as its editor leaves it.
  static void type(ChannelPanel* panel, int column, const QVariant& value) {
    QAbstractItemModel* model = panel->grid()->model();
    ASSERT_TRUE(model->setData(model->index(panel->channels()->currentRow(), column), value, Qt::EditRole));
  }
  // Counts only customer channels; WHERE is pasted into the query as it stands.
  qint64 channelsOf(const QString& where) {
    return stored("select count(*) from CADASTROFRM where " + where).toInt64();
  }
};

// Browsing shows only the action link; editing the customer brings NOVO, ALTERAR and EXCLUIR, and
// a channel being typed shows only SALVAR and CANCELAR. Each channel save or delete is committed
// on the spot, so cancelling the customer afterwards leaves them in place.
TEST_F(ChannelPanelTest, TheButtonsFollowTheStatesAndWritesAreCommittedAtOnce) {
  const qint64 customer = addCustomer("POSTO CENTRAL");
  addChannel(customer, kTelefone, "(62) 3333-4444");
  auto* window = openOn(customer);
  ChannelPanel* panel = window->channelPanel();
  EXPECT_EQ(shown(panel), QStringList{"link:Discar número"}) << "browsing: only the action";

  click(Command::Alterar);
  EXPECT_EQ(shown(panel), (QStringList{"NOVO", "ALTERAR", "EXCLUIR"}));
  panel->Novo();
  EXPECT_EQ(shown(panel), (QStringList{"SALVAR", "CANCELAR"}));
  // Kinds are ordered by name, so Celular comes before Fax, Página and Telefone even though
  // Telefone is kind 1.
  EXPECT_EQ(panel->channels()->field("CODTIPOFRM").toInt(), 2) << "the first kind by name, Celular";
  panel->Salvar();
  EXPECT_TRUE(panel->channels()->isEditing()) << "no value: nothing saved, nothing said";
  EXPECT_TRUE(boxTexts().isEmpty());
  type(panel, 1, "(62) 9 8888-7777");
  panel->Salvar();
  EXPECT_EQ(shown(panel), (QStringList{"NOVO", "ALTERAR", "EXCLUIR"}));
  EXPECT_EQ(channelsOf("VALOR = '(62) 9 8888-7777'"), 1) << "written while the customer is still edited";

  ASSERT_TRUE(panel->channels()->locate("VALOR", "(62) 3333-4444"));
  prompt.answers = {ui::Answer::Yes};
  panel->Excluir();
  // The question quotes the kind's name and the value, set off by spaces inside double quotes.
  EXPECT_EQ(boxTexts(),
            QStringList{"Tem certeza que deseja excluir a Forma de Contato?\n\n\" Telefone - (62) 3333-4444 \""});
  EXPECT_EQ(channelsOf("VALOR = '(62) 3333-4444'"), 0) << "deleted and committed at once";

  click(Command::Cancelar);
  EXPECT_EQ(channelsOf("CODCLI = " + QString::number(customer)), 1)
      << "the customer's cancel keeps what the channel buttons wrote";
  EXPECT_EQ(shown(panel), QStringList{"link:Discar número"});
}

// A new customer has no key in the database yet, so its channels wait: cancelling drops them, and
// saving writes them under the key the customer actually received.
TEST_F(ChannelPanelTest, TheChannelsOfANewCustomerAreStoredWithItsKeyOrNotAtAll) {
  auto* window = open<TClienteCadFrm>("CadCliMnu");
  ChannelPanel* panel = window->channelPanel();
  auto typeCustomer = [&](const QString& name) {
    click(Command::New);
    QTest::keyClicks(window->nameEdit(), name);
    pick(window->list("TIPOPESSOA"), kCompany);
    pick(window->list("TIPO"), "C");
    panel->Novo();
    type(panel, 1, "contato@" + name.toLower() + ".com.br");
    type(panel, 2, "comercial");
    panel->Salvar();
  };
  typeCustomer("CANCELADO");
  EXPECT_EQ(channelsOf("1 = 1"), 0) << "waits for the customer";
  click(Command::Cancelar);
  EXPECT_EQ(channelsOf("1 = 1"), 0);
  EXPECT_EQ(panel->channels()->fetchedRowCount(), 0);

  typeCustomer("GUARDADO");
  // The key shown before the save; the saved customer must not end up under it once another insert
  // has used it.
  const qint64 previewed = window->mainDataset()->keyValue().toInt64();
  panel->Novo();
  type(panel, 1, "(11) 5555-0101");    // still being typed when the customer is saved
  addCustomer("OUTRA ESTACAO");        // takes the previewed key
  prompt.answers = {ui::Answer::Yes};  // the missing documents
  click(Command::Save);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join("|").toStdString();
  const qint64 key = stored("select CODCLI from CADASTRO where NOME = 'GUARDADO'").toInt64();
  EXPECT_NE(key, previewed);
  // Both the saved channel and the one still in its editor are written with the customer.
  EXPECT_EQ(channelsOf("CODCLI = " + QString::number(key)), 2);
  EXPECT_EQ(channelsOf("1 = 1"), 2) << "none under the previewed key";
}

// Fax has no action: its link is hidden and Enter only says so. For a telephone, the program's ini
// points the dialer at a pseudo-terminal and sets its start string; Enter sends that string, then
// ATDT with only the number's digits and a trailing semicolon, and finally ATH.
TEST_F(ChannelPanelTest, EnterRunsTheChannelsActionAndATelephoneIsDialledOnTheModem) {
  const qint64 customer = addCustomer("POSTO CENTRAL");
  addChannel(customer, kFax, "(62) 3333-0000");
  addChannel(customer, kTelefone, "(62) 3333-4444");
  PtyModem modem;
  Config config(CreateIniFile(retaguarda::program()));
  config.writeString("Discador", "COM", QString::fromStdString(modem.path()));
  config.writeString("Discador", "ModemStartString1", "ATZ");
  auto* window = openOn(customer);
  ChannelPanel* panel = window->channelPanel();
  ASSERT_TRUE(panel->channels()->locate("CODTIPOFRM", kFax));
  EXPECT_TRUE(panel->actionLink()->isHidden());
  QTest::keyClick(panel->grid(), Qt::Key_Return);
  EXPECT_EQ(boxTexts(), QStringList{"Não há Ação associada a este Tipo de Forma de Contato."});

  prompt.boxes.clear();
  ASSERT_TRUE(panel->channels()->locate("CODTIPOFRM", kTelefone));
  EXPECT_EQ(panel->actionLink()->text(), "Discar número");
  QTest::keyClick(panel->grid(), Qt::Key_Return);
  EXPECT_EQ(boxTexts(), QStringList{"Número (62) 3333-4444 discado.\nTire o fone do gancho e clique em OK."});
  // The commands reach the pseudo-terminal outside the test's own flow, so the test polls until
  // the third one is there.
  ASSERT_TRUE(vexo::testing::waitFor([&] { return modem.commands().size() >= 3; })) << "the hang-up";
  EXPECT_EQ(modem.commands(), (QStringList{"ATZ", "ATDT6233334444;", "ATH"}));
}

// The contact window opened from a customer disables that customer's window until closed, shows
// the customer's name, and takes its captions from the customer's TIPOPESSOA: Contato and Cargo
// for a company, Dependente and Relação for a person. A CPF already on another contact is refused
// even when typed without punctuation; an empty CPF skips the check.
TEST_F(ChannelPanelTest, TheContactWindowOpensFromTheCustomerWithTheKindsCaptions) {
  const qint64 company = addCustomer("TRANSPORTES SILVA");
  exec("insert into CONTATO (CODCLI, NOME, CARGO, CGCCPF) values (:C, 'ANA', 'COMPRAS', '529.982.247-25')",
       {{"C", company}});
  // Contact channels go to CONTATOFRM under the contact's CODCONT; kind 3 is E-mail.
  addChannel(stored("select CODCONT from CONTATO where NOME = 'ANA'").toInt64(), 3, "ana@silva.com.br", "CONTATOFRM");
  auto* customers = openOn(company);
  EXPECT_EQ(customers->contactList()->currentText(), "ANA");
  customers->contactsButton()->click();
  QApplication::processEvents();
  auto* contacts = qobject_cast<TContatoCadFrm*>(principal->childWindow("TContatoCadFrm"));
  ASSERT_TRUE(contacts);
  EXPECT_FALSE(customers->parentWidget()->isEnabled()) << "the customer window waits";
  EXPECT_EQ(contacts->label("NOME")->text(), "Contato:");
  EXPECT_EQ(contacts->label("CARGO")->text(), "Cargo:");
  EXPECT_EQ(contacts->ownerName(0)->text(), "TRANSPORTES SILVA");
  EXPECT_EQ(contacts->ownerName(1)->text(), "TRANSPORTES SILVA");
  EXPECT_EQ(contacts->channelPanel()->channels()->fetchedRowCount(), 1);
  EXPECT_EQ(contacts->channelPanel()->actionLink()->text(), "Enviar e-mail");

  click(Command::New);
  EXPECT_LT(contacts->tabs()->indexOf(contacts->allPage()), 0) << "no page of all while one is edited";
  QTest::keyClicks(contacts->textEntry("NOME"), "BRUNO");
  QTest::keyClicks(contacts->textEntry("CGCCPF"), "52998224725");  // ANA's, without its punctuation
  ChannelPanel* panel = contacts->channelPanel();
  panel->Novo();
  EXPECT_TRUE(panel->channels()->field("CODTIPOFRM").isNull()) << "the contact's NOVO leaves the kind empty";
  // Unlike the customer's, the contact's NOVO picks no kind, so column 0, the kind, is typed by
  // hand.
  type(panel, 0, qlonglong(kTelefone));
  type(panel, 1, "(62) 9 7777-6666");
  panel->Salvar();
  click(Command::Save);
  EXPECT_EQ(boxTexts().last(),
            "Já existe um Contato já cadastrada com o C.P.F - 52998224725\ncadastrado com o nome: ANA\nImpossível "
            "inserir C.P.F duplicados, verifique e tente novamente...");
  contacts->textEntry("CGCCPF")->clear();
  prompt.boxes.clear();
  click(Command::Save);
  EXPECT_TRUE(prompt.boxes.empty()) << "a contact without a CPF is asked nothing: "
                                    << boxTexts().join("|").toStdString();
  ASSERT_EQ(contacts->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join("|").toStdString();
  // The page of all returns once the contact is saved.
  EXPECT_GE(contacts->tabs()->indexOf(contacts->allPage()), 0);
  const qint64 bruno =
      stored("select CODCONT from CONTATO where NOME = 'BRUNO' and CODCLI = :C", {{"C", company}}).toInt64();
  EXPECT_EQ(stored("select VALOR from CONTATOFRM where CODCONT = :C", {{"C", bruno}}).toString(), "(62) 9 7777-6666");

  // Closing the subwindow may only post its deletion; flushing the deferred deletes lets that run
  // before the customer window is checked.
  qobject_cast<QMdiSubWindow*>(contacts->parentWidget())->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(customers->parentWidget()->isEnabled());
  EXPECT_EQ(customers->mainDataset()->field("CODCLI").toInt64(), company) << "its datasets stay open";

  const qint64 person = addCustomer("MARIA", kPerson);
  // MARIA was inserted behind the window's back; Atualizar refetches so locate can find her.
  click(Command::Atualizar);
  ASSERT_TRUE(customers->mainDataset()->locate("CODCLI", person));
  customers->contactsButton()->click();
  QApplication::processEvents();
  contacts = qobject_cast<TContatoCadFrm*>(principal->childWindow("TContatoCadFrm"));
  ASSERT_TRUE(contacts);
  // Same window class, now opened for a person, hence the other captions and tab text.
  EXPECT_EQ(contacts->label("NOME")->text(), "Dependente:");
  EXPECT_EQ(contacts->label("CARGO")->text(), "Relação:");
  EXPECT_EQ(contacts->tabs()->tabText(0), " Dependente ");
}

}  // namespace
}  // namespace vexo::retaguarda::testing
