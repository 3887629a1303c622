/*
 * Builds the pump information dialog in code: a pump group box, four nozzle boxes two to a row,
 * and a column of F-key command buttons. On each show, FormShow reads the main window's selected
 * pump, sets the buttons from its state, rebuilds texts_ through pumpInfoTexts, takes the caption
 * and state from what the main window shows, and fills the labels. While the dialog is open the
 * main window calls stateChanged and totalsRead to refresh it. Printing reads texts_, so the
 * report matches the screen.
 */
#include "monitoria/app/pump_info_frm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "monitoria/app/keyed_buttons.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/monitor_reports.h"
#include "monitoria/app/monitoria_frm.h"
#include "monitoria/app/pump_actions.h"
#include "monitoria/forecourt/bomba.h"
#include "platform/report/preview.h"

namespace vexo::monitoria {
namespace {

// Puts a plain caption and a bold value label side by side in the grid and returns the value
// label, the one the window writes to.
QLabel* value(QGridLayout* grid, int row, int column, const QString& caption, const QString& name, QWidget* parent) {
  auto* title = new QLabel(caption, parent);
  title->setStyleSheet("color: #495057;");
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  grid->addWidget(title, row, column);
  grid->addWidget(label, row, column + 1);
  return label;
}

QPushButton* command(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  // Without autoDefault, Enter does not press a command button that holds focus.
  b->setAutoDefault(false);
  b->setMinimumHeight(34);
  b->setMinimumWidth(170);
  return b;
}

}  // namespace

TEncerrantesListMFrm::TEncerrantesListMFrm(TMonitoriaFrm& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("EncerrantesListMFrm");
  setWindowTitle("Informações :: Bombas e Bicos de Bomba ");
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  outer->addLayout(left, 1);

  GBoxBombaXX = new QGroupBox(this);
  GBoxBombaXX->setObjectName("GBoxBombaXX");
  GBoxBombaXX->setStyleSheet("QGroupBox { font-weight: bold; font-size: 15px; }");
  auto* pumpGrid = new QGridLayout(GBoxBombaXX);
  StatusImage = new QLabel(GBoxBombaXX);
  StatusImage->setObjectName("StatusImage");
  StatusImage->setFixedSize(64, 64);
  StatusLabel = new QLabel(GBoxBombaXX);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setAlignment(Qt::AlignCenter);
  StatusLabel->setMinimumWidth(150);
  pumpGrid->addWidget(StatusImage, 0, 0, 3, 1, Qt::AlignCenter);
  pumpGrid->addWidget(StatusLabel, 3, 0);
  LabelNumBicos = value(pumpGrid, 0, 1, "Nº de Bicos:", "LabelNumBicos", GBoxBombaXX);
  LabelFrentista = value(pumpGrid, 1, 1, "Frentista:", "LabelFrentista", GBoxBombaXX);
  LabelEncerrantes = value(pumpGrid, 2, 1, "Encerrantes R$:", "LabelEncerrantes", GBoxBombaXX);
  LabelUltBico = value(pumpGrid, 0, 3, "Última Venda:", "LabelUltBico", GBoxBombaXX);
  // An empty caption: the last sale's time sits in the row under the last nozzle's name.
  LabelUltVenda = value(pumpGrid, 1, 3, "", "LabelUltVenda", GBoxBombaXX);
  LabelUltAutorizacao = value(pumpGrid, 2, 3, "Última Autorização:", "LabelUltAutorizacao", GBoxBombaXX);
  CheckBox1 = new QCheckBox("Auto-Autorizar Bomba", GBoxBombaXX);
  CheckBox1->setObjectName("CheckBox1");
  pumpGrid->addWidget(CheckBox1, 3, 3, 1, 2);
  // Columns 2 and 4 hold the values, so only they take spare width.
  pumpGrid->setColumnStretch(2, 1);
  pumpGrid->setColumnStretch(4, 1);
  left->addWidget(GBoxBombaXX);

  auto* nozzles = new QGridLayout;
  // The labels of a nozzle box, in the order of NozzleInfoTexts; a caption
  // of its own above the closing readings.
  static const struct {
    const char* caption;
    const char* name;
  } parts[] = {{"Produto:", "LabelProduto"},      {"Preço por Litro:", "LabelPrcLitros"}, {"Litros:", "LabelEncLitros"},
               {"Dinheiro:", "LabelEncDinheiro"}, {"Última Venda:", "LabelUltVenda"},     {"Litros:", "LabelLitros"},
               {"Valor R$:", "LabelTotalPagar"}};
  for (int n = 1; n <= 4; ++n) {
    auto* box = new QGroupBox(QString(" Bico %1 ").arg(n, 2, 10, QChar('0')), this);
    box->setObjectName("GBoxBico" + QString::number(n));
    box->setStyleSheet("QGroupBox { font-weight: bold; }");
    auto* grid = new QGridLayout(box);
    int row = 0;
    // row runs ahead of i once the heading and the gap take rows of their own: i 2 lands on row 3
    // and i 4, the sale time, on row 6.
    for (int i = 0; i < 7; ++i) {
      if (i == 2) grid->addWidget(new QLabel("<b>Encerrantes</b>", box), row++, 0, 1, 2);
      if (i == 4) grid->addWidget(new QLabel(box), row++, 0);  // a gap before the sale
      nozzleLabels_[std::size_t(n - 1)][std::size_t(i)] =
          value(grid, row++, 0, parts[i].caption, parts[i].name + QString::number(n), box);
    }
    // A fuel's name runs to 50 characters: two boxes a row still fit the
    // forecourt's 1024 x 768 screen.
    QLabel* product = nozzleLabels_[std::size_t(n - 1)][0];
    product->setWordWrap(true);
    product->setMinimumWidth(160);
    grid->setColumnStretch(1, 1);
    // Boxes start hidden; showTexts reveals only the nozzles the pump has.
    box->hide();
    GBoxBico[std::size_t(n - 1)] = box;
    // Two boxes to a row: nozzle 3 lands at row 1, column 0.
    nozzles->addWidget(box, (n - 1) / 2, (n - 1) % 2);
  }
  left->addLayout(nozzles);
  left->addStretch();

  auto* buttons = new QVBoxLayout;
  BitBtn01 = command("F1 - Comando", "BitBtn01", this);
  BitBtn02 = command("F2 - Fechar Bomba", "BitBtn02", this);
  BitBtn03 = command("F3 - Nível de Preço", "BitBtn03", this);
  BitBtn04 = command("F4 - &Imprimir", "BitBtn04", this);
  BitBtn05 = command("F5 - Legenda", "BitBtn05", this);
  BitBtn06 = command("Esc - Fechar", "BitBtn06", this);
  BitBtn03->setEnabled(false);
  for (QPushButton* b : {BitBtn01, BitBtn02, BitBtn03, BitBtn04, BitBtn05}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BitBtn06);
  outer->addLayout(buttons);

  // F1 and a double click on the selected pump's box share the main window's handler.
  connect(BitBtn01, &QPushButton::clicked, this, [this] { main_.GBoxBomba1DblClick(main_.selectedTag()); });
  connect(BitBtn02, &QPushButton::clicked, &main_, &TMonitoriaFrm::FecharBombaPopMnuClick);
  connect(BitBtn04, &QPushButton::clicked, this,
          [this] { report::showReport(pumpReport(texts_, main_.logoPath()), this); });
  connect(BitBtn05, &QPushButton::clicked, this, [this] { TLegendaEstadoListMFrm::open(main_.logoPath(), this); });
  connect(BitBtn06, &QPushButton::clicked, this, &QDialog::reject);
  // clicked fires on user toggles only, not on showTexts' setChecked, so refreshing the window
  // never writes back to the pump.
  connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
    if (TBomba* pump = main_.selected()) pump->setAutoAuthorise(on);
  });
}

