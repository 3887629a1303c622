/*
 * A group box that edits an owner record's contact channels in a grid, with its own Novo, Salvar,
 * Cancelar, Alterar and Excluir buttons and an action link for the current channel. Cells are
 * editable only while the owner dataset is being edited. arrange() derives editability and
 * enablement from the owner's state and drops a half-typed channel when the owner is no longer
 * edited. postEdited commits a channel still being typed or reports why it cannot be saved. Posts
 * and deletes go through the data module's detail calls. Enter and Escape walk the columns and, at
 * the ends, emit leftForward or leftBackward so the window can move focus on.
 */
#include "retaguarda/core/registration/channel_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "retaguarda/core/registration/channel_actions.h"
#include "shared/app/labels.h"
#include "shared/data/dataset_model.h"
#include "shared/db/error.h"
#include "shared/ui/prompt.h"
#include "shared/ui/error_message.h"
#include "shared/ui/keys.h"

namespace vexo::retaguarda {
namespace {

using data::DatasetState;

const QString kKind = "CODTIPOFRM";
const QString kValue = "VALOR";
const QStringList kButtons = {"NOVO", "SALVAR", "CANCELAR", "ALTERAR", "EXCLUIR"};

using ui::isEnter;

// The kind's name, as the grid's "Tipo" shows it.
QString kindName(data::Dataset* kinds, const db::Value& kind) {
  // A linear search that fetches kind rows until fetchRow fails. A null kind, a closed list or an
  // unknown code all give empty text.
  if (kind.isNull() || !kinds->isActive()) return {};
  for (int row = 0; kinds->fetchRow(row); ++row)
    if (kinds->fieldAt(row, kKind).toInt64() == kind.toInt64()) return kinds->fieldAt(row, "NOME").toString();
  return {};
}

// The channel grid: the kind by its name, and cells that the operator types
// into while the owner is edited (the row goes into edit with the first key).
class ChannelModel : public data::DatasetModel {
 public:
  // Three columns: Tipo (the kind), the value (no caption) and OBS.
  ChannelModel(data::Dataset* channels, data::Dataset* kinds, QObject* parent)
      : DatasetModel(channels, {{kKind, "Tipo", ""}, {kValue, "", ""}, {"OBS", "Descrição", ""}}, parent),
        kinds_(kinds) {}

  // Set by setEditable. While false, cells carry no edit flag and setData refuses every change.
  bool editable = false;

  QVariant data(const QModelIndex& index, int role) const override {
    if (index.isValid() && index.column() == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
      const db::Value kind = dataset()->fieldAt(index.row(), kKind);
      // The kind's name is displayed, but editing uses its code as a qlonglong, so the combo box's
      // findData matches item data added as qlonglong.
      return role == Qt::DisplayRole ? QVariant(kindName(kinds_, kind))
             : kind.isNull()         ? QVariant()
                                     : QVariant(qlonglong(kind.toInt64()));
    }
    if (index.isValid() && role == Qt::EditRole) return dataset()->fieldAt(index.row(), field(index)).toString();
    if (index.isValid() && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignVCenter | Qt::AlignLeft);
    return DatasetModel::data(index, role);
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = DatasetModel::flags(index);
    if (editable && index.isValid()) f |= Qt::ItemIsEditable;
    return f;
  }
  // The first edited cell puts the dataset into edit at that cell's row. A cell in another row is
  // rejected while a channel is open, so only one channel is edited at a time. Blank input stores
  // null, column 0 stores the kind code as a number, and the other columns store the text
  // untrimmed.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!editable || role != Qt::EditRole || !index.isValid()) return false;
    data::Dataset* channels = dataset();
    if (!channels->isEditing()) {
      channels->moveTo(index.row());
      channels->edit();
    } else if (index.row() != channels->currentRow()) {
      return false;
    }
    const QString text = value.toString().trimmed();
    channels->setField(field(index), text.isEmpty()        ? db::Value()
                                     : index.column() == 0 ? db::Value(text.toLongLong())
                                                           : db::Value(value.toString()));
    return true;
  }

 private:
  // The column index maps onto the grid columns in the order the constructor gives them.
  QString field(const QModelIndex& index) const { return gridColumns().at(index.column()).field; }
  data::Dataset* kinds_;
};

}  // namespace

