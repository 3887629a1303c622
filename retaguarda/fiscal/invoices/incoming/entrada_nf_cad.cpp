/*
 * Registration window for an incoming note. Its fields come from noteDescription, and the
 * constructor reshapes the built layout: the header goes above the tabs, an item entry with its
 * list goes on the first page, and the tax groups go on the second. Items typed in the ItemEntry
 * go into items_. After each change, showRows redraws the list and Resumo writes the items' totals
 * into the header amounts. Choosing a supplier lists the CFOP codes for its state against the
 * informant's state, and focusing the list relists them when that informant has changed. Saving
 * checks the entries, builds an IncomingNote from the dataset, the shown amounts and items_, and
 * hands it to saveIncomingNote inside the write's transaction.
 */
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_cad.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabBar>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "retaguarda/fiscal/invoices/cfop_codes.h"
#include "shared/app/focus_colour.h"
#include "shared/data/dataset_model.h"
#include "shared/db/error.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

using data::DatasetState;
using retaguarda::Field;
using retaguarda::FieldKind;
using retaguarda::Keys;

namespace {

const QString kProducts = QStringLiteral("Produtos");
const QString kTaxes = QStringLiteral("Cálculo de Imposto");
const QString kHeader = QStringLiteral("Dados da Nota:");
const QString kAttention = QStringLiteral("Atenção!");
// Without the informant's state the codes of purchases inside the state
// cannot be told from those of other states.
const QString kNoInformant = QStringLiteral(
    "Nenhum Informante do SIntegra está cadastrado: sem o estado (UF) do posto, a lista de CFOP não separa as "
    "compras dentro do estado das compras de outros estados.\nCadastre o informante em Programa > SIntegra > "
    "Cadastro de Informante; a lista de CFOP o segue assim que ele for gravado.");

// The header's amounts the list's totals write.
const QStringList kTotals = {"BASE_ICMS",          "VALOR_ICMS",    "BASE_IPI",      "VALOR_IPI",
                             "VALOR_TOTALPRODUTO", "VALOR_TOTALNF", "ALIQUOTA_ICMS", "ALIQUOTA_IPI"};
// Captions that turn blue while their amount is not 0.
const QStringList kBlueWhenSet = {"VALOR_ICMS", "VALOR_IPI", "VALOR_TOTALPRODUTO", "VALOR_TOTALNF"};

// The cap that amount() puts on rate entries. Amounts have no upper cap.
const Decimal kMaxRate(9999, 2);  // 99,99 %

// Every tax-page entry is built here. Rates keep 2 places and stop at kMaxRate, amounts keep 3
// places, and no entry takes a negative value or more than 17 characters.
Field amount(const QString& column, const QString& caption, const QString& box, bool rate = false) {
  return {.kind = FieldKind::DecimalEntry,
          .column = column,
          .caption = caption,
          .format = ",0.00",
          .decimals = rate ? 2 : 3,  // the amounts keep 3 places, as the outgoing note's
          .minimum = Decimal(0, 0),
          .maximum = rate ? std::optional<Decimal>(kMaxRate) : std::nullopt,
          .maxLength = 17,
          .tab = kTaxes,
          .box = box};
}

// The constructor stores the chosen item's position, so "1 - ..." stores 1, "3 - ..." stores 3,
// and the empty first item stores null.
Field fiscalCode(const QString& column, const QString& caption, const QString& box) {
  return {.kind = FieldKind::Choice,
          .column = column,
          .caption = caption,
          .choices = {"", "1 - Op. c/ Créd. Imposto", "2 - Op. s/ Créd. Imposto - Isentas ou Não Tributadas",
                      "3 - Op. s/ Créd. Imposto - Outras"},
          .tab = kTaxes,
          .box = box};
}

// The description's field order follows the list below. The cursor starts on the supplier, and a
// new note defaults to SITUACAO_NF N, while S is what the window reads as cancelled.
retaguarda::Description noteDescription() {
  Field supplier{
      .kind = FieldKind::Picker,
      .column = "COD_CLI_FORNECEDOR",
      .caption = "Fornecedor:",
      .link = {"CadCliMnu", {}},
      .tab = kProducts,
      .box = kHeader,
      .picker = {.caption = "Selecione o Fornecedor",
                 // Suppliers only, as the listings offer them.
                 .sql = "SELECT CODCLI, NOME, UF\nFROM CADASTRO WHERE CODCLI > 0 and TIPO = 'F'\nORDER BY NOME",
                 .nameSql = "select NOME from CADASTRO where CODCLI = :KEY"}};
  // The lookup starts on every code. Filtra_CFOP replaces its statement once a supplier is chosen.
  Field cfop{.kind = FieldKind::Lookup,
             .column = "CFOP",
             .caption = "CFOP:",
             .list = {"QryCFOP",
                      "select * from CFOP_CODIGO order by COD_CFOP_CODIGO",
                      "COD_CFOP_CODIGO",
                      "COD_CFOP_CODIGO",
                      {"DESC_OPERACAO"}},
             .box = kHeader};
  Field substitution{.kind = FieldKind::Choice,
                     .column = "ICMS_SUBST_INT",
                     .caption = "ICMS Subst. Interna:",
                     .choices = {"Não", "Sim"},
                     .box = "ICMS"};
  Field total = amount("VALOR_TOTALNF", "Valor Total Nota:", "Totais");
  total.keys = Keys::Last;
  return {.className = "TEntradaNFCadFrm",
          .caption = "Cadastro :: Entrada de Nota Fiscal",
          .dataset = "Dst_NF_Entrada",
          .fields =
              {supplier,
               cfop,
               {.kind = FieldKind::Date, .column = "DATAHORA_EMISSAO", .caption = "Data Emissão:", .box = kHeader},
               {.kind = FieldKind::Date, .column = "DATAHORA_RECEBIMENTO", .caption = "Data Entrada:", .box = kHeader},
               {.column = "NUM_NF", .caption = "Nº Nota:", .maxLength = 30, .box = kHeader},
               {.column = "NUM_FORM", .caption = "Ctrl. Form.:", .maxLength = 30, .box = kHeader},
               amount("BASE_ICMS", "Base Cálc. ICMS:", "ICMS"),
               amount("ALIQUOTA_ICMS", "Aliquota ICMS (%):", "ICMS", true),
               amount("VALOR_ICMS", "Valor Total do ICMS:", "ICMS"),
               amount("VALOR_ISENTO_ICMS", "Isenta ICMS:", "ICMS"),
               amount("OUTRAS_ICMS", "Outras ICMS:", "ICMS"),
               amount("BASE_ICMS_SUBST", "Base ICMS Subst.:", "ICMS"),
               amount("VALOR_ICMS_SUBST", "Valor ICMS Subst.:", "ICMS"),
               amount("ICMS_ANTECIPADO", "ICMS Antecipado:", "ICMS"),
               amount("ALIQUOTA_ICMS_DIF", "Aliquota ICMS Dif (%):", "ICMS", true),
               amount("VALOR_ICMS_DIF", "Valor Dif. ICMS:", "ICMS"),
               substitution,
               fiscalCode("COD_FISCAL_ICMS", "Código Fiscal ICMS:", "ICMS"),
               amount("BASE_IPI", "Base Cálc. IPI:", "IPI"),
               amount("ALIQUOTA_IPI", "Aliquota IPI (%):", "IPI", true),
               amount("VALOR_IPI", "Valor Total do IPI:", "IPI"),
               amount("VALOR_ISENTO_IPI", "Isenta IPI:", "IPI"),
               amount("OUTRAS_IPI", "Outras IPI:", "IPI"),
               fiscalCode("COD_FISCAL_IPI", "Código Fiscal IPI:", "IPI"),
               amount("VALOR_FRETE", "Valor do Frete:", "Outros"),
               amount("VALOR_SEGURO", "Valor Seguro:", "Outros"),
               amount("OUTRAS_DESPESAS", "Outras despesas:", "Outros"),
               amount("VALOR_TOTALPRODUTO", "Valor Total Produtos:", "Totais"),
               total},
          .mandatoryOrder = {},
          .log = retaguarda::MandatoryLog::None,
          .firstFocus = "COD_CLI_FORNECEDOR",
          .defaults = {{"FISCAL", 0}, {"SITUACAO_NF", "N"}, {"ICMS_SUBST_INT", 0}, {"ESPECIE", "NF"}},
          .readableTabs = true};
}

// Lays the label and control rows of a group out in Columns pairs side by side.
void arrangeInColumns(QGridLayout* grid, int columns) {
  // Only rows with both a label in column 0 and a control in column 1 move. They are all taken out
  // first and then laid back in order: pair i goes to row i / columns, at columns 2·(i % columns)
  // and the one after. With 2 columns, 5 pairs fill rows 0 to 2, and the fifth sits alone at the
  // left of row 2.
  std::vector<std::pair<QWidget*, QWidget*>> rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    QLayoutItem* label = grid->itemAtPosition(r, 0);
    QLayoutItem* control = grid->itemAtPosition(r, 1);
    if (label && control && label->widget() && control->widget()) rows.emplace_back(label->widget(), control->widget());
  }
  for (auto& [label, control] : rows) {
    grid->removeWidget(label);
    grid->removeWidget(control);
  }
  for (int i = 0; i < int(rows.size()); ++i) {
    grid->addWidget(rows[i].first, i / columns, (i % columns) * 2);
    grid->addWidget(rows[i].second, i / columns, (i % columns) * 2 + 1);
  }
  // Label columns keep their natural width, while control columns share any extra space.
  for (int c = 0; c < columns; ++c) {
    grid->setColumnStretch(c * 2, 0);
    grid->setColumnStretch(c * 2 + 1, 1);
  }
}

