#include "retaguarda/core/registration/contato_cad.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/sintegra/documents.h"
#include "retaguarda/core/registration/customer_rules.h"
#include "retaguarda/core/registration/address_fields.h"
#include "shared/data/dataset_model.h"
#include "shared/ui/keys.h"
#include "base/text/states.h"

namespace vexo::retaguarda {
namespace {

using data::DatasetState;

const QString kContactTab = " Contato ";
const QString kAllTab = "    Todos    ";

// Every contact field goes on the contact tab; keys default to Auto, and the name and the RG pass
// None.
Field text(const QString& column, const QString& caption, int length, Keys keys = Keys::Auto) {
  return {.column = column, .caption = caption, .maxLength = length, .keys = keys, .tab = kContactTab};
}

// The description the base window builds its controls from: only NOME is mandatory, and a
// double-click does not start editing.
Description contacts() {
  return {
      .className = "TContatoCadFrm",
      .caption = "Cadastro :: Contato",
      .dataset = "DstContato",
      .fields =
          QList<Field>{
              text("NOME", "Contato:", 100, Keys::None),
              text("PROFISSAO", "Profissão:", 50),
              text("CARGO", "Cargo:", 50),
          } +
          addressFields(text::brazilianStates()) +
          QList<Field>{text("OBS", "OBS:", 257),
                       {.kind = FieldKind::Date, .column = "DATANASCFUND", .caption = "Nascimento:"},
                       text("CGCCPF", "CPF:", 50),
                       text("INSCESTRG", "RG:", 30, Keys::None)},
      .mandatoryOrder = {"NOME"},
      .log = MandatoryLog::None,
      .doubleClickEdits = false,
  };
}

using ui::isEnter;

}  // namespace

TContatoCadFrm::TContatoCadFrm(ChildContext& context, QWidget* parent)
    : RegistrationWindow(context, contacts(), parent) {
  // The customer dataset, read here only for its NOME, shown as the owner on both pages.
  owner_ = dm().dataset("DstCadastro");
  data::Dataset* channels = dm().dataset("DstContatoFrm");
  // Links the channel rows to the current contact through CODCONT, so the panel always lists the
  // channels of the row shown.
  channels->setMaster(mainDataset(), "CODCONT");
  channels_ = new ChannelPanel(dm(), mainDataset(), channels, dm().dataset("QryTipoFrm"),
                               {.title = " Formas de Contato",
                                .newFillsKind = false,
                                .noActionText = "Não há Ação associada a este Tipo de Forma de Contato"},
                               this);
  // Leaving the channel panel backwards returns to the RG box while editing, and closes the window
  // while browsing; leaving forwards clicks Save.
  connect(channels_, &ChannelPanel::leftBackward, this, [this] {
    if (mainDataset()->isEditing()) control("INSCESTRG")->setFocus();
    else closeWindow();
  });
  connect(channels_, &ChannelPanel::leftForward, this, [this] { this->context().clickCommand(data::Command::Save); });

  // Accepts digits, spaces, dots, slashes and hyphens, in any number including none; the digits
  // alone are compared later.
  const QRegularExpression document("[0-9 ./\\-]*");
  for (const char* column : {"CGCCPF", "INSCESTRG"})
    textEntry(column)->setValidator(new QRegularExpressionValidator(document, this));
  acceptPostalCodeOnly(textEntry("CEP"));

  // Page 0 is assumed to have a vertical layout; the empty row inserted at its top is found again
  // below through itemAt(0), as is the one buildAllPage adds first.
  QWidget* contactPage = tabs()->widget(0);
  auto* contactLayout = static_cast<QVBoxLayout*>(contactPage->layout());
  contactLayout->insertLayout(0, new QHBoxLayout);
  contactLayout->addWidget(channels_, 1);
  buildAllPage();
  // Two owner boxes, index 0 on the contact page and 1 on the all page, in the order
  // ownerName(page) reads them.
  for (int page = 0; page < 2; ++page) {
    auto* label = new QLabel(this);
    auto* name = new QLineEdit(this);
    name->setObjectName("EditOwner" + QString::number(page));
    name->setReadOnly(true);
    name->setFocusPolicy(Qt::NoFocus);
    QWidget* holder = page == 0 ? contactPage : allPage_;
    auto* row = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(holder->layout())->itemAt(0)->layout());
    row->addWidget(label);
    row->addWidget(name, 1);
    ownerLabels_ << label;
    ownerNames_ << name;
  }
  connect(owner_, &data::Dataset::scrolled, this, &TContatoCadFrm::showOwner);
  // Starts with the company captions; the caller can switch to the natural-person ones afterwards.
  setPersonKind(true);
  showOwner();
  showCurrentRow();
  setFixedSize(qMax(width(), 620), qMax(height(), 640));
}

