/*
 * Lists the fuelings waiting in BICOENC_TEMP that are neither in the open order nor held by a
 * reservation, shows which of pumps 1 to 12 have one, and hands the chosen fueling to the sale
 * screen. AtualizaTela builds one filter and uses it for both the grid and the pump marks, so the
 * two agree. It runs on every show and every reactivation. Clicks on a pump box, Enter, and F1 to
 * F12 lead through locatePump and Localizar to DBGrid1DblClick. That method checks the fueling
 * against the database again before sale_.takeFueling and accept.
 */
#include "ilha/sale/bicoenc_temp_list_frm.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ilha/sale/sale_booking.h"
#include "ilha/sale/venda_frm.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/db/statement.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

// Shared by every instance, so the grid's sort order survives closing and reopening the picker.
QString TVendaBicoEnc_TempListFrm::LastSort;

namespace {

const QString kReadFailed = QStringLiteral("Falha ao ler os abastecimentos em espera");
const QString kPickFailed = QStringLiteral("Falha ao escolher o abastecimento");
// A pump: grey without a waiting fueling, green with one.
QPixmap pumpPicture(bool waiting) {
  QPixmap picture(40, 48);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(waiting ? QColor(30, 150, 60) : QColor(150, 150, 150));
  p.drawRoundedRect(6, 4, 22, 40, 3, 3);
  p.setBrush(Qt::white);
  p.drawRect(10, 9, 14, 9);
  // The hose is drawn in the body's colour, so a waiting pump turns green as a whole, with the "$"
  // drawn in white over the body.
  p.setPen(QPen(waiting ? QColor(30, 150, 60) : QColor(150, 150, 150), 3));
  p.drawLine(28, 14, 34, 20);
  p.drawLine(34, 20, 34, 36);
  if (waiting) {
    p.setPen(Qt::white);
    p.drawText(QRect(6, 22, 22, 18), Qt::AlignCenter, "$");
  }
  return picture;
}

}  // namespace

TVendaBicoEnc_TempListFrm::TVendaBicoEnc_TempListFrm(TVendaFrm& sale) : QDialog(&sale), sale_(sale) {
  setObjectName("VendaBicoEnc_TempListFrm");
  setWindowTitle("Consulta  ::  abastecimento");
  resize(760, 520);
  Edit2 = new QLineEdit(this);
  Edit2->setMaxLength(28);
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("Atualizar");
  SpeedButton1->setToolTip("Atualizar dados...");
  connect(SpeedButton1, &QToolButton::clicked, this, app::guard(kReadFailed, [this] { AtualizaTela(); }));

  auto* pumps = new QGridLayout;
  // Box i is pump i + 1, captioned with two digits (" 01 " for box 0). Each box starts hidden;
  // AtualizaTela shows only those whose number the BOMBA table holds. The filter goes on both the
  // box and its picture, so a click on either reaches eventFilter.
  for (int i = 0; i < kPumpBoxes; ++i) {
    auto* box = new QWidget(this);
    box->setObjectName(QString("BoxBomba%1").arg(i));
    auto* caption = new QLabel(QString(" %1 ").arg(i + 1, 2, 10, QChar('0')), box);
    caption->setAlignment(Qt::AlignCenter);
    Estado[i] = new QLabel(box);
    Estado[i]->setObjectName(QString("Estado%1").arg(i));
    Estado[i]->setAlignment(Qt::AlignCenter);
    Estado[i]->setPixmap(pumpPicture(false));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 2);
    column->addWidget(caption);
    column->addWidget(Estado[i]);
    box->installEventFilter(this);
    Estado[i]->installEventFilter(this);
    box->hide();
    BoxBomba[i] = box;
    pumps->addWidget(box, 0, i);
  }
  // The empty stretch column after the last box keeps the boxes packed to the left.
  pumps->setColumnStretch(kPumpBoxes, 1);

  DBGrid1 = new QTableView(this);
  QryBicoEnc_Temp = new PickerQuery(*sale.context().dm, "QryBicoEnc_Temp", DBGrid1, LastSort, this);
  QryBicoEnc_Temp->setColumns({{"ID_BOMBA", "Bomba", {}},
                               {"PRODUTOS_DESC", "Combustível", {}},
                               {"LITROS", "Litros", "###,###0.000"},
                               {"PRECO", "Preço", "###,###0.000"},
                               {"DINHEIRO", "Sub Total", "###,##0.00"}},
                              1);
  connect(DBGrid1, &QTableView::doubleClicked, this, app::guard(kPickFailed, [this] { DBGrid1DblClick(); }));

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel("Bomba:", this));
  search->addWidget(Edit2);
  search->addWidget(SpeedButton1);
  search->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(search);
  layout->addLayout(pumps);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(new QLabel("Abastecimentos em aberto", this));
  // Filtering Edit2 and the grid lets eventFilter handle Enter, Esc and F1 to F12 per widget
  // before the widgets act on them.
  Edit2->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  app::paintFocus(Edit2);
}

