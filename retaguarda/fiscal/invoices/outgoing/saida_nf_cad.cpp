/*
 * Edits one outgoing note at a time: its header lives in the main dataset and in a few unbound
 * controls, and its items live in the in-memory list items_ that the item entry fills. The
 * constructor builds the extra controls on top of the described fields and then reads counters and
 * layout settings. Mostrar loads a stored note into the dataset, the controls and items_, and New
 * seeds an insert with the next counters and the current time. Save checks the items, then
 * SalvaCampos validates and builds an OutgoingNote through note(), which merges dataset columns,
 * ownValues, figures and items. saveOutgoingNote stores that note inside dm().SaveDocument, and
 * the window then shows the stored row again. Key handling runs through eventFilter and headerKey,
 * and the members cancelled_, counters_, layout_ and items_ are shared across these paths.
 */
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/fiscal/invoices/cfop_codes.h"
#include "retaguarda/fiscal/invoices/outgoing/nf_print.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_fields.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_item_view.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"
#include "retaguarda/fiscal/invoices/outgoing/serial_unit_picker.h"
#include "retaguarda/fiscal/invoices/stock_shortfall.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/config/config_file.h"
#include "shared/search/select_frm.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"
#include "shared/ui/keys.h"
#include "base/text/states.h"

namespace vexo::fiscal {
namespace {

using data::Command;
using data::DatasetState;
using retaguarda::Field;
using retaguarda::FieldKind;
using retaguarda::Keys;
using ui::Answer;
using ui::Buttons;
using ui::Icon;

// Tab and group-box captions. The boxed ones keep their surrounding spaces because the fields name
// their box by this exact text, and box(kNoteBox) looks a box up by the same string.
const QString kNote = QStringLiteral("Dados da Nota");
const QString kTaxes = QStringLiteral("Cálculo do Imposto");
const QString kCarrier = QStringLiteral("Transportadora");
const QString kAdditional = QStringLiteral("Dados Adicionais");
const QString kItemEntry = QStringLiteral("Dados do Produto");
const QString kItemList = QStringLiteral("Produtos da Nota");
const QString kCustomerBox = QStringLiteral(" Destinatário / Remetente: ");
const QString kNoteBox = QStringLiteral(" Nota: ");
const QString kCarrierBox = QStringLiteral(" Transportador: ");
const QString kVolumesBox = QStringLiteral(" Volumes Transportados: ");

// The empty first entry lets index 0 mean "no state"; LimparCampos(1) resets to it, and textOrNull
// turns its empty text into null.
const QStringList kStates = QStringList{""} + text::brazilianStates();
// Like kStates, this starts empty so that a reset list stores null.
const QStringList kFreight = {"", "[1] - Emitente", "[2] - Destinatário"};

// The note's texts from plain controls, written by the save.
const QStringList kPlainTexts = {"NATUREZA_OP", "NOME_DESTINATARIO", "TRANSP_NOME", "FONE_DESTINATARIO"};
// Choice columns whose current text ownValues writes back, and which LimparCampos(1) sets back to
// index 0.
const QStringList kLists = {"TRANSP_FRETE_CONTA", "TRANSP_UF_VEICULO", "TRANSP_UF", "UF_DESTINATARIO"};
// The mandatory columns, in the check's order.
const QStringList kMandatory = {"NOME_DESTINATARIO", "CFOP", "VALOR_TOTALNF", "VALOR_TOTALPRODUTO", "NUM_NF"};
// Leaving one of these recomputes the totals.
const QStringList kCharges = {"VALOR_FRETE", "VALOR_SEGURO", "OUTRAS_DESPESAS", "DESCONTO"};

// Seleciona_Cliente reads NOME, UF, CODCLI and the address columns from this picker row; CODCLI >
// 0 keeps zero and negative codes out of the list.
const QString kCustomerQuery =
    "SELECT CODCLI, NOME, UF, ENDERECO, BAIRRO, CIDADE, CEP, CGCCPF, INSCESTRG\nFROM CADASTRO WHERE CODCLI > 0\n"
    "ORDER BY NOME";
// Carries no CODCLI, so picking a carrier ties no key to the note; Seleciona_Transp copies only
// texts.
const QString kCarrierQuery =
    "SELECT NOME, CGCCPF, ENDERECO, CIDADE, UF, INSCESTRG FROM CADASTRO\nwhere CODCLI > 0 ORDER BY NOME";
// Seleciona_Produto reads only COD_PRODUTOS and NOME from the chosen row; the item entry fetches
// the rest.
const QString kProductQuery =
    "SELECT COD_PRODUTOS, NOME, REFERENCIA, OBS, CODIGO_NCM, S_TRIB, APR_UND, PRC_VENDA, ALIQUOTA_ICMS, "
    "ALIQUOTA_IPI FROM PRODUTOS\nwhere COD_PRODUTOS > 0 ORDER BY NOME";
// Unfiltered code list, used for a new note and for a shown key that is not positive; Filtra_CFOP
// replaces it with a per-state statement.
const QString kAllCodes = "select * from CFOP_CODIGO Order By COD_CFOP_CODIGO";

// Enter and Esc of the header fields that jump (column: Enter's target, Esc's target).
const std::map<QString, std::pair<QString, QString>> kJumps = {
    {"OUTRAS_ICMS", {"BASE_IPI", {}}},        {"OUTRAS_IPI", {"VALOR_FRETE", {}}},
    {"BASE_IPI", {{}, "OUTRAS_ICMS"}},        {"VALOR_FRETE", {{}, "OUTRAS_IPI"}},
    {"DESCONTO", {"VALOR_TOTALPRODUTO", {}}}, {"VALOR_TOTALPRODUTO", {{}, "DESCONTO"}},
    {"VALOR_TOTALNF", {"TRANSP_NOME", {}}},   {"TRANSP_NOME", {{}, "VALOR_TOTALNF"}},
};

// A field of Field's default kind, bound to its column, that takes the window's movement keys; box
// and tab place it on the form.
Field text(const QString& column, const QString& caption, const QString& box = {}, const QString& tab = {}) {
  return {.column = column, .caption = caption, .keys = Keys::Move, .tab = tab, .box = box};
}
// The value of an unbound text field is not tied to the dataset: showNoteValues fills it from the
// row, and ownValues writes it back.
Field plain(const QString& column, const QString& caption, const QString& box = {}, const QString& tab = {}) {
  return {
      .kind = FieldKind::UnboundText, .column = column, .caption = caption, .keys = Keys::Move, .tab = tab, .box = box};
}
// An unbound decimal, read and written through entry and setEntry. The figures move through these
// fields, and Resumo recomputes them.
Field number(const QString& column, const QString& caption, const QString& box, int decimals = 3,
             const QString& format = ",0.00") {
  return {.kind = FieldKind::UnboundDecimal,
          .column = column,
          .caption = caption,
          .format = format,
          .decimals = decimals,
          .minimum = Decimal(),
          .keys = Keys::Move,
          .box = box};
}
// The choices are fixed item texts; showNoteValues selects by findText, so a stored value absent
// from the list shows as no selection.
Field choice(const QString& column, const QString& caption, const QStringList& choices, const QString& box = {},
             const QString& tab = {}) {
  return {.kind = FieldKind::Choice,
          .column = column,
          .caption = caption,
          .choices = choices,
          .keys = Keys::Move,
          .tab = tab,
          .box = box};
}
// Date field; the format string is passed to the field as written.
Field date(const QString& column, const QString& caption, const QString& box) {
  return {.kind = FieldKind::Date,
          .column = column,
          .caption = caption,
          .format = "dd/mm/yyyy",
          .keys = Keys::Move,
          .box = box};
}

// Describes every header control the base window creates, each with its column, caption, box and
// tab. The four fields given Keys::None hand their Enter and Esc to headerKey instead of the
// default movement. The mandatory order, first focus and new-note defaults also come from here.
retaguarda::Description noteDescription() {
  Field first = plain("NOME_DESTINATARIO", "Nome do Cliente:", kCustomerBox, kNote);
  first.keys = Keys::None;  // Space or a letter opens the customer picker; Esc cancels
  Field carrier = plain("TRANSP_NOME", "Nome / Razão Social:", kCarrierBox, kCarrier);
  carrier.keys = Keys::None;
  // The lookup's list query is the one reached later as listQuery("CFOP"). Its statement starts as
  // kAllCodes, Filtra_CFOP swaps it per state, and its description column feeds cfopLeft.
  Field cfop{.kind = FieldKind::Lookup,
             .column = "CFOP",
             .caption = "CFOP:",
             .list = {"QryCFOP", kAllCodes, "COD_CFOP_CODIGO", "COD_CFOP_CODIGO", {"DESC_OPERACAO"}},
             .keys = Keys::Move,
             .box = kNoteBox};
  Field weight = number("TRANSP_PESO_L", "Peso Líquido:", kVolumesBox, 3, ",0.000");
  weight.keys = Keys::None;  // Enter: the additional data
  Field control = text("NUM_FORM", "Ctrl. Form.:", kNoteBox);
  control.keys = Keys::None;  // Enter: the item entry
  Field totalNote = number("VALOR_TOTALNF", "Valor Total Nota:", " Totais: ");
  // Only this tax field names the taxes tab explicitly.
  Field baseIcms = number("BASE_ICMS", "Base Cálc. ICMS:", " ICMS: ");
  baseIcms.tab = kTaxes;
  return {
      .className = "TSaidaNFCadFrm",
      .caption = "Cadastro :: Saída de Nota Fiscal",
      .dataset = "DstPedidos",
      .fields =
          {
              first,
              text("CNPJ_DESTINATARIO", "CNPJ/CPF:", kCustomerBox),
              text("ENDERECO_DESTINATARIO", "Endereço:", kCustomerBox),
              text("BAIRRO_DESTINATARIO", "Bairro:", kCustomerBox),
              text("CEP_DESTINATARIO", "CEP:", kCustomerBox),
              text("CIDADE_DESTINATARIO", "Município:", kCustomerBox),
              plain("FONE_DESTINATARIO", "Fone/Fax:", kCustomerBox),
              choice("UF_DESTINATARIO", "UF:", kStates, kCustomerBox),
              text("IE_DESTINATARIO", "Insc. Estadual:", kCustomerBox),
              date("VENCIMENTO", "Vencimento:", kCustomerBox),
              plain("NATUREZA_OP", "Natureza da Operação:", kNoteBox),
              cfop,
              text("IE_SUBST_TRIB", "I. E. Subst. Trib.:", kNoteBox),
              date("DATAHORA_EMISSAO", "Data Emissão:", kNoteBox),
              date("DATAHORA_SAIDAENTRADA", "Data Saída:", kNoteBox),
              text("NUM_NF", "Nº Nota:", kNoteBox),
              control,
              baseIcms,
              number("ALIQUOTA_ICMS", "Aliquota ICMS (%):", " ICMS: "),
              number("VALOR_ICMS", "Valor Total do ICMS:", " ICMS: "),
              number("VALOR_ISENTO_ICMS", "Valor Isento ICMS:", " ICMS: "),
              number("BASE_ICMS_SUBST", "Base ICMS Subst.:", " ICMS: "),
              number("VALOR_ICMS_SUBST", "Valor ICMS Subst.:", " ICMS: "),
              number("ICMS_ANTECIPADO", "ICMS Antecipado:", " ICMS: "),
              number("OUTRAS_ICMS", "Valor Outros ICMS:", " ICMS: "),
              number("BASE_IPI", "Base Cálc IPI:", " IPI: "),
              number("ALIQUOTA_IPI", "Aliquota IPI (%):", " IPI: "),
              number("VALOR_IPI", "Valor Total do IPI:", " IPI: "),
              number("VALOR_ISENTO_IPI", "Valor Isento IPI:", " IPI: "),
              number("OUTRAS_IPI", "Valor Outros IPI:", " IPI: "),
              number("VALOR_FRETE", "Valor do Frete:", " Outros: "),
              number("VALOR_SEGURO", "Valor Seguro:", " Outros: "),
              number("OUTRAS_DESPESAS", "Outras despesas:", " Outros: "),
              number("DESCONTO", "Desconto:", " Outros: "),
              number("VALOR_TOTALPRODUTO", "Valor Total Produtos:", " Totais: "),
              totalNote,
              carrier,
              choice("TRANSP_FRETE_CONTA", "Frete Por Conta:", kFreight, kCarrierBox),
              text("TRANSP_PLACA_VEICULO", "Placa Veiculo:", kCarrierBox),
              choice("TRANSP_UF_VEICULO", "U.F.:", kStates, kCarrierBox),
              text("TRANSP_CNPJ_CPF", "C.N.P.J / C.P.F.:", kCarrierBox),
              text("TRANSP_ENDER", "Endereço:", kCarrierBox),
              text("TRANSP_MUNICIPIO", "Município:", kCarrierBox),
              choice("TRANSP_UF", "U.F.:", kStates, kCarrierBox),
              text("TRANSP_IE", "Inscrição Estadual:", kCarrierBox),
              number("TRANSP_QNT", "Quantidade:", kVolumesBox, 0, "0"),
              text("TRANSP_ESPECIE", "Espécie:", kVolumesBox),
              text("TRANSP_MARCA", "Marca:", kVolumesBox),
              number("TRANSP_NRO", "Número:", kVolumesBox, 0, "0"),
              number("TRANSP_PESO_B", "Peso Bruto:", kVolumesBox, 3, ",0.000"),
              weight,
          },
      .mandatoryOrder = kMandatory,
      .log = retaguarda::MandatoryLog::None,
      .firstFocus = "NOME_DESTINATARIO",
      .defaults = newNoteDefaults(),
      .readableTabs = true,
  };
}

// Empty text is stored as null, so a blank mandatory text such as NOME_DESTINATARIO reads as
// missing in CamposPreenchidos.
db::Value textOrNull(const QString& text) { return text.isEmpty() ? db::Value() : db::Value(text); }

using ui::isEnter;

// The memo keeps its lines with CR LF, as the form's printing reads them.
QString storedMemo(const QString& shown) { return QString(shown).replace("\n", "\r\n"); }
// CR LF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc"; reversing the two steps
// would turn each CR LF into two line breaks.
QString shownMemo(const QString& stored) { return QString(stored).replace("\r\n", "\n").replace('\r', '\n'); }

// Copies a picked row's column into the note's, its text cut to the note
// column's width; a null leaves the note's value as it was.
auto pickedColumnCopier(const data::Dataset& chosen, data::Dataset& row, const std::map<QString, int>& lengths) {
  // Each call copies one column; the note column's width comes from lengths, looked up by the
  // target name.
  return [&chosen, &row, &lengths](const QString& from, const QString& to) {
    const db::Value value = chosen.field(from);
    if (value.isNull()) return;
    // A target missing from lengths is copied whole. If CEP_DESTINATARIO held 8 characters,
    // "12345-678" would be stored as "12345-67".
    auto it = lengths.find(to);
    row.setField(to, it == lengths.end() ? value.toString() : value.toString().left(it->second));
  };
}

}  // namespace

// ------------------------------------------------------------------ building

TSaidaNFCadFrm::TSaidaNFCadFrm(retaguarda::ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, noteDescription(), parent) {
  // These steps run in order: the extras reshape controls the base constructor already made, the
  // item pages add the entry and the list, and only then does LoadDefaultIniVars run
  // HabilitaCampos over exitTime_, memo_ and phones_, which must exist by that point.
  buildHeaderExtras();
  buildItemPages();
  tabs()->setCurrentIndex(0);
  itemPages_->setCurrentIndex(0);
  LoadDefaultIniVars();
}

// The grid of label and control rows that holds the widget.
static QGridLayout* gridOf(QLayout* layout, QWidget* widget) {
  // Searches nested layouts depth-first for the grid that directly holds the widget, and returns
  // null when no grid under this layout does.
  if (!layout) return nullptr;
  if (auto* grid = qobject_cast<QGridLayout*>(layout); grid && grid->indexOf(widget) >= 0) return grid;
  for (int i = 0; i < layout->count(); ++i)
    if (QGridLayout* inner = gridOf(layout->itemAt(i)->layout(), widget)) return inner;
  return nullptr;
}

// Puts a button beside an edit, where the edit stood in its form.
QToolButton* TSaidaNFCadFrm::attachButton(QLineEdit* edit, const QString& name) {
  // Assumes the edit sits in a grid under its parent's layout. The spans are read but not reused,
  // so the container takes a single cell at the edit's row and column.
  QGridLayout* form = gridOf(edit->parentWidget()->layout(), edit);
  int row = 0, column = 0, rows = 0, columns = 0;
  form->getItemPosition(form->indexOf(edit), &row, &column, &rows, &columns);
  // The edit leaves the grid before it is reparented, so the grid holds no item for a widget it no
  // longer owns.
  form->removeWidget(edit);
  auto* line = new QWidget(edit->parentWidget());
  auto* strip = new QHBoxLayout(line);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(2);
  // The container becomes the edit's parent, which is why HabilitaCampos disables
  // edit->parentWidget() to switch the button off together with the edit.
  edit->setParent(line);
  strip->addWidget(edit, 1);
  auto* button = new QToolButton(line);
  button->setText("...");
  button->setObjectName(name);
  // NoFocus keeps Tab from stopping on the button; the keyboard path to the pickers is typing in
  // the name field, handled by headerKey.
  button->setFocusPolicy(Qt::NoFocus);
  strip->addWidget(button);
  form->addWidget(line, row, column);
  return button;
}

void TSaidaNFCadFrm::buildHeaderExtras() {
  // The buttons open the same pickers that typing a letter or space in the two name fields opens.
  connect(attachButton(customerEdit(), "BtnCliente"), &QToolButton::clicked, this, [this] { chooseCustomer(); });
  connect(attachButton(carrierEdit(), "BtnTransp"), &QToolButton::clicked, this, [this] { chooseCarrier(); });

  // "Fone/Fax:": an editable list whose edit is the pattern's plain edit.
  QLineEdit* phone = textEntry("FONE_DESTINATARIO");
  // Takes the plain phone edit out of its cell so that a combo box can stand in the same place.
  QGridLayout* form = gridOf(phone->parentWidget()->layout(), phone);
  int row = 0, column = 0, rows = 0, columns = 0;
  form->getItemPosition(form->indexOf(phone), &row, &column, &rows, &columns);
  form->removeWidget(phone);
  phones_ = new QComboBox(phone->parentWidget());
  phones_->setObjectName("ComboFone");
  phones_->setEditable(true);
  phones_->setInsertPolicy(QComboBox::NoInsert);
  // The original QLineEdit becomes the combo's editor, so textEntry("FONE_DESTINATARIO") still
  // returns what ownValues stores; NoInsert keeps typed numbers out of the contact list.
  phones_->setLineEdit(phone);
  form->addWidget(phones_, row, column);

  // "Hora Saída:": a time with its check box, below the exit date.
  auto* noteForm = qobject_cast<QGridLayout*>(box(kNoteBox)->layout());
  // The time row is placed under the current last row of the note grid, because rowCount is the
  // first free row index.
  auto* timeLine = new QWidget(box(kNoteBox));
  auto* strip = new QHBoxLayout(timeLine);
  strip->setContentsMargins(0, 0, 0, 0);
  exitTimeTicked_ = new QCheckBox(timeLine);
  exitTimeTicked_->setObjectName("CheckHoraSaida");
  exitTime_ = new QTimeEdit(timeLine);
  exitTime_->setObjectName("DateTimePicker1");
  exitTime_->setDisplayFormat("HH:mm:ss");
  strip->addWidget(exitTimeTicked_);
  strip->addWidget(exitTime_, 1);
  exitTimeLabel_ = new QLabel("Hora Saída:", box(kNoteBox));
  const int last = noteForm->rowCount();
  noteForm->addWidget(exitTimeLabel_, last, 0);
  noteForm->addWidget(timeLine, last, 1);
  // Ticking enables the time; arrangeExtra also requires the check box itself to be enabled, since
  // the layout may switch both off.
  connect(exitTimeTicked_, &QCheckBox::toggled, exitTime_, &QWidget::setEnabled);
  // The filter lets headerKey move focus on Enter and Esc from these two controls.
  for (QWidget* w : std::initializer_list<QWidget*>{exitTime_, exitTimeTicked_}) {
    app::paintFocus(w);
    w->installEventFilter(this);
  }

  // "Dados Adicionais": the memo on a page of its own.
  auto* page = new QWidget(tabs());
  // The memo is unbound: showNoteValues fills it, and ownValues and SalvaCampos read it in stored
  // CR LF form.
  memo_ = new QPlainTextEdit(page);
  memo_->setObjectName("DBMemo1");
  (new QVBoxLayout(page))->addWidget(memo_);
  tabs()->addTab(page, kAdditional);
  app::paintFocus(memo_);

  // The filter catches FocusOut on the CFOP box so that cfopLeft can fill the operation's nature.
  cfopBox()->installEventFilter(this);
  // The list refills after every full commit, and the box follows the row.
  connect(listQuery("CFOP"), &data::Dataset::rowsReset, this, &TSaidaNFCadFrm::ensureCfopShown);
  // Moving to another row re-selects that row's stored code, even when the current list lacks it.
  connect(mainDataset(), &data::Dataset::scrolled, this, &TSaidaNFCadFrm::ensureCfopShown);
  // Leaving any charge field while editing recomputes the totals. Discount is included here, but
  // it is not part of the charges hook.
  for (const QString& column : kCharges)
    connect(decimalEntry(column), &QLineEdit::editingFinished, this, [this] {
      if (editing()) Resumo();
    });
}

// What the note does around its item entry.
ItemEntry::Hooks TSaidaNFCadFrm::entryHooks() {
  // The charges the item entry sees are freight plus insurance plus other expenses, read from the
  // shown fields; discount is left out. The remaining hooks keep the list, totals, memo and labels
  // in step with the entry.
  return {.charges = [this] { return entry("VALOR_FRETE") + entry("VALOR_SEGURO") + entry("OUTRAS_DESPESAS"); },
          .joined =
              [this](const EnteredItem& item, int, bool merged) {
                // A merged item joined a line already present, so its observation was already
                // offered when that line was first added.
                if (!merged && !item.observation.isEmpty()) addObservation(item.observation);
                showItemsAndTotals();
              },
          .removed = [this] { showItemsAndTotals(); },
          .serialTried = {},
          .escapeReference =
              [this] {
                // Esc in the entry's reference field returns to the header's first page at
                // NUM_FORM.
                tabs()->setCurrentIndex(0);
                control("NUM_FORM")->setFocus();
              },
          .leaveEmptyName = {},
          .cleared =
              [this] {
                // Clearing the entry also clears any missing-field marks on the mandatory labels.
                for (const QString& column : kMandatory) restoreLabel(column);
              },
          .pickUnits =
              [this](qint64 product, const QString& name) {
                // Which units are offered depends on the note's key and the items already listed.
                // If the query throws, guarded reports it, offered stays empty, and an empty
                // selection is returned without opening the picker.
                std::optional<std::vector<StockUnit>> offered;
                guarded([&] { offered = unitsForSale(dm().IBTransaction1(), product, note().key, items_); });
                return offered ? SerialUnitPicker::pick(this, name, std::move(*offered)) : std::vector<StockUnit>{};
              }};
}

// Builds the two item pages, the entry page and the list page, under the header group box,
// together with the floating save notice.
void TSaidaNFCadFrm::buildItemPages() {
  itemPages_ = new QTabWidget(this);
  itemPages_->setObjectName("PageControl2");
  // The entry writes into items_ directly and calls back through entryHooks for totals, memo and
  // focus.
  entry_ = new ItemEntry(ItemEntryOptions::outgoing(), dm(), items_, this, entryHooks());
  entryPage_ = outgoingEntryPage(entry_->widgets(), itemPages_);
  itemPages_->addTab(entryPage_, kItemEntry);
  connect(entry_->widgets().picker, &QToolButton::clicked, this, &TSaidaNFCadFrm::chooseProduct);

  auto* listPage = new QWidget(itemPages_);
  auto* column = new QVBoxLayout(listPage);
  cancelledBanner_ = new QLabel("Nota Fiscal Cancelada", listPage);
  cancelledBanner_->setObjectName("Panel14");
  cancelledBanner_->setAlignment(Qt::AlignCenter);
  QFont big = cancelledBanner_->font();
  // The banner uses twice the default point size; arrangeExtra and Mostrar show it only while
  // cancelled_ is set.
  big.setPointSize(big.pointSize() * 2);
  big.setBold(true);
  cancelledBanner_->setFont(big);
  cancelledBanner_->setStyleSheet("color: red;");
  cancelledBanner_->hide();
  listView_ = new QTreeWidget(listPage);
  listView_->setObjectName("ListView1");
  // The list shows items_ through showItems; row positions match items_ indexes, which changeRow
  // relies on.
  setUpItemView(listView_);
  // The filter sees Delete on the list, which removes the current row while editing.
  listView_->installEventFilter(this);
  connect(listView_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { changeRow(row); });
  column->addWidget(cancelledBanner_);
  column->addWidget(listView_, 1);
  itemPages_->addTab(listPage, kItemList);
  // Assumes the window's layout is vertical. Stretch 0 on the header group and 1 on the pages
  // gives all spare height to the items.
  auto* window = static_cast<QVBoxLayout*>(QWidget::layout());
  window->setStretchFactor(GroupBox1(), 0);
  window->addWidget(itemPages_, 1);

  // A child of the window outside any layout, so showNotice positions and raises it by hand.
  notice_ = new QLabel("Aguarde...\nFinalizando Operação", this);
  notice_->setObjectName("Panel16");
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setStyleSheet("background: #ffffe1; border: 2px solid #808080; font-weight: bold; padding: 12px;");
  notice_->hide();

  connect(itemPages_, &QTabWidget::currentChanged, this, [this] { tabs()->setCurrentIndex(tabs()->currentIndex()); });
}

void TSaidaNFCadFrm::showEvent(QShowEvent* event) {
  RegistrationWindow::showEvent(event);
  // maximized_ makes the window maximize only on its first show. The zero-delay timer waits until
  // the event loop runs again, when the MDI sub-window can take the maximize request.
  if (maximized_) return;
  maximized_ = true;
  QTimer::singleShot(0, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
  });
}