using ui::isEnter;

}  // namespace

TEntradaNFCadFrm::TEntradaNFCadFrm(retaguarda::ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, noteDescription(), parent) {
  setWindowTitle(description().caption);
  // The fiscal-code lists store the chosen item's index; their empty item stores nothing.
  for (const QString column : {"ICMS_SUBST_INT", "COD_FISCAL_ICMS", "COD_FISCAL_IPI"}) {
    QComboBox* box = list(column);
    // ICMS_SUBST_INT stores "0" for Não and "1" for Sim. The fiscal-code lists store null for
    // their empty item and "1" to "3" for the others.
    const bool withEmpty = column != QStringLiteral("ICMS_SUBST_INT");
    for (int i = 0; i < box->count(); ++i)
      box->setItemData(i, withEmpty && i == 0 ? QVariant() : QVariant(QString::number(i)));
  }
  // The widget holding each amount entry gets at least 110 pixels of width.
  for (const Field& f : description().fields)
    if (f.kind == FieldKind::DecimalEntry) control(f.column)->parentWidget()->setMinimumWidth(110);
  placeHeader();
  placeTaxes();
  connectHeaderTaxes();
  // Only a supplier set while the note is being inserted or edited relists the CFOP codes. A
  // supplier field changing while browsing does not.
  connect(mainDataset(), &data::Dataset::fieldChanged, this, [this](const QString& field) {
    if (field.compare("COD_CLI_FORNECEDOR", Qt::CaseInsensitive) == 0 && mainDataset()->isEditing()) Seleciona_Forn();
  });
  resize(1000, 680);
}

