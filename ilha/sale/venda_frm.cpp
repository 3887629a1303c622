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
#include "shared/text/format.h"
#include "shared/ui/prompt.h"

namespace vexo::ilha {

QString TVendaFrm::SavedStatusText;

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

const QString kWalkIn = QStringLiteral("Venda Avulso.");
const QString kEmptyList = QStringLiteral("Caixa Livre, não há itens na Lista de Compras...");
const QString kValidQuantity = QStringLiteral("Informe uma Quantidade válida e tente novamente...");

// The list's visible columns: the caption and the first four sub-columns.
constexpr int kVisibleColumns = 5;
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

QLabel* bigLabel(const QString& text, QWidget* parent, int size = 12) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(size);
  font.setBold(true);
  label->setFont(font);
  return label;
}

retaguarda::DecimalEdit* amountEdit(int decimals, const QString& format, QWidget* parent) {
  auto* edit = new retaguarda::DecimalEdit(decimals, format, parent);
  edit->setRange(Decimal(), std::nullopt);  // "-" is ignored
  QFont font = edit->font();
  font.setPointSize(14);
  edit->setFont(font);
  return edit;
}

QString money(const Decimal& d) { return text::formatNumber(d, u"###,##0.00"); }

// An entry with nothing typed in it.
void empty(retaguarda::DecimalEdit* edit) {
  edit->setValue({});
  edit->clear();
}

}  // namespace

