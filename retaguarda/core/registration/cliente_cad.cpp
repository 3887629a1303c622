/*
 * Runs the company and person registration window. While browsing, the name box is a search: each
 * edit restarts a 100 ms timer, and procsql then runs two case-insensitive LIKE queries, over
 * companies and over contact persons, and floats their result panels under the name. Picking a
 * result locates its row in the main dataset, which the contact list and the channel panel follow
 * as details. A history tab keeps notes_ in step with a rich-text view and writes them to
 * RELACIONAMENTO. arrangeExtra enables the controls by the dataset's state, and Save hands the
 * channel being typed to its row before the row's own checks run.
 */
#include "retaguarda/core/registration/cliente_cad.h"

#include <QApplication>
#include <QGridLayout>
#include <QTextCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

#include "retaguarda/core/registration/contato_cad.h"
#include "retaguarda/core/registration/customer_rules.h"
#include "retaguarda/core/registration/address_fields.h"
#include "retaguarda/core/registration/result_panel.h"
#include "shared/app/focus_colour.h"
#include "shared/data/dataset_model.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/ui/keys.h"
#include "base/text/states.h"
#include "base/clock/clock.h"

namespace vexo::retaguarda {
namespace {

using data::DatasetState;

const QString kCustomerTab = "Cliente";
// The name box's typed limit; showName raises it for a longer stored name, and writeOwnValues
// stores at most 49 characters.
constexpr int kTypedName = 48;
const QString kHistoryTab = "Relacionamento";
const QString kNoCustomer =
    "Nenhuma Empresa/Pessoa Física selecionada\nSelecione uma Empresa/Pessoa Física e tente novamente...";

// Every control but the name box, which is the search while browsing.
const QStringList kRowControls = {"TIPOPESSOA",
                                  "TIPO",
                                  "ENDERECO",
                                  "BAIRRO",
                                  "REFERENCIA",
                                  "CIDADE",
                                  "CEP",
                                  "UF",
                                  "CGCCPF",
                                  "INSCESTRG",
                                  "INSCMUN",
                                  "DATANASCFUND",
                                  "RENDA",
                                  "CODCLASSE",
                                  "OBS",
                                  "VALOR_CREDITO_TOTAL",
                                  "VALOR_CREDITO_ATUAL",
                                  "BLOQUEADO",
                                  "ULTIMO_CONTATO",
                                  "PROXIMO_CONTATO",
                                  "CODVEND_ULTIMO_CONTATO"};

// The customer may live abroad ("EX").
QStringList states() { return text::brazilianStates() + QStringList{"EX"}; }

// A plain text entry with its maximum length and, when given, the tab it opens.
Field text(const QString& column, const QString& caption, int length, const QString& tab = {}) {
  return {.column = column, .caption = caption, .maxLength = length, .tab = tab};
}

// A decimal entry with two decimals, shown with the ",0.00" format and refusing values below zero.
Field amount(const QString& column, const QString& caption) {
  return {.kind = FieldKind::DecimalEntry,
          .column = column,
          .caption = caption,
          .format = ",0.00",
          .decimals = 2,
          .minimum = Decimal(0, 0)};
}

// The PRODUTOS rows that point at the customer through the given column; on a delete they lose the
// link but remain.
ChildRows products(const QString& column) {
  return {.table = "PRODUTOS",
          .column = column,
          .rowsText = " Produto(s) relacionado(s) a Empresa/Pessoa Física - ",
          .nameColumn = "NOME",
          .consequence = "Todos os Produtos relacionados terão a relação perdida...",
          .loseRelation = true};
}

// NOME is unbound: writeOwnValues copies it into the row. TIPO's first choice is empty, which an
// insert selects and CamposPreenchidos counts as missing. Contacts, events and both product links
// are named in the delete warning, and only the product links set loseRelation.
Description customers() {
  return {
      .className = "TClienteCadFrm",
      .caption = "Cadastro :: Empresa / Pessoa Física",
      .dataset = "DstCadastro",
      .selectSql = "select * from CADASTRO order by CodCli",
      .fields =
          QList<Field>{
              {.kind = FieldKind::UnboundText,
               .column = "NOME",
               .caption = "Pessoa Física:",
               .mandatory = true,
               .maxLength = kTypedName,
               .tab = kCustomerTab},
              {.kind = FieldKind::Choice,
               .column = "TIPOPESSOA",
               .caption = "Pessoa:",
               .mandatory = true,
               .choices = {kPerson, kCompany}},
              {.kind = FieldKind::Choice,
               .column = "TIPO",
               .caption = "Tipo:",
               .mandatory = true,
               .choices = {"", "C", "F"}},
          } +
          addressFields(states()) +
          QList<Field>{
              text("CGCCPF", "CPF:", 50),
              text("INSCESTRG", "RG/IE:", 30),
              text("INSCMUN", "Insc. Municipal:", 30),
              {.kind = FieldKind::Date, .column = "DATANASCFUND", .caption = "Nascimento:"},
              amount("RENDA", "Renda:"),
              {.kind = FieldKind::Lookup,
               .column = "CODCLASSE",
               .caption = "Classe:",
               .list = {"QryClasse", "select CODCLASSE, NOME from CLASSE order by nome", "CODCLASSE", "NOME"},
               .link = {"ClasseMnu", "DstClasse"}},
              text("OBS", "Observação:", 257),
              amount("VALOR_CREDITO_TOTAL", "Crédito:"),
              amount("VALOR_CREDITO_ATUAL", "Crédito Atual:"),
              {.kind = FieldKind::Check, .column = "BLOQUEADO", .caption = "Bloqueado"},
              {.kind = FieldKind::Date, .column = "ULTIMO_CONTATO", .caption = "Último Contato:", .tab = kHistoryTab},
              {.kind = FieldKind::Date, .column = "PROXIMO_CONTATO", .caption = "Próximo Contato:"},
              {.kind = FieldKind::Lookup,
               .column = "CODVEND_ULTIMO_CONTATO",
               .caption = "Atendente:",
               .list = {"QryAtendente", "select CODVEND, NOME from VENDEDOR", "CODVEND", "NOME"}},
          },
      .mandatoryOrder = {"NOME", "TIPOPESSOA", "TIPO"},
      .log = MandatoryLog::None,
      .firstFocus = "NOME",
      .defaults = {{"BLOQUEADO", qint64(0)}},
      .children = {{.table = "CONTATO",
                    .column = "CODCLI",
                    .rowsText = " Contatos(s) relacionado(s) a Empresa/Pessoa Física - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Contatos relacionados serão excluídos..."},
                   {.table = "CLI_EVENTOS",
                    .column = "CODCLI",
                    .rowsText = " Evento(s) relacionado(s) a Empresa/Pessoa Física - ",
                    .nameColumn = "NOME",
                    .consequence = "Todos os Eventos relacionados terão a relação perdida..."},
                   products("COD_CLI_FORNECEDOR"),
                   products("COD_CLI_FABRICANTE")},
      .doubleClickEdits = false,
  };
}

// Column 0 (CodCli) is hidden, so the search shows the name, the address and the documents.
SearchDescription search() {
  return {
      .caption = "Consulta de Empresa / Pessoa Física",
      .table = "CADASTRO",
      .fields = {"CodCli", "Nome", "ENDERECO", "BAIRRO", "REFERENCIA", "CIDADE", "UF", "CEP", "CGCCPF", "RENDA", "OBS"},
      .captions = {"", "Nome", "Endereco", "Bairro", "Referencia", "Cidade", "UF", "CEP", "CGC_CPF", "RENDA", "OBS"},
      .hiddenColumns = {0}};
}

// Moves a result grid to the first name that begins with the letter.
// The search reads on to it: the name may lie beyond the rows read so far.
void jumpToLetter(QTableView* grid, data::Dataset* found, const QString& letter) {
  // findRow fetches further rows as needed, so a letter whose names lie past the rows already read
  // is still found; no match leaves the selection as it was.
  const int row = found->findRow(
      [&](int r) { return found->fieldAt(r, "NOME").toString().startsWith(letter, Qt::CaseInsensitive); });
  if (row >= 0) grid->selectRow(row);
}

}  // namespace

TClienteCadFrm::TClienteCadFrm(ChildContext& context, QWidget* parent)
    : SearchableRegistrationWindow(context, customers(), search(), parent) {
  // A single-shot timer restarted on each edit, so one search runs 100 ms after the last
  // keystroke.
  timer_.setSingleShot(true);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &TClienteCadFrm::procsql);
  contactsGrid_ = buildResults(
      contactsPanel_, contacts_, "Query2cont",
      "Select NOME, CODCLI, CODCONT from CONTATO where UPPER(NOME) LIKE UPPER(:1) order by NOME", "Contatos");
  companiesGrid_ =
      buildResults(companiesPanel_, companies_, "Query1cad",
                   "Select NOME, CODCLI from CADASTRO where (CODCLI <> 0) and UPPER(NOME) LIKE UPPER(:1) order by NOME",
                   "Empresas / Pessoas Físicas");
  connect(companiesGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { pickCompany(i.row()); });
  connect(contactsGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { pickContact(i.row()); });