// The cell editors: the kinds' list for "Tipo", a bounded edit for the texts.
class ChannelDelegate : public QStyledItemDelegate {
 public:
  ChannelDelegate(data::Dataset* kinds, QObject* parent) : QStyledItemDelegate(parent), kinds_(kinds) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    QWidget* editor;
    // The kinds' list is refilled from the dataset each time an editor opens: the name is shown
    // and the code is kept as item data.
    if (index.column() == 0) {
      auto* box = new QComboBox(parent);
      for (int row = 0; kinds_->fetchRow(row); ++row)
        box->addItem(kinds_->fieldAt(row, "NOME").toString(), qlonglong(kinds_->fieldAt(row, kKind).toInt64()));
      editor = box;
    } else {
      auto* edit = new QLineEdit(parent);
      // The value takes at most 50 characters and the description 100.
      edit->setMaxLength(index.column() == 1 ? 50 : 100);
      editor = edit;
    }
    // Remembered so a cell still being typed can be committed or dropped later. The QPointer and
    // the destroyed hook both clear it once Qt deletes the editor.
    open_ = editor;
    connect(editor, &QObject::destroyed, this, [this, editor] {
      if (open_ == editor) open_ = nullptr;
    });
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const QVariant value = index.data(Qt::EditRole);
    // A null or unknown code finds -1, which leaves the box with nothing chosen.
    if (auto* box = qobject_cast<QComboBox*>(editor)) box->setCurrentIndex(box->findData(value));
    else static_cast<QLineEdit*>(editor)->setText(value.toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // With nothing chosen, currentData is invalid. Its empty text makes setData store null.
    if (auto* box = qobject_cast<QComboBox*>(editor)) model->setData(index, box->currentData(), Qt::EditRole);
    else model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }

  // The cell being typed into: its text goes into the row, or is dropped.
  void commitOpen() {
    if (QWidget* editor = open_) {
      // closeEditor carries NoHint here, so the panel's handler neither moves to the next column
      // nor saves again.
      emit commitData(editor);
      emit closeEditor(editor);
    }
  }
  void discardOpen() {
    // RevertModelCache closes the editor without writing its text into the row.
    if (QWidget* editor = open_) emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
  }

 private:
  data::Dataset* kinds_;
  mutable QPointer<QWidget> open_;
};

ChannelPanel::ChannelPanel(data::TDM1& dm, data::Dataset* owner, data::Dataset* channels, data::Dataset* kinds,
                           ChannelPanelOptions options, QWidget* parent)
    : QGroupBox(options.title, parent),
      dm_(dm),
      owner_(owner),
      channels_(channels),
      kinds_(kinds),
      options_(std::move(options)) {
  setObjectName("PanelFormasContato");
  link_ = new QLabel(this);
  link_->setObjectName("LabelAcao");
  // The link is always clickable and runs the current channel's action.
  app::makeLinkLabel(
      link_, [] { return true; }, [this] { ExecutaAcao(); });

  grid_ = new QTableView(this);
  grid_->setObjectName("DBGridFormas");
  auto* model = new ChannelModel(channels_, kinds_, this);
  grid_->setModel(model);
  model->follow(grid_->selectionModel());
  delegate_ = new ChannelDelegate(kinds_, this);
  grid_->setItemDelegate(delegate_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts off; setEditable turns the triggers on while the owner is edited.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->setWordWrap(false);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 8);
  // The kind as wide as its names, the description a word or two; the
  // value (a phone, an e-mail, a page) takes the rest, to read whole.
  grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
  grid_->setColumnWidth(2, grid_->fontMetrics().horizontalAdvance("Descrição") + 40);
  // Enter, Escape and Ctrl+Delete on the grid go through eventFilter.
  grid_->installEventFilter(this);
  // Enter in a cell being typed closes its editor with SubmitModelCache:
  // it moves on to the next column, and from the last one saves the channel.
  connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
            if (hint != QAbstractItemDelegate::SubmitModelCache) return;
            const QModelIndex at = grid_->currentIndex();
            if (!at.isValid()) return;
            if (at.column() < grid_->model()->columnCount() - 1)
              grid_->setCurrentIndex(grid_->model()->index(at.row(), at.column() + 1));
            else if (channels_->isEditing())
              QTimer::singleShot(0, this, [this] {
                if (channels_->isEditing()) Salvar();
              });
          });

  auto* buttons = new QHBoxLayout;
  const QStringList captions = {"Novo", "Salvar", "Cancelar", "Alterar", "Excluir"};
  // The actions are in the same order as kButtons and the captions, since the loop pairs them by
  // index.
  const std::function<void()> actions[] = {[this] { Novo(); }, [this] { Salvar(); }, [this] { Cancelar(); },
                                           [this] { Alterar(); }, [this] { Excluir(); }};
  for (int i = 0; i < kButtons.size(); ++i) {
    auto* button = new QPushButton(captions[i], this);
    button->setObjectName("Button" + kButtons[i]);
    // Buttons take focus by Tab but not by click, so clicking one leaves focus where it was, such
    // as in the grid.
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QPushButton::clicked, this, actions[i]);
    buttons->addWidget(button);
    buttons_[kButtons[i]] = button;
  }
  buttons->addStretch(1);
  buttons->addWidget(link_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);

  // Any change to the channels refreshes the buttons and the link. Outside owner editing, the
  // panel stays enabled only while there are rows.
  for (auto signal : {&data::Dataset::stateChanged, &data::Dataset::scrolled, &data::Dataset::rowsReset})
    connect(channels_, signal, this, [this] {
      if (!ownerEditing()) setEnabled(hasChannels());
      showButtons();
      showLink();
    });
  // An owner state change refreshes only the buttons and the link. Editability and enablement
  // change in arrange().
  connect(owner_, &data::Dataset::stateChanged, this, [this] {
    showButtons();
    showLink();
  });
  arrange();
}

