/*
 * Builds and runs the modal settings dialog: tabs for the fiscal printer and its tax rows, the
 * database, the help file and, where the policy allows, the logo and log monitoring. Values move
 * between the settings file and the widgets through a ConfigValues copy kept in loaded_. Saving
 * lays the widget values over that copy and writes the file, then applies the tax rows' pending
 * edits in a savepoint. unreadReason_ blocks saving after a failed read. closing_ marks a close
 * that already handled the tax edits, so closeEvent and the destructor drop them only otherwise.
 */
#include "shared/widgets/config_frm.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shared/app/focus_colour.h"
#include "shared/data/dataset_model.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"
#include "shared/ui/error_message.h"
#include "base/text/format.h"

namespace vexo::widgets {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

// Indexes 0 to 3 have a drawn picture. The fifth, empty entry gets a blank one.
const QStringList kModels = {"Bematech MP20Fi1", "Bematech MP20Fi2", "Zanthus QZ-1000", "Sweda IFS7000i", ""};

// The model's picture: a drawn printer with the model's maker.
QPixmap modelPicture(int model) {
  // Example: model 2 draws the third body colour, labelled with the first word of its kModels
  // entry.
  QPixmap picture(96, 72);
  picture.fill(Qt::transparent);
  if (model < 0 || model > 3) return picture;
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor body[] = {QColor(60, 60, 70), QColor(40, 40, 50), QColor(90, 90, 110), QColor(120, 70, 40)};
  p.setBrush(Qt::white);
  p.setPen(QPen(Qt::gray, 1));
  p.drawRect(30, 4, 36, 24);  // the paper
  p.setBrush(body[model]);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(6, 22, 84, 40, 6, 6);
  p.setPen(Qt::white);
  p.drawText(QRect(6, 30, 84, 24), Qt::AlignCenter, kModels[model].section(' ', 0, 0));
  return picture;
}

QString qtFilter(const QString& caption, const QString& pattern) {
  // Example: qtFilter("Imagem", "*.jpg") gives "Imagem (*.jpg *.JPG)", so both cases of the
  // extension match.
  return caption + " (" + pattern.toLower() + " " + pattern.toUpper() + ")";
}

// The rate as typed: "7,5", or "7.5" with the point as the decimal
// separator (a rate has no thousands to group), two places at most.
std::optional<Decimal> readTaxRate(const QString& typed) {
  QString text = typed.trimmed();
  // Example: "7.5" becomes "7,5", while "1.5,0" and "1.2.3" stay as typed for parseNumber to
  // judge.
  if (!text.contains(',') && text.count('.') == 1) text.replace('.', ',');
  const auto rate = text::parseNumber(text);
  // A percentage: no rate takes more than the whole price.
  if (!rate || rate->isNegative() || *rate > Decimal(100, 0) || rate->rounded(2) != *rate) return std::nullopt;
  // Example: "7,555" fails the two-place test, as do "-1" and "100,5"; "100" passes.
  return rate;
}

// A tax row refused by its box: nothing more is saved.
struct TaxRowRefused {};

}  // namespace