  registrationExempt_ = new QCheckBox("Isento", this);
  registrationExempt_->setObjectName("CheckIsentoIE");
  documentExempt_ = new QCheckBox("Isento", this);
  documentExempt_->setObjectName("CheckIsentoDoc");
  placeExemption("INSCESTRG", registrationExempt_);
  placeExemption("CGCCPF", documentExempt_);
  connect(registrationExempt_, &QCheckBox::clicked, this, &TClienteCadFrm::registrationExemptToggled);
  connect(documentExempt_, &QCheckBox::clicked, this, &TClienteCadFrm::documentExemptToggled);

  acceptPostalCodeOnly(static_cast<QLineEdit*>(control("CEP")));
  for (QWidget* kind : {static_cast<QWidget*>(label("TIPO")), control("TIPO")})
    kind->setToolTip("Tipo: C - Cliente  /  F - Fornecedor");
  static_cast<QLineEdit*>(control("CGCCPF"))
      ->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ./\\-]*"), this));
  nameEdit()->installEventFilter(this);
  // The limit follows the typed length. Example: with a 60-character name loaded, deleting one
  // character gives a limit of 59, and it stops shrinking at 48. Lower case is raised to upper
  // case with the cursor kept where it was.
  connect(nameEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) {
    nameEdit()->setMaxLength(std::max(kTypedName, int(typed.size())));
    if (typed != typed.toUpper()) {
      const int cursor = nameEdit()->cursorPosition();
      nameEdit()->setText(typed.toUpper());
      nameEdit()->setCursorPosition(cursor);
    }
  });
  connect(nameEdit(), &QLineEdit::textChanged, this, &TClienteCadFrm::nameChanged);
  connect(list("TIPOPESSOA"), &QComboBox::activated, this, &TClienteCadFrm::applyPersonKind);
  connect(list("UF"), &QComboBox::activated, this, &TClienteCadFrm::stateChosen);
  // Moving through rows while browsing puts the row's name in the search box and hides the
  // results.
  connect(mainDataset(), &data::Dataset::scrolled, this, [this] {
    if (mainDataset()->state() == DatasetState::Browse) showPicked();
  });
  buildHistory();
  buildChannelsAndContacts();
  // A picked contact person is located among the customer's contacts before the contact window
  // opens on it.
  connect(this, &TClienteCadFrm::contactPicked, this, [this](qint64 contact) {
    contactRows_->locate("CODCONT", contact);
    OpenContacts();
  });
  if (tabs()) tabs()->setCurrentIndex(0);
}

