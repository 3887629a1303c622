/*
 * Builds a modal dialog that shows the window's legend entries in a two-column grid. Each box has
 * the state's picture drawn at 48 pixels, the name in bold in a darker shade of the state's
 * colour, and the wrapped description. Print shows the legend report in the preview, using the
 * logo path kept from construction; Close rejects the dialog.
 */
#include "monitoria/app/legend_frm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "monitoria/app/legend.h"
#include "monitoria/app/monitor_reports.h"
#include "platform/report/preview.h"

namespace vexo::monitoria {

TLegendaEstadoListMFrm::TLegendaEstadoListMFrm(QString logoPath, QWidget* parent)
    : QDialog(parent), logoPath_(std::move(logoPath)) {
  setObjectName("LegendaEstadoListMFrm");
  setWindowTitle("Legenda  ::  Monitoria de Bombas");
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // k is the entry's index; row k/2 and column k%2 give eight entries in four rows. For example,
  // index 4 (NaoAutorizada) goes to row 2, column 0.
  int k = 0;
  for (const LegendEntry& entry : legendWindowEntries()) {
    auto* box = new QGroupBox(this);
    auto* row = new QHBoxLayout(box);
    auto* picture = new QLabel(box);
    picture->setPixmap(drawStatePicture(entry.picture, 48));
    picture->setFixedSize(52, 52);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(entry.name, box);
    name->setStyleSheet(
        QString("font-weight: bold; font-size: 14px; color: %1;").arg(pictureColour(entry.picture).darker(115).name()));
    auto* description = new QLabel(entry.description, box);
    description->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(description, 1);
    row->addWidget(picture, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    box->setMinimumWidth(360);
    grid->addWidget(box, k / 2, k % 2);
    ++k;
  }
  column->addLayout(grid);
  BtnImprimir = new QPushButton("&Imprimir", this);
  BtnImprimir->setObjectName("BtnImprimir");
  BtnFechar = new QPushButton("Fechar", this);
  BtnFechar->setObjectName("BtnFechar");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnImprimir, BtnFechar}) {
    b->setAutoDefault(false);
    b->setMinimumSize(110, 32);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  // The report is built on each click from legendReportEntries, not from the boxes shown.
  connect(BtnImprimir, &QPushButton::clicked, this, [this] { report::showReport(legendReport(logoPath_), this); });
  connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

// The window lives on the stack: exec blocks until it closes, and it is destroyed on return.
void TLegendaEstadoListMFrm::open(const QString& logoPath, QWidget* parent) {
  TLegendaEstadoListMFrm window(logoPath, parent);
  window.exec();
}

}  // namespace vexo::monitoria