TVendaFrm::TVendaFrm(SaleContext context, QWidget* parent) : QDialog(parent), context_(std::move(context)) {
  setObjectName("VendaFrm");
  setWindowTitle("Quorvel Software :: Frente de Caixa");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  catalog_ = std::make_unique<SaleCatalog>(context_.dm->IBTransaction1(), context_.defaultTaxName);
  closing_ = std::make_unique<SaleClosing>(
      ClosingSetup{context_.dm, context_.dispatcher, context_.codPdv, context_.defaultTaxName, context_.pause});
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1500);
  connect(Timer1, &QTimer::timeout, this, [this] { setStatus(0, SavedStatusText); });
  // A printed sale whose booking failed is booked as soon as the database answers.
  pendingTimer_ = new QTimer(this);
  pendingTimer_->setInterval(5000);
  connect(pendingTimer_, &QTimer::timeout, this, [this] {
    if (closing_->settlePending(false)) pendingTimer_->stop();  // the held ones were told already
  });
  buildLayout();
  // FormCreate
  order_.SaleCustomerCode = -1;
  DBEdit4->clear();
  DBEdit6->clear();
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
  connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this,
          [this] { DBText1->setText(DBLookupComboBox1->currentText()); });
  Label15 = bigLabel("Cliente:", this);
  Label12 = bigLabel(kWalkIn, this);
  app::makeLinkLabel(
      Label15, [this] { return Label15->isEnabled(); },
      [this] { openPicker<TVendaClienteListFrm>("Abrindo tela de consulta de clientes..."); });

  Panel1 = new QWidget(this);
  Label1 = bigLabel("Referência:", Panel1);
  app::makeLinkLabel(
      Label1, [this] { return Label1->isEnabled() && Edit1->isEnabled(); },
      [this] { openPicker<TVendaProdutoListFrm>("Abrindo tela de consulta de produtos..."); });
  Edit1 = new QLineEdit(Panel1);
  Edit1->setMaxLength(30);
  QFont big = Edit1->font();
  big.setPointSize(14);
  Edit1->setFont(big);
  Label4 = bigLabel("Qtd.:", Panel1);
  CurrencyEdit5 = amountEdit(3, ",0.000", Panel1);
  connect(CurrencyEdit5, &retaguarda::DecimalEdit::valueEdited, this, &TVendaFrm::CurrencyEdit5Change);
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
  for (int c = kVisibleColumns; c < kColumnCaptions.size(); ++c) ListView1->setColumnHidden(c, true);
  ListView1->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  ListView1->header()->setStretchLastSection(false);
  (new QVBoxLayout(Panel6))->addWidget(ListView1);
  ListView1->setContentsMargins(0, 0, 0, 0);

  Panel9 = new QLabel("Aguarde...\nImprimindo Cupom Fiscal", this);
  static_cast<QLabel*>(Panel9)->setAlignment(Qt::AlignCenter);
  Panel9->hide();

  Panel7 = new QWidget(this);
  DBComboBox1 = new QComboBox(Panel7);
  DBComboBox1->addItems({"", "1 - Dinheiro", "2 - Cheque", "3 - Cartão", "4 - Outros"});
  DBComboBox1->setFont(big);
  auto* p7 = new QHBoxLayout(Panel7);
  p7->addWidget(bigLabel("Tipo de Pagamento:", Panel7));
  p7->addWidget(DBComboBox1, 1);
  Panel8 = new QWidget(this);
  CurrencyEdit6 = amountEdit(2, ",0.00", Panel8);
  connect(CurrencyEdit6, &retaguarda::DecimalEdit::valueEdited, this, [this] {
    order_.setDiscount(CurrencyEdit6->value());
    showTotal();
  });
  auto* p8 = new QHBoxLayout(Panel8);
  p8->addWidget(bigLabel("Desconto:", Panel8));
  p8->addWidget(CurrencyEdit6, 1);
  Label9 = bigLabel("Valor pago:", this);
  CurrencyEdit3 = amountEdit(2, ",0.00", this);
  Label10 = bigLabel("Troco:", this);
  CurrencyEdit4 = amountEdit(2, ",0.00;-,0.00", this);
  CurrencyEdit4->setReadOnly(true);
  CurrencyEdit4->setFocusPolicy(Qt::NoFocus);
  CurrencyEdit4->setStyleSheet("color: blue;");
  connect(CurrencyEdit3, &retaguarda::DecimalEdit::valueEdited, this,
          [this] { CurrencyEdit4->setValue(changeFor(CurrencyEdit3->value(), order_.totalDue())); });
  Label6 = bigLabel("Total:", this, 16);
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
  connect(Button1, &QPushButton::clicked, this, [this] { CurrencyEdit3->setFocus(); });

  auto* status = new QWidget(this);
  auto* statusRow = new QHBoxLayout(status);
  statusRow->setContentsMargins(4, 2, 4, 2);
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

  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, CurrencyEdit5, DBComboBox1, CurrencyEdit6, CurrencyEdit3})
    app::paintFocus(w);
  for (QWidget* w : std::initializer_list<QWidget*>{DBLookupComboBox1, Edit1, CurrencyEdit5, DBComboBox1, CurrencyEdit6,
                                                    CurrencyEdit3})
    w->installEventFilter(this);
  connect(Edit1, &QLineEdit::textEdited, this, [this] {
    GroupBox1->hide();
    DBEdit4->clear();
    DBEdit6->clear();
    empty(CurrencyEdit1);
    referenceHint();
  });

  // The attendant step.
  Panel6->setEnabled(false);
  Panel7->hide();
  Panel8->hide();
  showCash(false);
  Panel1->setEnabled(false);
  Panel4->setEnabled(false);
  setStepLabelsEnabled(false);
  showTotal();
}

void TVendaFrm::setStepLabelsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Panel4, Label15, Label12, Label6, CurrencyEdit2})
    w->setEnabled(enabled);
}

// -------------------------------------------------------------- show, activate

void TVendaFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Label14->setText(context_.logoText);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
  // Maximised, the window manager fits the title bar into the screen too, so
  // the status bar with the keys of each step stays in sight.
  setWindowState(windowState() | Qt::WindowMaximized);
  FormActivate();
  if (DBLookupComboBox1->isVisible()) {
    DBLookupComboBox1->setFocus();
    setStatus(0, "Selecione o Atendente e tecle <Enter>  /  <Esc> Sair");
  }
}