QPushButton* ChannelPanel::button(const QString& name) const {
  auto it = buttons_.find(name);
  // Null for an unknown name. showButtons needs all five names in kButtons to be present.
  return it == buttons_.end() ? nullptr : it->second;
}

void ChannelPanel::setEditable(bool editable) {
  static_cast<ChannelModel*>(grid_->model())->editable = editable;
  grid_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
}

void ChannelPanel::arrange() {
  const bool editing = ownerEditing();
  // Leaving owner editing drops a channel still open, together with its cell editor.
  if (!editing) cancelEdited();
  setEditable(editing);
  // Enabled while the owner is edited, or while there is at least one channel to read and act on.
  setEnabled(editing || hasChannels());
  showButtons();
  showLink();
}

void ChannelPanel::showButtons() {
  const bool editing = ownerEditing();
  // All buttons are hidden unless the owner is edited. Novo needs no channel open, Salvar and
  // Cancelar need one open, and Alterar and Excluir need a row while browsing.
  const bool browsing = channels_->state() == DatasetState::Browse;
  const bool rows = browsing && !channels_->isEmpty();
  button("NOVO")->setVisible(editing && browsing);
  button("SALVAR")->setVisible(editing && channels_->isEditing());
  button("CANCELAR")->setVisible(editing && channels_->isEditing());
  button("ALTERAR")->setVisible(editing && rows);
  button("EXCLUIR")->setVisible(editing && rows);
}

std::optional<int> ChannelPanel::actionOf(const db::Value& kind) const {
  if (kind.isNull()) return std::nullopt;
  // The action code comes from SP_PROC_ACAO, run in the data module's transaction, as the returned
  // ACAO column.
  return dm_.IBTransaction1()
      .executeReturning("execute procedure SP_PROC_ACAO(:TIPO)", {{"TIPO", kind}})["ACAO"]
      .toInt();
}

// Errors here are ignored: the link just stays hidden.
void ChannelPanel::showLink() {
  QString caption;
  // The link shows only while both the channels and the owner are in browse and a row exists.
  if (channels_->state() == DatasetState::Browse && !channels_->isEmpty() && owner_->state() == DatasetState::Browse) {
    try {
      if (auto action = actionOf(channels_->field(kKind))) caption = actionCaption(*action);
    } catch (const std::exception&) {
      caption.clear();
    }
  }
  link_->setText(caption);
  link_->setVisible(!caption.isEmpty());
}

// With no rows, action stays empty and runChannelAction tells the operator that no contact is
// selected. A read error is reported and nothing runs.
void ChannelPanel::ExecutaAcao() {
  std::optional<int> action;
  QString value;
  try {
    ui::BusyCursor busy;
    if (!channels_->isEmpty()) {
      action = actionOf(channels_->field(kKind));
      value = channels_->field(kValue).toString();
    }
  } catch (const std::exception& error) {
    ui::reportError("Falha ao ler o canal de contato", error);
    return;
  }
  runChannelAction(action, value, options_.noActionText, window());
}