void TVendaBicoEnc_TempListFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Reloads at every show, since fuelings finish and other islands sell them between openings.
  AtualizaTela();
  Edit2->setFocus();
}

void TVendaBicoEnc_TempListFrm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Reloads whenever this window becomes the active one again, so the list and the pump marks
  // reflect what waits now.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) AtualizaTela();
}

void TVendaBicoEnc_TempListFrm::AtualizaTela() {
  ui::BusyCursor busy;
  // The fuelings already in the order stay out; each is a parameter. So do
  // those a reservation holds: sold at this moment, or a held sale's.
  QString conditions =
      "where COD_BICOENC_TEMP > 0\nand not exists (select 1 from ILHA_RESERVA_ITENS r where r.COD_BICOENC_TEMP = "
      "BICOENC_TEMP.COD_BICOENC_TEMP)";
  // Parameters are named by the row's index in the order, so rows without a fueling leave gaps.
  // With a shop item at row 0 and fueling 57 at row 1, only ":COD_BICOENC_TEMP1" is added, set to
  // 57.
  db::Params params;
  const auto& rows = sale_.order().rows();
  for (int i = 0; i < int(rows.size()); ++i) {
    if (!rows[i].fueling()) continue;
    conditions += "\nand COD_BICOENC_TEMP <> :COD_BICOENC_TEMP" + QString::number(i);
    params.set("COD_BICOENC_TEMP" + QString::number(i), rows[i].fuelingCode);
  }
  // LastSort serves as the order clause here and is the same static the PickerQuery was built
  // with.
  QryBicoEnc_Temp->open("select * from BICOENC_TEMP " + conditions, LastSort, params);

  // All marks are cleared first; otherwise a pump whose last fueling left since the previous
  // refresh would stay green.
  waiting_.fill(false);
  db::Statement pumps(
      sale_.context().dm->IBTransaction1(),
      "select COD_BOMBA, ID_BOMBA, COD_FRENTISTA, QNT_BICO, AUTO_AUTORIZA from BOMBA\norder by ID_BOMBA");
  // Hiding every box before showing those in BOMBA drops any pump no longer in the table. An
  // ID_BOMBA outside 1 to 12 has no box and is skipped.
  for (QWidget* box : BoxBomba) box->hide();
  for (const db::Row& pump : pumps.fetchAll()) {
    const int n = pump["ID_BOMBA"].toInt();
    if (n >= 1 && n <= kPumpBoxes) BoxBomba[n - 1]->show();
  }
  // The pumps with a waiting fueling, from every row the grid may show (the
  // grid reads its rows as it scrolls).
  for (const db::Row& fueling : sale_.context().dm->IBTransaction1().select(
           "select distinct ID_BOMBA from BICOENC_TEMP " + conditions, params)) {
    const int n = fueling[0].toInt();
    // Pump numbers outside 1 to 12 mark nothing.
    if (n >= 1 && n <= kPumpBoxes) waiting_[n - 1] = true;
  }
  // Every picture is redrawn, not only the changed ones, since all marks were reset above.
  for (int i = 0; i < kPumpBoxes; ++i) Estado[i]->setPixmap(pumpPicture(waiting_[i]));
}

bool TVendaBicoEnc_TempListFrm::locatePump() {
  bool number = false;
  const int pump = Edit2->text().trimmed().toInt(&number);
  // Fails without moving the selection when Edit2 holds no whole number or the query is not open.
  // " 3 " parses as 3 after trimming; "3a" fails.
  if (!number || !QryBicoEnc_Temp->opened()) return false;
  if (!QryBicoEnc_Temp->dataset()->locate("ID_BOMBA", pump)) return false;
  DBGrid1->selectRow(QryBicoEnc_Temp->dataset()->currentRow());
  return true;
}

void TVendaBicoEnc_TempListFrm::Localizar() {
  // Fuelings finish and other islands sell them while the window is open:
  // the pump's first waiting fueling is looked for in what waits now.
  AtualizaTela();
  // A match is taken through the same path as a double-click, with its checks and the closing of
  // the window. No match tells the cashier and empties Edit2 for the next number.
  if (locatePump()) {
    DBGrid1DblClick();
    return;
  }
  ui::prompt().message("Atenção", "Não há abastecimento em aberto referente a esta bomba.", ui::Icon::Information);
  Edit2->clear();
}

// A fueling read when the list was loaded may have been sold by another
// island since.
bool TVendaBicoEnc_TempListFrm::stillWaiting(int code) {
  // Exactly one row with the code means it still waits; zero means it left BICOENC_TEMP after the
  // grid was loaded.
  return sale_.context()
             .dm->IBTransaction1()
             .scalar("select count(*) from BICOENC_TEMP where COD_BICOENC_TEMP = :C", {{"C", code}})
             .toInt() == 1;
}