void TVendaFrm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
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
  const int chosen = attendantCode();
  attendants_ = std::move(attendants);
  QSignalBlocker block(DBLookupComboBox1);
  DBLookupComboBox1->clear();
  for (const Attendant& a : attendants_) DBLookupComboBox1->addItem(a.name, a.code);
  DBLookupComboBox1->setCurrentIndex(-1);
  if (chosen >= 0) setAttendant(chosen);
  if (DBLookupComboBox1->currentIndex() < 0 && !attendants_.empty()) DBLookupComboBox1->setCurrentIndex(0);
  DBText1->setText(DBLookupComboBox1->currentText());
}

int TVendaFrm::attendantCode() const {
  return DBLookupComboBox1->currentIndex() < 0 ? -1 : DBLookupComboBox1->currentData().toInt();
}

void TVendaFrm::setAttendant(int code) {
  const int index = DBLookupComboBox1->findData(code);
  if (index >= 0) DBLookupComboBox1->setCurrentIndex(index);
  DBText1->setText(DBLookupComboBox1->currentText());
}

int TVendaFrm::paymentKind() const { return DBComboBox1->currentIndex() < 0 ? 0 : DBComboBox1->currentIndex(); }
Decimal TVendaFrm::discount() const { return Panel8->isVisible() ? CurrencyEdit6->value() : Decimal(); }
Decimal TVendaFrm::received() const { return CurrencyEdit3->value(); }

QString TVendaFrm::statusText(int panel) const {
  return panel >= 0 && panel < 3 ? StatusPanels[panel]->text() : QString();
}

void TVendaFrm::setStatus(int panel, const QString& text) { StatusPanels[panel]->setText(text); }

void TVendaFrm::passingMessage(const QString& text) {
  if (statusText(0) == text) return;
  SavedStatusText = statusText(0);
  setStatus(0, text);
  Timer1->start();
}

// ------------------------------------------------------------------- keys

void TVendaFrm::keyPressEvent(QKeyEvent* event) {
  // Esc and Enter belong to the steps, never to the dialog itself.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

bool TVendaFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == Edit1) referenceHint();
    if (watched == DBComboBox1)
      setStatus(0, "Selecione a Forma de Pagamento e tecle <Enter>  /  <F12> Efetuar Desconto");
    if (watched == CurrencyEdit6) setStatus(0, "Indique o \"Valor Total\" do Desconto  /  <Esc> para Voltar");
    if (watched == CurrencyEdit3)
      setStatus(0, "Indique o valor recebido em dinheiro  /  <Enter> Fechar o pedido  /  <Esc> Voltar");
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  if (watched == DBLookupComboBox1) return attendantKey(key);
  if (watched == Edit1) return referenceKey(key);
  if (watched == CurrencyEdit5) return quantityKey(key);
  if (watched == DBComboBox1) return paymentKey(key);
  if (watched == CurrencyEdit6) return discountKey(key);
  if (watched == CurrencyEdit3) return cashKey(key);
  return false;
}

bool TVendaFrm::attendantKey(int key) {
  if (key == Qt::Key_Escape) {
    close();
    return true;
  }
  if (key != Qt::Key_Return) return false;
  if (attendantCode() < 0) {
    passingMessage("Selecione o Atendente e tente novamente...");
    return true;
  }
  DBLookupComboBox1->hide();
  setStepLabelsEnabled(true);
  Desabilita();
  return true;
}

bool TVendaFrm::referenceKey(int key) {
  switch (key) {
    case Qt::Key_Home:
      if (context_.dispatcher && context_.dispatcher->settings().drawerOnRequest)
        context_.dispatcher->ECF_Abre_Gaveta();
      return true;
    case Qt::Key_Escape:
      if (!order_.isEmpty()) {
        passingMessage("Cancele o pedido e tente novamente...  /  <F8> Cancela Pedido");
        return true;
      }
      Panel6->setEnabled(false);
      DBLookupComboBox1->show();
      Edit1->clear();
      setStepLabelsEnabled(false);
      setStatus(2, {});
      DBLookupComboBox1->setFocus();
      setStatus(0, "Selecione o Atendente e tecle <Enter>  /  <Esc> Sair");
      return true;
    case Qt::Key_F5:
      openPicker<TVendaProdutoListFrm>("Abrindo tela de consulta de produtos...");
      return true;
    case Qt::Key_F6:
      openPicker<TVendaClienteListFrm>("Abrindo tela de consulta de clientes...");
      return true;
    case Qt::Key_F7:
      openPicker<TVendaBicoEnc_TempListFrm>("Abrindo tela de consulta de abastecimentos...");
      return true;
    case Qt::Key_F8:
      cancelOrder();
      return true;
    case Qt::Key_Return:
      if (!Edit1->text().isEmpty()) {
        locateReference();
      } else if (order_.isEmpty()) {
        passingMessage(kEmptyList);
      } else {
        startPayment();
      }
      return true;
    default:
      return false;
  }
}

