/*
 * A registration window for inventories. A description drives its grid, form fields, search and
 * related INVENTARIO_ITENS rows, and this class adds a date picker, a picker for the responsible
 * person, item generation and a printout. During edit or insert a QDateEdit replaces the read-only
 * date view. Its day is written to DATAHORA before the save and again inside an insert's
 * transaction, after which the row is read again. The responsible is chosen through the shared
 * select form: only the name is shown, and the code is stored in COD_RESPONSAVEL.
 */
#include "retaguarda/fiscal/inventory/inventario_cad.h"

#include <QLayout>
#include <QHeaderView>
#include <QKeyEvent>

#include "platform/report/preview.h"
#include "retaguarda/core/listing/listing_statement.h"
#include "retaguarda/core/listing/pick_from.h"
#include "retaguarda/fiscal/inventory/inventario_rep.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "shared/app/focus_colour.h"
#include "shared/search/select_frm.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"
#include "shared/ui/keys.h"
#include "shared/widgets/date_typing.h"

namespace vexo::fiscal {
namespace {

using namespace retaguarda;
using data::DatasetState;

// It ends selectSql and is the title sort's default order, so a fresh list shows the newest
// inventories first.
const QString kOwnSort = "order by INVENTARIO.DATAHORA  DESC";

Description inventories() {
  return {
      .className = "TInventarioCadFrm",
      .caption = "Cadastro :: Inventário",
      .dataset = "DstInventario",
      .selectSql =
          QStringList{"select INVENTARIO.COD_INVENTARIO,", "INVENTARIO.COD_RESPONSAVEL,", "INVENTARIO.OBS,",
                      "SETORUSER.NOME RESPONSAVEL,", "INVENTARIO.DATAHORA,", "INVENTARIO.ENABLED,",
                      "INVENTARIO.ULTATUAL,", "INVENTARIO.ULTATUALCODSETOR,", "INVENTARIO.ULTATUALCODSETORUSER",
                      "from INVENTARIO",
                      "LEFT OUTER JOIN SETORUSER ON(INVENTARIO.COD_RESPONSAVEL = SETORUSER.COD_SETORUSER)", kOwnSort}
              .join('\n'),
      .grid = {{"COD_INVENTARIO", "Código", ""},
               {"DATAHORA", "Data Inventário", "dd/mm/yyyy"},
               {"RESPONSAVEL", "Responsável", ""}},
      .fields = {{.kind = FieldKind::TextEntry, .column = "RESPONSAVEL", .caption = "Responsável:", .maxLength = 50},
                 {.kind = FieldKind::Display, .column = "DATAHORA", .caption = "Data:", .format = "dd/mm/yyyy"},
                 {.column = "OBS", .caption = "Descrição", .maxLength = 100}},
      .log = MandatoryLog::None,
      .children = {{.table = "INVENTARIO_ITENS",
                    .column = "COD_INVENTARIO",
                    .rowsText = " Item(s) relacionado(s) ao Inventario - ",
                    .nameColumn = "RESPONSAVEL",
                    .consequence = "Todos os Itens Inventario relacionados serão excluídos...",
                    .separator = "\n\n",
                    .title = "Atenção!"}},
  };
}

SearchDescription search() {
  return {.caption = "Consulta de Inventário",
          .table = "Inventario",
          .fields = {"Cod_Inventario", "DATAHORA", "OBS"},
          .captions = {"Inventario", "Datahora", "Descritivo"},
          .hiddenColumns = {0}};
}

using ui::isEnter;

}  // namespace

TInventarioCadFrm::TInventarioCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, inventories(), search(), parent) {
  // Creates dateStack_, date_ and picker_, which arrangeExtra and the handlers dereference, so it
  // runs before arrange().
  buildDateAndPicker();
  connect(DBGrid1()->horizontalHeader(), &QHeaderView::sectionClicked, this, &TInventarioCadFrm::DBGrid1TitleClick);
  arrange();
}

