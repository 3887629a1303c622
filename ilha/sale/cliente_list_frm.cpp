/*
 * Lets the cashier search CADASTRO by part of a name and set the chosen entry, or a walk-in sale,
 * as the customer of the sale screen's order. Enter in Edit1 runs search. The grid, reached with
 * Down, takes a row with Enter or a double-click through pick, which checks BLOQUEADO before
 * calling sale_.setCustomer. F1 runs walkIn, which asks first and then sets customer -1. LastName
 * and LastSort are static, so the last search text and sort carry over to the next opening.
 */
#include "ilha/sale/cliente_list_frm.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "ilha/sale/venda_frm.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

QString TVendaClienteListFrm::LastName, TVendaClienteListFrm::LastSort;

namespace {

const QString kPickFailed = QStringLiteral("Falha ao escolher o cliente");
const QString kListing = QStringLiteral("  Listagem de Clientes / <F1> Cliente Avulso");
const QString kWalkIn = QStringLiteral("Venda Avulso.");

// The "Situação" column: blocked in red, normal in green, 3 pixels in.
class CustomerModel final : public data::DatasetModel {
 public:
  using DatasetModel::DatasetModel;
  // Only column 1 is changed. BLOQUEADO 1 shows " - Bloqueado -" in red and 0 shows " - Normal - "
  // in dark green. Null or any other value falls back to the dataset's own text and colour, while
  // the column stays left-aligned in every case.
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 1) {
      const db::Value blocked = dataset()->fieldAt(index.row(), "BLOQUEADO");
      const bool known = !blocked.isNull() && (blocked.toInt() == 0 || blocked.toInt() == 1);
      if (known && role == Qt::DisplayRole) return blocked.toInt() == 1 ? " - Bloqueado -" : " - Normal - ";
      if (known && role == Qt::ForegroundRole) return QColor(blocked.toInt() == 1 ? Qt::red : Qt::darkGreen);
      if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return DatasetModel::data(index, role);
  }
};

}  // namespace

TVendaClienteListFrm::TVendaClienteListFrm(TVendaFrm& sale) : QDialog(&sale), sale_(sale) {
  setObjectName("VendaClienteListFrm");
  setWindowTitle("Consulta  ::  Empresa / Pessoa Física");
  resize(760, 460);
  Edit1 = new QLineEdit(this);
  Edit1->setMaxLength(48);
  DBGrid1 = new QTableView(this);
  Strip = new QLabel(kListing, this);
  QryClientes = new PickerQuery(*sale.context().dm, "QryClientes", DBGrid1, LastSort, this);
  const QList<data::GridColumn> columns = {{"NOME", "Nome", {}},
                                           {"BLOQUEADO", "Situação", {}},
                                           {"ENDERECO", "Endereço", {}},
                                           {"REFERENCIA", "Referência", {}}};
  // The custom model is passed in so column 1 reads as a status instead of a raw number.
  QryClientes->setColumns(columns, 2, new CustomerModel(QryClientes->dataset(), columns, this));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Empresa / Pessoa Física:", this));
  layout->addWidget(Edit1);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(Strip);
  Edit1->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  app::paintFocus(Edit1);
  connect(DBGrid1, &QTableView::doubleClicked, this, app::guard(kPickFailed, [this] { pick(); }));
}

void TVendaClienteListFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit1->setFocus();
}

void TVendaClienteListFrm::search() {
  // Enter on unchanged text with rows already loaded skips the query and just moves to the grid;
  // an empty result always searches again.
  if (Edit1->text() == LastName && QryClientes->hasRows()) {
    DBGrid1->setFocus();
    return;
  }
  ui::BusyCursor busy;
  LastName = Edit1->text();
  // The text is wrapped in % and both sides are upper-cased, so typing "abc" matches any name
  // containing ABC in any case. LastName is set first so the next Enter can compare against it.
  QryClientes->open(
      "SELECT CodCli, Nome, Endereco, Referencia, BLOQUEADO, CGCCPF, INSCEST, UF FROM CADASTRO WHERE "
      "UPPER(Nome) LIKE UPPER(:1)",
      "ORDER BY Nome", {{"1", "%" + Edit1->text() + "%"}});
  // The text is selected so the next typing replaces it.
  Edit1->selectAll();
  if (QryClientes->hasRows()) {
    Strip->setText(kListing);
    return;
  }
  Strip->setText("  Nenhuma Empresa/Pessoa Física encontrada");
  ui::prompt().message("Atenção", "Nenhuma Empresa/Pessoa Física encontrada", ui::Icon::Information);
}

bool TVendaClienteListFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  // In the grid only Enter and Esc are consumed; other keys keep moving through the rows.
  if (watched == DBGrid1) {
    if (enter) app::guarded(kPickFailed, [this] { pick(); });
    if (key == Qt::Key_Escape) Edit1->setFocus();
    return enter || key == Qt::Key_Escape;
  }
  // Enter on an empty Edit1 is swallowed without searching.
  if (enter) {
    if (!Edit1->text().isEmpty()) app::guarded("Falha ao pesquisar os clientes", [this] { search(); });
    return true;
  }
  // Down moves to the grid only when it has rows.
  if (key == Qt::Key_Down && QryClientes->hasRows()) {
    DBGrid1->setFocus();
    return true;
  }
  if (key == Qt::Key_F1) {
    app::guarded(kPickFailed, [this] { walkIn(); });
    return true;
  }
  // Esc in Edit1 closes the window and leaves the customer as it was.
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  return false;
}

void TVendaClienteListFrm::walkIn() {
  // No is the default answer, so the current customer stays unless Yes is chosen.
  if (ui::prompt().ask("Atenção!", "Selecionar Venda Avulso?", ui::Buttons::YesNo, ui::Answer::No,
                       ui::Icon::Information) != ui::Answer::Yes)
    return;
  sale_.setCustomer(-1, kWalkIn);
  finish();
}

void TVendaClienteListFrm::pick() {
  if (!QryClientes->hasRows()) return;
  const data::Dataset* rows = QryClientes->dataset();
  const db::Value blocked = rows->field("BLOQUEADO");
  // Only an explicit 0 lets the customer through, and the window then closes.
  if (!blocked.isNull() && blocked.toInt() == 0) {
    sale_.setCustomer(rows->field("CODCLI").toInt(), rows->field("NOME").toString());
    finish();
    return;
  }
  // Blocked, or not known to be free (null): the order becomes a walk-in sale.
  sale_.setCustomer(-1, kWalkIn);
  // The window stays open after the message, with the order already set to walk-in, so the cashier
  // can pick another customer.
  ui::prompt().message("Atenção!", "Este Cliente está Bloqueado para compras.", ui::Icon::Information);
}

void TVendaClienteListFrm::finish() {
  // The query is closed before accept so no rows stay open once the window ends.
  QryClientes->close();
  accept();
}

}  // namespace vexo::ilha