// ----------------------------------------------------------------- building

void TEntradaNFCadFrm::placeHeader() {
  // The note's data stand above both pages; the first page gets the items.
  auto* form = static_cast<QGridLayout*>(GroupBox1()->layout());
  QGroupBox* header = box(kHeader);
  // The header's label and control pairs go two to a row.
  arrangeInColumns(static_cast<QGridLayout*>(header->layout()), 2);
  // The tabs leave their grid cell and return in row 1, under the header in row 0. Only row 1
  // takes extra height.
  form->removeWidget(tabs());
  form->addWidget(header, 0, 0);
  form->addWidget(tabs(), 1, 0);
  form->setRowStretch(1, 1);
  auto* page = static_cast<QVBoxLayout*>(tabs()->widget(0)->layout());
  // The item page goes above whatever the first tab already holds, and takes that page's extra
  // height.
  page->insertWidget(0, buildItemPage(), 1);
  tabs()->setObjectName("PageControl1");
  // Returning to the first page puts the inner tabs back on Produtos. Any other page moves the
  // cursor to the ICMS base.
  connect(tabs(), &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 0) {
      inner_->setCurrentIndex(0);
    } else if (QWidget* base = control("BASE_ICMS")) {
      base->setFocus();
    }
  });
}

// Four groups side by side want more than a 1024 x 768 screen gives, so
// "ICMS" keeps the left column and "IPI", "Outros" and "Totais" share the
// right one; the fiscal-code lists show their long choices whole only when
// open.
void TEntradaNFCadFrm::placeTaxes() {
  QGroupBox* icms = box("ICMS");
  auto* page = static_cast<QVBoxLayout*>(icms->parentWidget()->layout());
  QBoxLayout* strip = nullptr;
  // Looks for the horizontal row on the ICMS group's page that holds that group. If there is none,
  // the layout is left as built.
  for (int i = 0; i < page->count() && !strip; ++i)
    if (auto* row = qobject_cast<QBoxLayout*>(page->itemAt(i)->layout()); row && row->indexOf(icms) >= 0) strip = row;
  if (!strip) return;
  auto* right = new QVBoxLayout;
  // IPI, Outros and Totais leave that row for a column added at its right end. The stretch below
  // them keeps the groups at the top.
  for (const char* caption : {"IPI", "Outros", "Totais"}) {
    QGroupBox* group = box(caption);
    strip->removeWidget(group);
    right->addWidget(group);
  }
  right->addStretch();
  strip->addLayout(right);
  for (const char* column : {"COD_FISCAL_ICMS", "COD_FISCAL_IPI"}) {
    QComboBox* codes = list(column);
    // Each list is wide enough for choice 1's text plus 48 pixels, and its popup is as wide as its
    // widest choice plus 24.
    codes->setMinimumWidth(codes->fontMetrics().horizontalAdvance(codes->itemText(1)) +
                           48);  // "1 - Op. c/ Créd. Imposto"
    codes->view()->setMinimumWidth(codes->view()->sizeHintForColumn(0) + 24);
  }
  // The page is hidden behind "Produtos": its sizes reach the tabs only
  // when their layout is asked again.
  for (QWidget* w = icms; w && w != this; w = w->parentWidget())
    if (w->layout()) w->layout()->invalidate();
}

// The entry's reference and name above the inner pages: "Produtos" with the
// item's values, "Nº de Série" with a unit's warranties and the units of the
// selected row; the item list under both.
QWidget* TEntradaNFCadFrm::buildItemPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(buildEntry());

  // Produtos shows the value row, and the serial tab starts hidden.
  inner_ = new QTabWidget(page);
  inner_->setObjectName("PageControl2");
  auto* valuesPage = new QWidget(inner_);
  auto* valuesColumn = new QVBoxLayout(valuesPage);
  valuesColumn->addWidget(values_);
  valuesColumn->addStretch();
  inner_->addTab(valuesPage, kProducts);
  inner_->addTab(buildSerialPage(), "Nº de Série");
  inner_->setTabVisible(1, false);
  // Room for the serial page whole: its warranty entries and four units.
  inner_->setMaximumHeight(std::max(
      210, inner_->tabBar()->sizeHint().height() + warranty_->sizeHint().height() + serialList_->minimumHeight() + 40));
  connect(inner_, &QTabWidget::currentChanged, this, [this](int index) {
    // Tab switches made while quiet_ is set do nothing. Otherwise Produtos goes through
    // backToProducts and the serial page through arrangeSerialPage.
    if (quiet_) return;
    if (index == 0) backToProducts();
    else arrangeSerialPage();
  });
  column->addWidget(inner_);

  // Shown only for a cancelled note, by showNote and arrangeExtra.
  banner_ = new QLabel("Nota Fiscal Cancelada", page);
  banner_->setObjectName("Panel14");
  banner_->setAlignment(Qt::AlignCenter);
  banner_->setStyleSheet("color: red; font-weight: bold; font-size: 14pt");
  banner_->hide();
  column->addWidget(banner_);
  itemList_ = new QTreeWidget(page);
  itemList_->setObjectName("ListView1");
  itemList_->setRootIsDecorated(false);
  itemList_->setAllColumnsShowFocus(true);
  itemList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  itemList_->setHeaderLabels({"Referência", "Descrição", "Cl. Fis.", "S. Tri.", "Unid. Venda", "Quant.", "Valor Unit.",
                              "Desc.(%)", "Sub-Total", "ICMS", "IPI", "Valor do IPI", "codprod", "alter/insert",
                              "Nº serie", "Valor Desconto"});
  // Columns 12 to 15 (codprod, alter/insert, Nº serie, Valor Desconto) stay hidden, and showRows
  // sizes only columns 0 to 11.
  for (int hidden = 12; hidden <= 15; ++hidden) itemList_->setColumnHidden(hidden, true);
  itemList_->setAlternatingRowColors(true);
  // The window filters the list's keys so that Delete can remove a row (see eventFilter).
  itemList_->installEventFilter(this);
  // A row change shows that row's units. With no current item, the index passed is -1.
  connect(itemList_, &QTreeWidget::currentItemChanged, this,
          [this] { showUnitsOf(itemList_->indexOfTopLevelItem(itemList_->currentItem())); });
  column->addWidget(itemList_, 1);
  return page;
}