TConfigFrm::TConfigFrm(data::TDM1& dm, ConfigFrmOptions options, QWidget* parent)
    : QDialog(parent), dm_(dm), options_(options) {
  setObjectName("ConfigFrm");
  setWindowTitle("Configurações");
  setModal(true);
  // Set before the tabs are built, because buildTaxGrid binds the grid and the entries to this
  // dataset.
  tributos_ = dm_.dataset("DstTribECF");

  Tabs = new QTabWidget(this);
  Tabs->addTab(buildPrinterTab(), "Impressora Fiscal  ");
  Tabs->addTab(buildDatabaseTab(), "Base de Dados");
  Tabs->addTab(buildPathTab("Caminho do Arquivo de Ajuda:", HelpFilePath, "Arquivo de Ajuda",
                            qtFilter("Arquivo de Ajuda", "*.chm"), nullptr),
               "Arquivo de Ajuda");
  if (policy().logoAndForecourtTabs) {
    Tabs->addTab(buildPathTab("Caminho da Imagem:", LogoPath, "Logomarca", qtFilter("Imagem", "*.jpg"), &LogoImage),
                 "Logomarca");
    auto* monitor = new QWidget(this);
    EnableLogFile = new QCheckBox("Habilitar Log em Arquivo", monitor);
    auto* monitorLayout = new QVBoxLayout(monitor);
    monitorLayout->addWidget(EnableLogFile);
    monitorLayout->addStretch();
    Tabs->addTab(monitor, "Monitoria");
  }
  // The printer tab is always built and only hidden, so its widgets still exist for loading and
  // saving and the other tabs keep their indices.
  Tabs->setTabVisible(0, options_.printerTab);

  SalvarBtn = new QPushButton("Salvar", this);
  CancelarBtn = new QPushButton("Cancelar", this);
  SairBtn = new QPushButton("Sair", this);
  // No button is auto-default, so Enter typed in an entry presses none of them.
  for (QPushButton* b : {SalvarBtn, CancelarBtn, SairBtn}) b->setAutoDefault(false);
  connect(SalvarBtn, &QPushButton::clicked, this, &TConfigFrm::Save);
  // Under leavesWithoutWriting, Sair closes at once. Otherwise it asks the same question as
  // Salvar.
  if (policy().leavesWithoutWriting) connect(SairBtn, &QPushButton::clicked, this, &TConfigFrm::leave);
  else connect(SairBtn, &QPushButton::clicked, this, &TConfigFrm::Save);
  connect(CancelarBtn, &QPushButton::clicked, this, &TConfigFrm::EditCancel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(SalvarBtn);
  buttons->addWidget(CancelarBtn);
  buttons->addWidget(SairBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Tabs);
  layout->addLayout(buttons);

  // Runs after every tab is built, so each line edit, the tax entries included, gets the focus
  // colour.
  for (QWidget* entry : findChildren<QLineEdit*>()) app::paintFocus(entry);
  LoadDefaultIniVars();
}

TConfigFrm::~TConfigFrm() {
  // A close through Save, leave or closeEvent has already dealt with the tax edits. Any other end
  // still leaves none pending in the data module's dataset.
  if (!closing_) dropTaxChanges();
}

// ------------------------------------------------------------------- layout

QWidget* TConfigFrm::buildPrinterTab() {
  auto* tab = new QWidget(this);
  ComboBox1 = new QComboBox(tab);
  ComboBox1->addItems(kModels);
  ComboBox2 = new QComboBox(tab);
  ComboBox2->addItems({"COM1", "COM2", "COM3", "COM4", "COM5"});
  ModelImage = new QLabel(tab);
  ModelImage->setFixedSize(96, 72);
  // activated fires only on a user's choice. Code that sets the index calls ComboBox1Click itself.
  connect(ComboBox1, &QComboBox::activated, this, &TConfigFrm::ComboBox1Click);

  EnableMsgP = new QCheckBox("Imprimir Mensagem Promocional", tab);
  GavetaInstalada = new QCheckBox("Gaveta Instalada", tab);
  EnableGavetaTest = new QCheckBox("Teste de Gaveta Aberta", tab);
  GavetaSanRe = new QCheckBox("Abrir Gaveta após Sangria / Reforço", tab);
  GavetaInterv = new QCheckBox("Abrir Gaveta por Intervenção (Home)", tab);
  auto* gavetaVenda = new QGroupBox(" Abrir Gaveta após: ", tab);
  GavetaDinheiro = new QRadioButton("  Vendas em Dinheiro", gavetaVenda);
  GavetaTodas = new QRadioButton("  Todas as vendas", gavetaVenda);
  auto* vendaLayout = new QVBoxLayout(gavetaVenda);
  vendaLayout->addWidget(GavetaDinheiro);
  vendaLayout->addWidget(GavetaTodas);
  MsgP = new QLineEdit(tab);
  // 48 while typing. setFieldValues widens it for a longer stored text.
  MsgP->setMaxLength(48);
  MsgP->setToolTip("Mensagem Promocional do ECF");
  auto* padrao = new QGroupBox(" Padrão: ", tab);
  DefTNome = new QLineEdit(padrao);
  DefTVal = new QLineEdit(padrao);
  auto* padraoLayout = new QHBoxLayout(padrao);
  padraoLayout->addWidget(DefTNome);
  padraoLayout->addWidget(DefTVal);
  UsaECF = new QCheckBox("Usar ECF", tab);
  // The box stays built and loaded while hidden, and fieldValues still reads it, so its value is
  // written back as it was.
  if (!policy().ecfUseBox) UsaECF->hide();
  // enableDrawerOptions keeps it disabled under the same policy.
  if (policy().withdrawalDrawerInert) GavetaSanRe->setEnabled(false);
  if (policy().drawerOptionsFollowClicks)
    connect(GavetaInstalada, &QCheckBox::clicked, this, &TConfigFrm::CheckBox10Click);

  auto* model = new QGridLayout;
  model->addWidget(new QLabel("Modelo ECF:", tab), 0, 0);
  model->addWidget(ComboBox1, 1, 0);
  model->addWidget(new QLabel("Porta:", tab), 2, 0);
  model->addWidget(ComboBox2, 3, 0);
  model->addWidget(ModelImage, 0, 1, 4, 1);
  auto* boxes = new QVBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{EnableMsgP, GavetaInstalada, EnableGavetaTest, GavetaSanRe,
                                                    GavetaInterv, gavetaVenda, UsaECF})
    boxes->addWidget(w);
  auto* left = new QVBoxLayout;
  left->addLayout(model);
  left->addLayout(boxes);
  left->addWidget(new QLabel("Mensagem Promocional:", tab));
  left->addWidget(MsgP);
  left->addWidget(padrao);
  left->addStretch();

  TributosGroup = new QGroupBox(" Tributos do ECF: ", tab);
  auto* taxLayout = new QVBoxLayout(TributosGroup);
  taxLayout->addWidget(buildTaxGrid(TributosGroup));
  // The right-click menu is the only way to unlock the tax grid, and only after the warning is
  // confirmed.
  TributosGroup->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(TributosGroup, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction("Altera/Incluir Tributos", this, &TConfigFrm::AlteraIncluirTributos1Click);
    menu.exec(TributosGroup->mapToGlobal(at));
  });

  auto* row = new QHBoxLayout(tab);
  row->addLayout(left, 1);
  row->addWidget(TributosGroup, 1);
  return tab;
}