// ownerWindow_ is a QPointer, so an owner deleted first is skipped here.
TContatoCadFrm::~TContatoCadFrm() {
  if (ownerWindow_) ownerWindow_->setEnabled(true);
}

void TContatoCadFrm::buildAllPage() {
  allPage_ = new QWidget(tabs());
  allPage_->setObjectName("PageTodos");
  auto* layout = new QVBoxLayout(allPage_);
  layout->addLayout(new QHBoxLayout);
  all_ = new QTableView(allPage_);
  all_->setObjectName("DBGridTodos");
  auto* model = new data::DatasetModel(
      mainDataset(), {{"NOME", "Contato", ""}, {"CARGO", "Cargo", ""}, {"PROFISSAO", "Profissão:", ""}}, this);
  all_->setModel(model);
  model->follow(all_->selectionModel());
  all_->setSelectionBehavior(QAbstractItemView::SelectRows);
  all_->setSelectionMode(QAbstractItemView::SingleSelection);
  all_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  all_->verticalHeader()->hide();
  all_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  all_->setToolTip("Duplo Click no Contato desejado");
  // The filter turns Enter and Escape in this grid into a return to the contact page.
  all_->installEventFilter(this);
  connect(all_, &QTableView::doubleClicked, this, &TContatoCadFrm::showContactPage);
  layout->addWidget(all_, 1);
  tabs()->addTab(allPage_, kAllTab);
}

void TContatoCadFrm::setPersonKind(bool company) {
  company_ = company;
  label("NOME")->setText(company ? "Contato:" : "Dependente:");
  label("CARGO")->setText(company ? "Cargo:" : "Relação:");
  for (QLabel* owner : ownerLabels_) owner->setText(company ? "Pessoa Jurídica:" : "Pessoa Física:");
  tabs()->setTabText(0, company ? kContactTab : " Dependente ");
  auto* model = static_cast<data::DatasetModel*>(all_->model());
  model->setTitle(0, company ? "Contato" : "Dependente");
  model->setTitle(1, company ? "Cargo" : "Relação");
  // The second page, then back to the first, as the window first shows.
  if (tabs()->indexOf(allPage_) >= 0) tabs()->setCurrentWidget(allPage_);
  tabs()->setCurrentIndex(0);
}

void TContatoCadFrm::setOwnerWindow(QWidget* owner) {
  ownerWindow_ = owner;
  if (owner) owner->setEnabled(false);
}

void TContatoCadFrm::showOwner() {
  // With no owner row (inactive or empty dataset) both boxes are cleared.
  const QString name = owner_->isActive() && !owner_->isEmpty() ? owner_->field("NOME").toString() : QString();
  for (QLineEdit* edit : ownerNames_) edit->setText(name);
}

void TContatoCadFrm::showContactPage() {
  tabs()->setCurrentIndex(0);
  Abilita();
}

// ------------------------------------------------------------ arrangement

void TContatoCadFrm::Abilita() { arrange(); }

void TContatoCadFrm::arrangeExtra(DatasetState state) {
  // Any state but Browse, inserting as well as editing, counts as editing.
  const bool editing = state != DatasetState::Browse;
  GroupBox1()->setEnabled(true);  // the pages and the channels act while browsing
  for (const Field& field : description().fields) {
    if (QWidget* w = control(field.column)) w->setEnabled(editing);
    if (QLabel* l = label(field.column)) l->setEnabled(editing);
  }
  // The all page exists only while browsing: removed on entering an edit, added back after it, and
  // the first tab is shown either way.
  const int allIndex = tabs()->indexOf(allPage_);
  if (editing && allIndex >= 0) tabs()->removeTab(allIndex);
  if (!editing && allIndex < 0) tabs()->addTab(allPage_, kAllTab);
  tabs()->setCurrentIndex(0);
  channels_->arrange();
  showOwner();
  // Browsing, the keyboard starts in the channel grid.
  if (!editing) channels_->grid()->setFocus();
}

