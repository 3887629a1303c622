/*
 * Builds the island's main window and routes its commands. The constructor lays out the background
 * area, side panel, menus, tool bar and three status panels, then reads the settings and creates
 * and opens the printer dispatcher. Every action added through addItem is stored in items_ under
 * its lower-cased name, and the first show uses those names to show the cash items by session
 * state and the printer items the model allows, then settles pending sales. Printer commands go
 * through sendToPrinter, which shows a waiting text in panel 0 while the call runs; reading X,
 * reduction Z and start of day settle pending sales first.
 */
#include "ilha/app/principal_frm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "ilha/app/cash_session.h"
#include "ilha/island_profile.h"
#include "ilha/sale/sale_closing.h"
#include "ilha/app/printer_menu.h"
#include "ilha/app/start_of_day.h"
#include "ilha/sale/venda_frm.h"
#include "shared/widgets/calculator.h"
#include "shared/widgets/config_frm.h"
#include "shared/app/about_box.h"
#include "shared/app/main_window_frame.h"
#include "shared/config/maker.h"
#include "shared/ui/prompt.h"
#include "shared/util/files.h"

namespace vexo::ilha {

// The default factory builds a plain dispatcher from the given settings; other factories come in
// through the constructor's DispatcherFactory.
std::unique_ptr<PrinterDispatcher> makePrinterDispatcher(const PrinterSettings& settings) {
  return std::make_unique<PrinterDispatcher>(settings);
}

TPrincipalFrm::TPrincipalFrm(data::TDM1& dm, DispatcherFactory dispatcher, QWidget* parent)
    : QMainWindow(parent), dm_(dm), makeDispatcher_(std::move(dispatcher)) {
  setObjectName("PrincipalFrm");
  setWindowTitle(maker::kName + "  ::  Ilha  ::  " + maker::kSite);
  resize(1024, 720);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* area = new app::BackgroundArea(central);
  area->setObjectName("MdiArea");
  row->addWidget(area, 1);
  // buildSidePanel returns nothing, so the next line finds the panel by its object name
  // "SidePanel"; the two names must stay equal.
  buildSidePanel(central);
  row->addWidget(findChild<QWidget*>("SidePanel"));
  setCentralWidget(central);

  buildMenus();
  buildToolBar();
  buildStatusBar();
  // Kept for hasBackground(): whether a background image was loaded into the area.
  hasBackground_ = app::loadBackground(*area);
  // Tool tips get a yellow base; QToolTip's palette is shared by every tool tip of the
  // application.
  QPalette hints = QToolTip::palette();
  hints.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
  QToolTip::setPalette(hints);

  // Must follow buildToolBar, which creates the logoLabel_ this writes; it also creates the
  // dispatcher that the printer items' handlers use.
  LoadDefaultIniVars();
  setWindowState(Qt::WindowMaximized);
  setEnabled(false);  // the start-up enables it
}

TPrincipalFrm::~TPrincipalFrm() = default;

// ------------------------------------------------------------------- layout

QAction* TPrincipalFrm::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                                std::function<void()> run) {
  // Stores the action under its lower-cased name so menuAction finds it in any case, e.g.
  // "LeituraX1" as "leiturax1"; a second item with the same name replaces the first in the map,
  // and an empty run leaves the action without a handler.
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setShortcut(key);
  if (run) connect(action, &QAction::triggered, this, std::move(run));
  items_[name.toLower()] = action;
  return action;
}

