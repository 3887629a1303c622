#include "shared/search/select_frm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "shared/app/focus_colour.h"
#include "shared/app/guard.h"

namespace vexo::search {

QString TSelectFrm::defaultQuery() {
  return QStringLiteral("SELECT CODCLI, NOME, FONE FROM CADASTRO\nWHERE CODCLI <> 0\nORDER BY NOME");
}

TSelectFrm::TSelectFrm(data::TDM1& dm, QWidget* parent) : QDialog(parent) {
  setObjectName("SelectFrm");
  setWindowTitle("Selecione a Empresa / Pessoa Física");
  setModal(true);
  resize(460, 420);
  data::DatasetOptions options;
  options.previewKey = false;
  query_ = dm.makeDataset("QrySelect", QString(), options);
  setQuery(defaultQuery());

  GroupBox1 = new QGroupBox("  Localizar  ", this);
  Edit1 = new QLineEdit(GroupBox1);
  (new QVBoxLayout(GroupBox1))->addWidget(Edit1);
  DBGrid1 = new QTableView(this);
  model_ = new data::DatasetModel(query_, {{"NOME", "", {}}}, this);
  DBGrid1->setModel(model_);
  model_->follow(DBGrid1->selectionModel());
  DBGrid1->horizontalHeader()->hide();
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette light = DBGrid1->palette();
  light.setColor(QPalette::Base, QColor(255, 255, 225));
  DBGrid1->setPalette(light);
  OkBtn = new QPushButton("OK", this);
  SairBtn = new QPushButton("Sair", this);
  for (QPushButton* b : {OkBtn, SairBtn}) b->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkBtn);
  buttons->addWidget(SairBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(buttons);

  app::paintFocus(Edit1);
  Edit1->installEventFilter(this);
  DBGrid1->installEventFilter(this);
  // An upper-case edit: what is typed shows in capitals.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text != text.toUpper()) {
      int caret = Edit1->cursorPosition();
      Edit1->setText(text.toUpper());
      Edit1->setCursorPosition(caret);
    }
    if (Edit1->hasFocus()) app::guarded("Falha ao localizar o registro digitado", [this] { Edit1Change(); });
  });
  connect(OkBtn, &QPushButton::clicked, this, &TSelectFrm::OkBtnClick);
  connect(SairBtn, &QPushButton::clicked, this, &TSelectFrm::SairBtnClick);
  connect(DBGrid1, &QTableView::doubleClicked, this, &TSelectFrm::OkBtnClick);
}

namespace {

// A statement sorted by its name, "<head> ORDER BY [T.]NOME", read from a
// name on: "SELECT * FROM (<head>) PICKED WHERE PICKED.NOME >= :SELECT_FROM
// ORDER BY PICKED.NOME", which the engine reads through the name's index.
// Empty for any other statement.
QString fromNameStatement(const QString& sql) {
  static const QRegularExpression sortedByName(
      R"(^(.*)\border\s+by\s+(?:\w+\.)?nome\s*$)",
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = sortedByName.match(sql);
  if (!match.hasMatch()) return {};
  return "SELECT * FROM (" + match.captured(1).trimmed() +
         ") PICKED\nWHERE PICKED.NOME >= :SELECT_FROM\nORDER BY PICKED.NOME";
}

}  // namespace

void TSelectFrm::setQuery(const QString& sql) {
  sql_ = sql;
  fromNameSql_ = fromNameStatement(sql);
  query_->setSelectSql(sql);
}

void TSelectFrm::OkBtnClick() {
  if (okAction_) app::guarded("Falha ao confirmar a escolha", okAction_);
}

void TSelectFrm::SairBtnClick() { reject(); }

void TSelectFrm::Edit1Change() {
  const QString text = Edit1->text();
  if (!query_->isActive()) return;
  if (!fromNameSql_.isEmpty()) {
    reopenFrom(text);
    return;
  }
  if (text.isEmpty()) return;
  for (int row = 0; query_->fetchRow(row); ++row) {
    if (query_->fieldAt(row, "NOME").toString().startsWith(text, Qt::CaseInsensitive)) {
      query_->moveTo(row);
      return;
    }
  }
}

// The list from the first name at or after the text (the whole list for
// no text), its first screen read.
void TSelectFrm::reopenFrom(const QString& text) {
  query_->close();
  query_->setSelectSql(text.isEmpty() ? sql_ : fromNameSql_);
  query_->setParam("SELECT_FROM", text.toLower());  // the first of the names that differ only in case
  query_->open();
}

void TSelectFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Edit1->setFocus();
  if (!SelectFirstChar.isNull()) {
    Edit1->setText(QString(SelectFirstChar).toUpper());
    // The list is read again from the typed letter on, which may fail.
    app::guarded("Falha ao localizar o registro digitado", [this] { Edit1Change(); });
  }
  Edit1->end(false);
  SelectFirstChar = QChar();
  // The dialog then hands the edit its focus as if by Tab, which selects the
  // text: the caret goes back to the end once that is done.
  QMetaObject::invokeMethod(
      this,
      [this] {
        Edit1->deselect();
        Edit1->end(false);
      },
      Qt::QueuedConnection);
}

void TSelectFrm::done(int result) {
  Edit1->clear();
  QDialog::done(result);
}

bool TSelectFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (key == Qt::Key_Escape) {
    SairBtnClick();
    return true;
  }
  if (watched == Edit1) {
    if (enter) {
      OkBtnClick();
      return true;
    }
    if (key == Qt::Key_Down) {
      DBGrid1->setFocus();
      app::guarded("Falha ao ler o próximo registro", [this] {
        if (query_->fetchRow(query_->currentRow() + 1)) query_->next();
      });
      return true;
    }
  } else if (watched == DBGrid1) {
    if (enter) {
      OkBtnClick();
      return true;
    }
    if (key == Qt::Key_Up && query_->currentRow() <= 0) {
      Edit1->setFocus();
      return true;
    }
  }
  return false;
}

}  // namespace vexo::search
