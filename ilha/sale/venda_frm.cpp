/*
 * A point-of-sale dialog that links Qt widgets to a SaleFlow, which holds the sale's steps and
 * screen state, to a SaleCatalog for database lookups, and to a SaleClosing that finishes an
 * order. Cashier input from edited entries, typed references and step keys caught by eventFilter
 * goes to the flow. The flow may answer a key with a SaleRequest, which run() carries out. After
 * each change draw() repaints every widget from the flow's state, and the drawing_ flag stops
 * signals fired during that repaint from feeding back into the flow. One timer ends short status
 * messages, and a repeating one retries booking pending sales until the flow's closing reports
 * them settled.
 */
#include "ilha/sale/venda_frm.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "ilha/sale/cliente_list_frm.h"
#include "ilha/sale/bicoenc_temp_list_frm.h"
#include "ilha/sale/produto_list_frm.h"
#include "shared/widgets/decimal_edit.h"
#include "shared/app/focus_colour.h"
#include "shared/app/labels.h"

namespace vexo::ilha {

namespace {

// The list's visible columns: the caption and the first four sub-columns.
constexpr int kVisibleColumns = 5;
// drawList skips a rebuild only when the texts read across all of these columns equal each row's
// caption followed by its sub texts, so the order here follows the row's caption then sub-columns.
const QStringList kColumnCaptions = {"Referência",
                                     "Quantidade",
                                     "Produto",
                                     "Valor",
                                     "Sub-Total",
                                     "QuantPrm",
                                     "PrcPrm",
                                     "PrmEnabled",
                                     "NumSerie",
                                     "Cod_Produtos",
                                     "PRCCUSTONSERIE",
                                     "GARANTIAFABRICANTE",
                                     "GARANTIAAPOSVENDA",
                                     "DATACOMPRANSERIE",
                                     "CodNFEntrada",
                                     "Ref NumSerie",
                                     "Cod_Grupop",
                                     "Cod_SubGrupop",
                                     "Cod_ECF",
                                     "Cl_Fis",
                                     "S_Trib",
                                     "Aliquota_ICMS",
                                     "Aliquota_IPI",
                                     "Valor_ICMS",
                                     "Valor_IPI",
                                     "APR_UND",
                                     "COD_BICOENC_TEMP"};

// Bold label at the given point size; the default of 12 is used for most captions, the logo uses
// 22 and the total caption 16.
QLabel* bigLabel(const QString& text, QWidget* parent, int size = 12) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(size);
  font.setBold(true);
  label->setFont(font);
  return label;
}

// A decimal entry at 14 points with a default Decimal as its lower bound and no upper bound
// (std::nullopt).
widgets::DecimalEdit* amountEdit(int decimals, const QString& format, QWidget* parent) {
  auto* edit = new widgets::DecimalEdit(decimals, format, parent);
  edit->setRange(Decimal(), std::nullopt);  // "-" is ignored
  QFont font = edit->font();
  font.setPointSize(14);
  edit->setFont(font);
  return edit;
}

// An entry with nothing typed in it.
void empty(widgets::DecimalEdit* edit) {
  // Both the value and the text are reset, so entered() reads nothing for this entry afterwards.
  edit->setValue({});
  edit->clear();
}

// What an entry holds: nothing while its text is empty.
std::optional<Decimal> entered(const widgets::DecimalEdit* edit) {
  // Whitespace-only text counts as empty, so a value still held by the edit is ignored once its
  // text is blank.
  if (edit->text().trimmed().isEmpty()) return std::nullopt;
  return edit->value();
}

// Return and keypad Enter both become Enter; any unlisted key becomes Other, which eventFilter
// lets the widget handle untouched.
SaleKey saleKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return SaleKey::Enter;
    case Qt::Key_Escape:
      return SaleKey::Escape;
    case Qt::Key_Home:
      return SaleKey::Home;
    case Qt::Key_F5:
      return SaleKey::F5;
    case Qt::Key_F6:
      return SaleKey::F6;
    case Qt::Key_F7:
      return SaleKey::F7;
    case Qt::Key_F8:
      return SaleKey::F8;
    case Qt::Key_F12:
      return SaleKey::F12;
    default:
      return SaleKey::Other;
  }
}

}  // namespace