// ------------------------------------------------- channels and contacts

// Beside the row's entries: its channels, and its contact persons with the
// button that opens the contact window.
void TClienteCadFrm::buildChannelsAndContacts() {
  // Channels and contact persons follow the customer's CODCLI, and the contact's own channels
  // follow the contact row's CODCONT.
  data::Dataset* channels = dm().dataset("DstCadastroFrm");
  channels->setMaster(mainDataset(), "CODCLI");
  contactRows_ = dm().dataset("DstContato");
  contactRows_->setMaster(mainDataset(), "CODCLI");
  dm().dataset("DstContatoFrm")->setMaster(contactRows_, "CODCONT");
  channels_ = new ChannelPanel(dm(), mainDataset(), channels, dm().dataset("QryTipoFrm"), {}, this);
  // Esc leaving the channel grid goes back to RENDA while editing (whose Enter leads into the
  // grid), and to the search box otherwise.
  connect(channels_, &ChannelPanel::leftBackward, this, [this] {
    if (mainDataset()->isEditing()) control("RENDA")->setFocus();
    else nameEdit()->setFocus();
  });
  connect(channels_, &ChannelPanel::leftForward, this, [this] { control("OBS")->setFocus(); });

  contactsGroup_ = new QGroupBox(" Dependentes: ", this);
  contactsGroup_->setObjectName("GroupContatos");
  contactList_ = new QComboBox(contactsGroup_);
  contactList_->setObjectName("ComboContatos");
  contactList_->installEventFilter(this);
  contactsButton_ = new QPushButton("Detalhes...", contactsGroup_);
  contactsButton_->setObjectName("ButtonContatos");
  contactsButton_->setToolTip("DETALHES DOS CONTATOS");
  auto* line = new QHBoxLayout(contactsGroup_);
  line->addWidget(contactList_, 1);
  line->addWidget(contactsButton_);
  connect(contactsButton_, &QPushButton::clicked, this, &TClienteCadFrm::OpenContacts);
  // Combo index and dataset row agree because fillContactList adds the rows in dataset order.
  connect(contactList_, &QComboBox::activated, this, [this](int row) { contactRows_->moveTo(row); });
  for (auto signal : {&data::Dataset::rowsReset, &data::Dataset::scrolled, &data::Dataset::afterPost})
    connect(contactRows_, signal, this, &TClienteCadFrm::fillContactList);

  // The page's rows of entries go left, the channels and contacts right.
  auto* page = static_cast<QVBoxLayout*>(tabs()->widget(0)->layout());
  // Takes the page's first layout item, its rows of entries, out of the page so it can sit on the
  // left of a new horizontal layout.
  QLayout* rows = page->takeAt(0)->layout();
  rows->setParent(nullptr);
  auto* side = new QVBoxLayout;
  side->addWidget(channels_, 1);
  side->addWidget(contactsGroup_);
  auto* both = new QHBoxLayout;
  both->addLayout(rows, 1);
  both->addLayout(side, 1);  // room for a channel's phone or e-mail whole
  page->insertLayout(0, both);
  resize(qMax(width(), 1040), qMax(height(), 680));
}

// Rebuilds the combo from every contact row, fetching them all, with its signals blocked. The
// current entry matches the dataset's current row, or none when there are no contacts.
void TClienteCadFrm::fillContactList() {
  QSignalBlocker quiet(contactList_);
  contactList_->clear();
  if (!contactRows_->isActive()) return;
  for (int row = 0; contactRows_->fetchRow(row); ++row)
    contactList_->addItem(contactRows_->fieldAt(row, "NOME").toString(),
                          qlonglong(contactRows_->fieldAt(row, "CODCONT").toInt64()));
  contactList_->setCurrentIndex(contactRows_->isEmpty() ? -1 : contactRows_->currentRow());
}