// --------------------------------------------------------------- commands

bool TContatoCadFrm::checkBeforeMandatory() {
  // Order matters: a failed channel post stops the save before any question; the duplicate check
  // runs only when the CPF question was accepted.
  if (!channels_->postEdited()) return false;
  return !cpfRefused() && !duplicateRefused();
}

void TContatoCadFrm::beforeEditCancel() { channels_->cancelEdited(); }

// The library's answer on a typed CPF; a contact without one is asked nothing.
bool TContatoCadFrm::cpfRefused() {
  // Only dots, hyphens and slashes are stripped: "123.456-7" becomes "1234567"; spaces remain, and
  // are ignored only for the emptiness test.
  const QString typed = mainDataset()->field("CGCCPF").toString();
  QString number = typed;
  number.remove('.').remove('-').remove('/');
  if (number.trimmed().isEmpty() || sintegra::Verifica_CPF(number.left(255))) return false;
  const QString question = "O número de C.P.F - " + typed + " não é um número de C.P.F correto...\n" +
                           "Deseja salvar o registro de Contato mesmo assim?";
  // Any answer but Yes refuses the save; Yes is the default button.
  return ui::prompt().ask("Atenção", question, ui::Buttons::YesNo, ui::Answer::Yes, ui::Icon::Information) !=
         ui::Answer::Yes;
}

// Another contact person, of any owner, with the same CPF digits.
bool TContatoCadFrm::duplicateRefused() {
  const QString typed = mainDataset()->field("CGCCPF").toString();
  // No person kind is passed, so contacts of every owner are searched; the current row's key
  // excludes itself.
  if (const auto holder =
          documentHolder(dm().IBTransaction1(), {"CONTATO", "CODCONT"}, mainDataset()->keyValue(), typed)) {
    ui::prompt().message("Atenção",
                         "Já existe um Contato já cadastrada com o C.P.F - " + typed + "\ncadastrado com o nome: " +
                             *holder + "\nImpossível inserir C.P.F duplicados, verifique e tente novamente...",
                         ui::Icon::Information);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- life cycle

data::DatasetList TContatoCadFrm::windowDatasets() const {
  // The channel rows and the channel kinds join the base datasets, each at most once.
  data::DatasetList out = RegistrationWindow::windowDatasets();
  for (data::Dataset* d : {channels_->channels(), dm().dataset("QryTipoFrm")})
    if (!out.contains(d)) out << d;
  return out;
}

// The datasets are the customer window's as well, which stays open.
void TContatoCadFrm::closeEvent(QCloseEvent* event) {
  // A refused close keeps the shared datasets and leaves the owner window disabled.
  if (dm().CanCloseFrmKeepingDatasets(mainDataset()) == data::CloseAction::None) {
    event->ignore();  // the customer window stays disabled
    return;
  }
  event->accept();
  if (ownerWindow_) ownerWindow_->setEnabled(true);
}

bool TContatoCadFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here; every other event goes to the base filter.
  if (event->type() != QEvent::KeyPress) return RegistrationWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // In the all grid, Enter and Escape both return to the contact page and are consumed.
  if (watched == all_ && (isEnter(key) || key->key() == Qt::Key_Escape)) {
    showContactPage();
    return true;
  }
  // Name box: Enter moves forward, Escape closes; other keys are neither consumed nor passed to
  // the base filter.
  if (watched == control("NOME")) {
    if (isEnter(key)) focusNextPrevChild(true);
    if (key->key() == Qt::Key_Escape) closeWindow();
    return isEnter(key) || key->key() == Qt::Key_Escape;
  }
  // RG box: Enter jumps to the channel grid, Escape goes back one field.
  if (watched == control("INSCESTRG")) {
    if (isEnter(key)) channels_->focusGrid();
    if (key->key() == Qt::Key_Escape) focusNextPrevChild(false);
    return isEnter(key) || key->key() == Qt::Key_Escape;
  }
  return RegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::retaguarda
