/*
 * Turns an outgoing note into a text page for the pre-printed form and sends it to the invoice
 * printer. printedTexts reads the note's stored values into display texts. outgoingNotePage lays
 * those texts out by walking two static tables, noteFields and itemFields, in page order: head
 * fields, item rows and discount, foot fields, memo, then bottom fields. layoutSamplePage makes
 * the same walk with each table row's sample text in place of the note's value. printOutgoingNote
 * checks the item limit, asks for confirmation, builds and prints the page (optionally through a
 * preview), and finally asks whether the print came out right. Every control name in the tables is
 * looked up in NfLayout, which throws std::invalid_argument for a name it does not know.
 */
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"

#include "platform/textprint/text_job.h"
#include "platform/textprint/text_preview.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/config/config_file.h"
#include "shared/program.h"
#include "base/text/format.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"

namespace vexo::fiscal {

namespace {

using textprint::Pitch;
using textprint::Style;
using textprint::TextDocument;
using Note = OutgoingNoteTexts;
using Item = NoteItemTexts;

// The note number prints at 12 characters per inch, wider than the page's 17, so it stands out on
// the form.
const Style kNumberStyle = textprint::sized(Pitch::Cpi12, true);
const Style kMarkStyle = textprint::bold();
// Item rows print at 20 characters per inch, narrower than the page's 17, so more item columns fit
// across the form.
const Style kItemStyle = textprint::sized(Pitch::Cpi20);

// Left fields go through TextDocument::print and Right fields through printRight, both at the
// layout's column.
enum class Side { Left, Right };
// Where a field stands in the printing order: before the items, after them, or last.
enum class PageArea { Head, Foot, Bottom };

// A field of the note at its own line, printed when its check box is on.
struct NoteField {
  // Decides which of the three printFields passes prints this field; within one pass the table's
  // order is the printing order.
  PageArea area;
  const char* checkBox;
  // The line and column fields are number box names, not positions; the positions are read from
  // the NfLayout at print time.
  const char* line;
  const char* column;
  Side align;
  QString (*text)(const Note&);  // empty for a date not filled: nothing printed
  const char* sample;            // what the layout's preview shows there
  const char* cut = nullptr;     // the box of the most characters printed
  Style style = {};
  // When a real note is printed and its text is empty, the field is skipped instead of placing an
  // empty string; the sample page ignores this flag.
  bool onlyWhenFilled = false;
};

// An item field, on the item's line at 20 characters per inch.
struct ItemField {
  const char* checkBox;
  const char* column;
  Side align;
  // Pointer to the NoteItemTexts member to print; printItem reads it with (*item).*text.
  QString Item::*text;
  const char* sample;
};

// An invalid (null or default) date becomes an empty string, which drops the field wherever
// onlyWhenFilled is set.
QString dateText(const QDate& date) { return date.isValid() ? text::formatDate(date) : QString(); }

// The exit time prints only when the picker is ticked and holds a valid time other than 00:00, so
// midnight counts as not set.
QString exitTime(const Note& n) {
  if (!n.horaSaidaChecked || !n.horaSaida.isValid() || n.horaSaida == QTime(0, 0)) return {};
  return text::formatTime(n.horaSaida);
}

// Keeps only the bracketed code of the combo's text, so "[2] - Destinatário" prints "[2]"; any
// other text gives an empty string, which still prints because this row has no onlyWhenFilled.
QString freightMark(const Note& n) {
  if (n.fretePorConta.startsWith(QStringLiteral("[1]"))) return QStringLiteral("[1]");
  if (n.fretePorConta.startsWith(QStringLiteral("[2]"))) return QStringLiteral("[2]");
  return {};
}

// Short aliases that keep each table row compact.
constexpr Side Le = Side::Left, Ri = Side::Right;

// Every field but the items and the additional data, in the printing's order.
const std::vector<NoteField>& noteFields() {
  // Built once, on the first call; the order of entries inside each PageArea is the order in which
  // their texts go onto the page.
  static const std::vector<NoteField> fields = {
      {PageArea::Head, "CheckBox1", "CurrencyEdit16", "CurrencyEdit15", Le, [](const Note& n) { return n.numNf; },
       "Nº da Nota", nullptr, kNumberStyle},
      {PageArea::Head, "CheckBox25", "CurrencyEdit81", "CurrencyEdit82", Le,
       [](const Note&) { return QStringLiteral("[X]"); }, "[X]", nullptr, kMarkStyle},
      {PageArea::Head, "CheckBox4", "CurrencyEdit22", "CurrencyEdit23", Le,
       [](const Note& n) { return n.naturezaOperacao; }, "Natureza da Operação", "CurrencyEdit21"},
      {PageArea::Head, "CheckBox5", "CurrencyEdit25", "CurrencyEdit26", Le, [](const Note& n) { return n.cfop; },
       "CFOP"},
      {PageArea::Head, "CheckBox6", "CurrencyEdit28", "CurrencyEdit29", Le, [](const Note& n) { return n.ieSubstTrib; },
       "Inscrição Estadual"},
      {PageArea::Head,
       "CheckBox2",
       "CurrencyEdit19",
       "CurrencyEdit20",
       Le,
       [](const Note& n) { return dateText(n.emissao); },
       "Data Emissão",
       nullptr,
       {},
       true},
      {PageArea::Head,
       "CheckBox52",
       "CurrencyEdit150",
       "CurrencyEdit152",
       Le,
       [](const Note& n) { return dateText(n.saida); },
       "Data Saida/Entrada",
       nullptr,
       {},
       true},
      {PageArea::Head,
       "CheckBox63",
       "CurrencyEdit161",
       "CurrencyEdit164",
       Le,
       exitTime,
       "Hora Saida/Entrada",
       nullptr,
       {},
       true},
      {PageArea::Head, "CheckBox7", "CurrencyEdit31", "CurrencyEdit30", Le, [](const Note& n) { return n.nome; },
       "Nome/Razao Soc."},
      {PageArea::Head, "CheckBox8", "CurrencyEdit34", "CurrencyEdit33", Le, [](const Note& n) { return n.cnpjCpf; },
       "CNPJ/CPF"},
      {PageArea::Head, "CheckBox12", "CurrencyEdit37", "CurrencyEdit36", Le, [](const Note& n) { return n.endereco; },
       "Endereço"},
      {PageArea::Head, "CheckBox11", "CurrencyEdit40", "CurrencyEdit39", Le, [](const Note& n) { return n.bairro; },
       "Bairro/Distrito"},
      {PageArea::Head, "CheckBox13", "CurrencyEdit43", "CurrencyEdit42", Le, [](const Note& n) { return n.cep; },
       "Cep"},
      {PageArea::Head, "CheckBox9", "CurrencyEdit46", "CurrencyEdit47", Le, [](const Note& n) { return n.municipio; },
       "Municipio"},
      {PageArea::Head, "CheckBox10", "CurrencyEdit49", "CurrencyEdit50", Le, [](const Note& n) { return n.foneFax; },
       "Fone/Fax"},
      {PageArea::Head,
       "CheckBox67",
       "CurrencyEdit176",
       "CurrencyEdit177",
       Le,
       [](const Note& n) { return dateText(n.vencimento); },
       "Vencimento",
       nullptr,
       {},
       true},
      {PageArea::Head, "CheckBox15", "CurrencyEdit55", "CurrencyEdit54", Le, [](const Note& n) { return n.uf; }, "UF"},
      {PageArea::Head, "CheckBox14", "CurrencyEdit52", "CurrencyEdit53", Le,
       [](const Note& n) { return n.inscEstadual; }, "Insc.Est."},
      // Taxes and totals.
      {PageArea::Foot, "CheckBox27", "CurrencyEdit86", "CurrencyEdit87", Ri, [](const Note& n) { return n.baseIcms; },
       "Base ICMS"},
      {PageArea::Foot, "CheckBox28", "CurrencyEdit14", "CurrencyEdit88", Ri, [](const Note& n) { return n.valorIcms; },
       "Valor ICMS"},
      {PageArea::Foot, "CheckBox29", "CurrencyEdit90", "CurrencyEdit91", Ri,
       [](const Note& n) { return n.baseIcmsSubst; }, "Base ICMS Subst."},
      {PageArea::Foot, "CheckBox30", "CurrencyEdit92", "CurrencyEdit93", Ri,
       [](const Note& n) { return n.valorIcmsSubst; }, "Valor ICMS Subst."},
      {PageArea::Foot, "CheckBox31", "CurrencyEdit6", "CurrencyEdit94", Ri,
       [](const Note& n) { return n.valorTotalProduto; }, "Total Produtos"},
      {PageArea::Foot, "CheckBox32", "CurrencyEdit96", "CurrencyEdit97", Ri, [](const Note& n) { return n.valorFrete; },
       "Valor Frete"},
      {PageArea::Foot, "CheckBox33", "CurrencyEdit99", "CurrencyEdit100", Ri,
       [](const Note& n) { return n.valorSeguro; }, "Valor Seguro"},
      {PageArea::Foot, "CheckBox34", "CurrencyEdit102", "CurrencyEdit103", Ri,
       [](const Note& n) { return n.outrasDespesas; }, "Outras Despesas"},
      {PageArea::Foot, "CheckBox35", "CurrencyEdit10", "CurrencyEdit11", Ri, [](const Note& n) { return n.valorIpi; },
       "Valor IPI"},
      {PageArea::Foot, "CheckBox36", "CurrencyEdit105", "CurrencyEdit106", Ri,
       [](const Note& n) { return n.valorTotalNf; }, "Total Nota"},
      // The carrier and the goods carried.
      {PageArea::Foot, "CheckBox37", "CurrencyEdit9", "CurrencyEdit107", Le, [](const Note& n) { return n.transpNome; },
       "Nome/Rz. Social", "CurrencyEdit7"},
      {PageArea::Foot, "CheckBox38", "CurrencyEdit109", "CurrencyEdit110", Le, freightMark, "[1]"},
      {PageArea::Foot, "CheckBox39", "CurrencyEdit112", "CurrencyEdit113", Le,
       [](const Note& n) { return n.transpPlaca; }, "Placa", "CurrencyEdit111"},
      {PageArea::Foot, "CheckBox40", "CurrencyEdit115", "CurrencyEdit116", Le,
       [](const Note& n) { return n.transpPlacaUf; }, "UF"},
      {PageArea::Foot, "CheckBox41", "CurrencyEdit118", "CurrencyEdit119", Le,
       [](const Note& n) { return n.transpCnpjCpf; }, "CNPJ/CPF", "CurrencyEdit117"},
      {PageArea::Foot, "CheckBox42", "CurrencyEdit121", "CurrencyEdit122", Le,
       [](const Note& n) { return n.transpEndereco; }, "Endereco", "CurrencyEdit120"},
      {PageArea::Foot, "CheckBox43", "CurrencyEdit124", "CurrencyEdit125", Le,
       [](const Note& n) { return n.transpMunicipio; }, "Municipio", "CurrencyEdit123"},
      {PageArea::Foot, "CheckBox44", "CurrencyEdit127", "CurrencyEdit128", Le, [](const Note& n) { return n.transpUf; },
       "UF"},
      {PageArea::Foot, "CheckBox45", "CurrencyEdit130", "CurrencyEdit131", Le, [](const Note& n) { return n.transpIe; },
       "Ins. Est.", "CurrencyEdit129"},
      {PageArea::Foot, "CheckBox46", "CurrencyEdit133", "CurrencyEdit134", Ri,
       [](const Note& n) { return n.transpQuantidade; }, "Quantidade"},
      {PageArea::Foot, "CheckBox47", "CurrencyEdit136", "CurrencyEdit137", Le,
       [](const Note& n) { return n.transpEspecie; }, "Especie", "CurrencyEdit135"},
      {PageArea::Foot, "CheckBox48", "CurrencyEdit139", "CurrencyEdit140", Le,
       [](const Note& n) { return n.transpMarca; }, "Marca", "CurrencyEdit138"},
      {PageArea::Foot, "CheckBox49", "CurrencyEdit142", "CurrencyEdit143", Ri,
       [](const Note& n) { return n.transpNumero; }, "Numero"},
      {PageArea::Foot, "CheckBox50", "CurrencyEdit145", "CurrencyEdit146", Ri,
       [](const Note& n) { return n.transpPesoBruto; }, "Peso Bruto"},
      {PageArea::Foot, "CheckBox51", "CurrencyEdit148", "CurrencyEdit149", Ri,
       [](const Note& n) { return n.transpPesoLiquido; }, "Peso Liquido"},
      // The note number again, at the foot of the form.
      {PageArea::Bottom, "CheckBox68", "CurrencyEdit181", "CurrencyEdit180", Le, [](const Note& n) { return n.numNf; },
       "Nº da Nota", nullptr, kNumberStyle},
  };
  return fields;
}

const std::vector<ItemField>& itemFields() {
  // Item fields carry only a column; the line comes from the item's index in outgoingNotePage, so
  // every enabled field of one item shares a line.
  static const std::vector<ItemField> fields = {
      {"CheckBox54", "CurrencyEdit162", Le, &Item::reference, "Referencia"},
      {"CheckBox56", "CurrencyEdit165", Le, &Item::product, "Descricao"},
      {"CheckBox59", "CurrencyEdit199", Ri, &Item::ncm, "CT"},
      {"CheckBox60", "CurrencyEdit203", Ri, &Item::sitTrib, "ST"},
      {"CheckBox3", "CurrencyEdit155", Ri, &Item::unit, "Und"},
      {"CheckBox55", "CurrencyEdit189", Ri, &Item::quantity, "Quantidade"},
      {"CheckBox57", "CurrencyEdit194", Ri, &Item::unitPrice, "Prç. Venda"},
      {"CheckBox58", "CurrencyEdit168", Ri, &Item::subtotal, "SubTotal"},
      {"CheckBox61", "CurrencyEdit207", Ri, &Item::icmsRate, "ICMS"},
      {"CheckBox64", "CurrencyEdit175", Ri, &Item::ipiRate, "IPI"},
      {"CheckBox66", "CurrencyEdit171", Ri, &Item::ipiValue, "Valor IPI"},
  };
  return fields;
}

// The form's fixed places, read from the layout.
constexpr const char* kFirstItemLine = "CurrencyEdit151";
// The same box is both the most item rows printed and the threshold at which itemLimitRefusal
// refuses the note.
constexpr const char* kItemLimit = "CurrencyEdit200";
// The discount prints on the line just after the last item row, right-aligned at kDiscountColumn.
constexpr const char* kDiscount = "CheckBox62";
constexpr const char* kDiscountColumn = "CurrencyEdit186";
constexpr const char* kMemoColumn = "CurrencyEdit158";
constexpr const char* kMemoLine = "CurrencyEdit157";
// The memo prints one line more than this value, so a value of 0 still allows one line.
constexpr const char* kMemoMaxLines = "CurrencyEdit159";

// Dispatches on alignment only; the same text, line and style reach either print or printRight.
void place(TextDocument& page, Side align, int line, int column, const QString& text, Style style) {
  if (align == Side::Left) page.print(line, column, text, style);
  else page.printRight(line, column, text, style);
}

// The fields of one area of the page that the layout switches on, with their texts (or samples).
void printFields(TextDocument& page, const NfLayout& layout, PageArea area, const Note* note) {
  // With a note, the text is cut to the cut box's value (a cut box of 30 on a 45-character name
  // prints the first 30); samples are never cut.
  for (const NoteField& f : noteFields()) {
    if (f.area != area || !layout.checked(f.checkBox)) continue;
    QString text = note ? f.text(*note) : QString::fromUtf8(f.sample);
    // This check must come before the cut so an empty dated field is dropped rather than printed
    // as empty.
    if (note && f.onlyWhenFilled && text.isEmpty()) continue;
    if (note && f.cut) text = text.left(layout.value(f.cut));
    place(page, f.align, layout.value(f.line), layout.value(f.column), text, f.style);
  }
}

// Right-aligned texts are trimmed so padding spaces do not push their right edge left; samples go
// through the same trim.
void printItem(TextDocument& page, const NfLayout& layout, int line, const Item* item) {
  for (const ItemField& f : itemFields()) {
    if (!layout.checked(f.checkBox)) continue;
    QString text = item ? (*item).*f.text : QString::fromUtf8(f.sample);
    if (f.align == Side::Right) text = text.trimmed();
    place(page, f.align, line, layout.value(f.column), text, kItemStyle);
  }
}

// The additional data prints whatever its check box says: one line more than its maximum of lines.
void printMemo(TextDocument& page, const NfLayout& layout, const QStringList& lines) {
  // For example, with a maximum of 4 and 7 memo lines, 5 lines print at lines memoLine to
  // memoLine+4; an empty list prints nothing.
  const int count = std::min<qsizetype>(layout.value(kMemoMaxLines) + 1, lines.size());
  for (int i = 0; i < count; ++i) page.print(layout.value(kMemoLine) + i, layout.value(kMemoColumn), lines[i]);
}

}  // namespace

// Four helpers map a column name to a text: shown gives an empty string for null, amount and money
// format a default Decimal for null, and day gives an invalid date for null.
OutgoingNoteTexts printedTexts(const OutgoingNote& note) {
  auto shown = [&](const char* column) {
    const db::Value value = note.value(column);
    return value.isNull() ? QString() : value.toString();
  };
  auto amount = [&](const char* column) {
    const db::Value value = note.value(column);
    return text::formatGeneral(value.isNull() ? Decimal() : value.toDecimal());
  };
  // Money prints its cents: "136,70", never "136,7".
  auto money = [&](const char* column) {
    const db::Value value = note.value(column);
    return text::formatNumber(value.isNull() ? Decimal() : value.toDecimal(), u",0.00");
  };
  auto day = [&](const char* column) {
    const db::Value value = note.value(column);
    return value.isNull() ? QDate() : value.toDateTime().date();
  };
  Note n;
  n.numNf = shown("NUM_NF");
  n.naturezaOperacao = shown("NATUREZA_OP");
  n.cfop = shown("CFOP");
  n.ieSubstTrib = shown("IE_SUBST_TRIB");
  n.emissao = day("DATAHORA_EMISSAO");
  n.saida = day("DATAHORA_SAIDAENTRADA");
  n.horaSaidaChecked = note.exitTimeSet;
  // A null exit value leaves horaSaida as a default QTime, which exitTime then treats as not
  // filled.
  if (const db::Value exit = note.value("DATAHORA_SAIDA"); !exit.isNull()) n.horaSaida = exit.toDateTime().time();
  n.nome = shown("NOME_DESTINATARIO");
  n.cnpjCpf = shown("CNPJ_DESTINATARIO");
  n.endereco = shown("ENDERECO_DESTINATARIO");
  n.bairro = shown("BAIRRO_DESTINATARIO");
  n.cep = shown("CEP_DESTINATARIO");
  n.municipio = shown("CIDADE_DESTINATARIO");
  n.foneFax = shown("FONE_DESTINATARIO");
  n.uf = shown("UF_DESTINATARIO");
  n.inscEstadual = shown("IE_DESTINATARIO");
  n.vencimento = day("VENCIMENTO");
  for (const NoteItem& item : note.items.rows()) {
    // Takes the first eleven cells in NoteItemTexts member order, so the list from itemCells must
    // hold at least eleven.
    const QStringList c = itemCells(item);
    n.items.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10]});
  }
  n.desconto = money("DESCONTO");
  n.baseIcms = money("BASE_ICMS");
  n.valorIcms = money("VALOR_ICMS");
  n.baseIcmsSubst = money("BASE_ICMS_SUBST");
  n.valorIcmsSubst = money("VALOR_ICMS_SUBST");
  n.valorTotalProduto = money("VALOR_TOTALPRODUTO");
  n.valorFrete = money("VALOR_FRETE");
  n.valorSeguro = money("VALOR_SEGURO");
  n.outrasDespesas = money("OUTRAS_DESPESAS");
  n.valorIpi = money("VALOR_IPI");
  n.valorTotalNf = money("VALOR_TOTALNF");
  n.transpNome = shown("TRANSP_NOME");
  n.fretePorConta = shown("TRANSP_FRETE_CONTA");
  n.transpPlaca = shown("TRANSP_PLACA_VEICULO");
  n.transpPlacaUf = shown("TRANSP_UF_VEICULO");
  n.transpCnpjCpf = shown("TRANSP_CNPJ_CPF");
  n.transpEndereco = shown("TRANSP_ENDER");
  n.transpMunicipio = shown("TRANSP_MUNICIPIO");
  n.transpUf = shown("TRANSP_UF");
  n.transpIe = shown("TRANSP_IE");
  n.transpQuantidade = amount("TRANSP_QNT");
  n.transpEspecie = shown("TRANSP_ESPECIE");
  n.transpMarca = shown("TRANSP_MARCA");
  n.transpNumero = amount("TRANSP_NRO");
  n.transpPesoBruto = amount("TRANSP_PESO_B");
  n.transpPesoLiquido = amount("TRANSP_PESO_L");
  // The memo is stored with its lines joined by CR LF.
  const QString memo = shown("DADOS_ADICIONAIS");
  // Lone CRs are turned into newlines as well, so "a\r\nb\rc" splits into three lines; an empty
  // memo leaves the list empty instead of holding one empty line.
  if (!memo.isEmpty()) n.dadosAdicionais = QString(memo).replace("\r\n", "\n").replace('\r', '\n').split('\n');
  return n;
}