// The tax codes: a grid, a record navigator and the two entries, locked
// until the operator confirms the warning.
QWidget* TConfigFrm::buildTaxGrid(QWidget* parent) {
  auto* box = new QWidget(parent);
  DBGrid1 = new QTableView(box);
  // VALORTRIB is shown with two places. The short grid drops the code column.
  QList<data::GridColumn> columns = {{"CODECF", "Código", {}}, {"NOME", "Nome", {}}, {"VALORTRIB", "Valor", "##0.00"}};
  if (policy().shortTaxGrid) columns = {{"NOME", "Tributo", {}}, {"VALORTRIB", "Valor %", "##0.00"}};
  auto* model = new data::DatasetModel(tributos_, columns, box);
  DBGrid1->setModel(model);
  model->follow(DBGrid1->selectionModel());
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);
  TribNome = new QLineEdit(box);
  TribNome->setMaxLength(10);
  TribValor = new QLineEdit(box);
  binder_ = new data::FieldBinder(tributos_, box);
  binder_->bind(TribNome, "NOME");
  binder_->bind(TribValor, "VALORTRIB", "##0.00");

  Navigator = new QWidget(box);
  auto* nav = new QHBoxLayout(Navigator);
  nav->setContentsMargins(0, 0, 0, 0);
  auto action = [this, nav](const QString& text, std::function<void()> run) {
    auto* b = new QToolButton(Navigator);
    b->setText(text);
    // Each navigator action runs inside this handler, so a std::exception from the dataset becomes
    // an error box and does not leave the click.
    connect(b, &QToolButton::clicked, this, [this, run] {
      try {
        run();
      } catch (const std::exception& error) {
        ui::reportError("Falha nos Tributos do ECF (Procedure ConfigFrm.Navigator)", error);
      }
    });
    nav->addWidget(b);
  };
  action("Inserir", [this] { tributos_->append(); });
  action("Excluir", [this] {
    // Deleting needs a browsed, non-empty dataset. The removal joins the pending updates: a save
    // applies it, and a close without saving drops it.
    if (tributos_->state() != data::DatasetState::Browse || tributos_->isEmpty()) return;
    const QString name = tributos_->field("NOME").toString();
    if (ui::prompt().ask("Confirmação",
                         "Tem Certeza que deseja Excluir o tributo \"" + name +
                             "\"?\n\nA exclusão é gravada com as Configurações; para não excluir clique em "
                             "\"Não\".",
                         Buttons::YesNo, Answer::No, Icon::Question) == Answer::Yes)
      tributos_->remove();
  });
  action("Alterar", [this] {
    if (tributos_->state() == data::DatasetState::Browse && !tributos_->isEmpty()) tributos_->edit();
  });
  action("Gravar", [this] {
    // Posts through postTaxRow, so the rate is checked here just as it is on save.
    if (tributos_->isEditing()) postTaxRow();
  });
  action("Cancelar", [this] {
    if (tributos_->isEditing()) tributos_->cancel();
  });

  auto* entries = new QFormLayout;
  entries->addRow("Nome:", TribNome);
  entries->addRow("Valor:", TribValor);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(Navigator);
  layout->addLayout(entries);
  // All four start disabled. Only AlteraIncluirTributos1Click enables them, and nothing disables
  // them again while the window lives.
  for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, Navigator, TribNome, TribValor}) w->setEnabled(false);
  return box;
}