// What the note does around its item entry.
ItemEntry::Hooks TEntradaNFCadFrm::entryHooks() {
  return {.charges =
              [this] {
                // The charges are the freight, insurance and other costs as the entries show them
                // now.
                return decimalEntry("VALOR_FRETE")->value() + decimalEntry("VALOR_SEGURO")->value() +
                       decimalEntry("OUTRAS_DESPESAS")->value();
              },
          .joined =
              [this](const EnteredItem&, int row, bool merged) {
                // After an item joins, the list is redrawn and the totals refreshed. Because
                // showRows leaves no row current, a merge into a row that tracks serial numbers
                // selects that row again so its units show.
                showRows();
                Resumo();
                if (merged && items_.rows()[row].serial) selectRow(row);
              },
          .removed = [this] { itemsRemoved(); },
          .serialTried = [this](const EnteredItem&) { openSerialPage(); },
          .escapeReference = {},
          .leaveEmptyName =
              [this] {
                // Leaving the entry with an empty name goes to the taxes page, at the ICMS base.
                tabs()->setCurrentIndex(1);
                control("BASE_ICMS")->setFocus();
              },
          .cleared = {},
          .pickUnits = {}};
}

QWidget* TEntradaNFCadFrm::buildEntry() {
  // entry_ comes first, since the entry line and the value row below are made from its widgets.
  // values_ and the warranty line are built here because buildItemPage and buildSerialPage place
  // them afterwards.
  entry_ = new ItemEntry(ItemEntryOptions::incoming(), dm(), items_, this, entryHooks());
  const ItemEntryWidgets& w = entry_->widgets();
  QWidget* line = incomingEntryLine(w, this);
  values_ = incomingValueRow(w, this);  // on the inner page "Produtos"
  buildWarranty(this);                  // on the serial page
  context().linkToMenuItem(w.nameLabel, "ProdutosMnu");
  // The serial page's keys in the reference box, before the entry's.
  for (QWidget* box : std::initializer_list<QWidget*>{w.reference, customerDays_, supplierDays_, supplierDate_}) {
    box->installEventFilter(this);
    if (box != w.reference) app::paintFocus(box);
  }
  return line;
}

QWidget* TEntradaNFCadFrm::buildWarranty(QWidget* parent) {
  warranty_ = new QWidget(parent);
  auto* line = new QHBoxLayout(warranty_);
  line->setContentsMargins(0, 0, 0, 0);
  // Each warranty-day box starts at "0", takes digits only, and takes at most Length of them.
  auto digits = [&](int length) {
    auto* edit = new QLineEdit("0", warranty_);
    edit->setMaxLength(length);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
  };
  customerDays_ = digits(28);
  customerDays_->setObjectName("EditGarantiaCliente");
  line->addWidget(new QLabel("Garantia Cliente:", warranty_));
  line->addWidget(customerDays_);
  auto* supplier = new QGroupBox("Garantia Fornecedor:", warranty_);
  auto* inside = new QHBoxLayout(supplier);
  supplierDays_ = digits(5);
  supplierDays_->setObjectName("EditGarantiaDias");
  supplierDate_ = new QLineEdit(supplier);
  supplierDate_->setObjectName("EditGarantiaData");
  // Three groups of two digits, with blanks shown as _.
  supplierDate_->setInputMask("99/99/99;_");
  inside->addWidget(new QLabel("Dias:", supplier));
  inside->addWidget(supplierDays_);
  inside->addWidget(new QLabel("Data:", supplier));
  inside->addWidget(supplierDate_);
  line->addWidget(supplier);
  line->addStretch();
  warranty_->hide();
  // A customer warranty left empty goes back to 0.
  connect(customerDays_, &QLineEdit::editingFinished, this, [this] {
    if (customerDays_->text().isEmpty()) customerDays_->setText("0");
  });
  connect(supplierDays_, &QLineEdit::textEdited, this, &TEntradaNFCadFrm::warrantyDaysChanged);
  connect(supplierDate_, &QLineEdit::textEdited, this, &TEntradaNFCadFrm::warrantyDateChanged);
  return warranty_;
}

QWidget* TEntradaNFCadFrm::buildSerialPage() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  serialList_ = new QTreeWidget(page);
  serialList_->setObjectName("ListView2");
  serialList_->setRootIsDecorated(false);
  serialList_->setHeaderLabels({"Nº de Série", "Garantia Fornecedor", "Garantia Cliente"});
  for (int c = 0; c < serialList_->columnCount(); ++c) serialList_->resizeColumnToContents(c);  // titles whole
  // The unit list never takes focus, so keys stay in the entry and warranty boxes.
  serialList_->setFocusPolicy(Qt::NoFocus);
  // Four units at least show, also with the warranty entries above them.
  serialList_->setMinimumHeight(serialList_->header()->sizeHint().height() + 4 * (fontMetrics().height() + 4) +
                                2 * serialList_->frameWidth());
  column->addWidget(warranty_);
  column->addWidget(serialList_);
  return page;
}

