// The customer window: the document warnings, the duplicate document by its
// digits, the search over companies and contacts, the mandatory fields and
// the deletion's questions with what becomes of the products.
#include "retaguarda/core/registration/cliente_cad.h"
#include "retaguarda/core/registration/contato_cad.h"
#include "retaguarda/core/registration/customer_rules.h"
#include "retaguarda/core/registration/tests/station_fixture.h"
#include "platform/testing/screenshot.h"
#include "shared/testing/wait_for.h"
#include "base/testing/manual_clock.h"
#include "base/text/rtf.h"

#include <QDir>
#include <QTableView>
#include <tuple>

namespace vexo::retaguarda::testing {
namespace {

using data::Command;

// A valid CNPJ and a valid CPF shared by the tests. The invalid cases below differ from them only
// in the last digit.
const QString kValidCnpj = "11.222.333/0001-81";
const QString kValidCpf = "529.982.247-25";

// One case of the parameterised warning test. `name` becomes the test's suffix, and `warnings` is
// the exact expected text, with each warning starting with "\n - ".
struct WarningCase {
  const char* name;
  QString kind, document, registration;
  QString warnings;
};

class DocumentWarningTest : public ::testing::TestWithParam<WarningCase> {};

// Every case is checked with the state fixed at "SP", so the registration rules exercised are that
// state's.
TEST_P(DocumentWarningTest, NamesEachWrongOrMissingDocument) {
  const auto& c = GetParam();
  EXPECT_EQ(documentWarnings(c.kind, c.document, c.registration, "SP"), c.warnings);
}

// "ISENTO" as the state registration raises no warning whether the state is abroad ("EX"), empty
// or "SP". A number is still validated even when the state is "EX".
TEST(DocumentWarningTest, AnExemptCompanyAbroadOrWithoutAStateIsNoWrongRegistration) {
  for (const char* uf : {"EX", "", "SP"}) EXPECT_EQ(documentWarnings(kCompany, kValidCnpj, "ISENTO", uf), "") << uf;
  EXPECT_NE(documentWarnings(kCompany, kValidCnpj, "123", "EX"), "") << "a number abroad is still checked";
}

// In the cases, a company gets one warning each for the CNPJ and the registration, in that order.
// A person gets only the CPF warning ("whatever" as registration goes unchecked). An empty kind
// yields no text even with bad numbers.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DocumentWarningTest,
    ::testing::Values(WarningCase{"CompanyValid", kCompany, kValidCnpj, "ISENTO", ""},
                      WarningCase{
                          "CompanyInvalid", kCompany, "11.222.333/0001-80", "123",
                          "\n - O número de C.N.P.J. - 11.222.333/0001-80 não é um número de C.N.P.J. correto."
                          "\n - O número de Inscrição Estadual - 123 não é um número de Inscrição Estadual correto."},
                      WarningCase{"CompanyEmpty", kCompany, "", "",
                                  "\n - Você não cadastrou o C.N.P.J..\n - Você não cadastrou a Inscrição Estadual."},
                      WarningCase{"PersonValid", kPerson, kValidCpf, "", ""},
                      WarningCase{"PersonInvalid", kPerson, "529.982.247-24", "whatever",
                                  "\n - O número de C.P.F - 529.982.247-24 não é um número de C.P.F correto."},
                      WarningCase{"PersonEmpty", kPerson, "", "", "\n - Você não cadastrou o CPF."},
                      WarningCase{"NoKind", "", "1", "2", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// nextContact adds one month and keeps the time of day, cutting to the month's last day. 31
// January becomes 29 February in a leap year and 28 February otherwise; 15 December rolls into the
// next year's 15 January.
TEST(NextContactTest, IsAMonthLaterCutToTheMonthsLastDay) {
  const QTime at(9, 30);
  EXPECT_EQ(nextContact(QDateTime(QDate(2024, 1, 31), at)), QDateTime(QDate(2024, 2, 29), at));
  EXPECT_EQ(nextContact(QDateTime(QDate(2023, 1, 31), at)), QDateTime(QDate(2023, 2, 28), at));
  EXPECT_EQ(nextContact(QDateTime(QDate(2023, 12, 15), at)), QDateTime(QDate(2024, 1, 15), at));
}

// Only digits survive: dots, slash, hyphen and surrounding blanks are dropped, so the formatted
// CNPJ equals the 14 digits typed bare.
TEST(DocumentDigitsTest, IgnoresThePunctuation) {
  EXPECT_EQ(documentDigits(kValidCnpj), "11222333000181");
  EXPECT_EQ(documentDigits(" 112.223-33 "), "11222333");
}

class CustomerTest : public StationTest {
 protected:
  // Inserts a client row (TIPO 'C', not blocked) and reads its key back by name. The kind defaults
  // to a person and the document to an empty db::Value.
  qint64 addCustomer(const QString& name, const QString& kind = kPerson, const db::Value& document = {}) {
    exec("insert into CADASTRO (NOME, TIPOPESSOA, TIPO, CGCCPF, BLOQUEADO) values (:N, :K, 'C', :D, 0)",
         {{"N", name}, {"K", kind}, {"D", document}});
    return stored("select CODCLI from CADASTRO where NOME = :N", {{"N", name}}).toInt64();
  }
  TClienteCadFrm* openCustomers() { return open<TClienteCadFrm>("CadCliMnu"); }
  // A new row typed as the operator does.
  void typeNew(TClienteCadFrm* window, const QString& name, const QString& kind, const QString& document) {
    // Starts a row through the New command and fills it the way a clerk would. TIPO is always "C";
    // the document is typed only when given, so empty-document tests leave CGCCPF untouched.
    click(Command::New);
    QTest::keyClicks(window->nameEdit(), name);
    pick(window->list("TIPOPESSOA"), kind);
    pick(window->list("TIPO"), "C");
    if (!document.isEmpty()) QTest::keyClicks(window->control("CGCCPF"), document);
  }
};

// A stored CNPJ with punctuation clashes with the same digits typed bare, but only for a company.
// Box 0 is the missing-registration question (answered Yes) and box 1 the duplicate refusal. A
// person with those digits is accepted after the not-a-CPF warning is answered Yes.
TEST_F(CustomerTest, TheSameDocumentWithOtherPunctuationIsADuplicateOnlyForTheSameKind) {
  addCustomer("POSTO CENTRAL", kCompany, kValidCnpj);
  auto* window = openCustomers();
  ASSERT_TRUE(window);
  typeNew(window, "AUTO PECAS", kCompany, "11222333000181");
  prompt.answers = {ui::Answer::Yes};  // the missing state registration
  click(Command::Save);
  ASSERT_EQ(prompt.boxes.size(), 2u) << boxTexts().join("|").toStdString();
  EXPECT_EQ(prompt.boxes[0].text, documentQuestion("\n - Você não cadastrou a Inscrição Estadual."));
  EXPECT_EQ(prompt.boxes[1].text,
            "Já existe uma Pessoa Jurídica já cadastrada com o C.N.P.J - 11222333000181\ncadastrado com o nome: "
            "POSTO CENTRAL\nImpossível inserir C.N.P.J duplicados, verifique e tente novamente...");
  // The refused duplicate keeps the window in Insert with the typed row, and Cancelar below
  // discards it.
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Insert);

  click(Command::Cancelar);
  prompt.boxes.clear();
  typeNew(window, "JOSE", kPerson, "11222333000181");
  prompt.answers = {ui::Answer::Yes};  // not a CPF
  click(Command::Save);
  EXPECT_EQ(stored("select CGCCPF from CADASTRO where NOME = 'JOSE'").toString(), "11222333000181")
      << "another kind's document; stored as typed";
}

// A No to the warning question stops the save with nothing stored. A Yes stores the row even
// though MARIA also has no document, since empty documents are never compared as duplicates.
TEST_F(CustomerTest, NoToTheWarningsStopsTheSaveAndEmptyDocumentsAreNoDuplicates) {
  addCustomer("MARIA");
  auto* window = openCustomers();
  typeNew(window, "JOANA", kPerson, "");
  prompt.answers = {ui::Answer::No};
  click(Command::Save);
  EXPECT_EQ(boxTexts(), QStringList{documentQuestion("\n - Você não cadastrou o CPF.")});
  EXPECT_EQ(stored("select count(*) from CADASTRO where NOME = 'JOANA'").toInt64(), 0);
  prompt.answers = {ui::Answer::Yes};
  click(Command::Save);
  EXPECT_EQ(stored("select count(*) from CADASTRO where NOME = 'JOANA' and TIPO = 'C' and BLOQUEADO = 0").toInt64(), 1);
}

// With only the kind picked, NOME and TIPO are marked and the picked TIPOPESSOA is not. Focus goes
// to the name entry, the first missing field, and no "Erro ::" line is logged.
TEST_F(CustomerTest, TheMissingFieldsAreMarkedAndTheFocusGoesToTheFirst) {
  auto* window = openCustomers();
  click(Command::New);
  pick(window->list("TIPOPESSOA"), kPerson);
  click(Command::Save);
  // last() is used because other boxes may come before the mandatory message.
  EXPECT_EQ(boxTexts().last(), mandatoryMessage());
  EXPECT_TRUE(marked(window->label("NOME")));
  EXPECT_FALSE(marked(window->label("TIPOPESSOA")));
  EXPECT_TRUE(marked(window->label("TIPO")));
  EXPECT_EQ(QApplication::focusWidget(), window->nameEdit());
  EXPECT_FALSE(log().contains("Erro ::"));
}

// 31/02/26 is rejected with only the date box, before any document question. The row stays in
// Insert with focus on the date and nothing stored. Retyping 28/02/26 saves, reading the two-digit
// year 26 as 2026.
TEST_F(CustomerTest, AnInvalidDateStopsTheSaveBeforeAnyQuestion) {
  auto* window = openCustomers();
  typeNew(window, "AUTO PECAS", kCompany, "");
  window->control("DATANASCFUND")->setFocus();
  QTest::keyClicks(window->control("DATANASCFUND"), "31/02/26");
  click(Command::Save);
  QApplication::processEvents();
  EXPECT_EQ(boxTexts(), QStringList{"Digite uma Data valida"}) << "no question stacked over it";
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Insert);
  EXPECT_EQ(QApplication::focusWidget(), window->control("DATANASCFUND"));
  EXPECT_EQ(stored("select count(*) from CADASTRO where NOME = 'AUTO PECAS'").toInt64(), 0);

  prompt.boxes.clear();
  auto* date = qobject_cast<QLineEdit*>(window->control("DATANASCFUND"));
  date->selectAll();
  QTest::keyClicks(date, "28/02/26");
  // One Yes answers the question about the missing CNPJ and registration.
  prompt.answers = {ui::Answer::Yes};  // the missing documents
  click(Command::Save);
  EXPECT_EQ(stored("select DATANASCFUND from CADASTRO where NOME = 'AUTO PECAS'").toDateTime().date(),
            QDate(2026, 2, 28));
}

// Typing arms the search timer rather than searching at once. Return then finds the contact
// GERALDO, moves the dataset to its owner company, emits contactPicked with the contact's key and
// hides the contacts panel.
TEST_F(CustomerTest, AContactFoundByNamePicksItsOwner) {
  addCustomer("POSTO CENTRAL", kCompany);
  const qint64 owner = addCustomer("TRANSPORTES SILVA", kCompany);
  exec("insert into CONTATO (CODCLI, NOME) values (:C, 'GERALDO')", {{"C", owner}});
  auto* window = openCustomers();
  qint64 picked = 0;
  QObject::connect(window, &TClienteCadFrm::contactPicked, [&](qint64 contact) { picked = contact; });
  QTest::keyClicks(window->nameEdit(), "GERAL");
  EXPECT_TRUE(window->searchTimer()->isActive()) << "the search waits for the typing pause";
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  EXPECT_EQ(window->mainDataset()->field("CODCLI").toInt64(), owner);
  EXPECT_EQ(window->nameEdit()->text(), "TRANSPORTES SILVA");
  EXPECT_EQ(picked, stored("select CODCONT from CONTATO where NOME = 'GERALDO'").toInt64());
  EXPECT_FALSE(window->contactsPanel()->isVisible());
}

// A letter in the result list jumps to the first name that begins with it,
// however far down the result it lies.
TEST_F(CustomerTest, ALetterInTheResultsJumpsToTheFirstNameBeyondTheRowsReadSoFar) {
  // Inserts 250 persons in one block: numbers 1–200 are named "AUTO POSTO 001"…"AUTO POSTO 200"
  // and 201–250 "MOTO PECAS 201"…"MOTO PECAS 250", zero-padded to three digits.
  execBlock(
      "execute block as declare i int = 1; begin "
      "while (i <= 250) do begin "
      "insert into CADASTRO (NOME, TIPOPESSOA, TIPO, BLOQUEADO) "
      "values (iif(:i <= 200, 'AUTO POSTO ', 'MOTO PECAS ') || lpad(:i, 3, '0'), 'Física', 'C', 0); "
      "i = i + 1; end end");
  // Mirrors the name search for "TO ": both "AUTO POSTO nnn" and "MOTO PECAS nnn" contain it, so
  // all 250 rows match.
  const QString found = "UPPER(NOME) like '%TO %'";
  // firstM is the smallest matching name starting with M ("MOTO PECAS 201"). rowOfM counts the
  // matching names sorted before it.
  const QString firstM = stored("select min(NOME) from CADASTRO where NOME starting with 'M' and " + found).toString();
  const qint64 rowOfM = stored("select count(*) from CADASTRO where NOME < :M and " + found, {{"M", firstM}}).toInt64();
  // Asserting 200 pins the first M name to result row 200, after every AUTO row, and shows no
  // fixture row also matches the search.
  ASSERT_EQ(rowOfM, 200);

  auto* window = openCustomers();
  QTest::keyClicks(window->nameEdit(), "TO ");
  QTest::keyClick(window->nameEdit(), Qt::Key_Return);
  QTableView* grid = window->companiesGrid();
  ASSERT_EQ(QApplication::focusWidget(), grid) << "several companies found";
  // M jumps down to row 200 and A back to row 0. Shift+M must land on firstM again, since Return
  // then picks it, so the letter jump ignores case.
  QTest::keyClick(grid, Qt::Key_M);
  ASSERT_EQ(grid->currentIndex().row(), rowOfM);
  EXPECT_EQ(grid->currentIndex().siblingAtColumn(0).data().toString(), firstM);
  QTest::keyClick(grid, Qt::Key_A);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  QTest::keyClick(grid, Qt::Key_M, Qt::ShiftModifier);
  QTest::keyClick(grid, Qt::Key_Return);
  // Return in the grid picks the current row: the dataset moves to that customer and the name
  // entry shows its name.
  EXPECT_EQ(window->mainDataset()->field("CODCLI").toInt64(),
            stored("select CODCLI from CADASTRO where NOME = :M", {{"M", firstM}}).toInt64());
  EXPECT_EQ(window->nameEdit()->text(), firstM);
}

// The supplier owns one contact, supplies O2T and FLT, and makes FLT. Four Yes answers confirm
// each question. Afterwards the customer and contact are gone, and both products keep their rows
// with supplier and maker cleared.
TEST_F(CustomerTest, DeletingASupplierAsksEachCountAndFreesItsProducts) {
  const qint64 supplier = addCustomer("DISTRIBUIDORA", kCompany);
  exec("insert into CONTATO (CODCLI, NOME) values (:C, 'ANA')", {{"C", supplier}});
  addProduct("O2T", "OLEO 2T", db::Value(), 0);
  addProduct("FLT", "FILTRO", db::Value(), 0);
  exec("update PRODUTOS set COD_CLI_FORNECEDOR = :C where REFERENCIA = 'O2T'", {{"C", supplier}});
  exec("update PRODUTOS set COD_CLI_FORNECEDOR = :C, COD_CLI_FABRICANTE = :C where REFERENCIA = 'FLT'",
       {{"C", supplier}});
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", supplier));
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Del);
  ASSERT_EQ(prompt.boxes.size(), 4u) << boxTexts().join("|").toStdString();
  EXPECT_EQ(prompt.boxes[0].text,
            "Há 1 Contatos(s) relacionado(s) a Empresa/Pessoa Física - DISTRIBUIDORA\nTodos os Contatos "
            "relacionados serão excluídos...\nTem certeza que deseja excluir?");
  // Box 1 counts 2 products, the supplier column (O2T and FLT); box 2 counts 1, the maker column
  // (FLT only).
  EXPECT_TRUE(prompt.boxes[1].text.startsWith("Há 2 Produto(s) relacionado(s)"));
  EXPECT_TRUE(prompt.boxes[2].text.startsWith("Há 1 Produto(s) relacionado(s)"));
  EXPECT_EQ(stored("select count(*) from CADASTRO where CODCLI = :C", {{"C", supplier}}).toInt64(), 0);
  EXPECT_EQ(count("CONTATO"), 0);
  EXPECT_EQ(stored("select count(*) from PRODUTOS where COD_CLI_FORNECEDOR is null and COD_CLI_FABRICANTE is null "
                   "and REFERENCIA in ('O2T', 'FLT')")
                .toInt64(),
            2);
}

// A name stored longer than the box lets one type (by another program) is
// shown whole, and saving another field of its row keeps its first 49
// characters, as a typed name; typing stays limited to 48.
TEST_F(CustomerTest, ALongStoredNameIsShownWholeAndASaveOfAnotherFieldKeepsIts49Characters) {
  // The 61-character name is inserted directly, past the entry's limit. first49 is its first 49
  // characters, stored as a second row to compare against.
  const QString longName = "TRANSPORTADORA E DISTRIBUIDORA DE COMBUSTIVEIS RIO VERDE LTDA";  // 61 characters
  const QString first49 = "TRANSPORTADORA E DISTRIBUIDORA DE COMBUSTIVEIS RI";
  const qint64 longRow = addCustomer(longName);
  const qint64 row49 = addCustomer(first49);
  auto* window = openCustomers();
  // Each row is shown whole both browsing and editing. Saving after typing only a city must leave
  // both names as first49: the long one cut, the 49-character one unchanged.
  for (const auto& [row, shown] : {std::pair{longRow, longName}, std::pair{row49, first49}}) {
    ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
    EXPECT_EQ(window->nameEdit()->text(), shown) << "browsing";
    click(Command::Alterar);
    EXPECT_EQ(window->nameEdit()->text(), shown) << "editing";
    QTest::keyClicks(window->control("CIDADE"), "RIO VERDE");
    prompt.answers = {ui::Answer::Yes};  // no CPF
    click(Command::Save);
    ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join("|").toStdString();
  }
  EXPECT_EQ(stored("select NOME from CADASTRO where CODCLI = :C", {{"C", longRow}}).toString(), first49);
  EXPECT_EQ(stored("select NOME from CADASTRO where CODCLI = :C", {{"C", row49}}).toString(), first49);

  // The current row is the last one located (row49). Replacing its name by typing the long name
  // stops at 48 characters.
  click(Command::Alterar);
  window->nameEdit()->selectAll();
  QTest::keyClicks(window->nameEdit(), longName);
  EXPECT_EQ(window->nameEdit()->text(), "TRANSPORTADORA E DISTRIBUIDORA DE COMBUSTIVEIS R") << "48 typed at most";
}

// The row with key 0 refuses editing: EditCancel shows the "nothing selected" box and the dataset
// stays in Browse.
TEST_F(CustomerTest, ThePlaceholderRowCannotBeChanged) {
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", qint64(0)));
  window->EditCancel();
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse);
  EXPECT_EQ(boxTexts(), QStringList{"Nenhuma Empresa/Pessoa Física selecionada\nSelecione uma Empresa/Pessoa Física "
                                    "e tente novamente..."});
}