QWidget* TConfigFrm::buildDatabaseTab() {
  auto* tab = new QWidget(this);
  UserName = new QLineEdit(tab);
  Password = new QLineEdit(tab);
  Password->setEchoMode(QLineEdit::Password);
  auto* acesso = new QGroupBox(" Acesso: ", tab);
  Local = new QRadioButton("Local", acesso);
  Remoto = new QRadioButton("Remoto", acesso);
  auto* acessoLayout = new QHBoxLayout(acesso);
  acessoLayout->addWidget(Local);
  acessoLayout->addWidget(Remoto);
  // toggled fires when Local turns on and when it turns off, so choosing Remoto also updates the
  // server name.
  connect(Local, &QRadioButton::toggled, this, &TConfigFrm::RadioGroup1Click);
  ServerNameLabel = new QLabel("Nome do Servidor:", tab);
  ServerName = new QLineEdit(tab);
  LoginPrompt = new QCheckBox("Login Prompt", tab);
  DatabasePath = new QLineEdit(tab);
  auto* pick = new QToolButton(tab);
  pick->setText("...");
  connect(pick, &QToolButton::clicked, this, [this] {
    // The pattern comes from the policy, and qtFilter offers both its cases.
    choosePath(DatabasePath, "Base de Dados", qtFilter("Banco de Dados", policy().databaseFilePattern));
  });
  auto* path = new QHBoxLayout;
  path->addWidget(DatabasePath);
  path->addWidget(pick);

  auto* form = new QVBoxLayout(tab);
  form->addWidget(new QLabel("Nome do Usuário:", tab));
  form->addWidget(UserName);
  form->addWidget(new QLabel("Senha:", tab));
  form->addWidget(Password);
  form->addWidget(acesso);
  form->addWidget(ServerNameLabel);
  form->addWidget(ServerName);
  form->addWidget(LoginPrompt);
  form->addWidget(new QLabel("Caminho da Base de Dados:", tab));
  form->addLayout(path);
  form->addStretch();
  return tab;
}