void ChannelPanel::focusGrid() {
  grid_->setFocus();
  // Puts the grid's current cell on the first row's kind, when any row exists.
  if (grid_->model()->rowCount() > 0) grid_->setCurrentIndex(grid_->model()->index(0, 0));
}

void ChannelPanel::Novo() {
  // Does nothing unless the owner is edited and no channel is open.
  if (!ownerEditing() || channels_->isEditing()) return;
  if (options_.newFillsKind) focusGrid();
  channels_->append();
  // With newFillsKind, the new row takes the first kind in the list and the cursor lands on the
  // value column. Otherwise the cursor lands on Tipo.
  if (options_.newFillsKind && kinds_->fetchRow(0)) channels_->setField(kKind, kinds_->fieldAt(0, kKind));
  const QModelIndex added = grid_->model()->index(channels_->currentRow(), options_.newFillsKind ? 1 : 0);
  grid_->setCurrentIndex(added);
}

void ChannelPanel::Salvar() {
  // A cell still being typed is committed first, so its text counts.
  delegate_->commitOpen();
  if (!channels_->isEditing()) return;
  // An incomplete channel, with no kind or a blank value, stays open without a word. postEdited is
  // where the operator gets warned.
  if (channels_->field(kKind).isNull() || channels_->field(kValue).toString().trimmed().isEmpty()) return;
  dm_.PostDetail(channels_);
  showButtons();
}

void ChannelPanel::Cancelar() {
  cancelEdited();
  showButtons();
}

void ChannelPanel::Alterar() {
  if (!ownerEditing() || channels_->isEmpty() || channels_->isEditing()) return;
  channels_->edit();
  grid_->setFocus();
}

void ChannelPanel::Excluir() {
  if (!ownerEditing() || channels_->state() != DatasetState::Browse || channels_->isEmpty()) return;
  const QString question = "Tem certeza que deseja excluir a Forma de Contato?\n\n\" " +
                           kindName(kinds_, channels_->field(kKind)) + " - " + channels_->field(kValue).toString() +
                           " \"";
  // The default answer is No, so Enter in the dialog keeps the channel.
  if (ui::prompt().ask("Confirmação", question, ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Information) !=
      ui::Answer::Yes)
    return;
  dm_.DeleteDetail(channels_);
  showButtons();
}

// Returns true when no channel is open. Otherwise it returns false for an incomplete channel, with
// a message and focus back in the grid, or PostDetail's result.
bool ChannelPanel::postEdited() {
  delegate_->commitOpen();
  if (!channels_->isEditing()) return true;
  if (channels_->field(kKind).isNull() || channels_->field(kValue).toString().trimmed().isEmpty()) {
    ui::prompt().message("Atenção",
                         "Forma de Contato incompleta: preencha o Tipo e o número ou endereço, ou cancele-a.",
                         ui::Icon::Information);
    grid_->setFocus();
    return false;
  }
  return dm_.PostDetail(channels_);
}

void ChannelPanel::cancelEdited() {
  // The cell editor is discarded before the cancel, so its text never reaches the cancelled row.
  delegate_->discardOpen();
  if (channels_->isEditing()) channels_->cancel();
}

bool ChannelPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grid_ || event->type() != QEvent::KeyPress) return QGroupBox::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+Delete is swallowed here and never reaches the grid.
  if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) return true;
  const QModelIndex at = grid_->currentIndex();
  const int column = at.isValid() ? at.column() : 0;
  const int last = grid_->model()->columnCount() - 1;
  // With no current index the row falls back to 0.
  auto moveTo = [&](int to) {
    grid_->setCurrentIndex(grid_->model()->index(std::max(at.row(), 0), to));
    return true;
  };
  // Outside owner editing, Enter runs the channel's action. Inside it, Enter walks right, and on
  // the last column it saves an open channel or hands focus on.
  if (isEnter(key)) {
    if (!ownerEditing()) {
      ExecutaAcao();
      return true;
    }
    if (column < last) return moveTo(column + 1);
    if (channels_->isEditing()) Salvar();
    else emit leftForward();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    // Escape walks left. On the first column it emits leftBackward only while browsing, so focus
    // stays in the grid while a channel is open.
    if (column > 0) return moveTo(column - 1);
    if (channels_->state() == DatasetState::Browse) emit leftBackward();
    return true;
  }
  // Any other key carries on to the grid.
  return false;
}

}  // namespace vexo::retaguarda