void TPrincipalFrm::buildMenus() {
  QMenu* programa = menuBar()->addMenu("&Programa");
  addItem(programa, "ModuloVendasMnu", "&Vendas", Qt::Key_F1, [this] { ModuloVendasMnuClick(); });
  // The cash-session items exist without a function: no program opens or
  // closes sessions.
  QMenu* caixa = programa->addMenu("&Caixa");
  // The submenu is hidden here; FormShow sets its items' visibility but leaves this submenu itself
  // hidden.
  caixa->menuAction()->setObjectName("CaixaMnu");
  caixa->menuAction()->setVisible(false);
  addItem(caixa, "OpcoesdeCaixa1", "Opções de Caixa", Qt::Key_F8);
  // Name and caption are the same text, so FormShow finds these items by their captions.
  for (const char* item : {"Abertura", "Fechamento", "Sangria", "Reforço"}) addItem(caixa, item, item);
  QMenu* sistema = programa->addMenu("&Sistema");
  QMenu* login = sistema->addMenu("Login");
  login->menuAction()->setVisible(false);
  // Added without addItem, so menuAction cannot reach these three.
  for (const char* item : {"Setor", "Usuário", "Alterar Senha (Usuário Master)"}) login->addAction(item);
  addItem(sistema, "ConfigMnu", "Configurações Gerais", {}, [this] { ConfigMnuClick(); });
  addItem(programa, "LogoffdeUsurio1", "Logoff de Usuário")->setVisible(false);
  programa->addSeparator();
  // close() passes through closeEvent, which asks for confirmation.
  addItem(programa, "Sair1", "Sai&r", QKeySequence(Qt::ALT | Qt::Key_F4), [this] { close(); });

  QMenu* ferramentas = menuBar()->addMenu("&Ferramentas");
  addItem(ferramentas, "CalculadoraMnu", "C&alculadora", {}, [this] {
    widgets::TCalculadoraFrm calculator(this);
    calculator.exec();
  });
  // With no child window, the side commands' key that acts is Fechar's.
  auto* fechar = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), this);
  connect(fechar, &QShortcut::activated, this, &TPrincipalFrm::FecharClick);

  buildPrinterMenu(menuBar()->addMenu("&Impressora"));

  QMenu* ajuda = menuBar()->addMenu("&Ajuda");
  addItem(ajuda, "TpicosdaAjuda1", "&Tópicos da Ajuda", Qt::Key_F12, [] { ExecHelpFile(); });
  addItem(ajuda, "SobreoSoftware1", "&Sobre o Software", {}, [this] {
    // The window stays disabled while the modal about box runs and is enabled again once it
    // closes.
    setEnabled(false);
    app::TSobreFrm about;
    about.exec();
    setEnabled(true);
  });
}

// Every table entry, separators included, gets an action in items_, since FormShow looks each one
// up by name and calls setVisible on the result without a null check.
void TPrincipalFrm::buildPrinterMenu(QMenu* menu) {
  menu->menuAction()->setObjectName("ImpressoraMnu");
  menu->menuAction()->setVisible(false);  // shown with the model's items
  for (const PrinterMenuEntry& entry : printerMenu()) {
    if (entry.item == PrinterItem::Separator) {
      QAction* separator = menu->addSeparator();
      separator->setObjectName(entry.name);
      items_[entry.name.toLower()] = separator;
      continue;
    }
    std::function<void()> run;
    switch (entry.item) {
      case PrinterItem::InicioDia:
        run = [this] { IniciodeDiaClick(); };
        break;
      case PrinterItem::LeituraX:
        run = [this] { LeituraX1Click(); };
        break;
      case PrinterItem::CancelaCupom:
        run = [this] { CancelaltimoCupom1Click(); };
        break;
      case PrinterItem::ReducaoZ:
        // Checks for a model without coupons and settles pending sales before sending, as
        // LeituraX1Click does for reading X; the entry is copied into the lambda for its waiting
        // text.
        run = [this, e = entry] {
          if (documentRefused("Redução Z")) return;
          settleBeforeDocument();
          sendToPrinter(e.sentText, [this] { dispatcher_->ECF_Reducao_Z(); });
        };
        break;
      case PrinterItem::StatusEcf:
        run = [this, e = entry] { sendToPrinter(e.sentText, [this] { dispatcher_->ECF_Status(); }); };
        break;
      case PrinterItem::StatusTransacao:
        run = [this, e = entry] { sendToPrinter(e.sentText, [this] { dispatcher_->ECF_Status_Transacao(); }); };
        break;
      case PrinterItem::HorarioVerao:
        run = [this, e = entry] { sendToPrinter(e.sentText, [this] { dispatcher_->ECF_Horario_Verao(); }); };
        break;
      // Separators never reach this case, because the continue above takes them; it lets the
      // switch name every item.
      case PrinterItem::Separator:
        break;
    }
    addItem(menu, entry.name, entry.caption, {}, std::move(run));
  }
}

