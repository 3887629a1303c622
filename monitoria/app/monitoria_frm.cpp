/*
 * Builds and drives the forecourt monitor's main window. The constructor lays out the scrolled
 * pump area and the fixed right panel and wires the buttons. FormCreate then adds the station to
 * the monitor, creates a box per pump, connects each pump's and nozzle's signals to this window's
 * slots, starts the poll and selects the first pump. Selection is held by the monitor, so every
 * handler compares against its selectedPump(). Those handlers update a pump's box and, only for
 * the selected pump, the right panel, and they forward to the preset or information window while
 * it is open. Closing asks first and then drops the monitor, after which the accessors give null
 * or 0.
 */
#include "monitoria/app/monitoria_frm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "monitoria/app/commands_frm.h"
#include "monitoria/app/legend_frm.h"
#include "monitoria/app/preset_frm.h"
#include "monitoria/app/pump_actions.h"
#include "monitoria/app/pump_box.h"
#include "monitoria/app/pump_info_frm.h"
#include "monitoria/forecourt/zelt.h"
#include "shared/app/brand.h"
#include "shared/config/maker.h"
#include "base/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::monitoria {
namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

// Turns a raw integer with an implied number of decimals into display text. Scale 2 uses the
// two-decimal pattern and any other scale uses the three-decimal one, so display(1500, 3) shows
// 1.500 to three places.
QString display(std::int64_t units, int scale) {
  return text::formatNumber(Decimal(units, scale), scale == 2 ? u",###,##0.00;" : u",###,##0.000;");
}

// The background is transparent so the black display frame behind the label shows through.
QLabel* panelLabel(const QString& text, QWidget* parent, int points, const char* colour, bool bold = false) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setPointSize(points);
  f.setBold(bold);
  label->setFont(f);
  label->setStyleSheet(QString("color: %1; background: transparent;").arg(colour));
  return label;
}

// Gives every panel button the same height and font and leaves it out of auto-default.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setMinimumHeight(38);
  QFont f = b->font();
  f.setPointSize(11);
  b->setFont(f);
  b->setAutoDefault(false);
  return b;
}

// True only for an explicit Yes; No is the default answer, so a plain confirm of the prompt
// declines.
bool yes(const QString& question) {
  return ui::prompt().ask("Atenção", question, Buttons::YesNo, Answer::No, Icon::Question) == Answer::Yes;
}

}  // namespace

QString TMonitoriaFrm::caption() { return "Monitoria de Bombas :: Quorvel Software :: " + maker::kSite; }

// The panel must be built before the connects below, because they use the BitBtn pointers that
// buildPanel assigns.
TMonitoriaFrm::TMonitoriaFrm(ZeltApi& zelt, FuelingRecorder& recorder, const StationSetup& station,
                             MonitorOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), monitor_(std::make_unique<TZelt>(zelt, recorder)) {
  setObjectName("MonitoriaFrm");
  setWindowTitle(caption());
  setStyleSheet("QMainWindow, #Central { background: white; }");
  auto* central = new QWidget(this);
  central->setObjectName("Central");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(4, 4, 4, 4);
  ScrollBox1 = new QScrollArea(central);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }");
  row->addWidget(ScrollBox1, 1);
  row->addWidget(buildPanel());
  setCentralWidget(central);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction("Legenda de Estados", this, &TMonitoriaFrm::openLegend);

  // The fiscal coupon button only reports that it is under construction. It stays disabled until
  // setSaleButtons enables it.
  connect(BitBtn1, &QPushButton::clicked, this,
          [] { ui::prompt().message("Atenção", "Em Construção.", Icon::Information); });
  connect(BitBtn2, &QPushButton::clicked, this, &TMonitoriaFrm::openPumpInfo);
  connect(BitBtn6, &QPushButton::clicked, this, &TMonitoriaFrm::openForecourtCommands);
  connect(BitBtn3, &QPushButton::clicked, this, [this] { openPreset(PresetKind::Money); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { openPreset(PresetKind::Volume); });
  // Goes through closeEvent, so the user is still asked before the monitor stops.
  connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);

  // Runs after the panel and connects exist, because it selects the first pump, which writes into
  // the panel's labels and buttons.
  FormCreate(station);
  connect(monitor_.get(), &TZelt::OnNotice, this, &TMonitoriaFrm::showNotice);
  connect(monitor_.get(), &TZelt::OnNoticeCleared, this, &TMonitoriaFrm::clearNotice);
  qApp->installEventFilter(this);  // the window sees its keys first
}

// The filter is installed on the application, so it must be removed before this object goes away.
TMonitoriaFrm::~TMonitoriaFrm() { qApp->removeEventFilter(this); }