// Choosing UF "EX" ticks both exemptions and disables the registration one. It sets INSCESTRG to
// "ISENTO" and nulls CGCCPF. Switching back to "SP" re-enables the box but leaves it ticked.
TEST_F(CustomerTest, AbroadTicksAndLocksBothExemptions) {
  const qint64 row = addCustomer("IMPORTADORA", kCompany, kValidCnpj);
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
  click(Command::Alterar);
  pick(window->list("UF"), "EX");
  EXPECT_TRUE(window->registrationExempt()->isChecked());
  EXPECT_TRUE(window->documentExempt()->isChecked());
  EXPECT_FALSE(window->registrationExempt()->isEnabled());
  EXPECT_EQ(window->mainDataset()->field("INSCESTRG").toString(), "ISENTO");
  EXPECT_TRUE(window->mainDataset()->field("CGCCPF").isNull());
  pick(window->list("UF"), "SP");
  EXPECT_TRUE(window->registrationExempt()->isEnabled());
  EXPECT_TRUE(window->registrationExempt()->isChecked()) << "unlocked, still ticked";
}

// The manual clock fixes the stamp at 10:30 on 10/02/2031. The first AddNote is refused for lack
// of an attendant. The comment text survives, so the next AddNote adds it, and a second note
// follows.
TEST_F(CustomerTest, AttendanceNotesGoOnTopOfTheHistoryAndProposeTheNextContact) {
  const vexo::testing::ManualClock clock(QDateTime(QDate(2031, 2, 10), QTime(10, 30)));
  exec("insert into VENDEDOR (CODVEND, NOME) values (7, 'CARLOS')");
  const qint64 row = addCustomer("JOSÉ DA SILVA");
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
  click(Command::Alterar);
  // Index 1 is the tab holding the comment entry and the history.
  window->tabs()->setCurrentIndex(1);
  window->commentEdit()->setText("Pediu orçamento & prazo");
  window->AddNote();
  EXPECT_EQ(boxTexts(), QStringList{mandatoryMessage()}) << "no attendant chosen";
  pick(window->list("CODVEND_ULTIMO_CONTATO"), "CARLOS");
  window->AddNote();
  window->commentEdit()->setText("Retornar na sexta");
  window->AddNote();
  // Each note adds a stamp line and a text line, newest first: stamp and text of "Retornar na
  // sexta", then those of the first note.
  const QStringList lines = window->history()->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 4) << window->history()->toPlainText().toStdString();
  EXPECT_EQ(lines[0], "10/02/2031 10:30:00 - Atendente: CARLOS") << "stamped by the station clock";
  EXPECT_EQ(lines[1], "Retornar na sexta");
  EXPECT_EQ(lines[3], "Pediu orçamento & prazo");
  const QDateTime last = window->mainDataset()->field("ULTIMO_CONTATO").toDateTime();
  // The first note set it; the second found a valid date there and kept it.
  EXPECT_EQ(window->mainDataset()->field("PROXIMO_CONTATO").toDateTime().date(), nextContact(last).date());
  // The first note stamped ULTIMO_CONTATO on 10 February, and nextContact gives 10 March.
  EXPECT_EQ(window->mainDataset()->field("PROXIMO_CONTATO").toDateTime().date(), QDate(2031, 3, 10));
  prompt.answers = {ui::Answer::Yes};  // no CPF
  click(Command::Save);
  // The local name `stored` hides the fixture's stored(), hence the explicit this->.
  const auto stored =
      text::readRtf(this->stored("select RELACIONAMENTO from CADASTRO where CODCLI = :C", {{"C", row}}).toString());
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 4);
  // The RTF read back keeps four paragraphs, with stamps in green (0,128,0) and note texts in blue
  // (0,0,255).
  EXPECT_EQ((*stored)[0][0].colour, (text::RtfColour{0, 128, 0}));
  EXPECT_EQ((*stored)[3][0].text, "Pediu orçamento & prazo");
  EXPECT_EQ((*stored)[3][0].colour, (text::RtfColour{0, 0, 255}));
}

