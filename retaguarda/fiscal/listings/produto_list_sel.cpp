/*
 * Sets up the column dialog of the product printout and prints what the product listing generated.
 * It makes one checkbox per print column, laid out seven to a grid column. Each tick or untick
 * goes through a ColumnChoice, which keeps the order of choosing and the characters left on the
 * line. A refused change is undone without re-entering the toggled handler. Imprimir copies every
 * row of the listing's main query into a PrintoutPage, builds the text printout, and hands it to
 * the installed viewer or to the preview. The preview's print callback sends an ESC/P job to the
 * printer named in the configuration file, and the dialog then accepts.
 */
#include "retaguarda/fiscal/listings/produto_list_sel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/textprint/text_job.h"
#include "platform/textprint/text_preview.h"
#include "retaguarda/fiscal/listings/produto_list.h"
#include "shared/config/config_file.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"

namespace vexo::fiscal {

namespace {

// The fields a printed product carries.
const QStringList kPrintedFields = {"COD_PRODUTOS", "REFERENCIA", "NOME",      "FORNECEDOR", "FABRICANTE",
                                    "EST_MIN",      "EST_IDEAL",  "EST_ATUAL", "PRC_CUSTO",  "PRC_VENDA",
                                    "GRUPO",        "SUBGRUPO",   "APR_UND"};
// Where the printer setting lives in the configuration file.
const QString kSection = "TProdutoListSelFrm", kPrinterKey = "Impressora", kDefaultPort = "LPT1";

// A function-local static, so the viewer exists from its first use. It starts empty, which makes
// BitBtn1Click fall back to the preview.
TextViewer& viewer() {
  static TextViewer installed;
  return installed;
}

// QWidget::font returns a copy, so the changed font has to be set back for the weight to show.
void setBold(QCheckBox* box, bool bold) {
  QFont font = box->font();
  font.setBold(bold);
  box->setFont(font);
}

}  // namespace

// An empty function here makes viewer() test false, so the next Imprimir goes back to the preview.
void setTextViewer(TextViewer v) { viewer() = std::move(v); }

TProdutoListSelFrm::TProdutoListSelFrm(TProdutoListFrm& listing, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      listing_(listing) {
  setObjectName("TProdutoListSelFrm");
  setWindowTitle("Seleção :: Campos de Produtos");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(" Selecione os campos desejados: ", this);
  auto* grid = new QGridLayout(group);
  // Box i stands for printColumns()[i] and goes to grid row i % 7, grid column i / 7. For example,
  // column 9 lands in row 2 of the second grid column and is named CheckBox10.
  const QList<PrintColumn>& columns = printColumns();
  for (int i = 0; i < columns.size(); ++i) {
    auto* box = new QCheckBox(columns[i].caption, group);
    box->setObjectName("CheckBox" + QString::number(i + 1));
    // The lambda captures the column index, so one handler serves every column box.
    connect(box, &QCheckBox::toggled, this, [this, i](bool checked) { CheckBox1Click(i, checked); });
    grid->addWidget(box, i % 7, i / 7);
    boxes_ << box;
  }
  auto* promotion = new QCheckBox("  Promoção", group);
  promotion->hide();
  serial_ = new QCheckBox(" Número de Série", group);
  serial_->setObjectName("CheckBox14");
  // Serial units can only be printed when the listing was asked to list them. Otherwise the box
  // stays disabled.
  serial_->setEnabled(listing_.listsSerials());
  connect(serial_, &QCheckBox::toggled, this, &TProdutoListSelFrm::CheckBox14Click);
  grid->addWidget(serial_, 6, 1);
  layout->addWidget(group);

  auto* remaining = new QHBoxLayout;
  remaining->addWidget(new QLabel("Espaços restantes na linha: ", this));
  // The counter starts from the budget of an empty choice and changes only through Textos.
  counter_ = new QLabel(QString::number(choice_.remaining()), this);
  counter_->setObjectName("Label2");
  QFont large = counter_->font();
  large.setPointSize(large.pointSize() * 2);
  large.setBold(true);
  counter_->setFont(large);
  remaining->addWidget(counter_);
  remaining->addStretch(1);
  layout->addLayout(remaining);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const std::pair<const char*, void (TProdutoListSelFrm::*)()> actions[] = {
      {"&Imprimir", &TProdutoListSelFrm::BitBtn1Click},
      {"&Configurar", &TProdutoListSelFrm::BitBtn2Click},
      {"&Sair", &TProdutoListSelFrm::BitBtn3Click}};
  // n numbers the buttons BitBtn1 to BitBtn3 in table order, matching the slot names.
  int n = 1;
  for (const auto& [text, action] : actions) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName("BitBtn" + QString::number(n++));
    // Without autoDefault, Return inside the dialog presses none of these buttons.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  // The dialog keeps the size of its first layout and is centred on the free area of its screen.
  // With no screen, it stays where it is.
  setFixedSize(sizeHint());
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

// ------------------------------------------------------------------ columns

void TProdutoListSelFrm::setQuietly(QCheckBox* box, bool checked) {
  // quiet_ makes CheckBox1Click ignore the toggled signal this setChecked raises, so undoing a
  // refused change does not run the budget rules again.
  quiet_ = true;
  box->setChecked(checked);
  quiet_ = false;
}

// column is an index into printColumns(). Only a change that ColumnChoice accepts reaches Textos.
// A refused one is reverted quietly, so the box never disagrees with choice_.
void TProdutoListSelFrm::CheckBox1Click(int column, bool checked) {
  if (quiet_) return;
  // tick fails when the column's width no longer fits in the characters left on the 80-character
  // line. The box is then unticked again.
  if (checked && !choice_.tick(column)) {
    ui::prompt().message("Atenção", "Não é possivel imprimir mais do que 80 caracteres por linha",
                         ui::Icon::Information);
    setQuietly(boxes_[column], false);
    return;
  }
  // Columns leave only in the reverse order of choosing.
  if (!checked && !choice_.untick(column)) {
    setQuietly(boxes_[column], true);
    return;
  }
  // Only accepted changes get here, so the captions and the counter always match choice_.
  Textos(column);
}

void TProdutoListSelFrm::Textos(int column) {
  // position is the 1-based place in the order of ticking, or 0 for an unticked column. The third
  // column ticked reads "3 - " before its caption and turns bold.
  const int position = choice_.position(column);
  const QString caption = printColumns()[column].caption;
  boxes_[column]->setText(position > 0 ? QString::number(position) + " - " + caption : caption);
  setBold(boxes_[column], position > 0);
  counter_->setText(QString::number(choice_.remaining()));
}

// Checking ticks Nome through its box, so the budget rule still applies and may refuse it with a
// message. Unchecking leaves Nome ticked.
void TProdutoListSelFrm::CheckBox14Click(bool checked) {
  setBold(serial_, checked);
  if (checked) boxes_[columnOf("  Nome")]->setChecked(true);
}

// ----------------------------------------------------------------- printing

PrintoutPage TProdutoListSelFrm::page() const {
  PrintoutPage page;
  page.columns = choice_.columns();
  page.serials = serial_->isChecked();
  page.station = listing_.context().LogoLabel();
  page.now = clock().now();
  data::Dataset* q = listing_.mainQuery();
  // Rows are read by index until fetchRow fails. An inactive query gives a page with no products.
  for (int row = 0; q->isActive() && q->fetchRow(row); ++row) {
    PrintedProduct product;
    for (const QString& field : kPrintedFields) product.fields.insert(field, q->fieldAt(row, field));
    // Units are looked up per product by its COD_PRODUTOS only when the serial box is checked.
    // Otherwise each product's list stays empty.
    if (page.serials) product.serials = listing_.serialUnits(product.fields.value("COD_PRODUTOS"));
    page.products.push_back(std::move(product));
  }
  return page;
}

void TProdutoListSelFrm::BitBtn1Click() {
  // The rule runs before the empty-result check. Setting the box goes through CheckBox1Click, so
  // the tick can still be refused when the line is full.
  if (serial_->isChecked() && !choice_.isTicked(columnOf("  Referência")) && !choice_.isTicked(columnOf("  Nome")))
    boxes_[columnOf("  Nome")]->setChecked(true);
  const data::Dataset* q = listing_.mainQuery();
  if (!q->isActive() || q->isEmpty()) {
    ui::prompt().message("Atenção", "Relatório não contém itens a serem listados", ui::Icon::Information);
    return;
  }
  // A failure while building the page or the printout is reported and returns before accept(), so
  // the dialog stays open for another try.
  std::optional<textprint::TextDocument> printout;
  try {
    ui::BusyCursor busy;
    printout = productPrintout(page());
  } catch (const std::exception& error) {
    ui::reportError("Falha ao montar a listagem de produtos", error);
    return;
  }
  if (viewer()) {
    viewer()(*printout, this);
  } else {
    // The lambda captures its own copy of the document. The destination is read again when the
    // print button is pressed, so a changed setting takes effect.
    const textprint::TextDocument document = *printout;
    textprint::execTextPreview(
        document,
        [this, document] {
          QString error;
          if (!textprint::sendJob(textprint::escpJob(document), destination(), document.setup().title, &error))
            ui::reportFailure("Falha ao imprimir a listagem de produtos em \"" + destination() + "\"",
                              "Não foi possível imprimir a listagem.\n"
                              "Verifique se a impressora está ligada, conectada e configurada, e tente novamente.",
                              error);
        },
        this);
  }
  // The dialog closes once the viewer or the preview returns, whether or not anything was printed.
  accept();
}

QString TProdutoListSelFrm::destination() {
  // The setting is read from the configuration file on each call, giving LPT1 when none is stored.
  return Config(CreateIniFile()).readString(kSection, kPrinterKey, kDefaultPort);
}

// The printer: a print queue, a device or file path, or a port name of old
// ("LPT1": the default queue).
void TProdutoListSelFrm::BitBtn2Click() {
  // A cancelled or blank answer leaves the stored printer unchanged. The text is trimmed before it
  // is stored.
  bool ok = false;
  const QString chosen =
      QInputDialog::getText(this, "Configurar Impressora",
                            "Impressora (fila de impressão, dispositivo ou LPT1):", QLineEdit::Normal, destination(),
                            &ok)
          .trimmed();
  if (ok && !chosen.isEmpty()) Config(CreateIniFile()).writeString(kSection, kPrinterKey, chosen);
}

// Sair closes the dialog without printing.
void TProdutoListSelFrm::BitBtn3Click() { reject(); }

}  // namespace vexo::fiscal