// ------------------------------------------------------------ settings

void TSaidaNFCadFrm::LoadDefaultIniVars() {
  // Counters, the preview switch (true when unset) and the layout are read here. A layout that
  // fails to load is reported, and layout_ keeps its former value.
  counters_ = NoteCounters::load();
  Config config(CreateIniFile(retaguarda::program()));
  enablePreview_ = config.readBool("NOTAFISCAL", "EnablePreview", true);
  try {
    layout_ = NfLayout::load();
  } catch (const std::exception& error) {
    showError(error);  // the defaults then
  }
  guarded([this] { HabilitaCampos(); });
}

// Applies a layout handed in by the caller and re-runs HabilitaCampos at once.
void TSaidaNFCadFrm::setFormLayout(const NfLayout& layout) {
  layout_ = layout;
  HabilitaCampos();
}

// A failure to advance is only shown, so a note already stored is still reported as saved.
void TSaidaNFCadFrm::advanceCounters(const QString& stored) {
  try {
    counters_.advance(stored);
  } catch (const std::exception& error) {
    showError(error);
  }
}

// The layout's check boxes switch entry fields on and off; its maximum
// boxes limit their lengths, never beyond what the column holds.
void TSaidaNFCadFrm::HabilitaCampos() {
  // Each layout entry names a column, a check box that enables it, and optionally a maximum box.
  // The maximum is capped by the PEDIDOS column width and never goes below 1: a layout maximum of
  // 60 on a 40-wide column gives 40, and a maximum of 0 gives 1.
  const std::map<QString, int> lengths = columnLengths(dm().IBTransaction1(), "PEDIDOS");
  for (const LayoutEntry& entry : layoutEntries()) {
    const bool on = layout_.checked(entry.checkBox.toStdString());
    QList<QWidget*> controls;
    QLabel* caption = label(entry.column);
    // These columns have controls built by this window rather than the base, so they are matched
    // by name first.
    if (entry.column == "DATAHORA_SAIDA") {
      controls = {exitTime_, exitTimeTicked_};
      caption = exitTimeLabel_;
    } else if (entry.column == "DADOS_ADICIONAIS") {
      controls = {memo_};
    } else if (entry.column == "FONE_DESTINATARIO") {
      controls = {phones_};
    } else if (QWidget* w = control(entry.column)) {
      controls = {w};
      // For the two name fields the parent is the container from attachButton, so the "..." button
      // follows the check box.
      if (entry.column == "NOME_DESTINATARIO" || entry.column == "TRANSP_NOME") controls << w->parentWidget();
    }
    for (QWidget* w : controls) w->setEnabled(on);
    if (caption) caption->setEnabled(on);
    // Entries without a maximum box keep whatever length their control already has.
    if (entry.lengthBox.isEmpty()) continue;
    int length = layout_.value(entry.lengthBox.toStdString());
    if (auto it = lengths.find(entry.column); it != lengths.end()) length = std::min(length, it->second);
    if (auto* edit = textEntry(entry.column)) edit->setMaxLength(std::max(length, 1));
    if (auto* number = decimalEntry(entry.column)) number->setMaxLength(std::max(length, 1));
  }
}