// The header's taxes follow their base and rate.
void TEntradaNFCadFrm::connectHeaderTaxes() {
  // For each tax, a user edit of the base or the rate rewrites the tax as base × rate / 100, so a
  // base of 1000 at 18 % gives 180. Each entry's check lets taxRefusal refuse a value against the
  // other entry's current value.
  auto follow = [this](const QString& base, const QString& rate, const QString& tax) {
    auto update = [this, base, rate, tax] {
      decimalEntry(tax)->setValue(percentOf(decimalEntry(base)->value(), decimalEntry(rate)->value()));
      paintAmountCaptions();
    };
    decimalEntry(base)->setCheck([this, rate](const Decimal& b) { return taxRefusal(b, decimalEntry(rate)->value()); });
    decimalEntry(rate)->setCheck([this, base](const Decimal& r) { return taxRefusal(decimalEntry(base)->value(), r); });
    connect(decimalEntry(base), &widgets::DecimalEdit::valueEdited, this, update);
    connect(decimalEntry(rate), &widgets::DecimalEdit::valueEdited, this, update);
  };
  follow("BASE_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS");
  follow("BASE_IPI", "ALIQUOTA_IPI", "VALOR_IPI");
  // A charge typed after the items moves the note's total with it.
  for (const char* charge : {"VALOR_FRETE", "VALOR_SEGURO", "OUTRAS_DESPESAS"})
    connect(decimalEntry(charge), &widgets::DecimalEdit::valueEdited, this, [this] {
      // Only products and IPI come from the shown figures; the other totals keep their defaults.
      // With products 100, IPI 5, freight raised to 10 and the other charges at 0, the total
      // becomes 115.
      const NoteFigures f = shownFigures();
      NoteTotals shown;
      shown.products = f.products.shown();
      shown.ipiTax = f.ipiTax.shown();
      decimalEntry("VALOR_TOTALNF")->setValue(noteTotal(shown, f.charges()));
      paintAmountCaptions();
    });
}

// ------------------------------------------------------------ state, commands

bool TEntradaNFCadFrm::openOnKey(retaguarda::ChildContext& context, qint64 codNfEntrada) {
  QWidget* window = nullptr;
  // AddAChild hands back the menu's window. Any window that is not this class fails the open.
  context.AddAChild("EntradaNotaMnu", &window);
  auto* note = qobject_cast<TEntradaNFCadFrm*>(window);
  if (!note) return false;
  // A note being edited is given up only when the clerk answers Yes (No is the default) and the
  // cancel succeeds. Otherwise the open fails and the edit stays.
  if (note->mainDataset()->isEditing()) {
    if (ui::prompt().ask("Confirmação",
                         "Deseja Sair Sem Salvar?\n\nAtenção:\nAs informações que ainda não foram salvas serão "
                         "perdidas...",
                         ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question) != ui::Answer::Yes)
      return false;
    if (!note->dm().EditCancel(note->mainDataset())) return false;
  }
  return note->showNote(codNfEntrada);
}

bool TEntradaNFCadFrm::showNote(qint64 key) {
  bool shown = false;
  guarded([&] {
    FormActivate();
    data::Dataset* note = mainDataset();
    // A key of 0 or below only activates the window, and reports not shown.
    if (key <= 0) return;
    if (!note->locate("COD_NF_ENTRADA", key)) {
      note->refresh();  // stored by another window or station since the rows were read
      if (!note->locate("COD_NF_ENTRADA", key)) return;
    }
    // The note as it is stored now: its stamp is the one a save checks.
    note->refreshCurrentRow();
    // After the refresh, the row may be gone or another one may be current; in either case nothing
    // is shown.
    if (note->isEmpty() || note->keyValue().toInt64() != key) return;
    cancelled_ = note->field("SITUACAO_NF").toString().trimmed() == "S";
    std::vector<IncomingItem> rows;
    db::Transaction& t = dm().IBTransaction1();
    for (const auto& r : t.select("select * from NF_ENTRADA_ITENS where COD_NF_ENTRADA = :COD_NF_ENTRADA\n"
                                  "order by COD_NF_ENTRADA_ITENS",
                                  {{"COD_NF_ENTRADA", key}})) {
      IncomingItem item{.reference = r["REF_PRODUTOS"].toString(),
                        .name = r["PRODUTO"].toString(),
                        .fiscalClass = r["CL_FIS"].toString(),
                        .taxSituation = r["S_TRIB"].toString(),
                        .unit = r["APR_UND"].toString(),
                        .quantity = r["QUANTIDADE"].toDecimal(),
                        .unitPrice = r["PRC_CUSTO"].toDecimal(),
                        .discountPercent = r["PERC_DESCONTO"].toDecimal(),
                        .subtotal = r["SUBTOTAL"].toDecimal(),
                        .icmsRate = r["ALIQUOTA_ICMS"].toDecimal(),
                        .ipiRate = r["ALIQUOTA_IPI"].toDecimal(),
                        .ipiValue = r["VALOR_IPI"].toDecimal(),
                        .discountAmount = r["VALOR_DESCONTO"].toDecimal(),
                        .product = r["COD_PRODUTOS"].toInt64(),
                        .serial = r["ENABLE_NUMSERIE"].toInt() != 0};
      rows.insert(rows.begin(), item);  // the last stored item shows first
    }
    // The units are reversed too, so they run newest first like the items. Items stored as 1, 2, 3
    // show as 3, 2, 1.
    std::vector<IncomingUnit> units = storedUnits(t, key);
    std::reverse(units.begin(), units.end());
    items_.load(std::move(rows), std::move(units));
    showRows();
    banner_->setVisible(cancelled_);
    data::ButtonFlags flags = browsingButtons();
    flags.Del = false;  // a note is deleted from its listing
    dm().HandleBtn(flags);
    shown = true;
  });
  return shown;
}