void TEncerrantesListMFrm::showEvent(QShowEvent* event) {
  FormShow();
  // Placed (centred on the main window) at the size the nozzle boxes just
  // shown give it, so it never runs past the screen's edge.
  layout()->activate();
  // WA_Resized is set once the window has been resized by code or by the user, and that size is
  // then kept on later shows.
  if (!testAttribute(Qt::WA_Resized)) adjustSize();
  QDialog::showEvent(event);
}

void TEncerrantesListMFrm::FormShow() {
  TBomba* pump = main_.selected();
  // With no selected pump the window keeps whatever it showed last.
  if (!pump) return;
  setButtons(pump->state());
  texts_ = pumpInfoTexts(*pump);
  // Runs after pumpInfoTexts, so the main window's caption and state text replace the pump's own.
  copySelectedState();
  showTexts();
}

void TEncerrantesListMFrm::setButtons(char state) {
  auto buttons = infoButtons(state);
  // '4' and non-digit states leave both buttons as they were.
  if (!buttons) return;
  BitBtn01->setEnabled(buttons->commandEnabled);
  if (buttons->commandCaption) BitBtn01->setText(*buttons->commandCaption);
  BitBtn02->setEnabled(buttons->closeEnabled);
}

void TEncerrantesListMFrm::copySelectedState() {
  texts_.caption = main_.selectedCaption();
  texts_.stateText = main_.selectedStateText();
  GBoxBombaXX->setTitle(texts_.caption);
  StatusLabel->setText(texts_.stateText);
  const auto picture = main_.selectedPicture();
  // Without a picture the label takes the same fallback colour as a pump box, and the image is
  // cleared.
  const QColor colour = picture ? pictureColour(*picture) : QColor(0x6c, 0x75, 0x7d);
  StatusLabel->setStyleSheet(
      QString("QLabel { background: %1; color: white; border-radius: 5px; font-weight: bold; padding: 3px; }")
          .arg(colour.name()));
  // 64 matches StatusImage's fixed size.
  if (picture) StatusImage->setPixmap(drawStatePicture(*picture, 64));
  else StatusImage->clear();
}