// catalog_ is created before flow_ because the flow's reference lookup lambda calls catalog_.
TVendaFrm::TVendaFrm(SaleContext context, QWidget* parent) : QDialog(parent), context_(std::move(context)) {
  setObjectName("VendaFrm");
  setWindowTitle("Quorvel Software :: Frente de Caixa");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  catalog_ = std::make_unique<SaleCatalog>(context_.dm->IBTransaction1(), context_.defaultTaxName);
  closing_ = std::make_unique<SaleClosing>(
      ClosingSetup{context_.dm, context_.dispatcher, context_.codPdv, context_.defaultTaxName, context_.pause});
  // Without a dispatcher the drawer flag is false.
  const bool drawerOnRequest = context_.dispatcher && context_.dispatcher->settings().drawerOnRequest;
  flow_ = std::make_unique<SaleFlow>(
      [this](const QString& reference) {
        // found is reset at the start of the callback so each run starts with no product and no
        // unit. The reference is tried as a product first; only when no product matches is it
        // tried as a serial unit, and a unit found that way yields its product by code.
        LocatedReference found;
        context_.dm->runLinked([&](const db::Attachment&, bool) {
          found = {};
          found.product = catalog_->productByReference(reference);
          if (!found.product && (found.unit = catalog_->serialUnit(reference)))
            found.product = catalog_->productByCode(found.unit->productCode);
        });
        return found;
      },
      drawerOnRequest);
  // Single-shot 1.5 s timer, started by drawStatus when the flow reports a new passing message; on
  // timeout the flow ends the message and the status bar is redrawn.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1500);
  connect(Timer1, &QTimer::timeout, this, [this] {
    flow_->passingMessageEnded();
    drawStatus();
  });
  // A printed sale whose booking failed is booked as soon as the database answers.
  pendingTimer_ = new QTimer(this);
  // Not single-shot, so it retries every 5 s; draw() starts it when the flow asks for a retry, it
  // stops once settlePending returns true, and pendingSalesRetried is emitted after each attempt
  // with that result.
  pendingTimer_->setInterval(5000);
  connect(pendingTimer_, &QTimer::timeout, this, [this] {
    const bool settled = closing_->settlePending(false);  // the held ones were told already
    if (settled) pendingTimer_->stop();
    emit pendingSalesRetried(settled);
  });
  // Widgets must exist before the first setStatus and draw, which write into them.
  buildLayout();
  flow_->setStatus(0, {});
  draw();
}

TVendaFrm::~TVendaFrm() = default;

// ------------------------------------------------------------------- layout