// A note whose item count equals the limit passes; with a limit of 20, 21 items give a message
// naming 21 and 20.
std::optional<QString> itemLimitRefusal(const OutgoingNoteTexts& note, const NfLayout& layout) {
  const int limit = layout.value(kItemLimit);
  if (int(note.items.size()) <= limit) return std::nullopt;
  return QStringLiteral(
             "A Nota Fiscal tem %1 itens, mas o formulário comporta no máximo %2 "
             "(\"Máximo de Linhas\" dos itens em Configurações da Nota).\n\nNada foi impresso.")
      .arg(note.items.size())
      .arg(limit);
}

// These settings match the layout's coordinates of 110 lines by 140 columns; the title names the
// print job and the preview.
textprint::PageSetup invoicePage(const QString& title) {
  textprint::PageSetup setup;
  setup.lines = 110;
  setup.columns = 140;
  setup.pitch = Pitch::Cpi17;
  setup.linesPerInch = 8;
  setup.stripAccents = true;
  setup.title = title;
  return setup;
}

TextDocument outgoingNotePage(const OutgoingNoteTexts& note, const NfLayout& layout,
                              std::function<void(const QString&)> refuse) {
  // The trimmed number keeps spaces around the note number out of the title.
  TextDocument page(invoicePage(QStringLiteral("Nota Fiscal ") + note.numNf.trimmed()), std::move(refuse));
  printFields(page, layout, PageArea::Head, &note);
  const int firstLine = layout.value(kFirstItemLine);
  const int rows = std::min(int(note.items.size()), layout.value(kItemLimit));
  for (int i = 0; i < rows; ++i) printItem(page, layout, firstLine + i, &note.items[size_t(i)]);
  if (layout.checked(kDiscount) && !note.desconto.isEmpty())
    page.printRight(firstLine + rows, layout.value(kDiscountColumn), QStringLiteral("Desconto (-): ") + note.desconto);
  printFields(page, layout, PageArea::Foot, &note);
  printMemo(page, layout, note.dadosAdicionais);
  printFields(page, layout, PageArea::Bottom, &note);
  return page;
}