void TVendaBicoEnc_TempListFrm::DBGrid1DblClick() {
  const data::Dataset* f = QryBicoEnc_Temp->dataset();
  // With no rows, or a row whose ID_BICO is 0, nothing is taken and the window simply closes.
  if (QryBicoEnc_Temp->hasRows() && f->field("ID_BICO").toInt() != 0) {
    // Checked against the database rather than the loaded row, just before taking it; a fueling
    // already sold reloads the list instead.
    if (!stillWaiting(f->field("COD_BICOENC_TEMP").toInt())) {
      ui::prompt().message("Atenção",
                           QString("O abastecimento %1 (%2) já foi vendido.")
                               .arg(f->field("COD_BICOENC_TEMP").toString(), f->field("PRODUTOS_DESC").toString()),
                           ui::Icon::Information);
      AtualizaTela();
      return;  // the window stays, for the cashier to choose again
    }
    // A non-empty text from heldFueling is shown as the reason the fueling can't be taken, and the
    // list reloads.
    const QString held = heldFueling(sale_.context().dm->IBTransaction1(), f->field("COD_BICOENC_TEMP").toInt(),
                                     f->field("PRODUTOS_DESC").toString(), sale_.context().codPdv);
    if (!held.isEmpty()) {
      ui::prompt().message("Atenção", held, ui::Icon::Information);
      AtualizaTela();
      return;
    }
    // The row's fields are copied into a WaitingFueling. The tax code is looked up in the sale's
    // catalogue from the fuel's ID_PRODUTOS.
    WaitingFueling fueling;
    fueling.code = f->field("COD_BICOENC_TEMP").toInt();
    fueling.nozzle = f->field("ID_BICO").toInt();
    fueling.pump = f->field("ID_BOMBA").toInt();
    fueling.attendant = f->field("COD_FRENTISTA").toInt();
    fueling.fuel = f->field("ID_PRODUTOS").toInt();
    fueling.description = f->field("PRODUTOS_DESC").toString();
    fueling.litres = f->field("LITROS").toDecimal();
    fueling.price = f->field("PRECO").toDecimal();
    fueling.amount = f->field("DINHEIRO").toDecimal();
    fueling.taxCode = sale_.catalog().fuelTaxCode(fueling.fuel);
    // Unlike the two checks above, a refusal does not reload the list.
    if (const QString refused = fuelingRefusal(fueling); !refused.isEmpty()) {
      ui::prompt().message("Atenção", refused, ui::Icon::Information);
      return;  // the window stays, for the cashier to choose another
    }
    // The fueling enters the order only after all three checks pass; accept then closes the
    // window.
    sale_.takeFueling(fueling);
  }
  accept();
}

void TVendaBicoEnc_TempListFrm::done(int result) {
  // done runs for accept and reject alike, so the query is closed however the window ends.
  QryBicoEnc_Temp->close();
  QDialog::done(result);
}

void TVendaBicoEnc_TempListFrm::pumpClicked(int box, bool twice) {
  // Box index 0 is pump 1. A double click takes the pump's fueling. A single click only selects it
  // and moves focus to the grid, or back to Edit2 when the pump has none.
  Edit2->setText(QString::number(box + 1));
  if (twice) {
    Localizar();
    return;
  }
  if (locatePump()) DBGrid1->setFocus();
  else Edit2->setFocus();
}

// F1 to F12 anywhere choose pumps 1 to 12.
void TVendaBicoEnc_TempListFrm::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // F1 is pump 1 and F12 pump 12: F5 gives key - Qt::Key_F1 + 1 = 5. The number is placed in
    // Edit2 and taken at once.
    Edit2->setText(QString::number(key - Qt::Key_F1 + 1));
    app::guarded(kReadFailed, [this] { Localizar(); });
    return;
  }
  // Enter is swallowed so QDialog's own Enter handling never runs; Esc and other keys pass on to
  // QDialog.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

bool TVendaBicoEnc_TempListFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse presses on the pump boxes and their pictures are handled; clicks on any other
  // watched widget go on as usual. Returning true keeps the press from reaching the box.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    for (int i = 0; i < kPumpBoxes; ++i)
      if (watched == BoxBomba[i] || watched == Estado[i]) {
        app::guarded(kPickFailed, [&] { pumpClicked(i, event->type() == QEvent::MouseButtonDblClick); });
        return true;
      }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
    // F1 to F12 are sent to keyPressEvent from whichever child has focus, so they choose a pump
    // there too.
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  // Enter in Edit2 looks up the typed pump and takes its fueling. Enter in the grid takes the
  // current row. Esc in the grid only moves focus back to Edit2.
  if (watched == Edit2 && enter) {
    app::guarded(kReadFailed, [this] { Localizar(); });
    return true;
  }
  if (watched == DBGrid1 && enter) {
    app::guarded(kPickFailed, [this] { DBGrid1DblClick(); });
    return true;
  }
  if (watched == DBGrid1 && key == Qt::Key_Escape) {
    Edit2->setFocus();
    return true;
  }
  return false;  // Esc in Edit2 closes the window
}

}  // namespace vexo::ilha