void TVendaFrm::buildLayout() {
  Label14 = bigLabel(context_.logoText, this, 22);
  Label14->setAlignment(Qt::AlignCenter);

  auto* attendantLabel = bigLabel("Atendente:", this);
  DBLookupComboBox1 = new QComboBox(this);
  DBLookupComboBox1->setToolTip("Frentista");
  DBLookupComboBox1->setMinimumWidth(260);
  DBText1 = bigLabel({}, this);
  // draw() sets the current index itself, which fires this signal; the drawing_ check keeps those
  // programmatic changes from reaching the flow.
  connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (drawing_) return;
    flow_->chooseAttendantAt(index);
    draw();
  });
  Label15 = bigLabel("Cliente:", this);
  Label12 = bigLabel(SaleFlow::kWalkIn, this);
  app::makeLinkLabel(
      Label15, [this] { return flow_->screen().customerEnabled; },
      [this] { openPicker<TVendaClienteListFrm>("Abrindo tela de consulta de clientes..."); });

  Panel1 = new QWidget(this);
  Label1 = bigLabel("Referência:", Panel1);
  app::makeLinkLabel(
      Label1, [this] { return flow_->screen().entryPanel && flow_->screen().referenceEnabled; },
      [this] { openPicker<TVendaProdutoListFrm>("Abrindo tela de consulta de produtos..."); });
  Edit1 = new QLineEdit(Panel1);
  Edit1->setMaxLength(30);
  QFont big = Edit1->font();
  big.setPointSize(14);
  Edit1->setFont(big);
  Label4 = bigLabel("Qtd.:", Panel1);
  // Three decimals for quantity; each edit hands the flow the entered value, or nullopt when the
  // text is blank, and then redraws.
  CurrencyEdit5 = amountEdit(3, ",0.000", Panel1);
  connect(CurrencyEdit5, &widgets::DecimalEdit::valueEdited, this, [this] {
    flow_->setQuantity(entered(CurrencyEdit5));
    draw();
  });
  auto* p1 = new QGridLayout(Panel1);
  p1->addWidget(Label1, 0, 0);
  p1->addWidget(Edit1, 1, 0);
  p1->addWidget(Label4, 0, 1);
  p1->addWidget(CurrencyEdit5, 1, 1);
  p1->setColumnStretch(0, 3);
  p1->setColumnStretch(1, 1);

  Panel4 = new QWidget(this);
  DBEdit4 = new QLineEdit(Panel4);
  DBEdit6 = new QLineEdit(Panel4);
  CurrencyEdit1 = amountEdit(2, ",0.00", Panel4);
  // Product, price and sub-total are display only: read-only and without focus, so tabbing passes
  // over them.
  for (QLineEdit* e : {DBEdit4, DBEdit6, static_cast<QLineEdit*>(CurrencyEdit1)}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFont(big);
  }
  auto* p4 = new QGridLayout(Panel4);
  p4->addWidget(bigLabel("Produto:", Panel4), 0, 0);
  p4->addWidget(DBEdit4, 1, 0);
  p4->addWidget(bigLabel("Valor:", Panel4), 0, 1);
  p4->addWidget(DBEdit6, 1, 1);
  p4->addWidget(bigLabel("Sub-Total:", Panel4), 0, 2);
  p4->addWidget(CurrencyEdit1, 1, 2);
  p4->setColumnStretch(0, 3);

  GroupBox1 = new QGroupBox(" Promoção: ", this);
  Label13 = bigLabel({}, GroupBox1);
  (new QHBoxLayout(GroupBox1))->addWidget(Label13);
  GroupBox1->hide();

  Panel6 = new QWidget(this);
  ListView1 = new QTreeWidget(Panel6);
  ListView1->setColumnCount(int(kColumnCaptions.size()));
  ListView1->setHeaderLabels(kColumnCaptions);
  ListView1->setHeaderHidden(true);
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setFont(big);
  // Columns from kVisibleColumns on hold texts but are hidden.
  for (int c = kVisibleColumns; c < kColumnCaptions.size(); ++c) ListView1->setColumnHidden(c, true);
  // The product column (2) takes the spare width; drawList sizes the others to their contents.
  ListView1->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  ListView1->header()->setStretchLastSection(false);
  (new QVBoxLayout(Panel6))->addWidget(ListView1);
  ListView1->setContentsMargins(0, 0, 0, 0);

  Panel9 = new QLabel("Aguarde...\nImprimindo Cupom Fiscal", this);
  static_cast<QLabel*>(Panel9)->setAlignment(Qt::AlignCenter);
  Panel9->hide();

  Panel7 = new QWidget(this);
  DBComboBox1 = new QComboBox(Panel7);
  // The index is handed straight to the flow as the payment kind, so item order matters: 0 is
  // blank and 1 to 4 match the numbers in the labels.
  DBComboBox1->addItems({"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão", "4 - Outros"});
  DBComboBox1->setFont(big);
  connect(DBComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (drawing_) return;
    flow_->setPaymentKind(index);
  });
  auto* p7 = new QHBoxLayout(Panel7);
  p7->addWidget(bigLabel("Tipo de Pagamento:", Panel7));
  p7->addWidget(DBComboBox1, 1);
  Panel8 = new QWidget(this);
  CurrencyEdit6 = amountEdit(2, ",0.00", Panel8);
  connect(CurrencyEdit6, &widgets::DecimalEdit::valueEdited, this, [this] {
    flow_->setDiscount(entered(CurrencyEdit6));
    draw();
  });
  auto* p8 = new QHBoxLayout(Panel8);
  p8->addWidget(bigLabel("Desconto:", Panel8));
  p8->addWidget(CurrencyEdit6, 1);
  Label9 = bigLabel("Valor pago:", this);
  CurrencyEdit3 = amountEdit(2, ",0.00", this);
  Label10 = bigLabel("Troco:", this);
  // The second format section gives a negative change a leading minus; the field is read-only
  // because the flow computes it.
  CurrencyEdit4 = amountEdit(2, ",0.00;-,0.00", this);
  CurrencyEdit4->setReadOnly(true);
  CurrencyEdit4->setFocusPolicy(Qt::NoFocus);
  CurrencyEdit4->setStyleSheet("color: blue;");
  connect(CurrencyEdit3, &widgets::DecimalEdit::valueEdited, this, [this] {
    flow_->setReceived(entered(CurrencyEdit3));
    draw();
  });
  Label6 = bigLabel("Total:", this, 16);
  // The total is read-only and unfocusable; drawEntries sets it on every draw.
  CurrencyEdit2 = amountEdit(2, "0.00", this);
  CurrencyEdit2->setReadOnly(true);
  CurrencyEdit2->setFocusPolicy(Qt::NoFocus);
  QFont huge = big;
  huge.setPointSize(22);
  huge.setBold(true);
  CurrencyEdit2->setFont(huge);
  // The sale's rows and total stay readable while the payment is asked.
  app::keepColoursWhenDisabled(Panel6);
  app::keepColoursWhenDisabled(CurrencyEdit2);

  Button1 = new QPushButton(this);  // a focus stop behind the top panel
  Button1->setFixedSize(1, 1);
  // Reaching this focus stop and activating it sends the focus to the received-amount entry.
  connect(Button1, &QPushButton::clicked, this, [this] { CurrencyEdit3->setFocus(); });

  auto* status = new QWidget(this);
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(4, 2, 4, 2);
  // The first status panel stretches and shows each step's key hints; the other two keep a 50 px
  // minimum.
  const int widths[3] = {550, 50, 50};
  for (int i = 0; i < 3; ++i) {
    StatusPanels[i] = new QLabel(status);
    StatusPanels[i]->setMinimumWidth(widths[i]);
    StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
    statusRow->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
  }

  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction("C&ancela Último Cupom", this, [this] {
      // Each menu action does nothing when its callback in the context is empty.
      if (context_.cancelLastCoupon) context_.cancelLastCoupon();
    });
    menu.addAction("Leitura &X", this, [this] {
      if (context_.readingX) context_.readingX();
    });
    menu.exec(mapToGlobal(at));
  });

  auto* top = new QGridLayout;
  top->addWidget(attendantLabel, 0, 0);
  top->addWidget(DBLookupComboBox1, 0, 1);
  top->addWidget(DBText1, 0, 2);
  top->addWidget(Label15, 1, 0);
  top->addWidget(Label12, 1, 1, 1, 2);
  top->addWidget(Button1, 0, 3);
  top->setColumnStretch(2, 1);
  auto* payment = new QGridLayout;
  payment->addWidget(Panel7, 0, 0, 1, 2);
  payment->addWidget(Panel8, 1, 0, 1, 2);
  payment->addWidget(Label9, 2, 0);
  payment->addWidget(CurrencyEdit3, 2, 1);
  payment->addWidget(Label10, 3, 0);
  payment->addWidget(CurrencyEdit4, 3, 1);
  payment->addWidget(Label6, 4, 0);
  payment->addWidget(CurrencyEdit2, 4, 1);
  auto* middle = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(Panel1);
  left->addWidget(Panel4);
  left->addWidget(GroupBox1);
  left->addWidget(Panel6, 1);
  middle->addLayout(left, 3);
  auto* right = new QVBoxLayout;
  right->addWidget(Panel9);
  right->addStretch();
  right->addLayout(payment);
  middle->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label14);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addWidget(status);

  // Only the editable entries get the focus colour; the event filter also covers the attendant
  // combo, so all six step entries route focus and keys through eventFilter.
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, CurrencyEdit5, DBComboBox1, CurrencyEdit6, CurrencyEdit3})
    app::paintFocus(w);
  for (QWidget* w : std::initializer_list<QWidget*>{DBLookupComboBox1, Edit1, CurrencyEdit5, DBComboBox1, CurrencyEdit6,
                                                    CurrencyEdit3})
    w->installEventFilter(this);
  // textEdited fires only on user edits, not on setText, so drawEntries updating Edit1 does not
  // feed back into the flow.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
    flow_->setReference(text);
    draw();
  });
}

