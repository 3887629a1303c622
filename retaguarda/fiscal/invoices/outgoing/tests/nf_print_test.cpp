// The outgoing note on the pre-printed form: the page of a sample note with
// the default layout against a golden page, the layout's switches, the item
// limit and the two questions of the print command.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <memory>
#include <QFile>
#include <QFileInfo>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "shared/config/config_file.h"
#include "shared/log/audit_log.h"
#include "platform/testing/modal_watch.h"
#include "shared/testing/recording_prompt.h"
#include "platform/testing/screenshot.h"
#include "platform/textprint/text_preview.h"

namespace vexo::fiscal {
namespace {

using textprint::Pitch;

NoteItemTexts item(int n) {
  return {QString("78910%1").arg(n),
          QString("Óleo Lubrificante 20W50 %1L").arg(n),
          "27",
          "000",
          "UN",
          QString("%1,00").arg(n),
          "25,000",
          QString("%1,00").arg(25 * n),
          "18",
          "10",
          QString("%1,50").arg(2 * n)};
}

OutgoingNoteTexts sampleNote() {
  OutgoingNoteTexts n;
  n.numNf = "000123";
  n.naturezaOperacao = "Venda de mercadoria adquirida de terceiros a consumidor";  // past the 42 printed
  n.cfop = "5.102";
  n.ieSubstTrib = "";
  n.emissao = QDate(2026, 12, 16);
  n.saida = QDate(2026, 12, 17);
  n.horaSaidaChecked = true;
  n.horaSaida = QTime(14, 30, 5);
  n.nome = "Auto Peças São João Ltda";
  n.cnpjCpf = "12.345.678/0001-95";
  n.endereco = "Rua das Flores, 100";
  n.bairro = "Centro";
  n.cep = "80000-000";
  n.municipio = "Curitiba";
  n.foneFax = "(41) 3333-4444";
  n.uf = "PR";
  n.inscEstadual = "123.45678-90";
  n.vencimento = QDate(2027, 1, 15);
  n.items = {item(1), item(2), item(3)};
  n.desconto = "7";
  n.baseIcms = "150";
  n.valorIcms = "27";
  n.baseIcmsSubst = "0";
  n.valorIcmsSubst = "0";
  n.valorTotalProduto = "150";
  n.valorFrete = "10";
  n.valorSeguro = "5";
  n.outrasDespesas = "2";
  n.valorIpi = "12";
  n.valorTotalNf = "172";
  n.transpNome = "Transportadora Rápida de Cargas e Encomendas do Paraná Sociedade Ltda";  // past the 60
  n.fretePorConta = "[1] - Emitente";
  n.transpPlaca = "ABC-1234";
  n.transpPlacaUf = "PR";
  n.transpCnpjCpf = "98.765.432/0001-10";
  n.transpEndereco = "Av. Brasil, 2000";
  n.transpMunicipio = "Curitiba";
  n.transpUf = "PR";
  n.transpIe = "987.65432-10";
  n.transpQuantidade = "3";
  n.transpEspecie = "Caixa";
  n.transpMarca = "Vexo";
  n.transpNumero = "1";
  n.transpPesoBruto = "12,5";
  n.transpPesoLiquido = "11";
  for (int i = 1; i <= 15; ++i) n.dadosAdicionais << QString("Dados adicionais, linha %1").arg(i);
  return n;
}

QString goldenPath(const QString& name) {
  return qEnvironmentVariable("VEXO_TEST_SOURCE_DIR") + "/retaguarda/fiscal/invoices/outgoing/tests/data/" + name;
}

// The page's texts in the order printed, one a line: "line column style text",
// the style being b (bold) and the size in characters per inch (- for the
// page's default). VEXO_UPDATE_GOLDEN=1 rewrites the golden file instead.
void expectGolden(const textprint::TextDocument& page, const QString& name) {
  QString text;
  for (const textprint::Run& run : page.pages()[0])
    text += QString("%1 %2 %3%4 %5\n")
                .arg(run.line, 3)
                .arg(run.column, 3)
                .arg(run.style.bold ? "b" : " ")
                .arg(run.style.pitch ? QString::number(int(*run.style.pitch)) : QString("-"), 2)
                .arg(run.text);
  QFile file(goldenPath(name));
  if (qEnvironmentVariableIsSet("VEXO_UPDATE_GOLDEN")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  EXPECT_EQ(text.toStdString(), QString::fromUtf8(file.readAll()).toStdString());
}

int lineOf(const textprint::TextDocument& page, const QString& text) {
  for (const auto& run : page.pages()[0])
    if (run.text == text) return run.line;
  return 0;
}

TEST(NfPrint, SampleNoteOnTheDefaultLayout) {
  QStringList refused;
  auto page = outgoingNotePage(sampleNote(), NfLayout(), [&](const QString& m) { refused << m; });
  EXPECT_TRUE(refused.isEmpty());
  EXPECT_EQ(page.setup().lines, 110);
  EXPECT_EQ(page.setup().columns, 140);
  EXPECT_EQ(page.setup().pitch, Pitch::Cpi17);
  EXPECT_EQ(page.setup().linesPerInch, 8);
  // The discount is off by default; the additional data prints 13 + 1 lines of 15.
  expectGolden(page, "nf_default_page.txt");

  const auto& runs = page.pages()[0];
  auto run = [&](const QString& text) {
    for (const auto& r : runs)
      if (r.text == text) return r;
    return textprint::Run{};
  };
  EXPECT_EQ(run("000123").style.pitch, Pitch::Cpi12);
  EXPECT_TRUE(run("000123").style.bold);
  EXPECT_TRUE(run("[X]").style.bold);
  EXPECT_EQ(run("789101").style.pitch, Pitch::Cpi20);
  EXPECT_FALSE(run("172").style.pitch);
}

// Where a run stands on its line, in inches from the left edge of column 1.
std::pair<double, double> extent(const textprint::Run& run, Pitch page) {
  const double column = 1.0 / int(page), character = 1.0 / int(run.style.pitch.value_or(page));
  const double start = (run.column - 1) * column;
  return {start, start + run.text.size() * character};
}

// The runs of one line that share a place on the paper.
QStringList overprints(const textprint::TextDocument& page) {
  QStringList out;
  const auto& runs = page.pages()[0];
  for (std::size_t a = 0; a < runs.size(); ++a)
    for (std::size_t b = a + 1; b < runs.size(); ++b) {
      if (runs[a].line != runs[b].line) continue;
      const auto [a0, a1] = extent(runs[a], page.setup().pitch);
      const auto [b0, b1] = extent(runs[b], page.setup().pitch);
      if (a0 < b1 - 1e-9 && b0 < a1 - 1e-9) out << runs[a].text + " / " + runs[b].text;
    }
  return out;
}

// A note as long as its columns allow, on the default layout: every field
// stays in its own columns, the NCM's eight digits and the amounts' thousands
// included, and the totals print their cents.
TEST(NfPrint, EveryFieldOfTheDefaultLayoutStaysInItsColumnsScreenshot) {
  OutgoingNoteTexts n = sampleNote();
  n.items.assign(3, {"7891000100103", "Óleo Lubrificante 20W50 1L", "27101932", "060", "UN", "1.234,000", "12.345,678",
                     "1.234.567,89", "17,5", "12,5", "154.320,99"});
  QStringList refused;
  const auto page = outgoingNotePage(n, NfLayout(), [&](const QString& m) { refused << m; });
  EXPECT_TRUE(refused.isEmpty()) << refused.join('|').toStdString();
  EXPECT_EQ(overprints(page), QStringList{});
  EXPECT_GT(lineOf(page, "27101932"), 0) << "the NCM whole";
  std::unique_ptr<QDialog> preview(textprint::openTextPreview(page, {}));
  preview->show();
  vexo::testing::checkScreenshot(preview.get(), "nf_print_full_note");  // for a look
}

TEST(NfPrint, TheMoneyOfANotePrintsItsCents) {
  OutgoingNote note;
  note.figures.total = *Decimal::parse("136.7");
  note.figures.products = Decimal::fromInt(1234);
  const OutgoingNoteTexts texts = printedTexts(note);
  EXPECT_EQ(texts.valorTotalNf, "136,70");
  EXPECT_EQ(texts.valorTotalProduto, "1.234,00");
  EXPECT_EQ(texts.valorFrete, "0,00") << "a figure never given";
}

// The printing's texts come from the typed note, as the window's fields show them.
TEST(NfPrint, ThePrintedTextsOfATypedNote) {
  const auto dec = [](const char* text) { return *Decimal::parse(text); };
  OutgoingNote n;
  n.header = {{"NUM_NF", "000010"},
              {"CFOP", 5102},
              {"DATAHORA_EMISSAO", QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
              {"DATAHORA_SAIDA", QDateTime(QDate(2024, 3, 6), QTime(8, 30))},
              {"VALOR_TOTALNF", dec("45")},
              {"VALOR_FRETE", dec("12.300")},
              {"TRANSP_FRETE_CONTA", "[1] - Emitente"},
              {"DADOS_ADICIONAIS", "Produto perigoso\r\nEntregar pela manhã"}};
  n.exitTimeSet = false;
  auto item = [&](const char* reference, const char* quantity, const char* price, const char* subtotal) {
    NoteItem i;
    i.reference = reference;
    i.quantity = dec(quantity);
    i.unitPrice = dec(price);
    i.subtotal = dec(subtotal);
    return i;
  };
  NoteItem oil = item("7891", "2.5", "10", "25");
  oil.icmsRate = dec("17");
  n.items.addOnTop(item("7892", "1", "20", "20"));
  n.items.addOnTop(oil);
  const OutgoingNoteTexts t = printedTexts(n);
  EXPECT_EQ(t.numNf, "000010");
  EXPECT_EQ(t.cfop, "5102");
  EXPECT_EQ(t.emissao, QDate(2024, 3, 5));
  EXPECT_FALSE(t.horaSaidaChecked);
  EXPECT_EQ(t.horaSaida, QTime(8, 30));
  EXPECT_EQ(t.valorFrete, "12,30") << "money with its cents";
  EXPECT_EQ(t.valorTotalNf, "45,00");
  EXPECT_EQ(t.valorSeguro, "0,00") << "a number the note lacks";
  EXPECT_EQ(t.fretePorConta, "[1] - Emitente");
  EXPECT_EQ(t.dadosAdicionais, (QStringList{"Produto perigoso", "Entregar pela manhã"}));
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(QStringList({t.items[0].reference, t.items[0].quantity, t.items[0].unitPrice, t.items[0].subtotal,
                         t.items[0].icmsRate, t.items[0].ipiRate})
                .join('|'),
            "7891|2,50|10,000|25,00|17|");
}

TEST(NfPrint, SwitchesOfTheLayout) {
  OutgoingNoteTexts note = sampleNote();
  NfLayout layout;
  layout.setChecked("CheckBox62", true);   // discount on
  layout.setChecked("CheckBox7", false);   // customer name off: its column stays, its text goes
  layout.setChecked("CheckBox25", false);  // no outgoing mark at all
  layout.setValue("CurrencyEdit7", 10);    // a lowered maximum cuts the carrier's name
  layout.setValue("CurrencyEdit15", 0);    // the top note number at column 0 is refused and left out
  QStringList refused;
  auto page = outgoingNotePage(note, layout, [&](const QString& m) { refused << m; });

  EXPECT_EQ(refused, QStringList{"RDPRINT: Posição de Impressão inválida, Linha/Coluna devem ser > 0"});
  int numbers = 0;
  for (const auto& r : page.pages()[0]) numbers += r.text == "000123";
  EXPECT_EQ(numbers, 1) << "only the bottom note number";
  EXPECT_EQ(lineOf(page, "Auto Peças São João Ltda"), 0);
  EXPECT_EQ(lineOf(page, "[X]"), 0);
  EXPECT_EQ(lineOf(page, "Transporta"), 52);
  // The discount: on the line after the last item, at the default size, starting 15 columns before its column.
  EXPECT_EQ(lineOf(page, "Desconto (-): 7"), 29);
  EXPECT_EQ(page.pageLines(0)[28].toStdString(), (QString(122 - 15 - 1, ' ') + "Desconto (-): 7").toStdString());

  // An exit time of midnight or an unticked picker prints no time; empty dates print nothing.
  note.horaSaida = QTime(0, 0);
  note.vencimento = {};
  page = outgoingNotePage(note, NfLayout());
  EXPECT_EQ(lineOf(page, "00:00:00"), 0);
  EXPECT_FALSE(page.pageLines(0)[21].contains("/"));
  note.horaSaida = QTime(9, 5);
  note.horaSaidaChecked = false;
  EXPECT_EQ(lineOf(outgoingNotePage(note, NfLayout()), "09:05:00"), 0);
}

// Right alignment on the form's page: a text of n characters ending at column
// C starts at C less round(f × n − 0,49), f being 1 for the page's default size.
TEST(NfPrint, RightAlignmentAtEachSize) {
  struct Case {
    std::optional<Pitch> pitch;
    QString text;
    int start;
  } cases[] = {
      // The form's 17 cpi columns: f is 17 over the text's size.
      {std::nullopt, "172", 97},             // the form's default size: f = 1, 2,51 → 3
      {Pitch::Cpi5, "172", 90},              // f = 17/5: 10,2 - 0,49 = 9,71 → 10
      {Pitch::Cpi10, "172", 95},             // f = 1,7: 5,1 - 0,49 = 4,61 → 5
      {Pitch::Cpi12, "172", 96},             // 4,25 - 0,49 = 3,76 → 4
      {Pitch::Cpi17, "1.234,56", 92},        // f = 1: 7,51 → 8
      {Pitch::Cpi20, "1.234,56", 94},        // 8 × 0,85 - 0,49 = 6,31 → 6
      {Pitch::Cpi20, "7", 99},               // one character: f × n = 0,85 → 1
      {std::nullopt, QString(120, 'x'), 1},  // never before column 1
  };
  for (const Case& c : cases) {
    textprint::TextDocument page(invoicePage({}));
    page.printRight(1, 100, c.text, {false, c.pitch});
    ASSERT_EQ(page.pages()[0].size(), 1u);
    EXPECT_EQ(page.pages()[0][0].column, c.start) << c.text.toStdString() << " " << int(c.pitch.value_or(Pitch(0)));
  }
}

class NfPrintCommand : public ::testing::Test {
 protected:
  testing::ScratchProgramDir dir;
  testing::RecordingPrompt prompt;
  QString printed = dir.text() + "/impressora.prn";

  void SetUp() override {
    setCurrentProgram(retaguarda::program());
    Config(CreateIniFile(retaguarda::program())).writeString("NOTAFISCAL", "Impressora", printed);
  }
  OutgoingNoteTexts noteOf(int items) {
    OutgoingNoteTexts note = sampleNote();
    note.items.clear();
    for (int i = 1; i <= items; ++i) note.items.push_back(item(i));
    return note;
  }
};

TEST_F(NfPrintCommand, FifteenItemsPrintSixteenAreRefusedBeforeTheQuestion) {
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  EXPECT_TRUE(printOutgoingNote(nullptr, noteOf(15), NfLayout(), false));
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[0].text,
            "Imprimir Nota Fiscal?\n\nCertifique-se de ter preenchido todos os campos corretamente.");
  EXPECT_EQ(prompt.boxes[1].text, "A impressão foi feita corretamente?");
  QFile job(printed);
  ASSERT_TRUE(job.open(QIODevice::ReadOnly));
  const QByteArray bytes = job.readAll();
  EXPECT_TRUE(bytes.startsWith("\x1b@"));
  EXPECT_TRUE(bytes.contains("Oleo Lubrificante 20W50 15L")) << "accents taken off";
  job.close();
  QFile::remove(printed);

  prompt.boxes.clear();
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  EXPECT_FALSE(printOutgoingNote(nullptr, noteOf(16), NfLayout(), false));
  ASSERT_EQ(prompt.boxes.size(), 1u);
  EXPECT_EQ(prompt.boxes[0].title, "Atenção!");
  EXPECT_EQ(prompt.boxes[0].icon, ui::Icon::Error);
  EXPECT_TRUE(prompt.boxes[0].text.contains("16")) << prompt.boxes[0].text.toStdString();
  EXPECT_TRUE(prompt.boxes[0].text.contains("15"));
  EXPECT_FALSE(QFile::exists(printed));

  // The page of 15 holds them on lines 26 to 40.
  auto page = outgoingNotePage(noteOf(15), NfLayout());
  EXPECT_EQ(lineOf(page, "789101"), 26);
  EXPECT_EQ(lineOf(page, "7891015"), 40);
}

TEST_F(NfPrintCommand, NoAnswersAndAFailedPrinterConfirmNothing) {
  prompt.answers = {ui::Answer::No};
  EXPECT_FALSE(printOutgoingNote(nullptr, noteOf(3), NfLayout(), false));
  EXPECT_EQ(prompt.boxes.size(), 1u);
  EXPECT_FALSE(QFile::exists(printed));

  prompt.answers = {ui::Answer::Yes, ui::Answer::No};
  EXPECT_FALSE(printOutgoingNote(nullptr, noteOf(3), NfLayout(), false));
  EXPECT_TRUE(QFile::exists(printed));

  // A printer that cannot be reached is said so, and the note is not taken as printed.
  Config(CreateIniFile(retaguarda::program())).writeString("NOTAFISCAL", "Impressora", dir.text() + "/nada/lp0");
  prompt.boxes.clear();
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  EXPECT_FALSE(printOutgoingNote(nullptr, noteOf(3), NfLayout(), false));
  ASSERT_EQ(prompt.boxes.size(), 2u);
  EXPECT_EQ(prompt.boxes[1].title, "Atenção :: Erro");
  EXPECT_TRUE(prompt.boxes[1].text.startsWith("A impressão não chegou à impressora."));
  EXPECT_FALSE(prompt.boxes[1].text.contains("nada/lp0")) << "the device's own answer goes to the log";
  const QString log = dir.read(QFileInfo(auditLogPath(retaguarda::program())).fileName());
  EXPECT_TRUE(log.contains("Erro :: Falha ao imprimir a Nota Fiscal")) << log.toStdString();
  EXPECT_TRUE(log.contains("nada/lp0: ")) << "with the device's own answer";
}

TEST_F(NfPrintCommand, PreviewShowsThePageAndPrintsFromIt) {
  prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
  QString title;
  testing::ModalWatch watch([&](QWidget* modal) {
    title = modal->windowTitle();
    for (auto* b : modal->findChildren<QAbstractButton*>())
      if (b->text() == "&Imprimir") b->click();
    vexo::testing::checkScreenshot(modal, "nf_print_preview");  // for a look
    modal->close();
  });
  EXPECT_TRUE(printOutgoingNote(nullptr, sampleNote(), NfLayout(), true));
  watch.stop();
  EXPECT_EQ(title, "Nota Fiscal 000123");
  EXPECT_TRUE(QFile::exists(printed));
}

// From the preview, a send that failed (or none at all) never asks whether
// the note printed, so it is never marked printed.
TEST_F(NfPrintCommand, APreviewWhoseSendFailedAsksNothingMore) {
  Config(CreateIniFile(retaguarda::program())).writeString("NOTAFISCAL", "Impressora", dir.text() + "/nada/lp0");
  for (bool send : {true, false}) {
    prompt.boxes.clear();
    prompt.answers = {ui::Answer::Yes, ui::Answer::Yes};
    testing::ModalWatch watch([&](QWidget* modal) {
      for (auto* b : modal->findChildren<QAbstractButton*>())
        if (send && b->text() == "&Imprimir") b->click();
      modal->close();
    });
    EXPECT_FALSE(printOutgoingNote(nullptr, sampleNote(), NfLayout(), true)) << send;
    watch.stop();
    QStringList texts;
    for (const auto& box : prompt.boxes) texts << box.text;
    EXPECT_FALSE(texts.contains("A impressão foi feita corretamente?")) << texts.join("|").toStdString();
    EXPECT_EQ(texts.size(), send ? 2 : 1) << texts.join("|").toStdString();
  }
}

}  // namespace
}  // namespace vexo::fiscal