void TEntradaNFCadFrm::Mostrar() {
  // The listing's current note.
  data::Dataset* listed = dm().dataset("QryEntradaProd");
  // Does nothing when the listing is closed or empty.
  if (listed && listed->isActive() && !listed->isEmpty()) showNote(listed->field("COD_NF_ENTRADA").toInt64());
}

void TEntradaNFCadFrm::setDefaults() {
  cancelled_ = false;
  // A new note is received now. The emission date is left for the clerk to type.
  mainDataset()->setField("DATAHORA_RECEBIMENTO", clock().now());
}

void TEntradaNFCadFrm::arrangeExtra(DatasetState state) {
  data::Dataset* note = mainDataset();
  if (state == DatasetState::Browse) {
    // Back in Browse, the dataset returns to its first row, and the cancelled flag is read from
    // that row.
    note->first();
    cancelled_ = note->field("SITUACAO_NF").toString().trimmed() == "S";
    if (onPlaceholderRow()) dm().HandleBtn(browsingButtons());
    LimparCampos(0);
    restoreLabels();
  } else if (state == DatasetState::Insert) {
    cancelled_ = false;
    LimparCampos(0);
  }
  // The item entry is editable only outside Browse. In every state the window returns to the first
  // page and the Produtos tab.
  const bool editing = state != DatasetState::Browse;
  entry_->setEditable(editing);
  banner_->setVisible(cancelled_);
  tabs()->setCurrentIndex(0);
  backToProducts();
  if (editing && control("COD_CLI_FORNECEDOR")) control("COD_CLI_FORNECEDOR")->setFocus();
}

// What 0 clears: the entry, the items, the units and the warranty line. Any other value clears
// only the entry's typed values.
void TEntradaNFCadFrm::LimparCampos(int what) {
  entry_->clearValues();
  if (what != 0) return;
  entry_->clear();
  items_.clear();
  showRows();
  serialList_->clear();
  warranty_->hide();
  // Outside editing, the amount entries are left as they are. While editing, each one is set to 0.
  if (!mainDataset()->isEditing()) return;
  for (const Field& f : description().fields)
    if (f.kind == FieldKind::DecimalEntry) decimalEntry(f.column)->setValue(Decimal(0, 2));
  paintAmountCaptions();
}

void TEntradaNFCadFrm::restoreLabels() {
  for (const QString column : {"VALOR_TOTALNF", "VALOR_TOTALPRODUTO", "NUM_NF", "DATAHORA_EMISSAO", "NUM_FORM",
                               "COD_CLI_FORNECEDOR", "COD_FISCAL_ICMS", "COD_FISCAL_IPI", "CFOP"})
    restoreLabel(column);
}

// Every check runs, so all missing fields are marked at once. Each missing field takes focus in
// turn, so the cursor ends on the last missing one in this order; when CFOP is empty, that is
// CFOP.
bool TEntradaNFCadFrm::CamposPreenchidos() {
  restoreLabels();
  bool complete = true;
  auto missing = [&](const QString& column, bool isMissing, QWidget* focus = nullptr) {
    if (!isMissing) return;
    markMissing(column);
    if (QWidget* w = focus ? focus : control(column)) w->setFocus();
    complete = false;
  };
  auto text = [this](const QString& column) {
    auto* edit = qobject_cast<QLineEdit*>(control(column));
    return edit ? edit->text().trimmed() : QString();
  };
  const data::Dataset* note = mainDataset();
  missing("VALOR_TOTALNF", decimalEntry("VALOR_TOTALNF")->value().isZero());
  // A zero product total sends the cursor to the item reference, since that total comes from the
  // items.
  missing("VALOR_TOTALPRODUTO", decimalEntry("VALOR_TOTALPRODUTO")->value().isZero(), reference());
  missing("NUM_FORM", note->field("NUM_FORM").toString().trimmed().isEmpty());
  missing("NUM_NF", note->field("NUM_NF").toString().trimmed().isEmpty());
  missing("DATAHORA_EMISSAO", note->field("DATAHORA_EMISSAO").isNull());
  missing("COD_CLI_FORNECEDOR", text("COD_CLI_FORNECEDOR").isEmpty());
  // Index 0 is the empty item and -1 is no item, so both count as missing.
  missing("COD_FISCAL_ICMS", list("COD_FISCAL_ICMS")->currentIndex() <= 0);
  missing("COD_FISCAL_IPI", list("COD_FISCAL_IPI")->currentIndex() <= 0);
  missing("CFOP", note->field("CFOP").isNull());
  return complete;
}