void TPrincipalFrm::buildToolBar() {
  auto* top = new QToolBar("TopPanel", this);
  top->setObjectName("TopPanel");
  top->setMovable(false);
  // The button opens the sale window just as the F1 menu item does.
  vendasButton_ = new QToolButton(top);
  vendasButton_->setObjectName("VendasBtn");
  vendasButton_->setText("Vendas - F1");
  vendasButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  vendasButton_->setMinimumHeight(40);
  connect(vendasButton_, &QToolButton::clicked, this, &TPrincipalFrm::ModuloVendasMnuClick);
  top->addWidget(vendasButton_);
  // The label starts empty; LoadDefaultIniVars writes the station name into it.
  logoLabel_ = app::addLogoLabel(top, {});
  addToolBar(Qt::TopToolBarArea, top);
}

// The side panel of the back office's main window; with no child window
// only FECHAR shows, and it closes the program.
void TPrincipalFrm::buildSidePanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("SidePanel");
  panel->setFixedWidth(104);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 4, 4, 4);
  column->addStretch();
  auto* fechar = new QToolButton(panel);
  fechar->setObjectName("fecharBtn");
  fechar->setText("FECHAR");
  fechar->setToolTip("FECHAR");
  fechar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fechar->setMinimumHeight(34);
  // With no focus policy, clicking the button leaves the keyboard focus where it was.
  fechar->setFocusPolicy(Qt::NoFocus);
  connect(fechar, &QToolButton::clicked, this, &TPrincipalFrm::FecharClick);
  column->addWidget(fechar);
}

void TPrincipalFrm::buildStatusBar() {
  // Panel 0 carries the printer's waiting texts, panel 1 the cash state and panel 2 the version
  // text; only the last one stretches over the remaining width.
  const int widths[3] = {536, 140, 50};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    panels_[i]->setMinimumWidth(widths[i]);
    statusBar()->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
}

QString TPrincipalFrm::statusText(int panel) const {
  // An index outside 0 to 2 gives an empty string here and is ignored by setStatusText.
  return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void TPrincipalFrm::setStatusText(int panel, const QString& text) {
  if (panel >= 0 && panel < 3) panels_[panel]->setText(text);
}

QAction* TPrincipalFrm::menuAction(const QString& name) const {
  // Lower-cases the key as addItem does, so the lookup ignores case; an unknown name gives null.
  auto it = items_.find(name.toLower());
  return it == items_.end() ? nullptr : it->second;
}

// ----------------------------------------------------------- start and show

void TPrincipalFrm::LoadDefaultIniVars() {
  // settings_ is written only here; every other handler reads the copy made by this call.
  Config config(CreateIniFile(ilha::program()));
  settings_ = readIslandSettings(config);
  logoLabel_->setText(settings_.stationName);
  // The factory gets the printer settings just read, and the driver is initialised before its port
  // is opened.
  dispatcher_ = makeDispatcher_(settings_.printer);
  dispatcher_->ECF_Inicializa();
  dispatcher_->ECF_Abre_Porta();
}

void TPrincipalFrm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // shown_ limits FormShow to the first show; later show events repeat nothing.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TPrincipalFrm::FormShow() {
  // Without a connection the error text stands and no query runs.
  QString cash = QStringLiteral("Erro ao ler Status do Caixa...");
  if (dm_.connected()) cash = cashStateText(dm_.IBTransaction1(), settings_.codPdv);
  setStatusText(1, cash);
  // Example: "Caixa Aberto." shows Fechamento, Sangria and Reforço and hides Abertura; "Caixa
  // Fechado." shows only Abertura; the error text hides all four.
  const bool open = cash == "Caixa Aberto.";
  for (const char* item : {"Fechamento", "Sangria", "Reforço"}) menuAction(item)->setVisible(open);
  menuAction("Abertura")->setVisible(!open && cash == "Caixa Fechado.");

  setStatusText(2, "Versão Fiscal");
  const auto& menu = printerMenu();
  // Each table entry is found by its name and shown or hidden by its index in printerMenu().
  for (std::size_t i = 0; i < menu.size(); ++i)
    menuAction(menu[i].name)->setVisible(printerEntryShown(settings_.printer.model, i));
  // Found by the object name that buildPrinterMenu gave the submenu's action.
  findChild<QAction*>("ImpressoraMnu")->setVisible(true);

  // Sales a crash or a lost connection left between their coupon and their
  // booking: booked once or released, by what the printer says.
  if (dm_.connected()) SaleClosing(closingSetup()).settlePending();
}