QWidget* TConfigFrm::buildPathTab(const QString& caption, QLineEdit*& edit, const QString& title, const QString& filter,
                                  QLabel** picture) {
  auto* tab = new QWidget(this);
  edit = new QLineEdit(tab);
  auto* pick = new QToolButton(tab);
  pick->setText("...");
  // edit refers to the caller's member, set just above; the lambda keeps the widget pointer
  // itself.
  QLineEdit* target = edit;
  connect(pick, &QToolButton::clicked, this, [this, target, title, filter] { choosePath(target, title, filter); });
  auto* path = new QHBoxLayout;
  path->addWidget(edit);
  path->addWidget(pick);
  auto* layout = new QVBoxLayout(tab);
  // Only the logo tab passes a picture slot. The label is fixed at 240 by 160, and showLogo scales
  // into it.
  if (picture) {
    *picture = new QLabel(tab);
    (*picture)->setFixedSize(240, 160);
    (*picture)->setFrameShape(QFrame::StyledPanel);
    (*picture)->setAlignment(Qt::AlignCenter);
    layout->addWidget(*picture);
  }
  layout->addWidget(new QLabel(caption, tab));
  layout->addLayout(path);
  layout->addStretch();
  return tab;
}

// ------------------------------------------------------------------ handlers

void TConfigFrm::choosePath(QLineEdit* edit, const QString& title, const QString& filter) {
  // Starts in the program's directory. A cancelled dialog leaves the entry as it was.
  if (auto picked = ui::prompt().openFile(title, programDirectoryText(), filter)) {
    edit->setText(*picked);
    // Only the logo path has a preview to refresh. LogoPath is checked because the logo tab may
    // not exist.
    if (LogoPath && edit == LogoPath) showLogo();
  }
}

void TConfigFrm::showLogo() {
  if (!LogoPath) return;
  QPixmap logo(LogoPath->text());
  // A path Qt cannot load, or an empty one, gives a null pixmap and clears the preview. A loaded
  // one is scaled to the label, keeping its proportions.
  LogoImage->setPixmap(logo.isNull() ? QPixmap()
                                     : logo.scaled(LogoImage->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// An index outside 0 to 3, meaning the blank entry or no selection, gives a transparent picture.
void TConfigFrm::ComboBox1Click() { ModelImage->setPixmap(modelPicture(ComboBox1->currentIndex())); }

void TConfigFrm::RadioGroup1Click() {
  ServerName->setEnabled(Remoto->isChecked());
  ServerNameLabel->setEnabled(Remoto->isChecked());
}

void TConfigFrm::AlteraIncluirTributos1Click() {
  auto answer = ui::prompt().ask(
      "Atenção",
      "Atenção!\nOs tributos fiscais indicam quanto de imposto é arrecadado a cada venda realizada na Impressora "
      "Fiscal, e variam de acordo com o produto.\nAlterações indevidas nestes campo podem causar sérias complicações "
      "Fiscais\nSe você tem alguma dúvida de como proceder ou o que isto significa, clique em NÃO.\nDeseja Alterar os "
      "valores dos tributos?",
      Buttons::YesNo, Answer::No, Icon::Warning);
  // Only Yes unlocks. The default is No, so Enter on the box leaves the rows locked.
  if (answer != Answer::Yes) return;
  for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, Navigator, TribNome, TribValor}) w->setEnabled(true);
}

void TConfigFrm::CheckBox10Click() { enableDrawerOptions(GavetaInstalada->isChecked()); }

void TConfigFrm::enableDrawerOptions(bool enabled) {
  // The sale radios' group is reached through GavetaDinheiro's parent, the box built in
  // buildPrinterTab.
  for (QWidget* w : std::initializer_list<QWidget*>{EnableGavetaTest, GavetaInterv, GavetaDinheiro->parentWidget()})
    w->setEnabled(enabled);
  if (!policy().withdrawalDrawerInert) GavetaSanRe->setEnabled(enabled);
}

void TConfigFrm::FormActivate() {
  // Without a connection the tax dataset is not opened.
  if (dm_.connected()) dm_.OpenIBArray({tributos_});
}

void TConfigFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each time the dialog is shown, the model picture is redrawn and the tax rows are opened.
  ComboBox1Click();
  FormActivate();
}

