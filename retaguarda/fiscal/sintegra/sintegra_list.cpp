/*
 * Lets the user pick nature, purpose, month, output path and an optional inventory, then writes
 * the SINTEGRA file with a SintegraRun on a separate QThread. The run reports log lines, progress
 * steps and record counts through callbacks that hand each report to post, so the window's own
 * slots update the log, bar and status label. When the thread finishes, runEnded frees the thread,
 * the run and the row source, then re-enables the controls. Esc and closing only cancel a running
 * generation, and closeAfterRun_ carries a pending close to runEnded. logAsRtf converts the
 * coloured log to RTF for saving, and registerSintegraList opens the dialog modally from a menu
 * action.
 */
#include "retaguarda/fiscal/sintegra/sintegra_list.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSaveFile>
#include <QTextBlock>
#include <QVBoxLayout>

#include "retaguarda/core/back_office_profile.h"
#include "shared/config/config_file.h"
#include "shared/config/connection_params.h"
#include "shared/data/data_module.h"
#include "base/text/format.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"
#include "base/clock/clock.h"
#include "shared/util/files.h"
#include "shared/widgets/date_typing.h"

namespace vexo::fiscal {
namespace {

// The position is the code: BitBtn1Click sends currentIndex() + 1, so the third entry becomes
// nature 3.
const QStringList kNatures = {"1- Interestaduais somente operações sujeitas ao regime de Substituição Tributária",
                              "2- Interestaduais operações com ou sem Substituição Tributária ",
                              "3- Totalidade das operações do informante"};
// Same rule as kNatures: the first entry is purpose 1.
const QStringList kPurposes = {
    "1- Normal",
    "2- Retificação total de arquivo: substituição total de informações prestadas pelo contribuinte referentes a "
    "este período",
    "3- Retificação aditiva de arquivo: acréscimo de informação não incluída em arquivos já apresentados",
    "4- Desfazimento: arquivo de informação referente a operações/prestações não efetivadas . Neste caso, o arquivo "
    "deverá conter, além dos registros tipo 10 e tipo 90, apenas os registros Referentes as operações/prestações não "
    "efetivadas"};
// Used only when the ini file has no SINTEGRA/ValidadorPath value.
const QString kValidatorDefault = "C:\\Arquivos de programas\\Validador Sintegra 2004\\ValidadorSintegra2004.exe";

// The back office's database as its settings name it, on a connection of
// the run's own.
std::unique_ptr<RowSource> stationSnapshot() {
  // A failure here, or the unreadable-password exception below, reaches BitBtn1Click, which
  // reports it and starts no run.
  const ConnectionSettings settings =
      readConnectionSettings(Config(CreateIniFile(retaguarda::program())), retaguarda::program());
  if (settings.passwordUnreadable) throw std::runtime_error("A senha do banco de dados não pôde ser lida.");
  return std::make_unique<SnapshotRows>(connectionParams(settings));
}

// Green is the darker (0,128,0) rather than Qt::green; any value outside the switch falls back to
// black.
QColor colourOf(LogColour c) {
  switch (c) {
    case LogColour::Blue:
      return Qt::blue;
    case LogColour::Red:
      return Qt::red;
    case LogColour::Green:
      return QColor(0, 128, 0);
  }
  return Qt::black;
}

// RTF text of plain text: control characters escaped, others as \uN.
QByteArray rtfText(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\' + QByteArray(1, char(c.unicode()));
    else if (c == '\n' || c == QChar::LineSeparator) out += "\\line ";
    else if (c.unicode() < 128) out += char(c.unicode());
    else out += "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
  }
  return out;
}

}  // namespace

// Builds the body first while collecting each distinct foreground colour, then puts the colour
// table before it. \cfN is 1-based because entry 0 of an RTF colour table is the empty default
// that the leading ";" supplies.
QByteArray logAsRtf(const QTextDocument& log) {
  QList<QColor> colours;
  QByteArray body;
  for (QTextBlock block = log.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QColor colour = fragment.charFormat().foreground().color();
      if (!colours.contains(colour)) colours << colour;
      // RTF \fs counts half-points and fragments without a size count as 10 pt, so a 10 pt
      // fragment gives \fs20 and 14 pt gives \fs28.
      const int size = qRound(fragment.charFormat().fontPointSize() > 0 ? fragment.charFormat().fontPointSize() : 10);
      body += "\\cf" + QByteArray::number(colours.indexOf(colour) + 1) + "\\fs" + QByteArray::number(size * 2) + " " +
              rtfText(fragment.text());
    }
    // Each QTextBlock, one per Add_Log message, ends in \par.
    body += "\\par\n";
  }
  QByteArray table = "{\\colortbl ;";
  for (const QColor& c : colours)
    table += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
             QByteArray::number(c.blue()) + ";";
  table += "}\n";
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n" + table + body + "}\n";
}