// ------------------------------------------------------------ arrangement

bool TSaidaNFCadFrm::editing() const { return mainDataset()->isEditing(); }

// Figures move through the decimal entries; these two helpers fail if the column has no decimal
// entry.
Decimal TSaidaNFCadFrm::entry(const QString& column) const { return decimalEntry(column)->value(); }
void TSaidaNFCadFrm::setEntry(const QString& column, const Decimal& value) { decimalEntry(column)->setValue(value); }

void TSaidaNFCadFrm::Abilita() { arrange(); }

// Acts only while browsing on the placeholder row, where no note is selected, and then turns
// printing off among the browse buttons.
void TSaidaNFCadFrm::applyButtons() {
  if (mainDataset()->state() != DatasetState::Browse) return;
  if (!onPlaceholderRow()) return;
  data::ButtonFlags flags = browsingButtons();
  flags.Imprimir = false;  // nothing to print
  dm().HandleBtn(flags);
}

void TSaidaNFCadFrm::arrangeExtra(DatasetState state) {
  // Called on each dataset state change. Outside edit and insert the item entry is locked and
  // cleared, and the mandatory marks are lifted.
  const bool edits = state == DatasetState::Edit || state == DatasetState::Insert;
  entryPage_->setEnabled(edits);
  entry_->setEditable(edits);
  if (!edits) {
    LimparCampos(0);
    for (const QString& column : kMandatory) restoreLabel(column);
    applyButtons();
  }
  // The time is enabled only while it is ticked and its check box is enabled, so the layout's
  // switch wins over the tick.
  exitTime_->setEnabled(exitTimeTicked_->isChecked() && exitTimeTicked_->isEnabled());
  cancelledBanner_->setVisible(cancelled_);
}

