/*
 * Runs the product picker. Enter in the name box (Edit3) or the reference box (Edit2) searches
 * Produtos for that field containing the text, through one PickerQuery over DBGrid1, and Enter or
 * a double click in the grid picks. One event filter on the two boxes and the grid handles the
 * keys. A pick sends the chosen reference to the sale screen, clears both boxes, closes the query
 * and accepts the dialog.
 */
#include "ilha/sale/produto_list_frm.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "ilha/sale/venda_frm.h"
#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

// Static, so every instance shares the last searched texts and the sort that PickerQuery writes
// into LastSort.
QString TVendaProdutoListFrm::LastName, TVendaProdutoListFrm::LastReference, TVendaProdutoListFrm::LastSort;

namespace {

const QString kPickFailed = QStringLiteral("Falha ao escolher o produto");
const QString kListing = QStringLiteral("  Listagem de Produtos");

struct ProductSearch {
  QString statement, sort;
};
// Parameter 1 gets the typed text between two %, and both sides are upper-cased, so "oleo" finds
// "OLEO 2T".
const ProductSearch kByName{
    "SELECT Cod_Produtos, Referencia, Nome, PRC_VENDA, est_atual FROM Produtos\n"
    "WHERE  UPPER(Nome) LIKE UPPER(:1)",
    "ORDER BY Nome"};
const ProductSearch kByReference{
    "SELECT Cod_Produtos, Referencia, Nome, prc_venda, est_atual FROM Produtos\n"
    "where UPPER(Referencia) LIKE UPPER(:1)",
    "ORDER BY Referencia"};

}  // namespace

TVendaProdutoListFrm::TVendaProdutoListFrm(TVendaFrm& sale) : QDialog(&sale), sale_(sale) {
  setObjectName("VendaProdutoListFrm");
  setWindowTitle("Consulta  ::  Produtos");
  resize(720, 460);
  Edit3 = new QLineEdit(this);
  Edit3->setMaxLength(48);
  Edit2 = new QLineEdit(this);
  Edit2->setMaxLength(28);
  DBGrid1 = new QTableView(this);
  Strip = new QLabel(kListing, this);
  QryProdutos = new PickerQuery(*sale.context().dm, "QryProdutos", DBGrid1, LastSort, this);
  QryProdutos->setColumns({{"REFERENCIA", "Referência", {}},
                           {"NOME", "Produto", {}},
                           {"EST_ATUAL", "Estoque", "###,###0.000"},
                           {"PRC_VENDA", "Preço", "###,###0.000"}},
                          1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Produto:", this));
  layout->addWidget(Edit3);
  layout->addWidget(new QLabel("Referência:", this));
  layout->addWidget(Edit2);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(Strip);
  for (QWidget* w : std::initializer_list<QWidget*>{Edit3, Edit2, DBGrid1}) w->installEventFilter(this);
  app::paintFocus(Edit3);
  app::paintFocus(Edit2);
  connect(DBGrid1, &QTableView::doubleClicked, this, app::guard(kPickFailed, [this] { pick(); }));
}

void TVendaProdutoListFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit3->setFocus();
}

void TVendaProdutoListFrm::search(QLineEdit* box) {
  const bool byName = box == Edit3;
  QString& last = byName ? LastName : LastReference;
  // An unchanged text whose rows are still open only moves focus to the grid, with no new query;
  // each box compares with its own last text.
  if (box->text() == last && QryProdutos->hasRows()) {
    DBGrid1->setFocus();
    return;
  }
  ui::BusyCursor busy;
  const ProductSearch& s = byName ? kByName : kByReference;
  last = box->text();
  QryProdutos->open(s.statement, s.sort, {{"1", "%" + box->text() + "%"}});
  box->selectAll();
  if (QryProdutos->hasRows()) {
    // Only a name search sets the strip; a reference search leaves it as it was.
    if (byName) Strip->setText(kListing);
    return;
  }
  if (byName) Strip->setText("  Nenhum Produto encontrado");
  ui::prompt().message("Atenção", "Nenhum registro encontrado.", ui::Icon::Information);
}

bool TVendaProdutoListFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (watched == DBGrid1) {
    if (enter) app::guarded(kPickFailed, [this] { pick(); });
    if (key == Qt::Key_Escape) {
      Edit3->setFocus();
      Edit3->selectAll();
    }
    return enter || key == Qt::Key_Escape;
  }
  auto* box = static_cast<QLineEdit*>(watched);
  if (enter) {
    // Enter in an empty box moves to the other box instead of searching.
    if (box->text().isEmpty()) (box == Edit3 ? Edit2 : Edit3)->setFocus();
    else app::guarded("Falha ao pesquisar os produtos", [&] { search(box); });
    return true;
  }
  if (key == Qt::Key_Down && QryProdutos->hasRows()) {
    DBGrid1->setFocus();
    return true;
  }
  if (key == Qt::Key_Escape) {
    // Escape in the name box cancels the dialog; in the reference box it returns to the name box.
    if (box == Edit3) reject();
    else Edit3->setFocus();
    return true;
  }
  return false;
}

void TVendaProdutoListFrm::pick() {
  if (QryProdutos->hasRows()) {
    const data::Dataset* rows = QryProdutos->dataset();
    const db::Value reference = rows->field("REFERENCIA");
    // The reference reaches the sale only for a row with a nonzero code and a non-null reference;
    // the dialog is accepted either way.
    if (rows->field("COD_PRODUTOS").toInt() != 0 && !reference.isNull()) sale_.setReference(reference.toString());
  }
  Edit3->clear();
  Edit2->clear();
  QryProdutos->close();
  accept();
}

}  // namespace vexo::ilha