TSIntegra_ListFrm::TSIntegra_ListFrm(retaguarda::ChildContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
  setObjectName("TSIntegra_ListFrm");
  setWindowTitle("Listagem :: Arquivo do SIntegra");
  build();
  // The month before the current one.
  const QDate today = clock().now().date();
  // Starting from day 1 means addMonths(-1) always lands on a valid day and wraps the year, so in
  // January it picks December of the year before.
  month_->setDate(QDate(today.year(), today.month(), 1).addMonths(-1));
  setRunning(false);
  Edit1Change();
  RichEdit1Change();
}

void TSIntegra_ListFrm::build() {
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);

  group_ = new QGroupBox(tabs_);
  auto* form = new QFormLayout(group_);
  nature_ = new QComboBox(group_);
  nature_->setObjectName("ComboBox2");
  nature_->addItems(kNatures);
  // Defaults to the third nature, the informant's whole set of operations.
  nature_->setCurrentIndex(2);
  purpose_ = new QComboBox(group_);
  purpose_->setObjectName("ComboBox3");
  purpose_->addItems(kPurposes);
  purpose_->setCurrentIndex(0);
  for (QComboBox* box : {nature_, purpose_}) box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  month_ = new QDateEdit(group_);
  month_->setObjectName("DateTimePicker1");
  month_->setDisplayFormat("MM/yyyy");
  month_->setCalendarPopup(true);
  widgets::typeWholeDates(month_);
  // The output path starts as sintegra.txt in the user's home directory.
  target_ = new QLineEdit(QDir::home().filePath("sintegra.txt"), group_);
  target_->setObjectName("Edit1");
  locate_ = new QPushButton("...", group_);
  locate_->setObjectName("BitBtn3");
  locate_->setToolTip("Localizar arquivo...");
  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(target_);
  targetRow->addWidget(locate_);
  form->addRow("Natureza das Operações:", nature_);
  form->addRow("Finalidade do Arquivo:", purpose_);
  form->addRow("Período de Referência:", month_);
  form->addRow("Caminho do arquivo de saída:", targetRow);
  tabs_->addTab(group_, "Geral");

  auto* options = new QWidget(tabs_);
  auto* optionsForm = new QFormLayout(options);
  withInventory_ = new QCheckBox("Gerar registro de inventário", options);
  withInventory_->setObjectName("CheckBox1");
  inventory_ = new QComboBox(options);
  inventory_->setObjectName("DBLookupComboBox1");
  // Stays disabled until CheckBox1Click follows the "Gerar registro de inventário" box.
  inventory_->setEnabled(false);
  optionsForm->addRow(withInventory_);
  optionsForm->addRow("Nº do Inventário:", inventory_);
  tabs_->addTab(options, "Opções de Geração");

  layout->addWidget(new QLabel("Log de criação do arquivo SIntegra:", this));
  log_ = new QTextEdit(this);
  log_->setObjectName("RichEdit1");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QTextEdit::NoWrap);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(log_, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Without auto-default, Enter in a field does not press a button such as Gerar.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  generate_ = button("BitBtn1", "G&erar SIntegra");
  open_ = button("BitBtn6", "&Abrir");
  saveLog_ = button("BitBtn4", "&Salvar Log");
  validator_ = button("BitBtn2", "&Validador");
  buttons->addStretch();
  exit_ = button("BitBtn5", "Sai&r");
  layout->addLayout(buttons);

  // The progress panel lies over the log while a run goes on.
  progress_ = new QFrame(this);
  progress_->setObjectName("Panel9");
  progress_->setFrameShape(QFrame::Panel);
  progress_->setFrameShadow(QFrame::Raised);
  progress_->setAutoFillBackground(true);
  auto* panel = new QVBoxLayout(progress_);
  auto* wait = new QLabel("Aguarde...", progress_);
  auto* title = new QLabel("<span style='color:blue; font-size:14pt; font-weight:bold'>Gerando arquivo SIntegra</span>",
                           progress_);
  auto* esc = new QLabel("Pressione Esc para Cancelar...", progress_);
  status_ = new QLabel("Registro XX: XX processados  -  XX OK  -  XX com Erro", progress_);
  status_->setObjectName("Label5");
  bar_ = new QProgressBar(progress_);
  bar_->setObjectName("ProgressBar1");
  bar_->setRange(0, 100);
  for (QWidget* w : std::initializer_list<QWidget*>{wait, title, esc, status_, bar_}) panel->addWidget(w);
  // The panel sits outside any layout, at fixed coordinates over the log; setRunning raises it
  // when shown.
  progress_->move(80, 200);
  progress_->resize(480, 150);
  progress_->hide();

  connect(generate_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn1Click);
  connect(open_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn6Click);
  connect(saveLog_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn4Click);
  connect(validator_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn2Click);
  connect(exit_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn5Click);
  connect(locate_, &QPushButton::clicked, this, &TSIntegra_ListFrm::BitBtn3Click);
  connect(withInventory_, &QCheckBox::clicked, this, &TSIntegra_ListFrm::CheckBox1Click);
  connect(target_, &QLineEdit::textChanged, this, &TSIntegra_ListFrm::Edit1Change);
  connect(log_, &QTextEdit::textChanged, this, &TSIntegra_ListFrm::RichEdit1Change);
  // Esc reaches the window from any control (the window previews keys).
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  resize(760, 560);
}