// Before a picker reads the database: a lost connection is made again
// here, through the link, rather than failing in the picker's queries.
bool TVendaFrm::databaseAnswers(const QString& what) {
  try {
    context_.dm->runLinked(
        [&](const db::Attachment&, bool) { context_.dm->IBTransaction1().scalar("select 1 from RDB$DATABASE"); });
    return true;
  } catch (const std::exception& e) {
    if (!tellDatabaseFailure(what, e)) passingMessage(kDatabaseAway);
    return false;
  }
}

template <typename Picker>
void TVendaFrm::openPicker(const QString& opening) {
  if (!databaseAnswers(opening)) return;
  SavedStatusText = statusText(0);
  setStatus(0, opening);
  Picker picker(*this);
  setStatus(0, {});
  picker.exec();
  setStatus(0, SavedStatusText);
  showOrder();
  if (Edit1->isEnabled()) Edit1->setFocus();
}

void TVendaFrm::cancelOrder() {
  if (order_.isEmpty()) {
    passingMessage(kEmptyList);
    return;
  }
  if (ui::prompt().ask("Atenção", "Tem certeza que deseja Cancelar o Pedido?", Buttons::YesNo, Answer::No,
                       Icon::Question) != Answer::Yes)
    return;
  setStatus(0, "Cancelando pedido. Aguarde...");
  ui::BusyCursor busy;
  resetOrder();
}

void TVendaFrm::resetOrder() {
  order_.clear();
  Label12->setText(kWalkIn);
  backToReference();
}

// The payment panels put away and the entries open again, at the reference
// step: the end of every closing, booked or not.
void TVendaFrm::backToReference() {
  DBEdit4->clear();
  DBEdit6->clear();
  empty(CurrencyEdit6);
  empty(CurrencyEdit3);
  empty(CurrencyEdit4);
  order_.setDiscount({});
  DBComboBox1->setCurrentIndex(0);
  Panel7->setEnabled(false);
  Panel7->hide();
  Panel8->setEnabled(false);
  Panel8->hide();
  showCash(false);
  setStepLabelsEnabled(true);
  showOrder();
  Desabilita();
}

void TVendaFrm::locateReference() {
  ui::BusyCursor busy;
  setStatus(0, "Localizando Produto. Aguarde...");
  const QString reference = Edit1->text();
  auto refused = [this](const QString& text) {
    setStatus(0, {});
    DBEdit4->clear();
    DBEdit6->clear();
    ui::prompt().message("Atenção", text, Icon::Information);
    Edit1->selectAll();
    referenceHint();
  };
  std::optional<SaleProduct> product, unitProduct;
  std::optional<SerialUnit> unit;
  try {
    context_.dm->runLinked([&](const db::Attachment&, bool) {
      product = catalog_->productByReference(reference);
      if (!product && (unit = catalog_->serialUnit(reference)))
        unitProduct = catalog_->productByCode(unit->productCode);
    });
  } catch (const std::exception& e) {
    setStatus(0, {});
    referenceHint();
    if (!tellDatabaseFailure("Localizar produto \"" + reference + "\"", e)) passingMessage(kDatabaseAway);
    return;
  }
  if (product) {
    if (product->serialOnly()) {
      refused(
          "Essa Referencia é de um Produto que Trabalha com Nº de Série\nTente Novamente Digitanto um Nº de "
          "Série Refêrente a esse Produto.");
      return;
    }
    product_ = product;
    unit_.reset();
    Abilita();
    showPromotion(*product_, false);
    return;
  }
  if (unit && unitProduct) {
    product_ = unitProduct;
    unit_ = unit;
    Abilita();
    showPromotion(*product_, true);
    CurrencyEdit5Change();
    return;
  }
  refused(
      "Referência de Produto não encontrada, produto não cadastrado...\nDigite outra referência e tente "
      "novamente ou Pressione <F5> para Procurar Produtos");
}