// ------------------------------------------------------------------ loading

void TConfigFrm::LoadDefaultIniVars() {
  try {
    Config config(CreateIniFile());
    // loaded_ and the widgets are replaced only when the whole read succeeds. On a failure they
    // keep what they held before.
    loaded_ = vexo::config::loadConfigValues(config, policy());
    setFieldValues(loaded_);
    unreadReason_.clear();
  } catch (const std::exception& error) {
    // What the window shows is not the file's: saving it would overwrite
    // every setting the file holds.
    const ui::ErrorText reason = ui::errorText(error);
    // Kept for writeSettings, which refuses to save and repeats this reason.
    unreadReason_ = reason.message;
    WriteErrorLog("Falha ao Ler as Configurações (Procedure ConfigFrm.LoadDefaultIniVars)",
                  "Arquivo de Configurações não lido: " + configFilePath(), reason.cause);
    ui::prompt().message(ui::kErrorTitle,
                         unreadReason_ + "\n\nOs valores na tela não são os do arquivo e não serão gravados.",
                         Icon::Error);
  }
}

void TConfigFrm::setFieldValues(const config::ConfigValues& v) {
  ComboBox1->setCurrentIndex(v.tipoECF);
  ComboBox2->setCurrentIndex(v.comIndex);
  EnableMsgP->setChecked(v.enableMsgP);
  GavetaInstalada->setChecked(v.gavetaInstalada);
  EnableGavetaTest->setChecked(v.enableGavetaTest);
  GavetaSanRe->setChecked(v.gavetaSanRe);
  GavetaInterv->setChecked(v.gavetaInterv);
  GavetaDinheiro->setChecked(v.gavetaVenda == 0);
  GavetaTodas->setChecked(v.gavetaVenda == 1);
  // The drawer's options follow the box as it was loaded (and, where the
  // policy says, as it is clicked).
  enableDrawerOptions(v.gavetaInstalada);
  // 48 characters for what is typed; a longer stored text stays whole.
  MsgP->setMaxLength(std::max(48, int(v.msgP.size())));
  MsgP->setText(v.msgP);
  DefTNome->setText(v.defTNome);
  DefTVal->setText(v.defTVal);
  UsaECF->setChecked(v.usaECF);
  UserName->setText(v.userName);
  Password->setText(v.password);
  Local->setChecked(v.conexaoRemota == 0);
  Remoto->setChecked(v.conexaoRemota == 1);
  // Called directly because setChecked emits toggled only on a change. A loaded state equal to the
  // current one would otherwise leave the server name's enablement stale.
  RadioGroup1Click();
  ServerName->setText(v.serverName);
  LoginPrompt->setChecked(v.loginPrompt);
  DatabasePath->setText(v.databasePath);
  HelpFilePath->setText(v.helpFilePath);
  if (EnableLogFile) EnableLogFile->setChecked(v.enableLogFile);
  if (LogoPath) LogoPath->setText(v.logoPath);
  // setCurrentIndex does not emit activated, so the picture is redrawn here.
  ComboBox1Click();
  // Shows the loaded logo path, or clears the preview.
  showLogo();
}