// -------------------------------------------------------------- show, activate

void TVendaFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Label14->setText(context_.logoText);
  // Fills the primary screen's available area, when there is a primary screen, before maximising.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  // Maximised, the window manager fits the title bar into the screen too, so
  // the status bar with the keys of each step stays in sight.
  setWindowState(windowState() | Qt::WindowMaximized);
  FormActivate();
  // The key hint is set only while the sale is still at the attendant step.
  if (flow_->step() == SaleStep::Attendant) flow_->setStatus(0, "Selecione o Atendente e tecle <Enter>  /  <Esc> Sair");
  draw();
}

void TVendaFrm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Reactivation, such as the dialog regaining focus after a picker closes, reloads the
  // attendants.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) FormActivate();
}

// Every activation (also when a picker closes): the attendants, and the
// first of them when none is chosen.
void TVendaFrm::FormActivate() {
  std::vector<Attendant> attendants;
  try {
    context_.dm->runLinked([&](const db::Attachment&, bool) { attendants = catalog_->attendants(); });
  } catch (const std::exception&) {
    return;  // the list stays; the next closing tells the cashier what the database says
  }
  flow_->setAttendants(std::move(attendants));
  // Forces draw() to refill the combo even when the attendant count is unchanged.
  attendantsDrawn_ = -1;
  draw();
}