void TVendaFrm::showPromotion(const SaleProduct& p, bool fromSerialUnit) {
  if (!p.hasPromotion()) return;
  const Decimal q = *p.promoQuantity, price = *p.promoPrice;
  if (fromSerialUnit) {
    Label13->setText(text::formatGeneral(q) + " x " + text::formatNumber(price, u"0.00") + " = " +
                     text::formatNumber(price * q, u"0.00"));
  } else {
    Label13->setText(money(q) + " x " + money(price) + " = " + money(price * q));
    GroupBox1->setTitle(" Promoção: 1 x " + money(p.listPrice) + " = " + money(p.listPrice) + " ");
  }
  GroupBox1->show();
}

// The reference step.
void TVendaFrm::Desabilita() {
  GroupBox1->hide();
  Panel6->setEnabled(!order_.isEmpty());
  CurrencyEdit2->setEnabled(!order_.isEmpty());
  setStatus(2, order_.isEmpty() ? "Caixa Livre" : QString());
  empty(CurrencyEdit1);
  empty(CurrencyEdit5);
  CurrencyEdit1->setEnabled(false);
  CurrencyEdit5->setEnabled(false);
  DBEdit4->clear();
  DBEdit6->clear();
  product_.reset();
  unit_.reset();
  Edit1->setEnabled(true);
  Edit1->setFocus();
  referenceHint();
}

void TVendaFrm::referenceHint() {
  const QString keys = "<F5> Produto  /  <F6> Cliente  /  <F7> Abastecimento  /  ";
  if (order_.isEmpty()) setStatus(0, keys + "<Esc> Voltar");
  else if (Edit1->text().isEmpty()) setStatus(0, keys + "<F8> Cancela Pedido  /  <Enter> Fechar Pedido");
  else setStatus(0, keys + "<F8> Cancela Pedido");
}

// The quantity step.
void TVendaFrm::Abilita() {
  setStatus(0, {});
  DBEdit4->setText(product_->name);
  DBEdit6->setText(text::formatNumber(product_->listPrice, u",0.000"));
  Edit1->setEnabled(false);
  CurrencyEdit5->setEnabled(true);
  CurrencyEdit1->setEnabled(true);
  Panel6->setEnabled(false);
  CurrencyEdit5->setValue(Decimal::fromInt(1));
  CurrencyEdit5->setFocus();
  CurrencyEdit5->selectAll();
  CurrencyEdit5Change();
  setStatus(0, order_.isEmpty() ? "Indique a Quantidade e tecle <Enter>  /  <Esc> Voltar"
                                : "Indique a Quantidade e tecle <Enter>  /  <0> Excluir produto da lista   /  <Esc> "
                                  "Voltar");
}

void TVendaFrm::CurrencyEdit5Change() {
  if (!product_ || CurrencyEdit5->text().trimmed().isEmpty()) {
    empty(CurrencyEdit1);
    return;
  }
  const Decimal q = CurrencyEdit5->value();
  DBEdit6->setText(text::formatNumber(SaleOrder::linePrice(*product_, q), u",0.000"));
  CurrencyEdit1->setValue(SaleOrder::lineAmount(*product_, q));
}