// Opens the window's datasets on each activation, but shows the first row only once, and only if
// the dataset is browsing.
void TSaidaNFCadFrm::FormActivate() {
  guarded([this] {
    dm().OpenIBArray(windowDatasets());
    dm().DefSenderDtsStateChange(mainDataset());
    if (mainDataset()->state() != DatasetState::Browse) return;
    if (!shownOnce_) {
      shownOnce_ = true;
      mainDataset()->first();
      Mostrar(mainDataset()->keyValue().toInt64());
    }
    Abilita();
  });
}

// The notice is hidden only if the close went ahead; a refused close leaves the window as it was.
void TSaidaNFCadFrm::closeEvent(QCloseEvent* event) {
  RegistrationWindow::closeEvent(event);
  if (event->isAccepted()) showNotice(false);
}

// Centers the notice on the window: a width of 800 and a notice of 200 give x = 300. processEvents
// paints it before the long work starts while still keeping keys and clicks out.
void TSaidaNFCadFrm::showNotice(bool on, const QString& text) {
  if (!on) {
    notice_->hide();
    return;
  }
  notice_->setText(text);
  notice_->adjustSize();
  notice_->move((width() - notice_->width()) / 2, (height() - notice_->height()) / 2);
  notice_->raise();
  notice_->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Mode 0 clears only the item entry. Mode 1 also clears the lists, phones, plain texts and items_,
// but not the memo or the exit time, which New and showNoteValues set themselves.
void TSaidaNFCadFrm::LimparCampos(int mode) {
  entry_->clear();
  if (mode != 1) return;
  for (const QString& column : kLists) list(column)->setCurrentIndex(0);
  phones_->clear();
  phones_->setEditText({});
  for (const QString column : {"NATUREZA_OP", "NOME_DESTINATARIO", "TRANSP_NOME"}) textEntry(column)->clear();
  items_.clear();
  showItems(listView_, items_);
}

// ----------------------------------------------------------------- showing

void TSaidaNFCadFrm::showNoteValues() {
  // Copies the row into the controls the base does not bind: figures, plain texts, lists, phone,
  // exit time and memo.
  data::Dataset* row = mainDataset();
  showFigures(storedFigures());
  for (const QString column : {"NATUREZA_OP", "NOME_DESTINATARIO", "TRANSP_NOME"})
    textEntry(column)->setText(row->field(column).toString());
  for (const QString& column : kLists) {
    const db::Value value = row->field(column);
    // A null leaves the list as LimparCampos(1) set it; a text absent from the list gives findText
    // -1, which shows nothing.
    if (!value.isNull()) list(column)->setCurrentIndex(list(column)->findText(value.toString()));
  }
  // The customer's contacts are loaded first, then the stored phone is selected, and it is added
  // to the list if it is not one of those contacts.
  CarregaContatos(row->field("COD_CLI_DESTINATARIO").toInt64());
  const QString phone = row->field("FONE_DESTINATARIO").toString();
  if (!row->field("FONE_DESTINATARIO").isNull()) {
    int at = phones_->findText(phone);
    if (at < 0) {
      phones_->addItem(phone);
      at = phones_->count() - 1;
    }
    phones_->setCurrentIndex(at);
  }
  const db::Value exit = row->field("DATAHORA_SAIDA");
  exitTimeTicked_->setChecked(!exit.isNull());
  if (!exit.isNull()) exitTime_->setTime(exit.toDateTime().time());
  memo_->setPlainText(shownMemo(row->field("DADOS_ADICIONAIS").toString()));
}

// Shows the stored note with that key and returns whether it was found. It refuses while editing,
// so unsaved changes are never overwritten.
bool TSaidaNFCadFrm::Mostrar(qint64 codPedidos) {
  data::Dataset* row = mainDataset();
  if (row->isEditing()) return false;
  bool found = false;
  guarded([&] {
    // When the key is not among the rows already read, the rows are re-read once and the key is
    // looked up again.
    found = row->locate("COD_PEDIDOS", codPedidos);
    if (!found) {
      // Stored by another window or station since the rows were read.
      row->refresh();
      found = row->locate("COD_PEDIDOS", codPedidos);
    }
    if (!found) return;
    // The listing cancels, re-enables and deletes notes behind the rows
    // read here: the note as it is stored now.
    row->refreshCurrentRow();
    // The refreshed row may have been deleted or no longer match, so the key is checked again
    // before anything is shown.
    found = !row->isEmpty() && row->keyValue().toInt64() == codPedidos;
    if (!found) return;
    cancelled_ = row->field("SITUACAO_NF").toString() == "S";
    // Clearing comes first because showNoteValues and the item read fill what mode 1 empties.
    LimparCampos(1);
    showNoteValues();
    items_ = NoteItemList::read(dm().IBTransaction1(), codPedidos);
    showItems(listView_, items_);
    // The codes of the note's own state, so that its stored code shows.
    if (codPedidos > 0) {
      Filtra_CFOP(row->field("UF_DESTINATARIO").toString());
    } else {
      listQuery("CFOP")->setSelectSql(kAllCodes);
      listQuery("CFOP")->open();
    }
  });
  // These run even when nothing was found, so buttons and banner match whatever row is current.
  dm().DefSenderDtsStateChange(row);
  cancelledBanner_->setVisible(cancelled_);
  applyButtons();
  return found;
}

// Opens or finds the registered note window and shows the note with that key. It returns false if
// no such window results, if an edit is kept, or if the note cannot be shown.
bool TSaidaNFCadFrm::openOnKey(retaguarda::ChildContext& context, qint64 codPedidos) {
  QWidget* window = nullptr;
  context.AddAChild("SaidaNotaMnu", &window);
  auto* notes = qobject_cast<TSaidaNFCadFrm*>(window);
  if (!notes) return false;
  data::Dataset* row = notes->mainDataset();
  if (!row->isActive()) notes->FormActivate();
  if (row->isEditing()) {
    // Anything but Yes keeps the pending edit and opens nothing.
    if (ui::prompt().ask("Atenção",
                         "Deseja Sair Sem Salvar?\n\nAtenção:\nAs informações que ainda não foram salvas serão "
                         "perdidas...",
                         Buttons::YesNo, Answer::No, Icon::Question) != Answer::Yes)
      return false;
    if (!notes->dm().EditCancel(row)) return false;
    notes->Abilita();
  }
  // The query's COD_PEDIDOS > 0 condition means a zero or negative key yields null and returns
  // false, as does a missing note or one whose model is "2D".
  const auto model = notes->dm().IBTransaction1().scalar(
      "select MODELO_NF from PEDIDOS where COD_PEDIDOS = :K and COD_PEDIDOS > 0", {{"K", codPedidos}});
  if (model.isNull() || model.toString() == "2D") return false;
  const bool shown = notes->Mostrar(codPedidos);
  notes->Abilita();
  return shown;
}

// ---------------------------------------------------------------- commands

void TSaidaNFCadFrm::New() {
  // Only from browsing; the base New may still refuse, which the second state check catches.
  if (mainDataset()->state() != DatasetState::Browse) return;
  RegistrationWindow::New();
  if (mainDataset()->state() != DatasetState::Insert) return;
  guarded([this] {
    // The counters as the last save of any station left them.
    counters_ = NoteCounters::load();
    const QDateTime now = clock().now();
    // Emission, exit date and exit moment all start at the same instant, and the time edit shows
    // that instant too.
    for (const char* column : {"DATAHORA_EMISSAO", "DATAHORA_SAIDAENTRADA", "DATAHORA_SAIDA"})
      mainDataset()->setField(column, now);
    mainDataset()->setField("NUM_NF", counters_.nextNumber());
    mainDataset()->setField("NUM_FORM", counters_.nextControl());
    exitTimeTicked_->setChecked(true);
    exitTime_->setTime(now.time());
    cancelled_ = false;
    memo_->clear();
    LimparCampos(1);
    showFigures({});
    listQuery("CFOP")->setSelectSql(kAllCodes);
    listQuery("CFOP")->open();
    tabs()->setCurrentIndex(0);
    itemPages_->setCurrentIndex(0);
    Abilita();
  });
}

// Edit and cancel are blocked only while browsing the placeholder row; in every other state the
// base decides.
bool TSaidaNFCadFrm::canEditCancel() {
  if (mainDataset()->state() != DatasetState::Browse || !onPlaceholderRow()) return true;
  ui::prompt().message("Atenção", "Nenhuma Nota Fiscal selecionada.\nAbra uma nota pela listagem ou insira uma nova.",
                       Icon::Information);
  return false;
}

// The state before and after the base call tells what happened. Browse to Edit started an edit,
// Insert to Browse dropped a new note, and Edit to Browse dropped an edit. Any other pair, such as
// a refused cancel, only re-arranges the window.
void TSaidaNFCadFrm::EditCancel() {
  const DatasetState before = mainDataset()->state();
  // The key is read before the base call, because cancelling an edit may move the current row.
  const qint64 key = mainDataset()->keyValue().toInt64();
  RegistrationWindow::EditCancel();
  const DatasetState after = mainDataset()->state();
  if (before == DatasetState::Browse && after == DatasetState::Edit) {
    LimparCampos(0);
    showNoteValues();  // the lists and the phone as the row holds them
    return;
  }
  if (before == DatasetState::Insert && after == DatasetState::Browse) {
    // A dropped insert returns to whatever row is current afterward.
    Mostrar(mainDataset()->keyValue().toInt64());
  } else if (before == DatasetState::Edit && after == DatasetState::Browse) {
    Mostrar(key);  // the stored note again, its items included
  }
  Abilita();
}

// updateRecord moves the controls' values into the record before anything is checked.
void TSaidaNFCadFrm::Save() {
  guarded([this] {
    updateRecord();
    if (items_.empty()) {
      ui::prompt().message("Atenção!", "A Nota Fiscal deve ter pelo menos um item cadastrado.", Icon::Information);
      return;
    }
    // SalvaCampos hides the notice itself before any message, so the notice never covers a prompt.
    if (!editing() || !entriesReadable()) return;
    showNotice(true, "Aguarde...\nFinalizando Operação");
    SalvaCampos();
    showNotice(false);
  });
}

// The header's values the window's own controls hold but the figures (the
// plain edits cut to their columns, the lists, the memo, and the exit
// moment while "Hora Saída:" is ticked).
db::Params TSaidaNFCadFrm::ownValues() const {
  // Values held by the window's own controls rather than by dataset fields. note() lets these
  // override the dataset's columns.
  const data::Dataset* row = mainDataset();
  db::Params values;
  if (exitTimeTicked_->isChecked()) {
    const QDate day = row->field("DATAHORA_SAIDAENTRADA").toDateTime().date();
    // The exit moment joins the exit date's day with the time edit's time. A day with 14:30:00
    // ticked gives that day at 14:30:00; an invalid day sets nothing.
    if (day.isValid()) values.set("DATAHORA_SAIDA", QDateTime(day, exitTime_->time()));
  }
  const std::map<QString, int> lengths = columnLengths(dm().IBTransaction1(), "PEDIDOS");
  auto fit = [&](const QString& column, const QString& text) {
    auto it = lengths.find(column);
    return it == lengths.end() ? text : text.left(it->second);
  };
  // Plain texts are cut to their PEDIDOS width, and empty ones become null.
  for (const QString& column : kPlainTexts) values.set(column, textOrNull(fit(column, textEntry(column)->text())));
  for (const QString& column : kLists) values.set(column, textOrNull(list(column)->currentText()));
  values.set("DADOS_ADICIONAIS", textOrNull(storedMemo(memo_->toPlainText())));
  return values;
}

// On insert every figure reads as null, so typed() treats all shown figures as newly typed.
NoteFigures TSaidaNFCadFrm::storedFigures() const {
  const data::Dataset* row = mainDataset();
  return NoteFigures::read(NoteFigures::outgoingColumns(), [row](const QString& column) {
    return row->state() == DatasetState::Insert ? db::Value() : row->field(column);
  });
}

NoteFigures TSaidaNFCadFrm::shownFigures() const {
  NoteFigures shown;
  // c.figure is a pointer to the NoteFigures member for column c.name.
  for (const NoteFigures::Column& c : NoteFigures::outgoingColumns()) shown.*c.figure = entry(c.name);
  return shown;
}

void TSaidaNFCadFrm::showFigures(const NoteFigures& figures) {
  // Each figure is written back through its shown() form.
  for (const NoteFigures::Column& c : NoteFigures::outgoingColumns()) setEntry(c.name, (figures.*c.figure).shown());
}

// Builds the note as the window shows it. A placeholder row counts as new and gets no key or
// stamp. Figure columns are left out of the header by a case-insensitive name match, and typed()
// merges the stored and shown figures.
OutgoingNote TSaidaNFCadFrm::note() const {
  const data::Dataset* row = mainDataset();
  const bool isNew = row->state() == DatasetState::Insert || onPlaceholderRow();
  OutgoingNote n;
  if (!isNew) {
    n.key = row->keyValue().toInt64();
    n.readStamp = row->field("ULTATUAL");
  }
  const auto& figureColumns = NoteFigures::outgoingColumns();
  auto isFigure = [&](const QString& column) {
    return std::any_of(figureColumns.begin(), figureColumns.end(),
                       [&](const NoteFigures::Column& c) { return column.compare(c.name, Qt::CaseInsensitive) == 0; });
  };
  for (const QString& column : row->fieldNames())
    if (!isFigure(column)) n.header.set(column, row->field(column));
  const db::Params own = ownValues();
  // Own values are set after the dataset columns, so for shared columns such as NOME_DESTINATARIO
  // the control's text wins.
  for (const auto& [column, value] : own.items()) n.header.set(column, value);
  n.figures = storedFigures().typed(shownFigures(), figureColumns, isNew);
  n.exitTimeSet = exitTimeTicked_->isChecked();
  n.items = items_;
  return n;
}

// updateRecord comes first, so the dataset fields note() reads hold the latest typing.
OutgoingNote TSaidaNFCadFrm::typedNote() {
  updateRecord();
  return note();
}

// Every mark is cleared first, so a field filled since the last check loses its mark. All columns
// are checked rather than stopping at the first gap, so each missing one gets marked.
bool TSaidaNFCadFrm::CamposPreenchidos() {
  for (const QString& column : kMandatory) restoreLabel(column);
  const OutgoingNote typed = note();
  bool complete = true;
  for (const QString& column : kMandatory) {
    if (!typed.value(column).isNull()) continue;
    markMissing(column);
    complete = false;
  }
  return complete;
}

// The checks run in order: memo length, mandatory fields, then stock. Each refusal returns false
// and leaves the note in edit.
bool TSaidaNFCadFrm::SalvaCampos() {
  data::Dataset* row = mainDataset();
  if (!row->isEditing()) return false;
  const QString memo = storedMemo(memo_->toPlainText());
  // The length is counted in stored form, where each line break is two characters, so a memo of
  // three lines is two characters longer stored than shown.
  if (memo.size() > kAdditionalDataLength) {
    showNotice(false);
    ui::prompt().message("Atenção!",
                         QStringLiteral("Os Dados Adicionais têm %1 caracteres e o campo comporta no máximo %2.\n"
                                        "Reduza o texto e tente novamente.")
                             .arg(memo.size())
                             .arg(kAdditionalDataLength),
                         Icon::Information);
    tabs()->setCurrentIndex(tabs()->indexOf(memo_->parentWidget()));
    memo_->setFocus();
    return false;
  }
  if (!CamposPreenchidos()) {
    showNotice(false);
    ui::prompt().message("Atenção!", retaguarda::mandatoryMessage(), Icon::Information);
    return false;
  }
  // The note as typed, stored whole by its store in the save's unit; the
  // dataset only held the edit.
  const OutgoingNote typed = typedNote();
  // Shortfalls only warn: answering Yes goes on with the save despite them.
  if (const auto shortfalls = stockShortfalls(dm().IBTransaction1(), stockLeavingOnSave(dm().IBTransaction1(), typed));
      !shortfalls.empty()) {
    showNotice(false);
    if (ui::prompt().ask("Atenção!", shortfallQuestion(shortfalls, "a gravação"), Buttons::YesNo, Answer::No,
                         Icon::Warning) != Answer::Yes)
      return false;
  }
  qint64 key = 0;
  QString number;
  // Runs inside the save's transaction and captures the stored key and number for use after the
  // commit.
  auto work = [&](db::Transaction& t) -> std::int64_t {
    key = saveOutgoingNote(t, typed, {dm().CurrentUserCode, dm().CurrentSectorCode, clock().now()});
    number = storedNumber(t, key);
    return key;
  };
  auto refused = [this](const std::exception& error) {
    showNotice(false);
    return reportChangedElsewhere(error);
  };
  if (!dm().SaveDocument(row, work, refused)) return false;  // the note stays in edit, as entered
  // The counters advance from the number actually stored, which may differ from the typed one.
  advanceCounters(number);
  Abilita();
  Mostrar(key);
  Abilita();
  // Only a new note (typed.key zero) reports a changed number, for example when "120" was typed
  // but "121" was stored.
  const QString asTyped = typed.value("NUM_NF").toString();
  if (!typed.key && number != asTyped) {
    showNotice(false);
    ui::prompt().message(
        "Atenção!",
        "O Nº " + asTyped + " já foi usado por outra estação.\nA Nota Fiscal foi gravada com o Nº " + number + ".",
        Icon::Information);
  }
  return true;
}

// Each pair gives a caption and its column for the message shown when the stored note changed
// underneath the edit.
bool TSaidaNFCadFrm::reportChangedElsewhere(const std::exception& error) {
  return tellChangedElsewhere(error, {{"Nº Nota:", "NUM_NF"},
                                      {"Cliente:", "NOME_DESTINATARIO"},
                                      {"CFOP:", "CFOP"},
                                      {"Valor Total Nota:", "VALOR_TOTALNF"}});
}

void TSaidaNFCadFrm::Imprimir() {
  guarded([this] {
    // Nothing is printed without an active dataset and a real note selected.
    if (mainDataset()->state() == DatasetState::Inactive || onPlaceholderRow()) return;
    // The layout as it stands now (the settings window may have changed it);
    // refuses too many items and asks both questions; Yes to the last marks
    // the note printed.
    if (!printOutgoingNote(this, printedNote(), NfLayout::load(), enablePreview_)) return;
    // The note is marked printed and committed only when the print call returns true.
    markPrinted(dm().IBTransaction1(), mainDataset()->keyValue().toInt64());
    dm().commitByRule();
  });
}

// What the window shows, as the printing reads it (unsaved values too).
OutgoingNoteTexts TSaidaNFCadFrm::printedNote() const { return printedTexts(note()); }

// -------------------------------------------------------------- totals

void TSaidaNFCadFrm::Resumo() {
  // Recomputes the totals from the item taxes and the shown charge fields; a tax rate that cannot
  // be read counts as zero.
  if (!editing()) return;  // a note shown is never changed
  showFigures(withTotals(shownFigures(), sumItems(items_.taxes(), UnreadableRate::CountsAsZero)));
}

void TSaidaNFCadFrm::Filtra_CFOP(const QString& state) {
  // The list is reopened with the statement for this state, and the stored code is then put back
  // on show.
  data::Dataset* codes = listQuery("CFOP");
  codes->setSelectSql(cfopListStatement(dm().IBTransaction1(), InvoiceDirection::Outgoing, state));
  codes->open();
  ensureCfopShown();
}

// A stored code the current list lacks is shown all the same.
void TSaidaNFCadFrm::ensureCfopShown() {
  // Matching is by each item's data, not its text. A code the list lacks is appended with an empty
  // description, and only if the box's model is a QStandardItemModel.
  if (!mainDataset()->isActive()) return;
  const db::Value stored = mainDataset()->field("CFOP");
  if (stored.isNull()) return;
  QComboBox* box = cfopBox();
  for (int i = 0; i < box->count(); ++i)
    if (box->itemData(i).toString() == stored.toString()) {
      box->setCurrentIndex(i);
      return;
    }
  // The appended row lasts until the list refills, when rowsReset calls this function again.
  if (auto* model = qobject_cast<QStandardItemModel*>(box->model())) {
    auto* code = new QStandardItem(stored.toString());
    code->setData(stored.toString(), Qt::UserRole);
    model->appendRow({code, new QStandardItem(QString())});
    box->setCurrentIndex(box->count() - 1);
  }
}

void TSaidaNFCadFrm::cfopLeft() {
  // Runs on focus-out while editing. The code's description replaces the nature text, while a code
  // missing from the list or a null description leaves the nature as typed.
  if (!editing() || cfopBox()->currentIndex() < 0) return;
  data::Dataset* codes = listQuery("CFOP");
  if (!codes->locate("COD_CFOP_CODIGO", mainDataset()->field("CFOP"))) return;
  const db::Value description = codes->field("DESC_OPERACAO");
  if (!description.isNull()) natureEdit()->setText(description.toString());
}

// ----------------------------------------------------------------- pickers

void TSaidaNFCadFrm::CarregaContatos(qint64 codCli) {
  // Fills the phone list from the customer's contact rows. It ends with no selection and blank
  // text, so the caller picks the phone.
  phones_->clear();
  for (const db::Row& r : dm().IBTransaction1().select("select * from CADASTROFRM\n"
                                                       "where ((CODTIPOFRM = 1) or (CODTIPOFRM = 2)) \n"
                                                       "and (CODCLI = :SELECT_COD_CLI)\norder by CODTIPOFRM",
                                                       {{"SELECT_COD_CLI", codCli}}))
    phones_->addItem(r["VALOR"].toString());
  phones_->setCurrentIndex(-1);
  phones_->setEditText({});
}

// The letter typed into the name field seeds the picker's search.
void TSaidaNFCadFrm::chooseCustomer(QChar letter) {
  if (!editing()) return;
  search::TSelectFrm& picker = context().SelectFrm();
  picker.setWindowTitle("Selecione o Cliente");
  picker.setQuery(kCustomerQuery);
  picker.setOkAction([this] { Seleciona_Cliente(); });
  picker.SelectFirstChar = letter;
  QString state;
  guarded([&] {
    // The state is read before the query closes; a cancelled pick leaves it empty, and the code
    // list is still refiltered with that empty state.
    picker.QrySelect()->open();
    if (picker.exec() == QDialog::Accepted && !picker.QrySelect()->isEmpty())
      state = picker.QrySelect()->field("UF").toString();
    picker.QrySelect()->close();
    Filtra_CFOP(state);
  });
}

// Runs as the picker's OK action. The name edit is cleared first, so a pick with no name leaves it
// blank.
void TSaidaNFCadFrm::Seleciona_Cliente() {
  search::TSelectFrm& picker = context().SelectFrm();
  data::Dataset* chosen = picker.QrySelect();
  customerEdit()->clear();
  if (!chosen->isEmpty() && !chosen->field("NOME").isNull()) {
    data::Dataset* row = mainDataset();
    // A source column that is null leaves the note's value unchanged.
    const auto copy = pickedColumnCopier(*chosen, *row, columnLengths(dm().IBTransaction1(), "PEDIDOS"));
    customerEdit()->setText(chosen->field("NOME").toString());
    copy("NOME", "NOME_DESTINATARIO");
    copy("ENDERECO", "ENDERECO_DESTINATARIO");
    copy("BAIRRO", "BAIRRO_DESTINATARIO");
    copy("CIDADE", "CIDADE_DESTINATARIO");
    copy("CEP", "CEP_DESTINATARIO");
    copy("CGCCPF", "CNPJ_DESTINATARIO");
    copy("INSCESTRG", "IE_DESTINATARIO");
    if (!chosen->field("UF").isNull()) {
      copy("UF", "UF_DESTINATARIO");
      stateList()->setCurrentIndex(stateList()->findText(chosen->field("UF").toString()));
    }
    // The customer key is stored and that customer's contacts are loaded, with the first one
    // selected.
    if (!chosen->field("CODCLI").isNull()) {
      row->setField("COD_CLI_DESTINATARIO", chosen->field("CODCLI"));
      CarregaContatos(chosen->field("CODCLI").toInt64());
      if (phones_->count() > 0) phones_->setCurrentIndex(0);  // the customer's first telephone
    }
  }
  // Closing the dialog here makes exec() return Accepted in chooseCustomer.
  picker.accept();
}

// Same flow as chooseCustomer, but the code list is not refiltered.
void TSaidaNFCadFrm::chooseCarrier(QChar letter) {
  if (!editing()) return;
  search::TSelectFrm& picker = context().SelectFrm();
  picker.setWindowTitle("Selecione a Transportadora");
  picker.setQuery(kCarrierQuery);
  picker.setOkAction([this] { Seleciona_Transp(); });
  picker.SelectFirstChar = letter;
  guarded([&] {
    picker.QrySelect()->open();
    picker.exec();
    picker.QrySelect()->close();
  });
}

// The carrier's name goes only into the plain edit, and ownValues writes it to TRANSP_NOME.
void TSaidaNFCadFrm::Seleciona_Transp() {
  search::TSelectFrm& picker = context().SelectFrm();
  data::Dataset* chosen = picker.QrySelect();
  carrierEdit()->clear();
  if (!chosen->isEmpty() && !chosen->field("NOME").isNull()) {
    data::Dataset* row = mainDataset();
    const auto copy = pickedColumnCopier(*chosen, *row, columnLengths(dm().IBTransaction1(), "PEDIDOS"));
    carrierEdit()->setText(chosen->field("NOME").toString());
    copy("CGCCPF", "TRANSP_CNPJ_CPF");
    copy("ENDERECO", "TRANSP_ENDER");
    copy("CIDADE", "TRANSP_MUNICIPIO");
    if (!chosen->field("UF").isNull()) {
      copy("UF", "TRANSP_UF");
      list("TRANSP_UF")->setCurrentIndex(list("TRANSP_UF")->findText(chosen->field("UF").toString()));
    }
    copy("INSCESTRG", "TRANSP_IE");
  }
  picker.accept();
}

// Same flow as the other pickers; the product itself is handled in Seleciona_Produto.
void TSaidaNFCadFrm::chooseProduct() {
  if (!editing()) return;
  search::TSelectFrm& picker = context().SelectFrm();
  picker.setWindowTitle("Selecione o Produto");
  picker.setQuery(kProductQuery);
  picker.setOkAction([this] { Seleciona_Produto(); });
  guarded([&] {
    picker.QrySelect()->open();
    picker.exec();
    picker.QrySelect()->close();
  });
}

// Only the product key goes to the entry, which fills the item fields itself.
void TSaidaNFCadFrm::Seleciona_Produto() {
  search::TSelectFrm& picker = context().SelectFrm();
  data::Dataset* chosen = picker.QrySelect();
  if (!chosen->isEmpty() && !chosen->field("NOME").isNull())
    entry_->takeProduct(chosen->field("COD_PRODUTOS").toInt64());
  picker.accept();
}

// ------------------------------------------------------------ item entry

void TSaidaNFCadFrm::Sql() { entry_->search(); }

// Hands the found-products grid's current row to the item entry.
void TSaidaNFCadFrm::DBGrid1DblClick() { entry_->takeFound(Qry1Prod()->currentRow()); }

bool TSaidaNFCadFrm::CamposItensPreenchidos() { return entry_->complete(); }

void TSaidaNFCadFrm::Button1Click() {
  if (editing()) entry_->addWithQuestions();
}

// Returns the item's index in items_; ExcluiItem treats a negative result as "not found".
int TSaidaNFCadFrm::LocalizaItem(const QString& reference) const { return items_.find(reference); }

void TSaidaNFCadFrm::AdicionaItem() {
  if (editing()) entry_->add();
}

// A product's observation joins the additional data once; one that would
// not fit the column is refused, never cut.
void TSaidaNFCadFrm::addObservation(const QString& observation) {
  // Duplicates are found by whole lines: with memo "A\nB", the observation "B" adds nothing, while
  // "B2" is appended.
  const QString memo = memo_->toPlainText();
  if (memo.split('\n').contains(observation)) return;
  const QString joined = memo.isEmpty() ? observation : memo + "\n" + observation;
  // The length is measured in stored form, the same way SalvaCampos checks it.
  if (storedMemo(joined).size() > kAdditionalDataLength) {
    ui::prompt().message("Atenção!",
                         QStringLiteral("A observação do produto não cabe nos Dados Adicionais (máximo de %1 "
                                        "caracteres) e não foi acrescentada:\n%2")
                             .arg(kAdditionalDataLength)
                             .arg(observation),
                         Icon::Information);
    return;
  }
  memo_->setPlainText(joined);
}

void TSaidaNFCadFrm::showItemsAndTotals() {
  showItems(listView_, items_);
  Resumo();
}

void TSaidaNFCadFrm::ExcluiItem(const QString& reference) {
  const int row = LocalizaItem(reference);
  if (row >= 0) entry_->askRemove(row);
}

// The list's first column holds the item reference used to find it.
void TSaidaNFCadFrm::removeSelectedRow() {
  QTreeWidgetItem* row = listView_->currentItem();
  if (row && editing()) ExcluiItem(row->text(0));
}

// The row's position in the list is its index in items_.
void TSaidaNFCadFrm::changeRow(QTreeWidgetItem* row) {
  if (!row || !editing()) return;
  const int index = listView_->indexOfTopLevelItem(row);
  const QString reference = items_.at(index).reference;
  if (ui::prompt().ask("Atenção!", "Deseja alterar as informações deste item (Ref. " + reference + ") ?",
                       Buttons::YesNo, Answer::No, Icon::Question) != Answer::Yes)
    return;
  // The item is taken out of items_ before it is shown in the entry, so adding it again does not
  // make a second line; the totals drop it meanwhile.
  const EnteredItem e = items_.takeAt(index).toEntry();
  itemPages_->setCurrentIndex(0);
  showItemsAndTotals();
  entry_->show(e);
}

// -------------------------------------------------------------------- keys

bool TSaidaNFCadFrm::headerKey(QObject* watched, QKeyEvent* key) {
  // Moves to a column's control, first switching the header to the tab that holds it.
  auto focusColumn = [this](const QString& column) {
    QWidget* target = control(column);
    if (!target) return;
    for (int page = 0; page < tabs()->count(); ++page)
      if (tabs()->widget(page)->isAncestorOf(target)) tabs()->setCurrentIndex(page);
    target->setFocus();
  };
  const bool enter = isEnter(key), escape = key->key() == Qt::Key_Escape;
  // Enter on OUTRAS_ICMS jumps to BASE_IPI. Esc there has an empty target, so the loop breaks and
  // the checks below run instead.
  for (const auto& [column, targets] : kJumps) {
    if (control(column) != watched) continue;
    const QString& to = enter ? targets.first : escape ? targets.second : QString();
    if (to.isEmpty()) break;
    focusColumn(to);
    return true;
  }
  const QString typed = key->text();
  // In the two name fields a picker key opens the matching picker and Enter moves on. Esc on the
  // customer name cancels the note, while Esc on the carrier name goes to the base.
  for (const char* column : {"NOME_DESTINATARIO", "TRANSP_NOME"}) {
    if (control(column) != watched) continue;
    if (ui::opensPicker(typed)) {
      const QChar letter = ui::pickerFirstLetter(typed);
      column == QString("TRANSP_NOME") ? chooseCarrier(letter) : chooseCustomer(letter);
      return true;
    }
    if (enter) {
      focusNextPrevChild(true);
      return true;
    }
    if (escape) {
      if (column == QString("NOME_DESTINATARIO")) context().clickCommand(Command::Cancelar);
      return column == QString("NOME_DESTINATARIO");
    }
    return false;
  }
  // NUM_FORM's Enter leads to the item reference on the entry page.
  if (watched == control("NUM_FORM") && enter) {
    itemPages_->setCurrentIndex(0);
    referenceEdit()->setFocus();
    return true;
  }
  if (watched == control("NUM_FORM") && escape) {
    focusNextPrevChild(false);
    return true;
  }
  // Esc on the first tax field goes back to the product field on the entry page.
  if (watched == control("BASE_ICMS") && escape) {
    itemPages_->setCurrentIndex(0);
    productEdit()->setFocus();
    return true;
  }
  // The net weight's Enter opens the memo page.
  if (watched == control("TRANSP_PESO_L") && (enter || escape)) {
    if (enter) {
      tabs()->setCurrentIndex(tabs()->indexOf(memo_->parentWidget()));
      memo_->setFocus();
    } else {
      focusNextPrevChild(false);
    }
    return true;
  }
  if ((watched == exitTime_ || watched == exitTimeTicked_) && (enter || escape)) {
    focusNextPrevChild(enter);
    return true;
  }
  return false;
}

bool TSaidaNFCadFrm::eventFilter(QObject* watched, QEvent* event) {
  // FocusOut falls through to the base below, because only key presses are handled here.
  if (event->type() == QEvent::FocusOut && watched == cfopBox())
    app::guarded("Falha ao ler a natureza da operação do CFOP", [this] { cfopLeft(); });
  if (event->type() != QEvent::KeyPress) return RegistrationWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // While browsing, Esc closes the window from any watched control.
  if (!editing()) {
    if (key->key() == Qt::Key_Escape) {
      closeWindow();
      return true;
    }
    return RegistrationWindow::eventFilter(watched, event);
  }
  if (headerKey(watched, key)) return true;
  // While editing, Delete on the item list removes its current row.
  if (watched == listView_ && key->key() == Qt::Key_Delete) {
    removeSelectedRow();
    return true;
  }
  return RegistrationWindow::eventFilter(watched, event);
}

// Browsing, Esc closes the window wherever the focus is.
void TSaidaNFCadFrm::keyPressEvent(QKeyEvent* event) {
  // Covers Esc where no filtered control has focus.
  if (event->key() == Qt::Key_Escape && !editing()) {
    closeWindow();
    return;
  }
  RegistrationWindow::keyPressEvent(event);
}

// ------------------------------------------------------------ registration

void registerSaidaNF() {
  // openOnKey asks for this same name to find or open the window.
  retaguarda::registerChildWindow("SaidaNotaMnu",
                                  [](retaguarda::ChildContext& c) -> QWidget* { return new TSaidaNFCadFrm(c); });
}

}  // namespace vexo::fiscal