QString TVendaFrm::statusText(int panel) const {
  // Panels outside 0 to 2 read as an empty string.
  return panel >= 0 && panel < 3 ? StatusPanels[panel]->text() : QString();
}

// ------------------------------------------------------------------- keys

void TVendaFrm::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter belong to the steps, never to the dialog itself.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  // All other keys get the dialog's default handling.
  QDialog::keyPressEvent(event);
}

// Maps each step to the widget that takes its input; draw() focuses it and eventFilter uses it to
// recognise the watched object.
QWidget* TVendaFrm::entryOf(SaleStep step) const {
  switch (step) {
    case SaleStep::Attendant:
      return DBLookupComboBox1;
    case SaleStep::Reference:
      return Edit1;
    case SaleStep::Quantity:
      return CurrencyEdit5;
    case SaleStep::Payment:
      return DBComboBox1;
    case SaleStep::Discount:
      return CurrencyEdit6;
    case SaleStep::Cash:
      return CurrencyEdit3;
  }
  return nullptr;
}

bool TVendaFrm::eventFilter(QObject* watched, QEvent* event) {
  // Finds which step the watched object belongs to; objects that are no step's entry pass through
  // unfiltered.
  std::optional<SaleStep> entry;
  for (SaleStep step : {SaleStep::Attendant, SaleStep::Reference, SaleStep::Quantity, SaleStep::Payment,
                        SaleStep::Discount, SaleStep::Cash})
    if (watched == entryOf(step)) entry = step;
  if (!entry) return false;
  // Focus-in is reported for any step entry, even one that is not the current step, and the event
  // still reaches the widget.
  if (event->type() == QEvent::FocusIn) {
    flow_->focusEntered(*entry);
    drawStatus();
    return false;
  }
  // Keys count only in the entry of the current step; in other entries they are left to the
  // widget.
  if (event->type() != QEvent::KeyPress || *entry != flow_->step()) return false;
  const SaleKey key = saleKey(static_cast<QKeyEvent*>(event)->key());
  if (key == SaleKey::Other) return false;
  // The keys each step knows are its own; a combo box keeps its arrows.
  const SaleRequest request = flow_->key(key);
  // The screen is redrawn before the request runs, so a picker or the closing starts from the new
  // state.
  draw();
  run(request);
  // The event is consumed for Enter and Escape, for every flow key typed in the reference entry,
  // and for F12 on the payment combo. Otherwise the widget gets it as well; F5 in the quantity
  // entry, for example, reaches both the flow and the edit.
  const bool own = key == SaleKey::Enter || key == SaleKey::Escape || *entry == SaleStep::Reference ||
                   (*entry == SaleStep::Payment && key == SaleKey::F12);
  return own;
}

// Carries out what the flow asked for after a key; None does nothing.
void TVendaFrm::run(SaleRequest request) {
  switch (request) {
    case SaleRequest::None:
      return;
    case SaleRequest::CloseWindow:
      close();
      return;
    case SaleRequest::OpenDrawer:
      if (context_.dispatcher) context_.dispatcher->ECF_Abre_Gaveta();
      return;
    case SaleRequest::ProductPicker:
      openPicker<TVendaProdutoListFrm>("Abrindo tela de consulta de produtos...");
      return;
    case SaleRequest::CustomerPicker:
      openPicker<TVendaClienteListFrm>("Abrindo tela de consulta de clientes...");
      return;
    case SaleRequest::FuelingPicker:
      openPicker<TVendaBicoEnc_TempListFrm>("Abrindo tela de consulta de abastecimentos...");
      return;
    case SaleRequest::CloseOrder:
      FecharPedido();
      return;
  }
}