bool TVendaFrm::quantityKey(int key) {
  if (key == Qt::Key_Escape) {
    Desabilita();
    return true;
  }
  if (key != Qt::Key_Return || !product_) return false;
  if (product_->enableNumSerie == 1 && CurrencyEdit5->value() != Decimal::fromInt(1)) {
    ui::prompt().message("Atenção", "Só Pode ser vendido um Produto com Nº de Série de cada vez.", Icon::Information);
    CurrencyEdit5->setValue(Decimal::fromInt(1));
    CurrencyEdit5Change();  // the line goes on with the one unit
  }
  if (CurrencyEdit5->text().trimmed().isEmpty()) {
    passingMessage(kValidQuantity);
  } else if (!CurrencyEdit5->value().isZero()) {
    if (!CurrencyEdit1->value().isZero()) AdicionaItem();
    else passingMessage(kValidQuantity);
  } else {
    removeCurrentReference();
  }
  return true;
}

void TVendaFrm::removeCurrentReference() {
  const int index = LocalizaItem(Edit1->text());
  if (index < 0) {
    ui::prompt().message("Atenção",
                         "Impossível excluir produto: Referência de produto não encontrada na lista de compras...",
                         Icon::Information);
    CurrencyEdit5->selectAll();
    return;
  }
  if (ui::prompt().ask("Atenção", "Deseja excluir item da lista de compras?", Buttons::YesNo, Answer::No,
                       Icon::Question) != Answer::Yes)
    return;
  setStatus(0, "Excluindo produto \"" + Edit1->text() + "\" da lista. Aguarde...");
  ui::BusyCursor busy;
  order_.removeAt(index);
  showOrder();
  Edit1->clear();
  Desabilita();
}

void TVendaFrm::AdicionaItem() {
  if (!product_) return;
  setStatus(0, "Adicionando produto \"" + Edit1->text() + "\" x \"" + CurrencyEdit5->text() + "\" à lista. Aguarde...");
  ui::BusyCursor busy;
  const auto added =
      unit_ ? order_.addSerialUnit(*product_, *unit_) : order_.addProduct(*product_, CurrencyEdit5->value());
  if (added == SaleOrder::Added::SerialAlreadyListed)
    ui::prompt().message("Atenção", "Esse Nº de Série já está na lista de Venda.", Icon::Information);
  showOrder();
  Edit1->clear();
  Desabilita();
}

// ------------------------------------------------------------------ payment

void TVendaFrm::startPayment() {
  totalBeforeDiscount_ = order_.total();
  Panel6->setEnabled(false);
  Panel7->setEnabled(true);
  Panel7->show();
  Panel1->setEnabled(false);
  Panel4->setEnabled(false);
  DBComboBox1->setFocus();
}

void TVendaFrm::showCash(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label9, CurrencyEdit3, Label10, CurrencyEdit4})
    w->setVisible(shown);
  CurrencyEdit3->setEnabled(shown);
}

bool TVendaFrm::paymentKey(int key) {
  switch (key) {
    case Qt::Key_Escape:
      DBComboBox1->setCurrentIndex(0);
      Panel7->setEnabled(false);
      Panel7->hide();
      Panel1->setEnabled(true);
      Panel4->setEnabled(true);
      Edit1->setEnabled(true);
      Edit1->setFocus();
      return true;
    case Qt::Key_F12:
      if (paymentKind() == NoPayment) {
        ui::prompt().message("Atenção.",
                             "Para efetuar um Desconto sobre Pedido:\nSelecione primeiramente a forma de pagamento e "
                             "então pressione <F12>.",
                             Icon::Information);
        return true;
      }
      Panel7->setEnabled(false);
      Panel8->setEnabled(true);
      Panel8->show();
      CurrencyEdit6->setFocus();
      return true;
    case Qt::Key_Return:
      if (paymentKind() == NoPayment) {
        passingMessage("Selecione a forma de pagamento e tente novamente...");
      } else if (paymentKind() == Dinheiro) {
        showCash(true);
        Panel7->setEnabled(false);
        CurrencyEdit3->setFocus();
      } else {
        FecharPedido();
      }
      return true;
    default:
      return false;
  }
}