// Opens only while browsing on a real customer row. The contact window is told whether the
// customer is a company (a person kind other than the first choice) and which window owns it: the
// MDI sub-window when this window sits in one.
void TClienteCadFrm::OpenContacts() {
  if (mainDataset()->state() != DatasetState::Browse) return;
  if (onPlaceholderRow()) {
    ui::prompt().message(
        "Erro", "Nenhuma Empresa/Pessoa Física selecionada.\nSelecione uma Empresa/Pessoa e tente novamente...",
        ui::Icon::Error);
    nameEdit()->setFocus();
    return;
  }
  QWidget* opened = nullptr;
  guarded([&] { context().AddAChild("TContatoCadFrm", &opened); });
  auto* contacts = qobject_cast<TContatoCadFrm*>(opened);
  if (!contacts) return;
  contacts->setPersonKind(list("TIPOPESSOA")->currentIndex() != 0);
  contacts->setOwnerWindow(qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this);
}

// Each detail not already in the base list is inserted from index 1 on, in master-to-detail order.
// Example: a base of [DstCadastro, QryClasse] becomes [DstCadastro, DstContato, DstCadastroFrm,
// DstContatoFrm, QryTipoFrm, QryClasse].
data::DatasetList TClienteCadFrm::windowDatasets() const {
  // The details right after their master, so each opens on its master's row.
  data::DatasetList out = RegistrationWindow::windowDatasets();
  int at = 1;
  for (const char* name : {"DstContato", "DstCadastroFrm", "DstContatoFrm", "QryTipoFrm"})
    if (data::Dataset* d = dm().dataset(name); !out.contains(d)) out.insert(at++, d);
  return out;
}

// The channel in edit is cancelled before the owner, so neither is left half-edited.
void TClienteCadFrm::beforeEditCancel() { channels_->cancelEdited(); }

// ---------------------------------------------------------------- history