// The checks run in order: at least one item, then a CFOP or a registered informant, then a note
// number not yet used for this supplier, then each item's unit count. The first failure shows its
// message and stops the save.
bool TEntradaNFCadFrm::checkBeforeMandatory() {
  if (items_.isEmpty()) {
    ui::prompt().message(kAttention, "A Nota Fiscal deve ter pelo menos um item cadastrado.", ui::Icon::Information);
    return false;
  }
  const data::Dataset* note = mainDataset();
  // An empty CFOP fails here only when no informant is registered, so the message can say why the
  // list cannot separate states. When one is registered, the empty CFOP passes this check.
  if (note->field("CFOP").isNull() && !informantState(dm().IBTransaction1())) {
    markMissing("CFOP");
    ui::prompt().message(kAttention, kNoInformant, ui::Icon::Warning);
    list("CFOP")->setFocus();
    return false;
  }
  const QString number = note->field("NUM_NF").toString();
  // While editing, the note's own key is passed so that its own number does not count as taken.
  const std::optional<qint64> self =
      note->state() == DatasetState::Edit ? std::optional<qint64>(note->keyValue().toInt64()) : std::nullopt;
  if (noteNumberTaken(dm().IBTransaction1(), note->field("COD_CLI_FORNECEDOR").toInt64(), number, self)) {
    const auto* supplier = qobject_cast<QLineEdit*>(control("COD_CLI_FORNECEDOR"));
    ui::prompt().message(kAttention,
                         "Já existe uma Nota Fiscal de Entrada com o Nº: " + number + "\n" +
                             " para o Fornecedor: " + (supplier ? supplier->text() : QString()) + ". Verifique!",
                         ui::Icon::Information);
    return false;
  }
  // A result of -1 means every count matches. Otherwise it is the index of the row whose units
  // disagree.
  const int mismatch = items_.firstCountMismatch();
  if (mismatch >= 0) {
    ui::prompt().message(kAttention, serialCountMessage(items_.rows()[mismatch]), ui::Icon::Information);
    tabs()->setCurrentIndex(0);
    reference()->setFocus();
    return false;
  }
  return true;
}

// The nature of the operation is the chosen code's description.
db::Value TEntradaNFCadFrm::natureOfCode() const {
  // locate moves the CFOP list's current row. The stored NATUREZA_OP is kept when no code is
  // chosen, the list is missing, the code is not listed, or its description is null.
  const db::Value code = mainDataset()->field("CFOP");
  data::Dataset* codes = listQuery("CFOP");
  if (!codes || code.isNull() || !codes->locate("COD_CFOP_CODIGO", code)) return mainDataset()->field("NATUREZA_OP");
  const db::Value description = codes->field("DESC_OPERACAO");
  return description.isNull() ? mainDataset()->field("NATUREZA_OP") : description;
}

NoteFigures TEntradaNFCadFrm::shownFigures() const {
  NoteFigures shown;
  // Each column names an entry and the NoteFigures member it fills.
  for (const NoteFigures::Column& c : NoteFigures::incomingColumns()) shown.*c.figure = decimalEntry(c.name)->value();
  return shown;
}

IncomingNote TEntradaNFCadFrm::noteToSave() const {
  const data::Dataset* note = mainDataset();
  const bool isNew = note->state() == DatasetState::Insert;
  IncomingNote n;
  // Only an existing note carries its key and the ULTATUAL read with it. A new note has neither,
  // so the save checks no stamp.
  if (!isNew) {
    n.key = note->keyValue().toInt64();
    n.readStamp = note->field("ULTATUAL");
  }
  n.supplier = note->field("COD_CLI_FORNECEDOR").toInt64();
  const auto& figureColumns = NoteFigures::incomingColumns();
  // Header columns that are figures are left out here; they go through figures instead.
  for (const QString& column : incomingHeaderColumns())
    if (std::none_of(figureColumns.begin(), figureColumns.end(),
                     [&](const NoteFigures::Column& c) { return column == c.name; }))
      n.header.set(column, note->field(column));
  // Set after the loop, so the value from natureOfCode takes the place of whatever the dataset
  // holds.
  n.header.set("NATUREZA_OP", natureOfCode());
  // A new note has no stored figures, so each one reads as null.
  const NoteFigures stored = NoteFigures::read(
      figureColumns, [&](const QString& column) { return isNew ? db::Value() : note->field(column); });
  n.figures = stored.typed(shownFigures(), figureColumns, isNew);
  n.items = items_.rows();
  n.units = items_.units();
  return n;
}

data::DocumentWrite TEntradaNFCadFrm::documentWrite() {
  // The note is taken once, when the write is made. The user, the sector and the time are read
  // only when the write runs in its transaction.
  return [this, note = noteToSave()](db::Transaction& t) {
    return saveIncomingNote(t, note, {dm().CurrentUserCode, dm().CurrentSectorCode, clock().now()});
  };
}

bool TEntradaNFCadFrm::reportSaveFailure(const std::exception& error) {
  // Caption and column pairs for the box. Any error that is not ChangedElsewhere returns false.
  return tellChangedElsewhere(error, {{"Fornecedor:", "NOME_FORNECEDOR"},
                                      {"Nº Nota:", "NUM_NF"},
                                      {"CFOP:", "CFOP"},
                                      {"Valor Total Nota:", "VALOR_TOTALNF"}});
}

// ------------------------------------------------------------------ supplier

void TEntradaNFCadFrm::Seleciona_Forn() {
  const db::Value supplier = mainDataset()->field("COD_CLI_FORNECEDOR");
  guarded([&] {
    // No supplier gives an empty state, which lists every incoming code. Otherwise the supplier's
    // UF is used, trimmed.
    const QString state = supplier.isNull()
                              ? QString()
                              : dm().IBTransaction1()
                                    .scalar("select UF from CADASTRO where CODCLI = :CODCLI", {{"CODCLI", supplier}})
                                    .toString()
                                    .trimmed();
    Filtra_CFOP(state);
  });
}

// An informant registered or changed since the codes were listed (here or
// at another station) lists them again for the supplier's state.
void TEntradaNFCadFrm::codesFollowInformant() {
  // Works only while editing with a supplier chosen. The informant is read again and compared with
  // the one the current list was built for.
  if (!mainDataset()->isEditing() || mainDataset()->field("COD_CLI_FORNECEDOR").isNull()) return;
  guarded([this] {
    if (informantState(dm().IBTransaction1()) != codesInformant_) Seleciona_Forn();
  });
}