ClosingSetup TPrincipalFrm::closingSetup() {
  // Points at the data module and at the dispatcher this window owns, so the setup is usable only
  // while the window lives; the last field keeps its default.
  return {&dm_, dispatcher_.get(), settings_.codPdv, settings_.defaultTaxName, {}};
}

void TPrincipalFrm::closeEvent(QCloseEvent* event) {
  // Sair, FECHAR and the window's own close all end here; a refused confirmation keeps the window
  // open.
  if (app::confirmExit()) event->accept();
  else event->ignore();
}

// ------------------------------------------------------------------ commands

void TPrincipalFrm::ModuloVendasMnuClick() {
  // The context is built at each opening, so it carries the current logo text and dispatcher.
  TVendaFrm sale(saleContext(), this);
  sale.exec();
}

SaleContext TPrincipalFrm::saleContext() {
  SaleContext context;
  context.dm = &dm_;
  context.dispatcher = dispatcher_.get();
  context.defaultTaxName = settings_.defaultTaxName;
  context.codPdv = settings_.codPdv;
  context.logoText = LogoLabel();
  // The sale window reaches cancelling and reading X through this window's handlers, with their
  // confirmation prompt and refusal check.
  context.cancelLastCoupon = [this] { CancelaltimoCupom1Click(); };
  context.readingX = [this] { LeituraX1Click(); };
  return context;
}

void TPrincipalFrm::ConfigMnuClick() {
  // The inner scope destroys the dialog before the window is enabled again.
  setEnabled(false);
  {
    widgets::TConfigFrm settings(dm_, {ilha::settingsPolicy(), true}, this);
    settings.exec();
  }
  setEnabled(true);
}

void TPrincipalFrm::sendToPrinter(const QString& text, const std::function<void()>& operation) {
  // The previous text is saved and put back after the operation; repaint draws the label at once,
  // since the operation runs on this thread and no event loop pass paints it before the call.
  const QString saved = statusText(0);
  setStatusText(0, text);
  panels_[0]->repaint();
  operation();
  setStatusText(0, saved);
}

// A reading or a reduction takes the next coupon number, the one a sale
// reserved and never printed (a cut connection, a crash) still expects: the
// settlement would then take that document for the sale's coupon and book
// it. Such sales are released first.
void TPrincipalFrm::settleBeforeDocument() {
  // Without a connection nothing is settled and the document still goes ahead.
  if (dm_.connected()) SaleClosing(closingSetup()).settlePending();
}

// A model that prints no coupon makes no reading nor reduction here: said,
// and nothing sent.
bool TPrincipalFrm::documentRefused(const QString& what) {
  // True means refused: the user is told and the caller sends nothing.
  if (dispatcher_->printsCoupons()) return false;
  ui::prompt().message("Atenção", documentNotMade(settings_.printer.model, what), ui::Icon::Information);
  return true;
}

void TPrincipalFrm::LeituraX1Click() {
  // The order is the refusal check, then settlement of pending sales, then the document itself.
  if (documentRefused("Leitura X")) return;
  settleBeforeDocument();
  sendToPrinter(printerSentText(PrinterItem::LeituraX), [this] { dispatcher_->ECF_Leitura_X(); });
}

void TPrincipalFrm::CancelaltimoCupom1Click() {
  auto answer = ui::prompt().ask("Atenção", "Tem certeza que deseja cancelar o último cupom fiscal?",
                                 ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question);
  // No is the default answer; anything but Yes leaves the coupon alone.
  if (answer != ui::Answer::Yes) return;
  // Cancelling goes through SaleClosing rather than a direct dispatcher call, under the same
  // waiting text.
  sendToPrinter(printerSentText(PrinterItem::CancelaCupom), [this] { SaleClosing(closingSetup()).cancelLastCoupon(); });
}

void TPrincipalFrm::IniciodeDiaClick() {
  // No coupon-model check runs here; the busy cursor lasts for the call, and the menu item shows
  // only for the kBematechFi2 model.
  settleBeforeDocument();
  ui::BusyCursor busy;
  IniciodeDia(dispatcher_->bematechFi2(), settings_.printer.model);
}

}  // namespace vexo::ilha