bool TVendaFrm::discountKey(int key) {
  if (key == Qt::Key_Escape) {
    empty(CurrencyEdit6);
    order_.setDiscount({});
    showTotal();
    Panel8->setEnabled(false);
    Panel8->hide();
    Panel7->setEnabled(true);
    DBComboBox1->setFocus();
    return true;
  }
  if (key != Qt::Key_Return) return false;
  switch (checkDiscount(totalBeforeDiscount_, CurrencyEdit6->value())) {
    case DiscountCheck::NotPositive:
      setStatus(0, "Valor do DESCONTO não pode ser igual a 0 (zero).");
      break;
    case DiscountCheck::NotBelowTotal:
      setStatus(0, "Valor do DESCONTO deve ser menor que valor TOTAL.");
      break;
    case DiscountCheck::Ok:
      if (paymentKind() == Dinheiro) {
        showCash(true);
        Panel8->setEnabled(false);
        CurrencyEdit3->setFocus();
      } else {
        FecharPedido();
      }
  }
  return true;
}

bool TVendaFrm::cashKey(int key) {
  if (key == Qt::Key_Escape) {
    empty(CurrencyEdit3);
    empty(CurrencyEdit4);
    showCash(false);
    if (Panel8->isVisible()) {
      Panel8->setEnabled(true);
      CurrencyEdit6->setFocus();
    } else {
      Panel7->setEnabled(true);
      DBComboBox1->setFocus();
    }
    return true;
  }
  if (key != Qt::Key_Return || CurrencyEdit3->value().isZero()) return key == Qt::Key_Return;
  if (cashCovers(CurrencyEdit3->value(), order_.totalDue())) FecharPedido();
  else passingMessage("Valor pago deve ser maior que o valor total do pedido");
  return true;
}

SaleToClose TVendaFrm::saleToClose() const {
  return {order_,
          attendantCode(),
          DBLookupComboBox1->currentText(),
          paymentKind(),
          Label12->text(),
          Panel8->isVisible(),
          CurrencyEdit3->value()};
}

void TVendaFrm::FecharPedido() {
  QWidget* caller = QApplication::focusWidget();
  setEnabled(false);
  const auto outcome = closing_->close(saleToClose(), [this] {
    Panel9->show();
    setStatus(0, "Imprimindo Cupom Fiscal. Aguarde...");
    QApplication::processEvents();
  });
  QApplication::processEvents();
  Panel9->hide();
  setEnabled(true);
  switch (outcome) {
    case SaleClosing::Outcome::Booked:
      resetOrder();
      break;
    case SaleClosing::Outcome::PrintedNotBooked:
      resetOrder();  // the sale is kept in its reservation
      pendingTimer_->start();
      break;
    case SaleClosing::Outcome::NotConfirmed:
      if (caller && caller->isEnabled() && caller->isVisible()) caller->setFocus();
      break;
    case SaleClosing::Outcome::Refused:
    case SaleClosing::Outcome::NotPrinted:
      backToReference();  // the order stays, for the cashier to close again or cancel
      break;
    case SaleClosing::Outcome::Offline:
      backToReference();
      passingMessage(kDatabaseAway);  // the order stays
      break;
  }
}

// ------------------------------------------------------------------ pickers

void TVendaFrm::setCustomer(int code, const QString& name) {
  order_.SaleCustomerCode = code;
  Label12->setText(name);
}

void TVendaFrm::takeFueling(const WaitingFueling& fueling) {
  if (fueling.attendant != 0) setAttendant(fueling.attendant);
  order_.addFueling(fueling);
  showOrder();
}

// -------------------------------------------------------------------- view

void TVendaFrm::showOrder() {
  ListView1->clear();
  for (const SaleRow& row : order_.rows()) {
    QStringList texts{row.caption};
    for (const QString& s : row.sub) texts << s;
    auto* item = new QTreeWidgetItem(ListView1, texts);
    for (int c = 1; c <= 4; ++c) item->setTextAlignment(c, c == 2 ? Qt::AlignLeft : Qt::AlignRight);
  }
  for (int c : {0, 1, 3, 4}) {
    ListView1->resizeColumnToContents(c);
    ListView1->setColumnWidth(c, ListView1->columnWidth(c) + 24);
  }
  showTotal();
}

void TVendaFrm::showTotal() { CurrencyEdit2->setValue(order_.totalDue()); }

}  // namespace vexo::ilha