// With no attendant registered the note cannot be added: the box says why
// rather than ask for a choice the list cannot offer.
TEST_F(CustomerTest, WithNoAttendantRegisteredAddingANoteSaysWhy) {
  // No VENDEDOR row is inserted, unlike the previous test, and Return in the comment entry is what
  // asks to add the note.
  const qint64 row = addCustomer("JOSÉ DA SILVA");
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
  click(Command::Alterar);
  window->tabs()->setCurrentIndex(1);
  window->commentEdit()->setFocus();
  QTest::keyClicks(window->commentEdit(), "Pediu orcamento");
  QTest::keyClick(window->commentEdit(), Qt::Key_Return);
  ASSERT_EQ(boxTexts().size(), 1);
  EXPECT_TRUE(boxTexts()[0].startsWith("Não há atendentes cadastrados")) << boxTexts()[0].toStdString();
  EXPECT_TRUE(marked(window->label("CODVEND_ULTIMO_CONTATO")));
  EXPECT_TRUE(window->history()->toPlainText().isEmpty());
}

// The name is the search: Esc there hides the results or cancels an edit,
// and never closes the window with what was typed.
TEST_F(CustomerTest, EscInTheNameNeverClosesTheWindow) {
  addCustomer("JOSÉ DA SILVA");
  auto* window = openCustomers();
  // The kind list's tooltip spells out both codes.
  EXPECT_EQ(window->list("TIPO")->toolTip(), "Tipo: C - Cliente  /  F - Fornecedor");
  window->nameEdit()->setFocus();
  // Esc while browsing must leave the window open. Esc after typing in a new row cancels the
  // insert back to Browse and still keeps the window.
  QTest::keyClick(window->nameEdit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(principal->childWindow("CadCliMnu")) << "browsing";
  click(Command::New);
  QTest::keyClicks(window->nameEdit(), "MARIA");
  QTest::keyClick(window->nameEdit(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(principal->childWindow("CadCliMnu")) << "the edit is cancelled, the window stays";
  EXPECT_EQ(window->mainDataset()->state(), data::DatasetState::Browse);
}

// A CEP of eight digits is stored in one form however it was typed.
TEST_F(CustomerTest, APostalCodeOfEightDigitsIsStoredWithItsHyphen) {
  // Eight digits, bare, spaced or hyphenated, end up as "75901-000", both in the entry while
  // typing and in CADASTRO. Four digits are kept as typed.
  const qint64 row = addCustomer("TRANSPORTES SILVA");
  auto* window = openCustomers();
  for (auto [typed, kept] : {std::pair{"75901000", "75901-000"}, std::pair{"75 901 000", "75901-000"},
                             std::pair{"75901-000", "75901-000"}, std::pair{"7590", "7590"}}) {
    ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
    click(Command::Alterar);
    auto* cep = static_cast<QLineEdit*>(window->control("CEP"));
    cep->setFocus();
    cep->selectAll();
    QTest::keyClicks(cep, typed);
    EXPECT_EQ(cep->text(), kept) << typed;
    prompt.answers = {ui::Answer::Yes};  // no CPF
    click(Command::Save);
    EXPECT_EQ(stored("select CEP from CADASTRO where CODCLI = :C", {{"C", row}}).toString(), kept) << typed;
  }
}

// A date typed whole without its slashes is the date it stands for.
TEST_F(CustomerTest, ADateTypedWithoutItsSlashesIsTheDate) {
  // Eight digits read as ddmmyyyy. Six read as ddmmyy, so "020424" is 2 April 2024; Return commits
  // the entry before the save.
  const qint64 row = addCustomer("MARIA");
  auto* window = openCustomers();
  for (auto [typed, day] : {std::pair{"15031980", QDate(1980, 3, 15)}, std::pair{"020424", QDate(2024, 4, 2)}}) {
    ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
    click(Command::Alterar);
    auto* date = static_cast<QLineEdit*>(window->control("DATANASCFUND"));
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, typed);
    QTest::keyClick(date, Qt::Key_Return);
    prompt.answers = {ui::Answer::Yes};  // no CPF
    click(Command::Save);
    EXPECT_EQ(stored("select DATANASCFUND from CADASTRO where CODCLI = :C", {{"C", row}}).toDateTime().date(), day)
        << typed << ": " << boxTexts().join("|").toStdString();
  }
}

// A history that is not RTF is shown as plain text. Saving a change to another field stores it
// back unchanged.
TEST_F(CustomerTest, AHistoryThatIsNotRichTextIsShownAndKept) {
  const qint64 row = addCustomer("MARIA");
  exec("update CADASTRO set RELACIONAMENTO = 'anotações antigas' where CODCLI = :C", {{"C", row}});
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
  EXPECT_EQ(window->history()->toPlainText(), "anotações antigas");
  click(Command::Alterar);
  QTest::keyClicks(window->control("CIDADE"), "GOIANIA");
  prompt.answers = {ui::Answer::Yes};
  click(Command::Save);
  EXPECT_EQ(stored("select RELACIONAMENTO from CADASTRO where CODCLI = :C", {{"C", row}}).toString(),
            "anotações antigas");
}

// A company and its contact take their address alike, by keys: the same
// entries in the same order, and a postal code keeps only digits, "-" and
// blanks.
TEST_F(CustomerTest, ACompanyAndItsContactTakeTheirAddressAlike) {
  // Both windows must take the address in the same order. Focus starts at ENDERECO, and each
  // Return moves to the next entry, ending at the UF list. In the CEP, the dot and the stray "x"
  // are dropped.
  const qint64 company = addCustomer("TRANSPORTES SILVA");
  auto* customers = openCustomers();
  ASSERT_TRUE(customers->mainDataset()->locate("CODCLI", company));
  struct Entry {
    const char* column;
    QString typed, stored;
  } const entries[] = {{"ENDERECO", "RUA 7, 120", "RUA 7, 120"},
                       {"BAIRRO", "CENTRO", "CENTRO"},
                       {"REFERENCIA", "AO LADO DA IGREJA", "AO LADO DA IGREJA"},
                       {"CIDADE", "RIO VERDE", "RIO VERDE"},
                       {"CEP", "75.901-000x", "75901-000"}};
  // Asserting the focus before each entry is what checks the Return order. The lambda then picks
  // GO and saves.
  auto typeAddress = [&](RegistrationWindow* window) {
    for (const Entry& e : entries) {
      ASSERT_EQ(QApplication::focusWidget(), window->control(e.column)) << e.column;
      QTest::keyClicks(QApplication::focusWidget(), e.typed);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_EQ(QApplication::focusWidget(), window->list("UF"));
    pick(window->list("UF"), "GO");
    click(Command::Save);
  };
  // Reads the entries' columns in the same order, plus UF, from the given table for the row with
  // that name.
  auto storedAddress = [&](const QString& table, const QString& name) {
    QStringList address;
    for (const Entry& e : entries)
      address
          << stored("select " + QString(e.column) + " from " + table + " where NOME = :N", {{"N", name}}).toString();
    return address << stored("select UF from " + table + " where NOME = :N", {{"N", name}}).toString();
  };
  QStringList expected;
  for (const Entry& e : entries) expected << e.stored;
  expected << "GO";

  click(Command::Alterar);
  customers->control("ENDERECO")->setFocus();
  typeAddress(customers);
  EXPECT_EQ(storedAddress("CADASTRO", "TRANSPORTES SILVA"), expected);

  // The contacts button opens TContatoCadFrm. The New that follows must start a contact there,
  // since ANA is then read from CONTATO.
  customers->contactsButton()->click();
  QApplication::processEvents();
  auto* contacts = qobject_cast<TContatoCadFrm*>(principal->childWindow("TContatoCadFrm"));
  ASSERT_TRUE(contacts);
  click(Command::New);
  QTest::keyClicks(contacts->textEntry("NOME"), "ANA");
  contacts->control("ENDERECO")->setFocus();
  typeAddress(contacts);
  EXPECT_EQ(storedAddress("CONTATO", "ANA"), expected);
}

// A company's name is labelled "Empresa:" whatever the clerk did last.
TEST_F(CustomerTest, ACompanysNameIsNeverLabelledAsAPersons) {
  // The name label must read "Empresa:" for a company through new, save, edit, cancel and refresh,
  // and "Pessoa Física:" only while a person is current.
  addCustomer("ANA SOUZA", kPerson);
  auto* window = openCustomers();
  const auto nameLabel = [&] { return window->label("NOME")->text(); };
  typeNew(window, "POSTO CENTRAL", kCompany, kValidCnpj);
  EXPECT_EQ(nameLabel(), "Empresa:") << "typing a new company";
  // Three Yes answers cover any questions the save raises, at least the missing state
  // registration.
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes, ui::Answer::Yes};
  click(Command::Save);
  ASSERT_EQ(window->mainDataset()->state(), data::DatasetState::Browse) << boxTexts().join("|").toStdString();
  EXPECT_EQ(nameLabel(), "Empresa:") << "after the save";
  click(Command::Alterar);
  EXPECT_EQ(nameLabel(), "Empresa:") << "changing it";
  click(Command::Cancelar);
  EXPECT_EQ(nameLabel(), "Empresa:") << "after the cancel";
  // After the refresh, events are processed so the label can follow the current row. The assertion
  // confirms that row is still the company.
  click(Command::Atualizar);
  QApplication::processEvents();
  ASSERT_EQ(window->mainDataset()->field("TIPOPESSOA").toString(), kCompany);
  EXPECT_EQ(nameLabel(), "Empresa:") << "after the refresh";
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "ANA SOUZA"));
  QApplication::processEvents();
  EXPECT_EQ(nameLabel(), "Pessoa Física:") << "a person";
  ASSERT_TRUE(window->mainDataset()->locate("NOME", "POSTO CENTRAL"));
  QApplication::processEvents();
  EXPECT_EQ(nameLabel(), "Empresa:") << "back on the company";
}