config::ConfigValues TConfigFrm::fieldValues() const {
  // Starts from loaded_, so a value with no widget, or with a widget absent because its tab was
  // not built, writes back what was read.
  config::ConfigValues v = loaded_;
  auto index = [](const QComboBox* box, int fallback) {
    // -1 means no item is selected, and the loaded index stands then.
    return box->currentIndex() < 0 ? fallback : box->currentIndex();
  };
  v.tipoECF = index(ComboBox1, loaded_.tipoECF);
  v.comIndex = index(ComboBox2, loaded_.comIndex);
  v.enableMsgP = EnableMsgP->isChecked();
  v.gavetaInstalada = GavetaInstalada->isChecked();
  v.enableGavetaTest = EnableGavetaTest->isChecked();
  v.gavetaSanRe = GavetaSanRe->isChecked();
  v.gavetaInterv = GavetaInterv->isChecked();
  // With neither radio checked the loaded value stands. The same holds for conexaoRemota below.
  if (GavetaDinheiro->isChecked()) v.gavetaVenda = 0;
  if (GavetaTodas->isChecked()) v.gavetaVenda = 1;
  v.msgP = MsgP->text();
  v.defTNome = DefTNome->text();
  v.defTVal = DefTVal->text();
  v.usaECF = UsaECF->isChecked();
  v.userName = UserName->text();
  v.password = Password->text();
  if (Local->isChecked()) v.conexaoRemota = 0;
  if (Remoto->isChecked()) v.conexaoRemota = 1;
  v.serverName = ServerName->text();
  v.loginPrompt = LoginPrompt->isChecked();
  v.databasePath = DatabasePath->text();
  v.helpFilePath = HelpFilePath->text();
  if (EnableLogFile) v.enableLogFile = EnableLogFile->isChecked();
  if (LogoPath) v.logoPath = LogoPath->text();
  return v;
}

// ------------------------------------------------------------------- saving

void TConfigFrm::Save() {
  auto answer =
      ui::prompt().ask("Atenção", "Deseja Salvar as Configurações?", Buttons::YesNoCancel, Answer::Yes, Icon::Question);
  // Cancel keeps the window open with everything as typed.
  if (answer == Answer::Cancel) return;
  if (answer == Answer::Yes && !writeSettings()) return;  // said why; the window stays open
  // Set before dropTaxChanges and done(), so closeEvent and the destructor leave the tax edits
  // alone afterwards.
  closing_ = true;
  // No closes without writing the file and drops the tax edits. Yes has just applied them.
  if (answer == Answer::No) dropTaxChanges();
  done(answer == Answer::Yes ? Accepted : Rejected);
}

// Writes the file and the tax rows; a failure is shown and logged.
bool TConfigFrm::writeSettings() {
  // Nothing is written while the last read has failed. The message sends the user to Cancel to
  // read the file again.
  if (fileUnread()) {
    ui::prompt().message(ui::kErrorTitle,
                         "As Configurações não foram gravadas.\n" + unreadReason_ +
                             "\nDepois, use \"Cancelar\" para ler o arquivo de novo.",
                         Icon::Error);
    return false;
  }
  try {
    Config config(CreateIniFile());
    // Receives both the new values and the ones last read or written.
    vexo::config::saveConfigValues(config, fieldValues(), loaded_, policy());
    // Updated after the write, so the next save in this window starts from what the file now
    // holds.
    loaded_ = fieldValues();
    // The settings file is already written at this point, so this returns true with the tax rows
    // untouched.
    if (policy().taxRowsWithWindow && !dm_.connected()) {
      // Without a connection there are no tax rows to write: say so.
      ui::prompt().message("Atenção",
                           "Configurações gravadas.\nSem conexão com a Base de Dados: os Tributos do ECF não foram "
                           "gravados.",
                           Icon::Information);
      return true;
    }
    // The file is written first. A refused or failed tax row still leaves the new settings in the
    // file while the window stays open.
    saveTaxRows();
    return true;
  } catch (const TaxRowRefused&) {
    return false;  // its box said why; the row stays in edit
  } catch (const std::exception& error) {
    const ui::ErrorText reason = ui::errorText(error);
    WriteErrorLog("Falha ao Salvar as Configurações (Procedure ConfigFrm.Save)", reason.cause);
    ui::prompt().message(ui::kErrorTitle, "Não foi possível salvar as Configurações.\n" + reason.message, Icon::Error);
    return false;
  }
}