void TEncerrantesListMFrm::showTexts() {
  LabelNumBicos->setText(texts_.nozzleCount);
  LabelFrentista->setText(texts_.attendant);
  LabelEncerrantes->setText(texts_.closingTotal);
  LabelUltBico->setText(texts_.lastNozzle);
  LabelUltVenda->setText(texts_.lastSaleTime);
  LabelUltAutorizacao->setText(texts_.lastAuthorisation);
  CheckBox1->setChecked(texts_.autoAuthorise);
  for (std::size_t n = 0; n < texts_.nozzles.size(); ++n) {
    const auto& nozzle = texts_.nozzles[n];
    // Slots are filled by nozzle number, so a pump with fewer than four nozzles, or with a gap in
    // its numbers, has the missing boxes hidden.
    GBoxBico[n]->setVisible(nozzle.has_value());
    if (!nozzle) continue;
    // Same order as parts and nozzleLabels_, so values[i] goes to the label built for parts[i].
    const QString values[] = {nozzle->product,  nozzle->price,      nozzle->closingLitres, nozzle->closingMoney,
                              nozzle->saleTime, nozzle->saleLitres, nozzle->saleAmount};
    for (std::size_t i = 0; i < 7; ++i) nozzleLabels_[n][i]->setText(values[i]);
  }
}

void TEncerrantesListMFrm::stateChanged() {
  // Only the buttons, caption, state text and picture follow a state change; the readings wait for
  // totalsRead.
  if (TBomba* pump = main_.selected()) setButtons(pump->state());
  copySelectedState();
}

void TEncerrantesListMFrm::totalsRead(const TBico&) {
  // The pump's last sale and every nozzle's readings, as they stand now
  // (the nozzle's own values were stored before its totals were reported).
  if (TBomba* pump = main_.selected()) {
    texts_ = pumpInfoTexts(*pump);
    copySelectedState();
    showTexts();
  }
}

void TEncerrantesListMFrm::keyPressEvent(QKeyEvent* event) {
  // When clickKeyedButton finds no mapped button, the key goes to QDialog's own handling.
  if (!clickKeyedButton(event, {{Qt::Key_F1, BitBtn01},
                                {Qt::Key_F2, BitBtn02},
                                {Qt::Key_F3, BitBtn03},
                                {Qt::Key_F4, BitBtn04},
                                {Qt::Key_F5, BitBtn05},
                                {Qt::Key_Escape, BitBtn06}}))
    QDialog::keyPressEvent(event);
}

}  // namespace vexo::monitoria