// The QPointer turns null once a box is deleted on close (WA_DeleteOnClose), so a closed notice
// reads as none even though its key stays in the map.
QMessageBox* TMonitoriaFrm::notice(int pump, int kind) const {
  auto it = notices_.find({pump, kind});
  return it == notices_.end() ? nullptr : it->second.data();
}

// One box per pump and kind of failure (and one for the concentrator, one
// for the database), not modal: the same failure again takes over its box.
void TMonitoriaFrm::showNotice(int pump, int kind, const QString& text) {
  // Every text is logged, repeats included, before any box is touched.
  noticesShown_ << text;
  // operator[] adds an empty pointer for a new key. A pointer whose box was closed and deleted is
  // null again, so the next notice of that key builds a fresh box.
  QPointer<QMessageBox>& box = notices_[{pump, kind}];
  if (!box) {
    box = new QMessageBox(QMessageBox::Critical, "Atenção :: Erro", text, QMessageBox::Ok, this);
    // Pump notices are named by pump and kind, for example pump 3, kind 2 gives "AvisoBomba3_2".
    // Pump 0 gives "AvisoPista<kind>".
    box->setObjectName(pump ? QString("AvisoBomba%1_%2").arg(pump).arg(kind) : QString("AvisoPista%1").arg(kind));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
  }
  box->setText(text);
  box->show();
  box->raise();
}

void TMonitoriaFrm::clearNotice(int pump, int kind) {
  // Does nothing when no box is open for that key. Closing also deletes the box through
  // WA_DeleteOnClose.
  if (QMessageBox* box = notice(pump, kind)) box->close();
}

QWidget* TMonitoriaFrm::buildPanel() {
  // Narrow enough that four boxes a row and the panel fit the forecourt's
  // 1024 x 768 screen.
  auto* panel = new QWidget(this);
  panel->setFixedWidth(kPanelWidth);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);

  auto* display = new QFrame(panel);
  display->setObjectName("Display");
  display->setStyleSheet("#Display { background: black; border-radius: 10px; }");
  auto* lines = new QVBoxLayout(display);
  lines->setContentsMargins(16, 12, 16, 14);
  LabelProduto = panelLabel("PRODUTO", display, 15, "#ffd43b", true);
  LabelProduto->setObjectName("LabelProduto");
  LabelProduto->setAlignment(Qt::AlignCenter);
  LabelProduto->setWordWrap(true);                                       // a fuel's name runs to 50 characters
  LabelProduto->setMinimumHeight(LabelProduto->fontMetrics().height());  // a line also while empty
  lines->addWidget(LabelProduto);
  // Adds a grey caption and, below it, a right-aligned monospaced value that starts at "0". The
  // new value label is written into the member passed by reference.
  auto figure = [&](const QString& caption, QLabel*& value, const char* name, int points) {
    lines->addWidget(panelLabel(caption, display, 10, "#adb5bd", true));
    value = panelLabel("0", display, points, "#51cf66", true);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = value->font();
    f.setFamily("DejaVu Sans Mono");
    value->setFont(f);
    lines->addWidget(value);
  };
  figure("TOTAL A PAGAR (R$):", LabelTotalPagar, "LabelTotalPagar", 30);
  figure("LITROS:", LabelLitros, "LabelLitros", 20);
  figure("PREÇO POR LITRO (R$): ", LabelPrcLitro, "LabelPrcLitro", 16);
  column->addWidget(display);

  GBoxBombaXX = new QGroupBox(panel);
  GBoxBombaXX->setObjectName("GBoxBombaXX");
  GBoxBombaXX->setStyleSheet(
      "QGroupBox { background: #fbfcfd; border: 1px solid #b8c2cc; border-radius: 8px; margin-top: 22px; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #0b5ed7; }");
  QFont title = GBoxBombaXX->font();
  title.setPointSize(15);
  title.setBold(true);
  GBoxBombaXX->setFont(title);
  auto* selected = new QGridLayout(GBoxBombaXX);
  selected->setContentsMargins(12, 20, 12, 12);
  StatusImageXX = new QLabel(GBoxBombaXX);
  StatusImageXX->setObjectName("StatusImageXX");
  StatusImageXX->setFixedSize(96, 96);
  StatusLabelXX = new QLabel(GBoxBombaXX);
  StatusLabelXX->setObjectName("StatusLabelXX");
  StatusLabelXX->setAlignment(Qt::AlignCenter);
  StatusLabelXX->setMinimumHeight(34);
  QFont big = StatusLabelXX->font();
  big.setPointSize(15);
  big.setBold(true);
  StatusLabelXX->setFont(big);
  PumpPicture = new app::PumpEmblem(GBoxBombaXX);
  PumpPicture->setObjectName("PumpPicture");
  selected->addWidget(StatusImageXX, 0, 0, Qt::AlignCenter);
  selected->addWidget(PumpPicture, 0, 1, Qt::AlignCenter);
  selected->addWidget(StatusLabelXX, 1, 0, 1, 2);
  // The window filters these four widgets' events so that a double click anywhere on the selected
  // pump's group opens the pump information (see eventFilter).
  for (QWidget* w : {static_cast<QWidget*>(GBoxBombaXX), static_cast<QWidget*>(StatusImageXX),
                     static_cast<QWidget*>(StatusLabelXX), PumpPicture})
    w->installEventFilter(this);
  column->addWidget(GBoxBombaXX);

  BitBtn1 = button("&Cupom Fiscal", "BitBtn1", panel);
  BitBtn2 = button("Informações Bomba", "BitBtn2", panel);
  BitBtn6 = button("Comandos de &Pista", "BitBtn6", panel);
  BitBtn3 = button("Preset em &Dinheiro", "BitBtn3", panel);
  BitBtn4 = button("Preset em &Litros", "BitBtn4", panel);
  BitBtn5 = button("&Fechar", "BitBtn5", panel);
  // These three start disabled; setSaleButtons enables them from the selected pump's state.
  for (QPushButton* b : {BitBtn1, BitBtn3, BitBtn4}) b->setEnabled(false);
  // The layout order differs from the creation order: the presets come first and Close comes last.
  for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn2, BitBtn6, BitBtn1, BitBtn5}) column->addWidget(b);
  column->addStretch();
  return panel;
}