// Before a picker reads the database: a lost connection is made again
// here, through the link, rather than failing in the picker's queries.
bool TVendaFrm::databaseAnswers(const QString& what) {
  try {
    // A trivial query run through the link only to find out whether the database answers.
    context_.dm->runLinked(
        [&](const db::Attachment&, bool) { context_.dm->IBTransaction1().scalar("select 1 from RDB$DATABASE"); });
    return true;
  } catch (const std::exception& e) {
    // When tellDatabaseFailure returns false, a passing kDatabaseAway message is shown instead.
    if (!tellDatabaseFailure(what, e)) flow_->passingMessage(kDatabaseAway);
    draw();
    return false;
  }
}

template <typename Picker>
void TVendaFrm::openPicker(const QString& opening) {
  // Order: check the database, show the opening status, build the picker, mark it shown, run it
  // modally, then close and fully redraw. The full redraw is needed because the picker may call
  // setReference, setCustomer or takeFueling.
  if (!databaseAnswers(opening)) return;
  flow_->pickerOpening(opening);
  drawStatus();
  Picker picker(*this);
  flow_->pickerShown();
  drawStatus();
  picker.exec();
  flow_->pickerClosed();
  draw();
}

void TVendaFrm::FecharPedido() {
  // The dialog stays disabled while the order closes so no key reaches an entry. The callback
  // shows the printing panel and processes events so it paints before printing starts.
  setEnabled(false);
  const auto outcome = closing_->close(flow_->saleToClose(), [this] {
    Panel9->show();
    flow_->printing();
    drawStatus();
    QApplication::processEvents();
  });
  // Events queued during the closing are processed while the dialog is still disabled, so they
  // cannot act on the entries before it is re-enabled.
  QApplication::processEvents();
  Panel9->hide();
  setEnabled(true);
  // The flow gets the closing's outcome and decides the next step from it.
  flow_->closed(outcome);
  draw();
}

// ------------------------------------------------------------------ pickers

void TVendaFrm::setReference(const QString& reference) {
  flow_->setPickedReference(reference);
  draw();
}

void TVendaFrm::setCustomer(int code, const QString& name) {
  flow_->setCustomer(code, name);
  draw();
}

void TVendaFrm::takeFueling(const WaitingFueling& fueling) {
  flow_->takeFueling(fueling);
  draw();
}

// -------------------------------------------------------------------- view

void TVendaFrm::draw() {
  // Guards against reentry; widget signals fired while drawing check the same flag and are
  // ignored.
  if (drawing_) return;
  drawing_ = true;
  const SaleScreen& s = flow_->screen();
  // The attendants: the list once per activation, the one chosen.
  if (attendantsDrawn_ != int(flow_->attendants().size())) {
    DBLookupComboBox1->clear();
    for (const Attendant& a : flow_->attendants()) DBLookupComboBox1->addItem(a.name, a.code);
    attendantsDrawn_ = int(flow_->attendants().size());
  }
  // The index is set only when it differs, which avoids a needless currentIndexChanged.
  if (DBLookupComboBox1->currentIndex() != flow_->attendantIndex())
    DBLookupComboBox1->setCurrentIndex(flow_->attendantIndex());
  DBText1->setText(DBLookupComboBox1->currentText());
  DBLookupComboBox1->setVisible(s.attendantShown);
  Label12->setText(flow_->customerLabel());
  // The entries first: an entry that loses the focus as it is closed shows
  // its value in its display format, as the steps leave it.
  drawEntries();

  Panel1->setEnabled(s.entryPanel);
  Panel4->setEnabled(s.productPanel);
  Label15->setEnabled(s.customerEnabled);
  Label12->setEnabled(s.customerEnabled);
  Label6->setEnabled(s.totalLabelEnabled);
  CurrencyEdit2->setEnabled(s.totalEnabled);
  Edit1->setEnabled(s.referenceEnabled);
  CurrencyEdit5->setEnabled(s.quantityEnabled);
  CurrencyEdit1->setEnabled(s.quantityEnabled);
  Panel6->setEnabled(s.listEnabled);
  Panel7->setVisible(s.paymentShown);
  Panel7->setEnabled(s.paymentEnabled);
  Panel8->setVisible(s.discountShown);
  Panel8->setEnabled(s.discountEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{Label9, CurrencyEdit3, Label10, CurrencyEdit4})
    w->setVisible(s.cashShown);
  CurrencyEdit3->setEnabled(s.cashShown);
  GroupBox1->setTitle(flow_->promotionTitle());
  Label13->setText(flow_->promotionText());
  GroupBox1->setVisible(s.promotionShown);

  drawList();
  // The current step's entry takes the focus unless it already has it.
  if (QWidget* entry = entryOf(flow_->step()); entry && focusWidget() != entry) entry->setFocus();
  // The take* calls are one-shot flags, so text is selected once per request from the flow, not on
  // every draw.
  if (flow_->takeSelectQuantity()) CurrencyEdit5->selectAll();
  if (flow_->takeSelectReference()) Edit1->selectAll();
  drawing_ = false;
  // drawing_ is cleared before the status is drawn and the retry timer checked; starting an active
  // QTimer restarts its interval.
  drawStatus();
  if (flow_->takeRetryPending()) pendingTimer_->start();
}