void TEntradaNFCadFrm::Filtra_CFOP(const QString& state) {
  guarded([&] {
    data::Dataset* codes = listQuery("CFOP");
    if (!codes) return;
    db::Transaction& t = dm().IBTransaction1();
    // The informant is recorded before listing, so codesFollowInformant compares against the state
    // this list used.
    codesInformant_ = informantState(t);
    // The query is closed before its statement changes and opened again to fetch the new codes.
    codes->close();
    codes->setSelectSql(cfopListStatement(t, InvoiceDirection::Incoming, state));
    codes->open();
    // Without it every state's codes are those of other states.
    if (!codesInformant_ && !state.trimmed().isEmpty())
      ui::prompt().message(kAttention, kNoInformant, ui::Icon::Warning);
  });
}

// ----------------------------------------------------------------- the items

void TEntradaNFCadFrm::paintAmountCaptions() {
  // Each caption is painted while its amount is not zero.
  for (const QString& column : kBlueWhenSet) paintWhileSet(label(column), !decimalEntry(column)->value().isZero());
}

void TEntradaNFCadFrm::ExcluiItem(const QString& reference) {
  const int row = items_.find(reference);
  // An unknown reference removes nothing.
  if (row < 0) return;
  items_.remove(row);
  itemsRemoved();
}

// The list and totals after a removal; the last row gone, the totals and rates are cleared.
void TEntradaNFCadFrm::itemsRemoved() {
  showRows();
  Resumo();
  // Resumo runs first. With no items left, the totals and both rates are then set to 0, over what
  // Resumo wrote.
  if (items_.isEmpty())
    for (const QString& column : kTotals) decimalEntry(column)->setValue(Decimal(0, 2));
  paintAmountCaptions();
}

void TEntradaNFCadFrm::Resumo() {
  // The items' totals are merged into the shown figures, and every figure column is written back,
  // including those the totals do not touch.
  const NoteFigures figures = withTotals(shownFigures(), items_.totals());
  for (const NoteFigures::Column& c : NoteFigures::incomingColumns())
    decimalEntry(c.name)->setValue((figures.*c.figure).shown());
  paintAmountCaptions();
}

void TEntradaNFCadFrm::showRows() {
  // quiet_ is held while the list is rebuilt and restored afterwards, so a call made inside
  // another quiet stretch leaves it set for its caller.
  const bool was = quiet_;
  quiet_ = true;
  itemList_->clear();
  for (const IncomingItem& row : items_.rows()) {
    auto* item = new QTreeWidgetItem(QStringList{row.reference} + itemTexts(row));
    // Quantity through IPI value (columns 5 to 11) align right.
    for (int c = 5; c <= 11; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    itemList_->addTopLevelItem(item);
  }
  for (int c = 0; c < 12; ++c) itemList_->resizeColumnToContents(c);
  // No row stays current after a redraw.
  itemList_->setCurrentItem(nullptr);
  quiet_ = was;
}

void TEntradaNFCadFrm::selectRow(int row) {
  if (QTreeWidgetItem* item = itemList_->topLevelItem(row)) itemList_->setCurrentItem(item);
}

int TEntradaNFCadFrm::selectedRow() const {
  QTreeWidgetItem* current = itemList_->currentItem();
  // A current item that is not selected counts as none, and gives -1.
  return current && current->isSelected() ? itemList_->indexOfTopLevelItem(current) : -1;
}

// ---------------------------------------------------------------------- keys

bool TEntradaNFCadFrm::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering the CFOP list first relists the codes when the informant has changed.
  if (event->type() == QEvent::FocusIn && watched == list("CFOP")) codesFollowInformant();
  if (event->type() != QEvent::KeyPress) return RegistrationWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = isEnter(key), escape = key->key() == Qt::Key_Escape;
  auto next = [](QWidget* w) {
    w->setFocus();
    return true;
  };
  if (watched == reference()) {
    // Off the serial page, the reference box's keys are left to the item entry.
    if (!onSerialPage()) return false;  // the item entry's
    if (enter) return next(customerDays_);
    // Escape warns when the current item has fewer units than its limit, then returns to Produtos
    // in any case.
    if (escape) {
      if (!items_.isEmpty()) {
        const int row = currentRow();
        const int count = items_.countOf(items_.rows()[row].product);
        if (count < serialLimit(items_.rows()[row]))
          ui::prompt().message(kAttention, serialFewerMessage(count), ui::Icon::Warning);
      }
      backToProducts();
      return true;
    }
    return false;
  }
  if (watched == itemList_) {
    // Delete asks to remove the current row only while editing. The key is consumed even when no
    // row is current.
    if (key->key() == Qt::Key_Delete && mainDataset()->isEditing()) {
      const int row = itemList_->indexOfTopLevelItem(itemList_->currentItem());
      if (row >= 0) entry_->askRemove(row);
      return true;
    }
  } else if (watched == customerDays_ || watched == supplierDays_) {
    // Enter moves from customer days to supplier days to the date, and Escape moves back, from
    // customer days to the reference.
    if (enter) return next(watched == customerDays_ ? supplierDays_ : supplierDate_);
    if (escape) return next(watched == customerDays_ ? static_cast<QWidget*>(reference()) : customerDays_);
  } else if (watched == supplierDate_) {
    // Enter on the date records the unit.
    if (enter) {
      commitUnit();
      return true;
    }
    if (escape) return next(supplierDays_);
  }
  return RegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::fiscal