void TClienteCadFrm::buildHistory() {
  // The history lives on the second tab; showHistory reruns on every scroll, reset and state
  // change of the main dataset.
  QWidget* page = tabs()->widget(1);
  auto* panel = new QWidget(page);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* commentLabel = new QLabel("Comentário:", panel);
  commentLabel->setObjectName("LabelComentario");
  comment_ = new QLineEdit(panel);
  comment_->setObjectName("EditComentario");
  comment_->setMaxLength(250);
  comment_->installEventFilter(this);
  app::paintFocus(comment_);
  addNote_ = new QPushButton("Adicionar", panel);
  addNote_->setObjectName("ButtonAddNote");
  auto* historyLabel = new QLabel("Histórico:", panel);
  history_ = new QTextEdit(panel);
  history_->setObjectName("RichEditHistorico");
  history_->setReadOnly(true);
  grid->addWidget(commentLabel, 0, 0);
  grid->addWidget(comment_, 0, 1);
  grid->addWidget(addNote_, 0, 2);
  grid->addWidget(historyLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(history_, 1, 1, 1, 2);
  page->layout()->addWidget(panel);
  connect(addNote_, &QPushButton::clicked, this, &TClienteCadFrm::AddNote);
  for (auto signal : {&data::Dataset::scrolled, &data::Dataset::rowsReset, &data::Dataset::stateChanged})
    connect(mainDataset(), signal, this, &TClienteCadFrm::showHistory);
}

// The stored history; one that is not readable rich text shows as it stands.
void TClienteCadFrm::showHistory() {
  if (mainDataset()->state() == DatasetState::Insert && !notes_.isEmpty()) return;
  // An empty dataset reads as a null history, which leaves both the notes and the view cleared.
  const db::Value stored = mainDataset()->isEmpty() ? db::Value() : mainDataset()->field("RELACIONAMENTO");
  notes_.clear();
  history_->clear();
  if (stored.isNull()) return;
  // readRtf gives paragraphs of runs. Each paragraph becomes a text block, and each run is
  // inserted with its colour, point size and weight.
  if (auto read = text::readRtf(stored.toString())) {
    notes_ = *read;
    QTextCursor cursor(history_->document());
    for (int line = 0; line < notes_.size(); ++line) {
      if (line > 0) cursor.insertBlock();
      for (const text::RtfRun& run : notes_[line]) {
        QTextCharFormat format;
        format.setForeground(QColor(run.colour.red, run.colour.green, run.colour.blue));
        format.setFontPointSize(run.pointSize);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(run.text, format);
      }
    }
    return;
  }
  // Plain text becomes one run per line, with the default colour, size 10 and not bold, so
  // writeRtf can later write it back together with new notes.
  for (const QString& line : stored.toString().split('\n')) notes_ << text::RtfParagraph{{line, {}, 10, false}};
  history_->setPlainText(stored.toString());
}

void TClienteCadFrm::Add_Log(const QString& text, const QColor& colour, int line, int pointSize) {
  QTextCursor cursor(history_->document());
  cursor.movePosition(QTextCursor::Start);
  for (int i = 0; i < line && cursor.movePosition(QTextCursor::NextBlock); ++i) {
  }
  QTextCharFormat format;
  format.setForeground(colour);
  format.setFontPointSize(pointSize);
  const bool empty = history_->document()->isEmpty();
  cursor.insertText(text, format);
  if (!empty) cursor.insertBlock();
  const int at = std::clamp(line, 0, int(notes_.size()));
  notes_.insert(at, text::RtfParagraph{{text, {colour.red(), colour.green(), colour.blue()}, pointSize, false}});
  history_->repaint();
}

void TClienteCadFrm::AddNote() {
  // Notes are added only while the row is edited or inserted, since they are written into its
  // fields.
  if (!mainDataset()->isEditing()) return;
  guarded([this] {
    auto* commentLabel = findChild<QLabel*>("LabelComentario");
    ChildContext::CamposPreenchidos(commentLabel);
    restoreLabel("CODVEND_ULTIMO_CONTATO");
    const bool noComment = comment_->text().trimmed().isEmpty();
    const bool noAttendant = list("CODVEND_ULTIMO_CONTATO")->currentIndex() < 0;
    // With no attendants to choose, the message says why, rather than the general mandatory
    // message.
    if (list("CODVEND_ULTIMO_CONTATO")->count() == 0) {  // none to choose: the mandatory box would not say why
      markMissing("CODVEND_ULTIMO_CONTATO");
      ui::prompt().message("Atenção",
                           "Não há atendentes cadastrados: cada anotação do histórico leva o atendente que a fez.\n"
                           "Peça ao responsável pelo sistema o cadastro dos atendentes e tente novamente.",
                           ui::Icon::Information);
      return;
    }
    if (noComment || noAttendant) {
      if (noComment) ChildContext::CamposNaoPreenchidos(commentLabel);
      if (noAttendant) markMissing("CODVEND_ULTIMO_CONTATO");
      ui::prompt().message("Atenção", mandatoryMessage(), ui::Icon::Information);
      return;
    }
    const QDateTime now = clock().now();
    const QString stamp =
        now.toString("dd/MM/yyyy HH:mm:ss") + " - Atendente: " + list("CODVEND_ULTIMO_CONTATO")->currentText();
    Add_Log(comment_->text(), QColor(0, 0, 255), 0, 10);
    Add_Log(stamp, QColor(0, 128, 0), 0, 10);
    data::Dataset* row = mainDataset();
    // RELACIONAMENTO is rewritten from notes_ as a whole. PROXIMO_CONTATO gets nextContact only
    // when its entry does not read as a date.
    row->setField("RELACIONAMENTO", text::writeRtf(notes_));
    row->setField("ULTIMO_CONTATO", now);
    const QLineEdit* next = static_cast<QLineEdit*>(control("PROXIMO_CONTATO"));
    if (!text::parseDate(next->text().trimmed())) row->setField("PROXIMO_CONTATO", nextContact(now));
  });
}

// Reuses a dataset of that name or makes one with previewKey off. The panel shows one stretched
// NOME column, and its key presses go through this window's eventFilter.
QTableView* TClienteCadFrm::buildResults(QGroupBox*& panel, data::Dataset*& found, const QString& name,
                                         const QString& sql, const QString& title) {
  found = dm().dataset(name);
  if (!found) {
    data::DatasetOptions options;
    options.previewKey = false;
    found = dm().makeDataset(name, sql, options);
  }
  const ResultPanel results = makeResultPanel(title, "Panel" + name, "DBGrid" + name, this);
  panel = results.panel;
  showRows(results.grid, found, {{"NOME", title, ""}});
  results.grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  results.grid->installEventFilter(this);
  return results.grid;
}

// The exemption box sits at the right of its entry.
void TClienteCadFrm::placeExemption(const QString& column, QCheckBox* box) {
  QWidget* edit = control(column);
  QWidget* holder = edit->parentWidget();
  auto* row = new QWidget(holder);
  if (QLayout* layout = holder->layout()) delete layout->replaceWidget(edit, row);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(edit, 1);
  line->addWidget(box);
  box->setParent(row);
}

bool TClienteCadFrm::isCompany() const { return list("TIPOPESSOA")->currentText() == kCompany; }

// ------------------------------------------------------------------ search

void TClienteCadFrm::nameChanged() {
  // quiet_ is set while showName fills the box, so a loaded name starts no search. Only browsing
  // searches.
  if (quiet_ || mainDataset()->state() != DatasetState::Browse) return;
  // Clearing the name goes back to the first row and hides the results, with no query.
  if (nameEdit()->text().isEmpty()) {
    timer_.stop();
    mainDataset()->first();
    hideResults();
    Abilita();
    return;
  }
  timer_.start();
}

void TClienteCadFrm::procsql() {
  timer_.stop();
  ui::BusyCursor busy;
  // The pattern matches the text anywhere in the name; both queries compare in upper case.
  const QString pattern = "%" + nameEdit()->text() + "%";
  for (data::Dataset* found : {companies_, contacts_}) {
    found->close();
    found->setParam("1", pattern);
    found->open();
  }
  // Below the name: one list as wide as the name, two side by side, each
  // wide enough for its title and names, within the window.
  const bool both = !companies_->isEmpty() && !contacts_->isEmpty();
  const QPoint below = nameEdit()->mapTo(this, QPoint(0, nameEdit()->height()));
  const int room = width() - below.x() - 8;
  // Example: name box 400 wide and 900 of room: both lists get min(max(200, 300), 450) = 300, the
  // contacts at the name's left and the companies 300 to the right. With one list it takes the
  // name's width, and only lists with rows are shown.
  const int each = both ? std::min(std::max(nameEdit()->width() / 2, 300), room / 2) : nameEdit()->width();
  contactsPanel_->setGeometry(below.x(), below.y(), each, 220);
  companiesPanel_->setGeometry(below.x() + (both ? each : 0), below.y(), each, 220);
  if (!companies_->isEmpty()) companiesPanel_->show(), companiesPanel_->raise();
  if (!contacts_->isEmpty()) contactsPanel_->show(), contactsPanel_->raise();
}

void TClienteCadFrm::nameEnter() {
  // A search still waiting on the timer runs first, so Enter never acts on stale results.
  if (timer_.isActive()) procsql();
  // Counts are of rows fetched so far. One contact alone, or one company alone, is picked at once.
  // With only companies, focus goes to their grid; in every other case it goes to the contacts
  // grid.
  const int companies = companies_->isActive() ? companies_->fetchedRowCount() : 0;
  const int contacts = contacts_->isActive() ? contacts_->fetchedRowCount() : 0;
  if (companies == 0 && contacts == 0) {
    ui::prompt().message("Atenção", "Nenhuma Empresa/Pessoa Física encontrada", ui::Icon::Information);
    nameEdit()->setFocus();
  } else if (contacts == 1 && companies == 0) {
    pickContact(0);
  } else if (contacts == 0 && companies == 1) {
    pickCompany(0);
  } else if (contacts == 0) {
    companiesGrid_->setFocus();
    companiesGrid_->selectRow(0);
  } else {
    contactsGrid_->setFocus();
    contactsGrid_->selectRow(0);
  }
}

void TClienteCadFrm::pickCompany(int row) {
  // A row outside the results does nothing.
  if (!companies_->fetchRow(row)) return;
  ui::BusyCursor busy;
  mainDataset()->locate("CODCLI", companies_->fieldAt(row, "CODCLI"));
  showPicked();
  nameEdit()->setFocus();
}

void TClienteCadFrm::pickContact(int row) {
  if (!contacts_->fetchRow(row)) return;
  const qint64 contact = contacts_->fieldAt(row, "CODCONT").toInt64();
  {
    // The busy cursor covers only the locate, not the contact window that contactPicked opens.
    ui::BusyCursor busy;
    mainDataset()->locate("CODCLI", contacts_->fieldAt(row, "CODCLI"));
    showPicked();
  }
  emit contactPicked(contact);
}

// The row's name in the box (without a new search), the panels hidden.
void TClienteCadFrm::showPicked() {
  timer_.stop();
  // An empty dataset shows an empty name.
  showName(mainDataset()->isEmpty() ? QString() : mainDataset()->field("NOME").toString());
  hideResults();
  Abilita();
}

// The box takes 48 typed characters but shows a longer stored name whole,
// so that a save of the row keeps its first 49 and not what the limit cut.
// The limit shrinks back as the operator deletes.
void TClienteCadFrm::showName(const QString& name) {
  // Example: a stored 60-character name shows whole with a limit of 60; quiet_ keeps nameChanged
  // from searching on it.
  quiet_ = true;
  nameEdit()->setMaxLength(std::max(kTypedName, int(name.size())));
  nameEdit()->setText(name);
  quiet_ = false;
}

void TClienteCadFrm::hideResults() {
  companiesPanel_->hide();
  contactsPanel_->hide();
}

// ------------------------------------------------------------ arrangement

void TClienteCadFrm::Abilita() { arrange(); }

// Browsing shows the registration exemption ticked when INSCESTRG holds "ISENTO"; the document
// exemption, which stores nothing, shows unticked. Editing a row shows its name with a widened
// limit, and an insert selects TIPO's empty first choice.
void TClienteCadFrm::arrangeExtra(DatasetState state) {
  const bool editing = state != DatasetState::Browse;
  GroupBox1()->setEnabled(true);  // the name box searches while browsing
  for (const QString& column : kRowControls) {
    if (QWidget* w = control(column)) w->setEnabled(editing);
    if (QLabel* l = label(column)) l->setEnabled(editing);
  }
  for (const char* column : {"NOME", "TIPOPESSOA", "TIPO"}) restoreLabel(column);
  if (!editing) {
    registrationExempt_->setChecked(mainDataset()->field("INSCESTRG").toString() == "ISENTO");
    documentExempt_->setChecked(false);
    dm().HandleBtn(browsingButtons());
  } else {
    hideResults();
    if (state == DatasetState::Edit) {
      showName(mainDataset()->field("NOME").toString());
    } else {
      list("TIPO")->setCurrentIndex(0);
    }
  }
  registrationExempt_->setEnabled(editing);
  documentExempt_->setEnabled(editing);
  addNote_->setEnabled(editing);
  comment_->setEnabled(editing);
  applyPersonKind();
  // A row abroad ("EX") keeps both exemption boxes locked in every state.
  if (mainDataset()->field("UF").toString() == "EX") {
    registrationExempt_->setEnabled(false);
    documentExempt_->setEnabled(false);
  }
  control("INSCESTRG")->setEnabled(editing && !registrationExempt_->isChecked());
  control("CGCCPF")->setEnabled(editing && !documentExempt_->isChecked());
  channels_->arrange();
  // The contact list is usable only while browsing a real customer; it is emptied when browsing
  // without one.
  const bool contacts = !editing && !onPlaceholderRow();
  contactsGroup_->setEnabled(contacts);
  if (!contacts && !editing) contactList_->clear();
  // The focus goes to the name only when the first tab is shown, so a redraw does not pull the
  // operator off the history tab.
  if (!tabs() || tabs()->currentIndex() == 0) {
    nameEdit()->setFocus();
    nameEdit()->selectAll();
  }
}

// Labels follow the person kind. The municipal registration and the total credit can be edited
// only for a company, and the document exemption box shows only for one.
void TClienteCadFrm::applyPersonKind() {
  const bool company = isCompany();
  const bool editing = mainDataset()->isEditing();
  label("CGCCPF")->setText(company ? "CNPJ:" : "CPF:");
  label("INSCESTRG")->setText(company ? "Insc. Est.:" : "RG/IE:");
  label("NOME")->setText(company ? "Empresa:" : "Pessoa Física:");
  label("DATANASCFUND")->setText(company ? "Fundação:" : "Nascimento:");
  label("RENDA")->setText(company ? "Cap. Social:" : "Renda:");
  for (const char* column : {"INSCMUN", "VALOR_CREDITO_TOTAL"}) {
    control(column)->setEnabled(editing && company);
    label(column)->setEnabled(editing && company);
  }
  documentExempt_->setVisible(company);
  contactsGroup_->setTitle(company ? " Contatos: " : " Dependentes: ");
}

// The state "EX" (abroad) has neither document: both boxes ticked and locked.
void TClienteCadFrm::stateChosen() {
  // Choosing "EX" ticks both exemptions and applies them to the fields. Choosing another state
  // leaves them ticked but unlocks them while editing.
  const bool abroad = list("UF")->currentText() == "EX";
  if (abroad) {
    registrationExempt_->setChecked(true);
    registrationExemptToggled(true);
    documentExempt_->setChecked(true);
    documentExemptToggled(true);
  }
  const bool editing = mainDataset()->isEditing();
  registrationExempt_->setEnabled(editing && !abroad);
  documentExempt_->setEnabled(editing && !abroad);
}

void TClienteCadFrm::registrationExemptToggled(bool on) {
  control("INSCESTRG")->setEnabled(mainDataset()->isEditing() && !on);
  if (!mainDataset()->isEditing()) return;
  // Unticking clears INSCESTRG rather than restoring an earlier value.
  mainDataset()->setField("INSCESTRG", on ? db::Value(QString("ISENTO")) : db::Value());
}

void TClienteCadFrm::documentExemptToggled(bool on) {
  control("CGCCPF")->setEnabled(mainDataset()->isEditing() && !on);
  // Unticking leaves CGCCPF empty; only the entry is re-enabled.
  if (on && mainDataset()->isEditing()) mainDataset()->setField("CGCCPF", db::Value());
}

// --------------------------------------------------------------- commands

bool TClienteCadFrm::canEditCancel() {
  // Edit or delete is refused while browsing the placeholder row, with the focus sent back to the
  // search.
  if (mainDataset()->state() != DatasetState::Browse || !onPlaceholderRow()) return true;
  ui::prompt().message("Atenção", kNoCustomer, ui::Icon::Warning);
  nameEdit()->setFocus();
  return false;
}

bool TClienteCadFrm::canDelete() { return !onPlaceholderRow(); }

// The channel being typed goes into its row first (written with the row
// when the row is new).
void TClienteCadFrm::Save() {
  // When the channel cannot be posted it stays in edit and the customer is not saved.
  if (mainDataset()->isEditing() && !channels_->postEdited()) return;
  RegistrationWindow::Save();
}

void TClienteCadFrm::writeOwnValues() {
  const QString type = list("TIPO")->currentText();
  // An empty TIPO is stored as null. The name is cut to 49 characters, and a blank name is stored
  // as null so the mandatory check catches it.
  mainDataset()->setField("TIPO", type.isEmpty() ? db::Value() : db::Value(type));
  const QString name = nameEdit()->text().left(49);
  mainDataset()->setField("NOME", name.trimmed().isEmpty() ? db::Value() : db::Value(name));
}

bool TClienteCadFrm::checkBeforeMandatory() {
  data::Dataset* row = mainDataset();
  const QString warnings = documentWarnings(row->field("TIPOPESSOA").toString(), row->field("CGCCPF").toString(),
                                            row->field("INSCESTRG").toString(), row->field("UF").toString());
  // Document warnings ask Yes/No, defaulting to Yes; anything but Yes stops the save before the
  // duplicate check.
  if (!warnings.isEmpty() && ui::prompt().ask("Atenção", documentQuestion(warnings), ui::Buttons::YesNo,
                                              ui::Answer::Yes, ui::Icon::Information) != ui::Answer::Yes)
    return false;
  return !duplicateRefused();
}

// Another row of the same person kind with the same document digits: the
// stored texts may differ in their punctuation. An empty document is never
// a duplicate (exempt rows have none).
bool TClienteCadFrm::duplicateRefused() {
  data::Dataset* row = mainDataset();
  const QString typed = row->field("CGCCPF").toString();
  // documentHolder gives the name of another row, other than this key, of the same kind whose
  // document matches; a match refuses the save.
  if (const auto holder = documentHolder(dm().IBTransaction1(), {"CADASTRO", "CODCLI"}, row->keyValue(), typed,
                                         row->field("TIPOPESSOA"))) {
    const QString& name = *holder;
    const QString text = row->field("TIPOPESSOA").toString() == kCompany
                             ? "Já existe uma Pessoa Jurídica já cadastrada com o C.N.P.J - " + typed +
                                   "\ncadastrado com o nome: " + name +
                                   "\nImpossível inserir C.N.P.J duplicados, verifique e tente novamente..."
                             : "Já existe uma Pessoa Física já cadastrada com o C.P.F - " + typed +
                                   "\ncadastrado com o nome: " + name +
                                   "\nImpossível inserir C.P.F duplicados, verifique e tente novamente...";
    ui::prompt().message("Atenção", text, ui::Icon::Information);
    return true;
  }
  return false;
}

// Name, person kind, type: each label marked by its own test; the focus on
// the first that is missing.
bool TClienteCadFrm::CamposPreenchidos() {
  const bool name = !nameEdit()->text().trimmed().isEmpty();
  // The person kind needs both a stored value and a chosen entry.
  const bool kind = !mainDataset()->field("TIPOPESSOA").isNull() && list("TIPOPESSOA")->currentIndex() >= 0;
  const bool type = !list("TIPO")->currentText().isEmpty();
  const std::pair<const char*, bool> tests[] = {{"NOME", name}, {"TIPOPESSOA", kind}, {"TIPO", type}};
  bool focused = false;
  for (const auto& [column, present] : tests) {
    if (present) {
      restoreLabel(column);
      continue;
    }
    markMissing(column);
    if (!focused) control(column)->setFocus();
    focused = true;
  }
  return name && kind && type;
}

// ------------------------------------------------------------------- keys

bool TClienteCadFrm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here; everything else goes to the base class.
  if (event->type() != QEvent::KeyPress) return SearchableRegistrationWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool browsing = mainDataset()->state() == DatasetState::Browse;
  const bool enter = ui::isEnter(key);
  // Enter in the comment adds the note, and Enter on RENDA moves into the channel grid.
  if (watched == comment_ && enter) {
    AddNote();
    return true;
  }
  if (watched == control("RENDA") && enter) {
    channels_->focusGrid();
    return true;
  }
  // In the contact list, Enter returns to the name and Esc opens the contact details.
  if (watched == contactList_ && (enter || key->key() == Qt::Key_Escape)) {
    if (enter) nameEdit()->setFocus();
    else contactsButton_->click();
    return true;
  }
  if (watched == nameEdit()) {
    if (key->key() == Qt::Key_Escape) {
      // The name is where the clerk types a search: Esc there never closes
      // the window (FECHAR does).
      if (!browsing) context().clickCommand(data::Command::Cancelar);
      else if (companiesPanel_->isVisible() || contactsPanel_->isVisible()) hideResults();
      return true;
    }
    // Enter in the name searches while browsing; while editing it moves on to the person kind.
    if (enter) {
      if (browsing) nameEnter();
      else control("TIPOPESSOA")->setFocus();
      return true;
    }
  }
  // In a result grid, Enter picks the current row or the first. Esc returns to the name, Left and
  // Right cross to the other grid when it is shown, and a letter jumps to the first name beginning
  // with it.
  for (auto [grid, found] : {std::pair{companiesGrid_, companies_}, std::pair{contactsGrid_, contacts_}}) {
    if (watched != grid) continue;
    if (enter) {
      const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
      grid == companiesGrid_ ? pickCompany(row) : pickContact(row);
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      nameEdit()->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Right && grid == contactsGrid_ && companiesPanel_->isVisible()) {
      companiesGrid_->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Left && grid == companiesGrid_ && contactsPanel_->isVisible()) {
      contactsGrid_->setFocus();
      return true;
    }
    if (ui::isPlainLetter(key->text())) {
      jumpToLetter(grid, found, key->text());
      return true;
    }
  }
  return SearchableRegistrationWindow::eventFilter(watched, event);
}

}  // namespace vexo::retaguarda