// Shows one sample item row at the first item line, the discount label one line below it, and the
// memo filled to its full line count, so every enabled position is visible.
TextDocument layoutSamplePage(const NfLayout& layout, std::function<void(const QString&)> refuse) {
  TextDocument page(invoicePage(QStringLiteral("Configuração :: Campos da Nota Fiscal")), std::move(refuse));
  printFields(page, layout, PageArea::Head, nullptr);
  // The mark stands at "Entrada" in the preview when only that one is on.
  if (!layout.checked("CheckBox25") && layout.checked("CheckBox26"))
    page.print(layout.value("CurrencyEdit83"), layout.value("CurrencyEdit84"), QStringLiteral("[X]"), kMarkStyle);
  const int line = layout.value(kFirstItemLine);
  printItem(page, layout, line, nullptr);
  if (layout.checked(kDiscount)) page.printRight(line + 1, layout.value(kDiscountColumn), QStringLiteral("Desconto"));
  printFields(page, layout, PageArea::Foot, nullptr);
  // Supplies exactly max+1 copies, the count printMemo prints, so every memo line shows.
  printMemo(page, layout, QStringList(layout.value(kMemoMaxLines) + 1, QStringLiteral("Dados Adicionais")));
  printFields(page, layout, PageArea::Bottom, nullptr);
  return page;
}