TEST_F(CustomerTest, Screenshot) {
  const text::RtfColour green{0, 128, 0}, blue{0, 0, 255};
  // Builds one full company for the screenshots. Its RTF history has two notes, each a green stamp
  // and a blue text. It has four channels of kinds 1–4 and one contact with an e-mail channel.
  const QString history =
      text::writeRtf({{{"02/12/2026 09:15:02 - Atendente: CARLOS", green, 10, false}},
                      {{"Pediu cotação de diesel S10 para a frota, 12.000 L/mês.", blue, 10, false}},
                      {{"18/11/2026 16:40:51 - Atendente: CARLOS", green, 10, false}},
                      {{"Reclamou do prazo de entrega da nota fiscal.", blue, 10, false}}});
  exec("insert into VENDEDOR (CODVEND, NOME) values (7, 'CARLOS')");
  exec(
      "insert into CADASTRO (NOME, TIPOPESSOA, TIPO, CGCCPF, INSCESTRG, UF, CIDADE, ENDERECO, BAIRRO, CEP, "
      "BLOQUEADO, RELACIONAMENTO, CODVEND_ULTIMO_CONTATO, ULTIMO_CONTATO, PROXIMO_CONTATO) values "
      "('TRANSPORTADORA RIO VERDE LTDA', 'Jurídica', 'C', '11.222.333/0001-81', 'ISENTO', 'GO', 'RIO VERDE', "
      "'AV. PRESIDENTE VARGAS, 1200', 'CENTRO', '75901-000', 0, :H, 7, '2026-12-02 09:15:02', '2027-01-02')",
      {{"H", history}});
  const qint64 row = stored("select CODCLI from CADASTRO where NOME = 'TRANSPORTADORA RIO VERDE LTDA'").toInt64();
  for (auto [kind, value, obs] :
       {std::tuple{1, "(64) 3621-4400", "Central"}, std::tuple{2, "(64) 9 9988-7766", "Gerente"},
        std::tuple{3, "frota@rioverde.com.br", "Compras"}, std::tuple{4, "www.rioverde.com.br", ""}})
    exec("insert into CADASTROFRM (CODCLI, CODTIPOFRM, VALOR, OBS) values (:C, :K, :V, :O)",
         {{"C", row}, {"K", kind}, {"V", value}, {"O", obs}});
  exec(
      "insert into CONTATO (CODCLI, NOME, CARGO, PROFISSAO, CIDADE, UF) values (:C, 'ANA PAULA MOREIRA', "
      "'COMPRAS', 'ADMINISTRADORA', 'RIO VERDE', 'GO')",
      {{"C", row}});
  // insert…select adds one row per CONTATO row; only ANA exists, so exactly one.
  exec(
      "insert into CONTATOFRM (CODCONT, CODTIPOFRM, VALOR, OBS) select CODCONT, 3, 'ana@rioverde.com.br', "
      "'Pedidos' from CONTATO");
  principal->resize(1280, 860);
  auto* window = openCustomers();
  ASSERT_TRUE(window->mainDataset()->locate("CODCLI", row));
  QApplication::processEvents();
  vexo::testing::checkScreenshot(principal.get(), "TClienteCadFrm");
  // Each channel's phone, e-mail or page reads whole in its column.
  const auto channelsWhole = [&] {
    auto* grid = window->channelPanel()->findChild<QTableView*>("DBGridFormas");
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
      const QString value = grid->model()->index(r, 1).data().toString();
      // Each value's width plus 8 pixels must fit in column 1, so the text reads whole.
      EXPECT_LE(grid->fontMetrics().horizontalAdvance(value) + 8, grid->columnWidth(1)) << value.toStdString();
    }
    // The check returns the main window so the caller can capture it on each back-office screen.
    return principal.get();
  };
  vexo::testing::checkOnBackOfficeScreens(principal.get(), channelsWhole, "TClienteCadFrm");
  window->tabs()->setCurrentIndex(1);
  QApplication::processEvents();
  vexo::testing::checkScreenshot(principal.get(), "TClienteCadFrm-historico");
  window->tabs()->setCurrentIndex(0);
  // The results of a name search lie over the entries, on their own ground.
  window->nameEdit()->setFocus();
  window->nameEdit()->selectAll();
  QTest::keyClicks(window->nameEdit(), "RA");  // the company and its contact
  // The search runs after the typing pause, so the test waits for the results panel to appear.
  ASSERT_TRUE(vexo::testing::waitFor([&] { return window->findChild<QWidget*>("PanelQuery1cad")->isVisible(); }));
  // A panel that fills its own background paints over the entries beneath it.
  EXPECT_TRUE(window->findChild<QWidget*>("PanelQuery1cad")->autoFillBackground());
  vexo::testing::checkOnBackOfficeScreens(
      principal.get(), [&] { return principal.get(); }, "TClienteCadFrm-busca");
  // Esc hides the results before the contacts window is opened.
  QTest::keyClick(window->nameEdit(), Qt::Key_Escape);
  window->contactsButton()->click();
  QApplication::processEvents();
  vexo::testing::checkScreenshot(principal.get(), "TContatoCadFrm");
  // Closes the contacts window's parent frame, then lets the close run before editing resumes.
  principal->childWindow("TContatoCadFrm")->parentWidget()->close();
  QApplication::processEvents();
  click(Command::Alterar);
  // Novo on the channel panel opens a new channel row for the editing screenshot.
  window->channelPanel()->Novo();
  QApplication::processEvents();
  vexo::testing::checkScreenshot(principal.get(), "TClienteCadFrm-editando");
}

}  // namespace
}  // namespace vexo::retaguarda::testing