// The date picker lies over the date's view and the picker button beside
// the responsible person's read-only name.
void TInventarioCadFrm::buildDateAndPicker() {
  QLayout* form = GroupBox1()->layout();
  QLineEdit* dateView = textEntry("DATAHORA");  // the column's read-only view
  dateStack_ = new QStackedWidget(GroupBox1());
  // replaceWidget takes the view out of the layout, so it is added back as page 0 of the stack;
  // the picker becomes page 1, the two indices arrangeExtra switches between.
  form->replaceWidget(dateView, dateStack_);
  dateStack_->addWidget(dateView);
  date_ = new QDateEdit(clock().now().date(), dateStack_);
  date_->setObjectName("DateTimePicker1");
  date_->setDisplayFormat("dd/MM/yyyy");
  date_->setCalendarPopup(true);
  widgets::typeWholeDates(date_);
  date_->installEventFilter(this);
  app::paintFocus(date_);
  dateStack_->addWidget(date_);
  // The stack keeps the picker's height, so switching pages does not change the height of the form
  // row.
  dateStack_->setFixedHeight(date_->sizeHint().height());

  // Read-only, so the name can only come from the picker; the event filter turns typed keys into
  // opening it.
  Edit1()->setReadOnly(true);
  Edit1()->installEventFilter(this);
  picker_ = listing::addPickerButton(GroupBox1(), Edit1()->parentWidget(), "Selecionar o Responsável");
  connect(picker_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  // Made after the description, the date would come last: Enter goes
  // from the responsible to the date and on to the description.
  QWidget::setTabOrder(Edit1(), date_);
  QWidget::setTabOrder(date_, control("OBS"));
}

QLineEdit* TInventarioCadFrm::Edit1() const { return textEntry("RESPONSAVEL"); }

void TInventarioCadFrm::LimparCampos() {
  Edit1()->clear();
  // This resets the picker to today, as at construction.
  date_->setDate(clock().now().date());
}

void TInventarioCadFrm::arrangeExtra(DatasetState state) {
  const bool editing = state == DatasetState::Edit || state == DatasetState::Insert;
  dateStack_->setCurrentIndex(editing ? 1 : 0);
  picker_->setEnabled(editing);
  if (!editing) return;
  const db::Value when = mainDataset()->field("DATAHORA");
  // On edit the picker loads the stored day; a new row with a null DATAHORA keeps the picker's
  // current date, today after LimparCampos.
  if (!when.isNull()) date_->setDate(when.toDateTime().date());
  Edit1()->setFocus();
}

// The picked day is stored at 00:00, so any time of day the column held is dropped.
void TInventarioCadFrm::writeOwnValues() { mainDataset()->setField("DATAHORA", QDateTime(date_->date(), QTime(0, 0))); }

// The record life cycle stamps a new row's DATAHORA with the moment of the
// save; an inventory keeps the date the operator picked.
void TInventarioCadFrm::changeWork(db::Transaction& transaction, bool inserted) {
  if (!inserted) return;
  transaction.execute(
      "update INVENTARIO set DATAHORA = :DATAHORA where COD_INVENTARIO = :COD_INVENTARIO",
      {{"DATAHORA", QDateTime(date_->date(), QTime(0, 0))}, {"COD_INVENTARIO", mainDataset()->keyValue()}});
}

// The row still holds the stamp of the save: it is read again, so the list,
// Gerar (the question and the items' date) and an Alterar right after show
// and keep the date stored.
void TInventarioCadFrm::afterSave(bool inserted) {
  if (inserted) mainDataset()->refreshCurrentRow();
}

// The items go with their inventory in the deletion's unit.
void TInventarioCadFrm::deleteWork(db::Transaction& transaction, const db::Value& key) {
  deleteItems(transaction, key);
}

// ------------------------------------------------------------ the responsible

void TInventarioCadFrm::BitBtn1Click(QChar firstLetter) {
  // In browse the button is disabled, but the key filter still calls here, so this guard keeps the
  // picker closed.
  if (!mainDataset()->isEditing()) return;
  try {
    listing::pickFrom(context(), "Selecione o Responsável...",
                      "SELECT COD_SETORUSER, NOME\nFROM SETORUSER\nORDER BY NOME", firstLetter,
                      [this] { Seleciona_Responsavel(); });
  } catch (const std::exception& error) {
    showError(error);
  }
}

void TInventarioCadFrm::Seleciona_Responsavel() {
  search::TSelectFrm& picker = context().SelectFrm();
  data::Dataset* picked = picker.QrySelect();
  Edit1()->clear();
  // An inactive or empty selection, or a null NOME, leaves the name blank and COD_RESPONSAVEL as
  // it was.
  if (picked->isActive() && !picked->isEmpty() && !picked->field("NOME").isNull()) {
    Edit1()->setText(picked->field("NOME").toString());
    mainDataset()->setField("COD_RESPONSAVEL", picked->field("COD_SETORUSER"));
  }
  // accept is called whether or not a row was taken.
  picker.accept();
}

// ------------------------------------------------------------ items, printout

void TInventarioCadFrm::Gerar() {
  data::Dataset* inventory = mainDataset();
  // Works only on a stored inventory in browse, since the key and date come from the saved row.
  if (inventory->state() != DatasetState::Browse || inventory->isEmpty()) return;
  try {
    db::Transaction& t = dm().IBTransaction1();
    const db::Value key = inventory->keyValue(), date = inventory->field("DATAHORA");
    const QString day = date.isNull() ? QString() : text::formatDate(date.toDateTime().date());
    // Zero means every product is already in this inventory, so there is nothing to generate.
    const qint64 missing = productCount(t, key);
    if (missing == 0) {
      ui::prompt().message("Atenção!", "Todos os produtos já estão relacionados ao Inventário de " + day + ".",
                           ui::Icon::Information);
      return;
    }
    const QString question = "Serão Gerados " + QString::number(missing) + " Ítem(s) relacionado(s) ao Inventário de " +
                             day + "." + "\n\n" + "Tem certeza que deseja Gerar?";
    if (ui::prompt().ask("Atenção!", question, ui::Buttons::YesNo, ui::Answer::Yes, ui::Icon::Question) !=
        ui::Answer::Yes)
      return;
    {
      ui::BusyCursor busy;
      // The savepoint brackets the inserts; if generateItems throws, release and commitRetaining
      // are skipped and the error reaches showError.
      db::Savepoint unit(t);
      generateItems(t, key, date);
      unit.release();
      // commitRetaining makes the items permanent while the transaction stays usable by the
      // window's datasets.
      t.commitRetaining();
    }
    ui::prompt().message("Atenção!", " Ítem(s) relacionado(s) ao Inventário - Criados com sucesso.",
                         ui::Icon::Information);
  } catch (const std::exception& error) {
    showError(error);
  }
}

void TInventarioCadFrm::Imprimir() {
  data::Dataset* inventory = mainDataset();
  if (!inventory->isActive() || inventory->isEmpty()) return;
  try {
    InventoryPrintout printout;
    {
      ui::BusyCursor busy;
      // The busy cursor covers only the read; it is restored before the preview opens.
      printout = readInventory(dm().IBTransaction1(), inventory->keyValue(), context().LogoLabel());
    }
    report::showReport(inventoryReport(printout), context().mainWindow());
  } catch (const std::exception& error) {
    showError(error);
  }
}

void TInventarioCadFrm::DBGrid1TitleClick(int column) {
  data::Dataset* inventory = mainDataset();
  // Clicks outside the description's grid columns are ignored, and so are clicks while editing, so
  // a row being edited is never reordered.
  if (inventory->state() != DatasetState::Browse || column < 0 || column >= description().grid.size()) return;
  try {
    ui::BusyCursor busy;
    // RESPONSAVEL is an alias, so its sort goes to SETORUSER.NOME; kOwnSort is the order to fall
    // back on.
    const listing::TitleSort sort("TInventarioCadFrm", {.expressions = {{"RESPONSAVEL", "SETORUSER.NOME"}}}, kOwnSort);
    listing::sortDataset(*inventory, sort, description().grid[column].field);
  } catch (const std::exception& error) {
    showError(error);
  }
  // Called whether or not the sort threw.
  dm().DefSenderDtsStateChange(inventory);
}

// ---------------------------------------------------------------------- keys

bool TInventarioCadFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == date_ && (isEnter(key) || key->key() == Qt::Key_Escape)) {
      // Enter moves focus forward and Escape moves it back; both are consumed, so the date editor
      // never receives them.
      focusNextPrevChild(isEnter(key));
      return true;
    }
    // A blank or a letter typed into the name opens the picker; the letter
    // starts its search.
    const QString typed = key->text();
    if (watched == Edit1() && ui::opensPicker(typed)) {
      BitBtn1Click(ui::pickerFirstLetter(typed));
      return true;
    }
  }
  // Other keys and other watched objects go on to the base class's filter.
  return SearchableRegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::fiscal