void TSIntegra_ListFrm::FormActivate() {
  // Refills the list on each call, newest inventory first, with COD_INVENTARIO as item data for
  // BitBtn1Click. On a read error the failure is reported and the list keeps what was added.
  inventory_->clear();
  try {
    for (const db::Row& row : context_.DM1().IBTransaction1().select(
             "select COD_INVENTARIO, DATAHORA from INVENTARIO\norder by DATAHORA desc"))
      inventory_->addItem(
          row["COD_INVENTARIO"].toString() + "  -  " +
              (row["DATAHORA"].isNull() ? QString() : text::formatDate(row["DATAHORA"].toDateTime().date())),
          QVariant::fromValue(row["COD_INVENTARIO"].toInt64()));
  } catch (const std::exception& error) {
    ui::reportError("Falha ao ler os inventários", error);
  }
  // No inventory is preselected, so BitBtn1Click refuses a run with the box checked until one is
  // picked.
  inventory_->setCurrentIndex(-1);
}

void TSIntegra_ListFrm::Add_Log(const QString& message, LogColour colour, int size) {
  QTextCursor cursor(log_->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setForeground(colourOf(colour));
  format.setFontPointSize(size);
  // A new block only after existing text, so the first message does not start with an empty line.
  if (!log_->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(message, format);
  log_->ensureCursorVisible();
}

void TSIntegra_ListFrm::Status_Busca(int record) {
  status_->setText("Buscando informações do banco de dados para o registro " + QString::number(record) + "...");
  // repaint() paints immediately instead of waiting for the event queue.
  status_->repaint();
}

void TSIntegra_ListFrm::Status_Registro(int record, int written, int failed) {
  // Processed is written + failed; for example, 7 OK and 2 with error reads "9 processados".
  status_->setText("Processando Registro " + QString::number(record) + ": " + QString::number(written + failed) +
                   " processados  -  " + QString::number(written) + " OK  -  " + QString::number(failed) + " com Erro");
  status_->repaint();
}

void TSIntegra_ListFrm::setRunning(bool running) {
  generate_->setEnabled(!running);
  group_->setEnabled(!running);
  progress_->setVisible(running);
  if (running) progress_->raise();
  // Re-evaluates the Abrir and Salvar Log buttons, which also depend on running().
  Edit1Change();
  RichEdit1Change();
}

void TSIntegra_ListFrm::BitBtn1Click() {
  if (running()) return;
  if (withInventory_->isChecked() && inventory_->currentIndex() < 0) {
    ui::prompt().message("Atenção",
                         "Você marcou a opção \"Gerar Registro de Inventário\" mas não selecionou o inventário que "
                         "deseja informar...\nPara gerar o Sintegra corretamente: \nSelecione um inventário ou "
                         "desmarque a opção \"Gerar Registro de Inventário\"...",
                         ui::Icon::Information);
    return;
  }
  // Combo indices become 1-based codes; without the inventory option, inventory is an empty
  // db::Value.
  SintegraOptions options{
      .month = month_->date(),
      .nature = nature_->currentIndex() + 1,
      .purpose = purpose_->currentIndex() + 1,
      .inventory = withInventory_->isChecked() ? db::Value(inventory_->currentData().toLongLong()) : db::Value()};
  try {
    // rowsFactory_ is used when set; otherwise a fresh station connection is opened for this run.
    rows_ = rowsFactory_ ? rowsFactory_() : stationSnapshot();
  } catch (const std::exception& error) {
    ui::reportError("Falha ao abrir a leitura do SIntegra", error);
    return;
  }
  // The run reports through the window's event queue; the status label
  // follows at most every 40 ms, as fast as anyone reads it.
  run_ = std::make_unique<SintegraRun>(*rows_, options, target_->text(), [this](const QString& m, LogColour c) {
    post([this, m, c] { Add_Log(m, c); });
  });
  // Each step adds 8 to the bar, capped at its maximum, so the 13th step reaches 100 (13 × 8 =
  // 104).
  run_->onStep = [this] { post([this] { bar_->setValue(qMin(bar_->maximum(), bar_->value() + 8)); }); };
  run_->onFetch = [this](int record) { post([this, record] { Status_Busca(record); }); };
  // The timer starts invalid, so the first report always passes. Reports within 40 ms of the last
  // one shown are dropped; mutable lets the captured timer restart.
  run_->onRecord = [this, shown = QElapsedTimer()](int record, const RecordCounts& c) mutable {
    if (shown.isValid() && shown.elapsed() < 40) return;
    shown.start();
    post([this, record, c] { Status_Registro(record, c.written, c.failed); });
  };
  // The log is cleared before the thread starts, so it holds only this run's messages.
  log_->clear();
  bar_->setValue(0);
  // The thread gets a raw pointer; run_ keeps ownership until runEnded, after the thread has
  // finished.
  thread_ = QThread::create([run = run_.get()] { run->run(); });
  connect(thread_, &QThread::finished, this, &TSIntegra_ListFrm::runEnded);
  setRunning(true);
  thread_->start();
}

void TSIntegra_ListFrm::runEnded() {
  // Waits before deleting the QThread. The run is released before rows_, since the run was built
  // on *rows_.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  run_.reset();
  rows_.reset();
  setRunning(false);
  // Set by closeEvent: the close that was postponed during the run happens now.
  if (closeAfterRun_) close();
}

TSIntegra_ListFrm::~TSIntegra_ListFrm() {
  // A run still going is cancelled and waited for here, before members such as run_ and rows_ are
  // destroyed.
  if (!thread_) return;
  run_->cancel();
  thread_->wait();
}

void TSIntegra_ListFrm::CheckBox1Click() { inventory_->setEnabled(withInventory_->isChecked()); }

void TSIntegra_ListFrm::Edit1Change() { open_->setEnabled(!running() && QFileInfo::exists(target_->text())); }

void TSIntegra_ListFrm::RichEdit1Change() { saveLog_->setEnabled(!running() && !log_->document()->isEmpty()); }

void TSIntegra_ListFrm::BitBtn6Click() {
  if (QFileInfo::exists(target_->text())) ExecFile(target_->text());
}

void TSIntegra_ListFrm::BitBtn2Click() {
  QString path;
  try {
    // Reads SINTEGRA/ValidadorPath from the program's ini file, falling back to kValidatorDefault.
    path = Config(CreateIniFile(retaguarda::program())).readString("SINTEGRA", "ValidadorPath", kValidatorDefault);
  } catch (const std::exception& error) {
    ui::reportError("Falha ao abrir o Validador (Procedure SIntegra_ListFrm.BitBtn2Click)", error);
    return;
  }
  ExecFile(path);
}

void TSIntegra_ListFrm::BitBtn3Click() {
  const QString chosen = QFileDialog::getSaveFileName(this, "Arquivo de saída do SIntegra", target_->text(),
                                                      "Arquivos Texto (*.txt);;Todos os Arquivos (*)");
  if (!chosen.isEmpty()) target_->setText(chosen);
}

void TSIntegra_ListFrm::BitBtn4Click() {
  const QString name = QFileDialog::getSaveFileName(
      this, "Indique o nome do arquivo...", QDir(QCoreApplication::applicationDirPath()).filePath("SIntegra_Log.txt"),
      "Arquivos Texto (*.txt);;Todos os Arquivos (*)");
  if (name.isEmpty()) return;
  // Adds ".txt" when the name has no suffix; the content is the RTF from logAsRtf. QSaveFile
  // replaces the target only on commit, and a failed open, write or commit is reported.
  QSaveFile file(QFileInfo(name).suffix().isEmpty() ? name + ".txt" : name);
  if (!file.open(QIODevice::WriteOnly) || file.write(logAsRtf(*log_->document())) < 0 || !file.commit())
    ui::reportError("Falha ao gravar o log do SIntegra", FileError(FileError::Write, file));
}

bool TSIntegra_ListFrm::eventFilter(QObject* watched, QEvent* event) {
  // Esc from any child goes to keyPressEvent and is consumed, so the child never sees it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    keyPressEvent(static_cast<QKeyEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Esc cancels a run; it never closes the window.
void TSIntegra_ListFrm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // This accepts the key instead of passing it to QDialog, whose default handling of Esc would
    // reject the dialog.
    if (run_) run_->cancel();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing during a run stops it first; the window closes once it has.
void TSIntegra_ListFrm::closeEvent(QCloseEvent* event) {
  // The event is ignored so the window stays until runEnded calls close() again.
  if (run_) {
    run_->cancel();
    closeAfterRun_ = true;
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void registerSintegraList() {
  retaguarda::registerMenuAction("GerarSIntegraMnu", [](retaguarda::ChildContext& context) {
    // The dialog lives on the stack for the duration of exec(); FormActivate loads the inventories
    // once before it is shown.
    TSIntegra_ListFrm window(context, context.mainWindow());
    window.FormActivate();
    window.exec();
  });
}

}  // namespace vexo::fiscal