// Reads the printer name from the configuration on every call, so a change in the settings takes
// effect at the next print.
bool sendToInvoicePrinter(const TextDocument& page) {
  const QString destination = Config(CreateIniFile(retaguarda::program())).readString("NOTAFISCAL", "Impressora", "");
  QString error;
  // On failure the box names the destination and the error from sendJob, and false is returned.
  if (textprint::sendJob(textprint::escpJob(page), destination, page.setup().title, &error)) return true;
  ui::reportFailure(
      QStringLiteral("Falha ao imprimir a Nota Fiscal em \"%1\"").arg(destination),
      QStringLiteral("A impressão não chegou à impressora.\n"
                     "Verifique se a impressora está ligada, conectada e configurada, e tente novamente."),
      error);
  return false;
}

// Each step can stop the flow with false: a refusal over the item limit, any answer but Yes to the
// first question, a page that never reached the printer, or any answer but Yes to the last
// question.
bool printOutgoingNote(QWidget* parent, const OutgoingNoteTexts& note, const NfLayout& layout, bool preview) {
  using ui::Answer;
  using ui::Buttons;
  using ui::Icon;
  // The item limit is checked before the operator is asked anything, so a note that does not fit
  // is never confirmed.
  if (auto refusal = itemLimitRefusal(note, layout)) {
    ui::prompt().message(QStringLiteral("Atenção!"), *refusal, Icon::Error);
    return false;
  }
  // No is the default answer, so pressing Enter does not print.
  if (ui::prompt().ask(
          QStringLiteral("Atenção!"),
          QStringLiteral("Imprimir Nota Fiscal?\n\nCertifique-se de ter preenchido todos os campos corretamente."),
          Buttons::YesNo, Answer::No, Icon::Question) != Answer::Yes)
    return false;

  const TextDocument page = outgoingNotePage(
      note, layout, [](const QString& why) { ui::prompt().message(QStringLiteral("Atenção"), why, Icon::Warning); });
  // Only a job that reached the printer may be marked printed.
  bool sent = false;
  // The preview may send more than once; sendToInvoicePrinter runs first on each send, and `||
  // sent` keeps an earlier success if a later attempt fails. Closing the preview without sending
  // leaves sent false.
  if (preview)
    textprint::execTextPreview(
        page, [&page, &sent] { sent = sendToInvoicePrinter(page) || sent; }, parent);
  else sent = sendToInvoicePrinter(page);
  if (!sent) return false;
  // No is the default answer again, so the note is reported as printed only on an explicit Yes.
  return ui::prompt().ask(QStringLiteral("Atenção!"), QStringLiteral("A impressão foi feita corretamente?"),
                          Buttons::YesNo, Answer::No, Icon::Question) == Answer::Yes;
}

}  // namespace vexo::fiscal