// The row being edited into the pending rows, its rate as typed; an
// unreadable rate is refused with a box and the row stays in edit.
bool TConfigFrm::postTaxRow() {
  const QString typed = TribValor->text();
  std::optional<Decimal> rate;
  // An empty Valor is allowed and stores a null rate. Any other text must pass readTaxRate, so
  // "7.5" stores 7,5.
  if (!typed.trimmed().isEmpty() && !(rate = readTaxRate(typed))) {
    ui::prompt().message("Atenção",
                         "O Valor do tributo \"" + typed.trimmed() +
                             "\" não é um percentual válido.\nDigite um percentual de 0 a 100, com até duas "
                             "casas decimais, por exemplo 7,50 ou 7.5.",
                         Icon::Warning);
    TribValor->setFocus();
    TribValor->selectAll();
    return false;
  }
  // updateRecord copies the entries into the row. VALORTRIB is then set from the parsed rate,
  // whatever its binding wrote.
  binder_->updateRecord();
  tributos_->setField("VALORTRIB", rate ? db::Value(*rate) : db::Value());
  // post places the row among the pending updates. Nothing reaches the database until saveTaxRows.
  tributos_->post();
  return true;
}

void TConfigFrm::saveTaxRows() {
  // An open edit is posted first. A refused rate aborts the save through TaxRowRefused, which
  // writeSettings catches separately from std::exception.
  if (tributos_->isEditing() && !postTaxRow()) throw TaxRowRefused();
  // With nothing pending there is no savepoint and no commit.
  if (!tributos_->hasPendingUpdates()) return;
  {
    // The savepoint is released only when applyUpdates returns. An exception leaves this scope
    // without the release and reaches writeSettings's handler.
    db::Savepoint savepoint(dm_.IBTransaction1());
    tributos_->applyUpdates();
    savepoint.release();
  }
  dm_.commitByRule();
}

void TConfigFrm::keyPressEvent(QKeyEvent* event) {
  if (policy().leavesWithoutWriting && event->key() == Qt::Key_Escape) return;  // Esc has no effect there
  QDialog::keyPressEvent(event);
}

// "Sair" where it leaves without writing: closes at once.
void TConfigFrm::leave() {
  closing_ = true;
  // Drops the tax edits without asking about saving.
  dropTaxChanges();
  done(Rejected);
}

// The tax rows that live with the window close with it.
void TConfigFrm::done(int result) {
  // Runs after the base has ended the dialog, for every close path. Under taxRowsWithWindow, with
  // a connection and an open dataset, leftover edits are dropped and the dataset is closed. A Yes
  // save has already applied its edits.
  QDialog::done(result);
  if (policy().taxRowsWithWindow && dm_.connected() && tributos_->isActive()) {
    dropTaxChanges();
    dm_.CloseIBArray({tributos_});
  }
}

void TConfigFrm::EditCancel() {
  auto answer =
      ui::prompt().ask("Atenção", "Deseja Cancelar as Configurações?", Buttons::YesNo, Answer::No, Icon::Question);
  // Rereads the file into the widgets, discarding what was typed. The tax rows are not touched. If
  // this read fails, the typed values stay and saving is blocked.
  if (answer == Answer::Yes) LoadDefaultIniVars();
}

// Closing without saving leaves no tax edit behind: nothing of it is
// applied by a later save, and it does not hold off full commits.
void TConfigFrm::dropTaxChanges() {
  // cancel first ends an open row edit, then cancelUpdates discards the posted rows not yet
  // applied, deletions included.
  if (tributos_->isEditing()) tributos_->cancel();
  if (tributos_->hasPendingUpdates()) tributos_->cancelUpdates();
}

// The title bar's close goes through reject() first: the back office asks
// whether to save, and its answer decides what becomes of the tax edits
// (kept by Cancel, stored by Yes). Only a close that no answer handled
// drops them.
void TConfigFrm::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  if (event->isAccepted() && !closing_) {
    closing_ = true;
    dropTaxChanges();
  }
}

}  // namespace vexo::widgets