void TMonitoriaFrm::FormCreate(const StationSetup& station) {
  addStation(*monitor_, station);
  auto* area = new QWidget;
  int k = 0;
  // Boxes are placed by their running index k, not by pump number, so gaps in the numbering leave
  // no holes in the grid.
  for (const auto& [number, pump] : monitor_->pumps()) {
    auto* box = new PumpBox(number, area);
    box->move(PumpBox::placeOf(k++) + QPoint(6, 4));
    connect(box, &PumpBox::clicked, this, &TMonitoriaFrm::GBoxBomba1Click);
    connect(box, &PumpBox::doubleClicked, this, &TMonitoriaFrm::GBoxBomba1DblClick);
    boxes_[number] = box;
    connect(pump.get(), &TBomba::OnLerRTM, this, &TMonitoriaFrm::OnBombaRTM);
    connect(pump.get(), &TBomba::OnStatus, this, &TMonitoriaFrm::OnStatusBombaChange);
    connect(pump.get(), &TBomba::OnLerVenda, this, &TMonitoriaFrm::OnLerVendaBomba);
    for (const auto& [j, nozzle] : pump->nozzles())
      connect(nozzle.get(), &TBico::OnLerTotais, this, &TMonitoriaFrm::OnLerTotaisBico);
    box->show();
  }
  // A ceiling division: with four boxes a row, 9 pumps give (9 + 3) / 4 = 3 rows.
  const int rows = (k + PumpBox::kPerRow - 1) / PumpBox::kPerRow;
  // The width counts at most one row's worth of columns; fewer pumps than a row make the area
  // narrower.
  area->setMinimumSize(std::min(k, PumpBox::kPerRow) * PumpBox::kColumnStep + 12, rows * PumpBox::kRowStep + 8);
  ScrollBox1->setWidget(area);
  // Four boxes a row always fit side by side.
  ScrollBox1->setMinimumWidth(area->minimumWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
  // Starts only after every pump and nozzle signal is connected, so the first readings already
  // reach the boxes.
  monitor_->Start();
  // boxes_ is a std::map, so this selects the pump with the lowest number.
  if (!boxes_.empty()) GBoxBomba1Click(boxes_.begin()->first);
}

// Null once the window has closed, or when the selected number has no pump.
TBomba* TMonitoriaFrm::selected() const { return monitor_ ? monitor_->pump(monitor_->selectedPump()) : nullptr; }
int TMonitoriaFrm::selectedPump() const { return monitor_ ? monitor_->selectedPump() : 0; }

PumpBox* TMonitoriaFrm::pumpBox(int pump) const {
  auto it = boxes_.find(pump);
  return it == boxes_.end() ? nullptr : it->second;
}

std::vector<FuelSetup> TMonitoriaFrm::committedFuels() const {
  return options_.committedFuels ? options_.committedFuels() : std::vector<FuelSetup>{};
}

TPresetBicoFrm* TMonitoriaFrm::presetWindow() const { return preset_; }
TEncerrantesListMFrm* TMonitoriaFrm::infoWindow() const { return info_; }

QString TMonitoriaFrm::selectedCaption() const { return GBoxBombaXX->title(); }
int TMonitoriaFrm::selectedTag() const { return selectedTag_; }
QString TMonitoriaFrm::selectedStateText() const { return StatusLabelXX->text(); }

void TMonitoriaFrm::showSelectedState(const QString& text, std::optional<StatePicture> picture) {
  StatusLabelXX->setText(text);
  selectedPicture_ = picture;
  // With no picture the label falls back to a neutral grey and the image is cleared.
  const QColor colour = picture ? pictureColour(*picture) : QColor(0x6c, 0x75, 0x7d);
  StatusLabelXX->setStyleSheet(
      QString("QLabel { background: %1; color: white; border-radius: 6px; }").arg(colour.name()));
  if (picture) StatusImageXX->setPixmap(drawStatePicture(*picture, 96));
  else StatusImageXX->clear();
}

// Price and litres are shown with three decimals and the amount with two.
void TMonitoriaFrm::showSelectedSale(const QString& product, int price, int millilitres, int cents) {
  LabelProduto->setText(product);
  LabelPrcLitro->setText(display(price, 3));
  LabelLitros->setText(display(millilitres, 3));
  LabelTotalPagar->setText(display(cents, 2));
}

// Both presets follow presetAllowed. The fiscal coupon additionally needs fiscalCoupon.
void TMonitoriaFrm::setSaleButtons(char state, bool fiscalCoupon) {
  const bool preset = presetAllowed(state);
  BitBtn3->setEnabled(preset);
  BitBtn4->setEnabled(preset);
  BitBtn1->setEnabled(preset && fiscalCoupon);
}

void TMonitoriaFrm::GBoxBomba1Click(int n) {
  // Clicking the already selected pump does nothing, so repeated clicks don't redraw the panel.
  if (!monitor_ || n == monitor_->selectedPump()) return;
  TBomba* pump = monitor_->pump(n);
  PumpBox* box = pumpBox(n);
  if (!pump || !box) return;
  // This must run before selectPump, because pumpBox(selectedPump()) has to read the old number to
  // clear its highlight.
  if (PumpBox* previous = pumpBox(monitor_->selectedPump())) previous->setSelected(false);
  monitor_->selectPump(n);  // moves the watch of the running amount too
  box->setSelected(true);
  GBoxBombaXX->setTitle(box->title());
  selectedTag_ = n;
  showSelectedState(box->stateText(), box->picture());
  // In state '2' the panel keeps the sale figures it already shows instead of loading the pump's
  // stored sale.
  if (pump->state() != '2')
    showSelectedSale(pump->saleProductName(), pump->salePrice(), pump->saleVolume(), pump->saleAmount());
  // Here the coupon needs a stored sale with both amount and volume above zero.
  setSaleButtons(pump->state(), pump->saleAmount() > 0 && pump->saleVolume() > 0);
}

void TMonitoriaFrm::GBoxBomba1DblClick(int shown) {
  TBomba* pump = selected();
  if (!pump) return;
  // doubleClickCommand picks the action from the pump's state. None and Notice end here; every
  // other action needs the user's confirmation first.
  const PumpCommand command = doubleClickCommand(pump->state(), shown);
  switch (command.action) {
    case PumpAction::None:
      return;
    case PumpAction::Notice:
      ui::prompt().message("Atenção", command.text, Icon::Information);
      return;
    default:
      break;
  }
  if (!yes(command.text)) return;
  pump = selected();  // the poll ran while the question was open
  if (!pump) return;
  switch (command.action) {
    case PumpAction::Authorise:
      pump->AutorizarBomba();
      break;
    case PumpAction::Pause:
    case PumpAction::Deauthorise:
      pump->DesautorizarBomba();
      break;
    case PumpAction::Open:
      pump->AbrirBomba();
      break;
    case PumpAction::Resume:
      pump->ContinuarAbastecimento();
      break;
    default:
      break;
  }
}

// Asks with the pump's number, then fetches the selected pump again, since the poll keeps running
// while the question is open.
void TMonitoriaFrm::FecharBombaPopMnuClick() {
  TBomba* pump = selected();
  if (!pump || !yes(closePumpQuestion(pump->number()))) return;
  if ((pump = selected())) pump->FecharBomba();
}

void TMonitoriaFrm::openPreset(PresetKind kind) {
  TBomba* pump = selected();
  if (!pump || !presetAllowed(pump->state())) return;
  // The dialog lives on the stack. preset_ points to it only during exec, so that status changes
  // can switch its confirm buttons on and off.
  TPresetBicoFrm window(*this, kind, this);
  preset_ = &window;
  window.exec();
  preset_ = nullptr;
}

void TMonitoriaFrm::openPumpInfo() {
  if (!selected()) return;
  // As with the preset window, info_ is set only while exec runs and receives state and totals
  // updates meanwhile.
  TEncerrantesListMFrm window(*this, this);
  info_ = &window;
  window.exec();
  info_ = nullptr;
}

void TMonitoriaFrm::openForecourtCommands() {
  if (!monitor_) return;
  TComandosPistaMFrm window(*this, this);
  window.exec();
}

void TMonitoriaFrm::openLegend() { TLegendaEstadoListMFrm::open(options_.logoPath, this); }

// Every pump's box is updated. The panel, buttons and open windows follow only when the pump is
// the selected one.
void TMonitoriaFrm::OnStatusBombaChange(TBomba* pump, char state, const QString& text) {
  PumpBox* box = pumpBox(pump->number());
  if (!box) return;
  box->showState(text, state);
  if (pump->number() != selectedPump()) return;
  showSelectedState(text, box->picture());
  // Passes true for the coupon, so here the coupon follows the preset rule alone, unlike a click,
  // which also checks the stored sale.
  setSaleButtons(state, true);
  if (preset_) preset_->setConfirmEnabled(presetAllowed(state));
  if (info_) info_->stateChanged();
}

// The product and price level arguments are ignored. The box gets litres to three decimals and the
// amount with "R$ ".
void TMonitoriaFrm::OnLerVendaBomba(TBomba* pump, int, int, int millilitres, int cents, int price,
                                    const QString& productName) {
  if (PumpBox* box = pumpBox(pump->number()))
    box->showSale(text::formatNumber(Decimal(millilitres, 3), u"###,##0.000"),
                  "R$ " + text::formatNumber(Decimal(cents, 2), u"###,##0.00"));
  if (pump->number() == selectedPump()) showSelectedSale(productName, price, millilitres, cents);
}

void TMonitoriaFrm::OnLerTotaisBico(TBico* nozzle, qint64, qint64, int) {
  // The recording itself follows inside the sale's reading (TBomba::LerVenda).
  if (info_ && nozzle->pumpNumber() == selectedPump()) info_->totalsRead(*nozzle);
}

// Handles the running amount: only the selected pump's panel changes, and it shows the amount with
// the product cleared and price and litres at zero. The boxes are left as they are.
void TMonitoriaFrm::OnBombaRTM(TBomba* pump, int cents) {
  if (pump->number() != selectedPump()) return;
  LabelProduto->clear();
  LabelPrcLitro->setText(display(0, 3));
  LabelLitros->setText(display(0, 3));
  LabelTotalPagar->setText(display(cents, 2));
}

void TMonitoriaFrm::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    // Escape clicks Close, which still asks for confirmation in closeEvent.
    BitBtn5->click();
    return;
  }
  // F1 maps to pump 1 and F12 to pump 12; there is no key for higher numbers.
  const int n = key - Qt::Key_F1 + 1;
  PumpBox* box = pumpBox(n);
  // A number without a box, or with a hidden one, shows an error instead of changing the
  // selection.
  if (!box || box->isHidden()) {
    ui::prompt().message("Atenção", "A bomba selecionada não existe", Icon::Error);
    return;
  }
  GBoxBomba1Click(n);
}

bool TMonitoriaFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool ours = key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F12);
    // Escape and F1-F12 are claimed only when the watched widget belongs to this window and the
    // window is enabled. Other keys pass on unchanged.
    if (ours && widget && widget->window() == this && isEnabled()) {
      FormKeyDown(key);
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonDblClick && (watched == GBoxBombaXX || watched == StatusImageXX ||
                                                              watched == StatusLabelXX || watched == PumpPicture)) {
    // The double click is consumed, so the group's children never see it.
    openPumpInfo();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// A right click anywhere in the window offers the state legend menu.
void TMonitoriaFrm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

void TMonitoriaFrm::closeEvent(QCloseEvent* event) {
  // Once the monitor is gone the window closes without asking.
  if (!monitor_) return event->accept();
  auto answer = ui::prompt().ask("Confirmação", "Fechar tela de Monitoria de Bombas?", Buttons::YesNo, Answer::No,
                                 Icon::Question);
  // Anything but Yes keeps the window open and the poll running.
  if (answer != Answer::Yes) return event->ignore();
  monitor_.reset();  // the poll stops and the pumps go
  event->accept();
}

}  // namespace vexo::monitoria