// An entry takes the flow's value when the flow changed it; what the
// cashier types stays as typed, and an emptied entry keeps what it shows
// once it is closed.
void TVendaFrm::showValue(widgets::DecimalEdit* edit, const std::optional<Decimal>& value) {
  // drawnValues_ keeps the last value each edit was given. Example: quantity drawn as 2, the
  // cashier types 3, the flow gets 3; on redraw 3 differs from 2 and becomes the drawn value, but
  // it equals the entered value, so the typed text is left as it is.
  std::optional<Decimal>& drawn = drawnValues_[edit];
  if (value == drawn) return;
  drawn = value;
  if (value == entered(edit)) return;
  if (value) edit->setValue(*value);
  else empty(edit);
}

void TVendaFrm::drawEntries() {
  // The text is replaced only when it differs, so typing is not disturbed by rewriting the same
  // text.
  if (Edit1->text() != flow_->reference()) Edit1->setText(flow_->reference());
  showValue(CurrencyEdit5, flow_->quantity());
  DBEdit4->setText(flow_->productName());
  DBEdit6->setText(flow_->productPrice());
  showValue(CurrencyEdit1, flow_->lineAmount());
  if (DBComboBox1->currentIndex() != flow_->paymentKind()) DBComboBox1->setCurrentIndex(flow_->paymentKind());
  showValue(CurrencyEdit6, flow_->discountEntry());
  showValue(CurrencyEdit3, flow_->received());
  showValue(CurrencyEdit4, flow_->change());
  // The total is written on every draw, with no comparison.
  CurrencyEdit2->setValue(flow_->order().totalDue());
}

void TVendaFrm::drawStatus() {
  for (int panel = 0; panel < 3; ++panel)
    if (StatusPanels[panel]->text() != flow_->status(panel)) StatusPanels[panel]->setText(flow_->status(panel));
  // A newly started passing message starts the 1.5 s single-shot timer that ends it.
  if (flow_->takePassingMessageStart()) Timer1->start();
}

// The rows as the list shows them: the caption and the sub-columns' texts.
void TVendaFrm::drawList() {
  // The wanted texts are compared with the texts currently shown, and the list is rebuilt only
  // when they differ, so an unchanged redraw keeps the selection and scroll position.
  const auto& rows = flow_->order().rows();
  QList<QStringList> shown;
  for (const SaleRow& row : rows) {
    QStringList texts{row.caption};
    for (int c = 0; c < sub::Count; ++c) texts << row.sub[c];
    shown << texts;
  }
  QList<QStringList> drawn;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QStringList texts;
    for (int c = 0; c < ListView1->columnCount(); ++c) texts << ListView1->topLevelItem(i)->text(c);
    drawn << texts;
  }
  if (shown == drawn) return;
  ListView1->clear();
  for (const QStringList& texts : shown) {
    auto* item = new QTreeWidgetItem(ListView1, texts);
    // Column 2 (product) is left-aligned; quantity, price and sub-total are right-aligned.
    for (int c = 1; c <= 4; ++c) item->setTextAlignment(c, c == 2 ? Qt::AlignLeft : Qt::AlignRight);
  }
  // The visible columns except the stretching product column are fitted to their contents plus 24
  // px.
  for (int c : {0, 1, 3, 4}) {
    ListView1->resizeColumnToContents(c);
    ListView1->setColumnWidth(c, ListView1->columnWidth(c) + 24);
  }
}

}  // namespace vexo::ilha
