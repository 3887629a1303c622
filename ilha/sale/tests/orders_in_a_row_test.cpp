// A cashier's shift on one sale screen, by keys only: orders in a row, each
// printed on the emulated Bematech FI II printer and booked, compared with
// the printer's own figures and with hand arithmetic through SQL; and the
// same screen with its database connection cut, or its row held, between a
// coupon and its booking; and the main window's cancel of the last coupon
// while such a sale waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "ilha/app/principal_frm.h"
#include "ilha/island_profile.h"
#include "ilha/sale/bicoenc_temp_list_frm.h"
#include "ilha/sale/cliente_list_frm.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/testing/island_database_fixture.h"
#include "ilha/sale/venda_frm.h"
#include "platform/ecf/bemafi32.h"
#include "shared/log/audit_log.h"
#include "shared/testing/tcp_proxy.h"
#include "shared/testing/wait_for.h"
#include "shared/widgets/decimal_edit.h"
#include "platform/testing/modal_watch.h"

using namespace vexo;
using namespace vexo::ilha;
using ui::Answer;
using namespace std::chrono_literals;

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

// The GP-2000's COM1 on a pseudo-terminal of the test's own. Its default,
// the machine's /dev/ttyS0, is one for every test running at the time, and
// the first to open it holds it alone: another's opening fails.
class OwnSerialPort {
 public:
  explicit OwnSerialPort(const vexo::testing::ScratchProgramDir& dir) : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
    ::grantpt(master_);
    ::unlockpt(master_);
    ::setenv("VEXO_WINDOWS_DIR", dir.path().c_str(), 1);
    std::ofstream(dir.path() / "Fiscom32.ini") << "[Portas]\nCOM1=" << ::ptsname(master_) << "\n";
  }
  ~OwnSerialPort() {
    ::unsetenv("VEXO_WINDOWS_DIR");
    ::close(master_);
  }
  OwnSerialPort(const OwnSerialPort&) = delete;
  OwnSerialPort& operator=(const OwnSerialPort&) = delete;

 private:
  int master_;
};

class OrdersInARow : public vexo::ilha::testing::IslandDatabaseFixture {
 protected:
  std::optional<OwnSerialPort> serialPort;
  LoadedBematechFi1Library fi1{MP20FI32_LIBRARY};
  std::unique_ptr<PrinterDispatcher> dispatcher;
  std::unique_ptr<TVendaFrm> window;

  void SetUp() override {
    IslandDatabaseFixture::SetUp();
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (1, 1, 'Ana')");
    sql("insert into FRENTISTA (COD_FRENTISTA, ID_FRENTISTA, NOME) values (2, 2, 'Bruno')");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND) values (10, '789', 'Oleo de motor', 50, 25.90, 0, 0, 'UN')");
    sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
        "APR_UND, PRM_QUANT, PRM_PRC) values (11, 'AGUA', 'Agua mineral', 40, 10.00, 0, 0, 'UN', 3, 9.00)");
    sql("insert into CADASTRO (CODCLI, NOME, BLOQUEADO, CGCCPF, ENDERECO) "
        "values (7, 'Transportes Alfa', 0, '12345678000199', 'Rua A, 1')");
    sql("insert into BOMBA (COD_BOMBA, ID_BOMBA) values (1, 1)");
    // The pump rounded 12,500 x 3,990 = 49,875 up; the coupon prints what it charged, 49,88.
    sql("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
        "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 1, 1, 2, 7, 'Gasolina Comum', 1, "
        "12.5, 3.99, 49.88)");
    sql("insert into CAIXAOPCL (CODCAIXAOPCL, CODPDV, STATE) values (11, 3, 1)");
    dm.IBTransaction1().commitRetaining();
    PrinterSettings settings;
    settings.model = printerModel();
    if (settings.model == kGeneralGp2000) serialPort.emplace(dir);
    dispatcher = makeDispatcher(settings);
    dispatcher->ECF_Inicializa();
    dispatcher->ECF_Abre_Porta();
    SaleContext context;
    context.dm = &dm;
    context.dispatcher = dispatcher.get();
    context.codPdv = 3;
    context.pause = [](int) {};
    window = std::make_unique<TVendaFrm>(context);
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override { window.reset(); }
  virtual int printerModel() const { return kBematechFi2; }
  // The FI's library loaded from the build, the others linked.
  virtual std::unique_ptr<PrinterDispatcher> makeDispatcher(const PrinterSettings& settings) {
    PrinterLibraries libraries;
    libraries.fi1 = &fi1;
    return std::make_unique<PrinterDispatcher>(settings, libraries);
  }

  void key(QWidget* target, Qt::Key k) { QTest::keyClick(target, k); }
  void type(QWidget* target, const QString& text) { QTest::keyClicks(target, text); }
  void retype(QLineEdit* entry, const QString& text) {
    entry->selectAll();
    QTest::keyClicks(entry, text);
  }
  void sell(const QString& reference, const QString& quantity) {
    type(window->Edit1, reference);
    key(window->Edit1, Qt::Key_Return);
    if (!quantity.isEmpty()) retype(window->CurrencyEdit5, quantity);
    key(window->CurrencyEdit5, Qt::Key_Return);
  }
  // Enter on the empty reference, then the payment kind: Down from the
  // empty item to "1 - Dinheiro" ... "4 - Outros".
  void pay(int kind) {
    key(window->Edit1, Qt::Key_Return);
    ASSERT_TRUE(window->DBComboBox1->hasFocus());
    for (int i = 0; i < kind; ++i) key(window->DBComboBox1, Qt::Key_Down);
    ASSERT_EQ(window->paymentKind(), kind);
  }
  template <typename Picker>
  void withPicker(Qt::Key opening, const std::function<void(Picker&)>& onModal) {
    bool seen = false;
    vexo::testing::ModalWatch watch([&](QWidget* modal) {
      if (auto* picker = qobject_cast<Picker*>(modal); picker && !seen) {
        seen = true;
        onModal(*picker);
      }
    });
    key(window->Edit1, opening);
    watch.stop();
    EXPECT_TRUE(seen);
    QApplication::setActiveWindow(window.get());  // as the window manager does when the picker goes
  }
  // At the cash box: the amount received typed, the change shown, the closing confirmed.
  void payInCash(const QString& received, const char* change) {
    ASSERT_TRUE(window->CurrencyEdit3->hasFocus());
    type(window->CurrencyEdit3, received);
    EXPECT_EQ(window->CurrencyEdit4->value(), dec(change));
    prompt.answers = {Answer::Yes};
    key(window->CurrencyEdit3, Qt::Key_Return);
  }
  // F6, the name searched, Down to the first found, Enter.
  void pickTheCustomer(const QString& name) {
    withPicker<TVendaClienteListFrm>(Qt::Key_F6, [&](TVendaClienteListFrm& p) {
      type(p.Edit1, name);
      key(p.Edit1, Qt::Key_Return);
      key(p.Edit1, Qt::Key_Down);
      key(p.DBGrid1, Qt::Key_Return);
    });
  }
  int coupons() { return ecf::bemafi::printer().memory().value().coo; }
  Decimal lastCouponTotal() { return ecf::bemafi::printer().memory().value().lastCoupon.value().total.decimal(); }
  db::Value scalar(const QString& query) { return dm.IBTransaction1().scalar(query); }
  Decimal money(const QString& query) { return scalar(query).toDecimal(); }

  // The screen after an order: an empty order at the reference step, the attendant kept.
  void expectReadyForTheNextOrder(int attendant) {
    EXPECT_TRUE(window->order().isEmpty());
    EXPECT_TRUE(window->Edit1->isEnabled() && window->Edit1->isVisibleTo(window.get()));
    EXPECT_TRUE(window->Edit1->hasFocus());
    EXPECT_FALSE(window->Panel7->isVisible());
    EXPECT_FALSE(window->CurrencyEdit3->isVisible());
    EXPECT_EQ(window->statusText(2), "Caixa Livre");
    EXPECT_EQ(window->Label12->text(), "Venda Avulso.");
    EXPECT_EQ(window->attendantCode(), attendant);
  }
  // The last order as booked, beside the coupon the printer closed (none on the GP-2000).
  void expectBookedAsPrinted(int orders, const char* total, int paymentKind) {
    EXPECT_EQ(scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(), orders);
    const QString last = "(select max(COD_PEDIDOS) from PEDIDOS)";
    EXPECT_EQ(money("select VALOR_TOTALNF from PEDIDOS where COD_PEDIDOS = " + last), dec(total));
    if (dispatcher->printsCoupons()) {
      EXPECT_EQ(money("select VALOR_TOTALNF from PEDIDOS where COD_PEDIDOS = " + last), lastCouponTotal());
      EXPECT_FALSE(ecf::bemafi::printer().memory().value().openCoupon.has_value());
    }
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(money("select sum(SUBTOTAL) - max(p.DESCONTO) from PEDIDOS_ITENS i join PEDIDOS p "
                    "on p.COD_PEDIDOS = i.COD_PEDIDOS where p.COD_PEDIDOS = " +
                    last),
              dec(total));
    EXPECT_EQ(scalar("select COD_FORMA_PGT from PEDIDOS where COD_PEDIDOS = " + last).toInt(), paymentKind);
  }
};

// The shift on every printer model: the FI II, the FI (its library loaded
// at run time), the Zanthus and the Sweda (one driver), and the GP-2000,
// which prints no coupon and books each order as it closes.
class OrdersInARowOnEachPrinter : public OrdersInARow, public ::testing::WithParamInterface<int> {
 protected:
  int printerModel() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Printers, OrdersInARowOnEachPrinter,
                         ::testing::Values(kBematechFi2, kBematechFi1, kZanthusQz1000, kSwedaIfs7000, kGeneralGp2000));

TEST_P(OrdersInARowOnEachPrinter, FiveOrdersByKeysEachPrintedAndBookedThenF8OnASixth) {
  const int couponsBefore = coupons();
  key(window->DBLookupComboBox1, Qt::Key_Down);  // Bruno
  key(window->DBLookupComboBox1, Qt::Key_Return);
  ASSERT_EQ(window->attendantCode(), 2);

  // 1. A shop product for a customer picked with F6, paid by cheque.
  sell("789", "2");
  pickTheCustomer("alfa");
  EXPECT_EQ(window->Label12->text(), "Transportes Alfa");
  pay(2);
  prompt.answers = {Answer::Yes};
  key(window->DBComboBox1, Qt::Key_Return);
  expectBookedAsPrinted(1, "51.80", 2);
  EXPECT_EQ(scalar("select CNPJ_DESTINATARIO from PEDIDOS where COD_PEDIDOS = (select max(COD_PEDIDOS) from "
                   "PEDIDOS)")
                .toString(),
            "12345678000199");
  expectReadyForTheNextOrder(2);

  // 2. The promotion quantity, a discount (F12), by card.
  sell("AGUA", "3");
  pay(3);
  key(window->DBComboBox1, Qt::Key_F12);
  retype(window->CurrencyEdit6, "2");
  prompt.answers = {Answer::Yes};
  key(window->CurrencyEdit6, Qt::Key_Return);
  expectBookedAsPrinted(2, "25.00", 3);  // 3 x 9,00 - 2,00
  EXPECT_EQ(money("select DESCONTO from PEDIDOS where COD_PEDIDOS = (select max(COD_PEDIDOS) from PEDIDOS)"), dec("2"));
  expectReadyForTheNextOrder(2);

  // 3. The waiting fueling of pump 1 (F7, F1), cash with change.
  withPicker<TVendaBicoEnc_TempListFrm>(Qt::Key_F7, [&](TVendaBicoEnc_TempListFrm& p) { key(p.Edit2, Qt::Key_F1); });
  ASSERT_EQ(window->order().rowCount(), 1);
  pay(1);
  key(window->DBComboBox1, Qt::Key_Return);
  payInCash("60", "10.12");
  expectBookedAsPrinted(3, "49.88", 1);
  if (dispatcher->printsCoupons()) {  // the coupon's payment as the screen showed it
    QFile printout(ecf::bemafi::printer().printoutPath());
    ASSERT_TRUE(printout.open(QIODevice::ReadOnly));
    const QString lastCoupon = QString::fromUtf8(printout.readAll()).section("CUPOM FISCAL", -1);
    EXPECT_TRUE(lastCoupon.contains(QRegularExpression("60,00\n")) &&
                lastCoupon.contains(QRegularExpression("TROCO R\\$ +10,12\n")))
        << lastCoupon.toStdString();
  }
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0) << "the sold fueling left the waiting list";
  expectReadyForTheNextOrder(2);

  // 4. One unit of a product, "Outros".
  sell("789", "");
  pay(4);
  prompt.answers = {Answer::Yes};
  key(window->DBComboBox1, Qt::Key_Return);
  expectBookedAsPrinted(4, "25.90", 4);
  expectReadyForTheNextOrder(2);

  // 5. Three rows on one coupon for the customer: a new fueling of pump 1,
  // a product typed twice that reaches the promotion, another product; a
  // discount of 0,50, cash with change.
  sql("insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
      "NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 1, 1, 2, 7, 'Gasolina Comum', 1, 10, 3.99, 39.90)");
  dm.IBTransaction1().commitRetaining();
  withPicker<TVendaBicoEnc_TempListFrm>(Qt::Key_F7, [&](TVendaBicoEnc_TempListFrm& p) { key(p.Edit2, Qt::Key_F1); });
  sell("AGUA", "1");
  sell("AGUA", "2");
  sell("789", "");
  pickTheCustomer("alfa");
  ASSERT_EQ(window->order().rowCount(), 3);
  EXPECT_EQ(window->CurrencyEdit2->value(), dec("92.80"));  // 39,90 + 3 x 9,00 + 25,90
  pay(1);
  key(window->DBComboBox1, Qt::Key_F12);
  retype(window->CurrencyEdit6, "0,50");
  key(window->CurrencyEdit6, Qt::Key_Return);
  payInCash("100", "7.70");
  expectBookedAsPrinted(5, "92.30", 1);
  EXPECT_EQ(
      scalar("select count(*) from PEDIDOS_ITENS where COD_PEDIDOS = (select max(COD_PEDIDOS) from PEDIDOS)").toInt(),
      3);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
  expectReadyForTheNextOrder(2);

  // 6. F8 cancels the sixth: nothing printed, nothing stored.
  sell("789", "");
  prompt.answers = {Answer::Yes};
  key(window->Edit1, Qt::Key_F8);
  EXPECT_EQ(prompt.boxes.back().text, "Tem certeza que deseja Cancelar o Pedido?");
  expectReadyForTheNextOrder(2);
  EXPECT_EQ(coupons(), couponsBefore + (dispatcher->printsCoupons() ? 5 : 0));
  EXPECT_EQ(scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(), 5);
  QStringList shown(5, "Fechar Pedido e Imprimir Cupom Fiscal?");
  EXPECT_EQ(prompt.texts(), shown << "Tem certeza que deseja Cancelar o Pedido?");

  // The cash session holds what the coupons printed, kind by kind.
  for (const auto& [column, kind] :
       std::vector<std::pair<QString, int>>{{"EMDINHEIRO", 1}, {"EMCHEQUE", 2}, {"EMCARTAO", 3}, {"EMOUTROS", 4}}) {
    SCOPED_TRACE(column.toStdString());
    EXPECT_EQ(money("select " + column + " from CAIXAOPCL where CODCAIXAOPCL = 11"),
              money(QString("select coalesce(sum(VALOR_TOTALNF), 0) from PEDIDOS where COD_FORMA_PGT = %1").arg(kind)));
  }
  EXPECT_EQ(money("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 11"), dec("244.88"));
  EXPECT_EQ(money("select EMDINHEIRO from CAIXAOPCL where CODCAIXAOPCL = 11"), dec("142.18"));
  EXPECT_EQ(money("select TOT_DESCONTOS from CAIXAOPCL where CODCAIXAOPCL = 11"), dec("2.50"));
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10"), dec("46"));
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 11"), dec("34"));
}

// The screen on the local server through a proxy of ours, with the island's
// database link; the printer's first call after a coupon's close (its status
// read, before the booking) runs `afterCoupon` once.
class OrdersOverAProxy : public OrdersInARow {
 protected:
  void SetUp() override {
    VEXO_REQUIRE_SERVER();
    OrdersInARow::SetUp();
  }
  // Detached while the proxy still passes the detach on.
  void TearDown() override {
    OrdersInARow::TearDown();
    dm.disconnectDatabase();
  }
  std::unique_ptr<PrinterDispatcher> makeDispatcher(const PrinterSettings& settings) override {
    db::ConnectionParams params = *database.server();
    params.remote = true;
    params.serverName = proxy.hostAndPort();
    dm.disconnectDatabase();  // the file goes from the embedded engine to the server
    dm.connectDatabase(params);
    dm.linkConnection({std::chrono::seconds(3), std::chrono::milliseconds(200)}, 1);
    return std::make_unique<PrinterDispatcher>(settings, printerLibrary);
  }
  // The fueling of pump 1 by F7 and F1, paid by card.
  void closeTheFueling() {
    withPicker<TVendaBicoEnc_TempListFrm>(Qt::Key_F7, [&](TVendaBicoEnc_TempListFrm& p) { key(p.Edit2, Qt::Key_F1); });
    ASSERT_EQ(window->order().rowCount(), 1);
    closeBy(3);
  }
  // The payment kind chosen and the closing confirmed.
  void closeBy(int kind) {
    pay(kind);
    prompt.answers = {Answer::Yes};
    key(window->DBComboBox1, Qt::Key_Return);
  }
  void newFueling() {
    db::Attachment direct = db::Attachment::connect(*database.server());
    db::Transaction t(direct);
    t.execute(
        "insert into BICOENC_TEMP (COD_BICOENC_TEMP, ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, "
        "PRODUTOS_DESC, NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (0, 1, 1, 2, 7, 'Gasolina Comum', 1, "
        "10, 3.99, 39.90)");
    t.commit();
  }
  // The pending sales tried again every 10 ms rather than every 5 s, until
  // a retry settles them all.
  void retryPendingSales() {
    QSignalSpy retried(window.get(), &TVendaFrm::pendingSalesRetried);
    window->setPendingRetryInterval(10ms);
    ASSERT_TRUE(vexo::testing::waitFor([&] { return !retried.isEmpty() && retried.last().at(0).toBool(); }, 60s));
  }
  // The same while they cannot be booked: two retries (the second began
  // after this call), or one that settled them after all.
  void retryPendingSalesInVain() {
    QSignalSpy retried(window.get(), &TVendaFrm::pendingSalesRetried);
    window->setPendingRetryInterval(10ms);
    ASSERT_TRUE(vexo::testing::waitFor(
        [&] { return retried.size() >= 2 || (!retried.isEmpty() && retried.last().at(0).toBool()); }, 60s));
  }
  QStringList boxTexts() const {
    QStringList texts;
    for (const auto& b : prompt.boxes) texts << b.text;
    return texts;
  }
  int orders() { return scalar("select count(*) from PEDIDOS where MODELO_NF = '2D'").toInt(); }
  static QString auditLog() {
    QFile file(auditLogPath(ilha::program()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  vexo::testing::TcpProxy proxy{3050};
  std::function<void()> afterCoupon;
  bool couponClosed = false;
  LinkedBematechFi2Library printerLibrary{[this](const QString& function) {
    if (couponClosed && afterCoupon) std::exchange(afterCoupon, {})();
    couponClosed = function == "FechaCupom";
  }};
};

TEST_F(OrdersOverAProxy, ACutConnectionIsMadeAgainAndTheSaleBookedOnceWithoutABox) {
  const int couponsBefore = coupons();
  key(window->DBLookupComboBox1, Qt::Key_Return);
  afterCoupon = [&] { proxy.cut(); };
  const int acceptedBefore = proxy.accepted();
  closeTheFueling();
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
  EXPECT_EQ(boxTexts(), QStringList{"Fechar Pedido e Imprimir Cupom Fiscal?"});
  EXPECT_GT(proxy.accepted(), acceptedBefore) << "a new connection";
  expectReadyForTheNextOrder(2);
  // The screen, its queries and its pickers go on on the new connection.
  newFueling();
  closeTheFueling();
  sell("789", "2");
  closeBy(4);
  EXPECT_EQ(orders(), 3);
  EXPECT_EQ(coupons(), couponsBefore + 3);
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10"), dec("48"));
}

TEST_F(OrdersOverAProxy, AServerAwayIsToldInOneBoxAndThePrintedSaleBookedWhenItAnswers) {
  const int couponsBefore = coupons();
  key(window->DBLookupComboBox1, Qt::Key_Return);
  afterCoupon = [&] {
    proxy.stall();  // what is sent is held, new connections too
    proxy.cut();
  };
  closeTheFueling();
  ASSERT_EQ(prompt.boxes.size(), 2u);
  const QString box = prompt.boxes[1].text;
  EXPECT_TRUE(box.startsWith("O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado")) << box.toStdString();
  EXPECT_TRUE(box.contains("A conexão com a Base de Dados foi perdida.")) << box.toStdString();
  EXPECT_FALSE(box.contains("Error") || box.contains("connection")) << box.toStdString();
  EXPECT_TRUE(auditLog().contains("cupom impresso e pedido não gravado")) << auditLog().toStdString();
  expectReadyForTheNextOrder(2);

  // Still away: a product typed is not found, and the status line says
  // why; no second box for the outage.
  type(window->Edit1, "789");
  key(window->Edit1, Qt::Key_Return);
  EXPECT_EQ(window->statusText(0), kDatabaseAway);
  retryPendingSalesInVain();
  EXPECT_EQ(prompt.boxes.size(), 2u) << boxTexts().join(" | ").toStdString();
  EXPECT_TRUE(window->order().isEmpty());
  EXPECT_EQ(coupons(), couponsBefore + 1);

  proxy.resume();
  retryPendingSales();
  ASSERT_EQ(prompt.boxes.size(), 3u) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(prompt.boxes[2].text, "1 venda(s) com Cupom Fiscal impresso gravada(s) agora.");
  EXPECT_EQ(orders(), 1);
  // And the next order closes on the new connection.
  window->Edit1->clear();
  sell("789", "1");
  closeBy(4);
  EXPECT_EQ(orders(), 2);
  EXPECT_EQ(coupons(), couponsBefore + 2);
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
}

TEST_F(OrdersOverAProxy, ARowHeldElsewhereIsToldInPortugueseWithTheEnginesTextInTheLog) {
  key(window->DBLookupComboBox1, Qt::Key_Return);
  db::Attachment other = db::Attachment::connect(*database.server());
  db::Transaction holding(other);
  afterCoupon = [&] { holding.execute("update CAIXAOPCL set TOT_VENDAS = TOT_VENDAS where CODCAIXAOPCL = 11"); };
  closeTheFueling();
  ASSERT_EQ(prompt.boxes.size(), 2u) << boxTexts().join(" | ").toStdString();
  const QString box = prompt.boxes[1].text;
  EXPECT_TRUE(box.contains("O registro está sendo alterado por outro usuário.")) << box.toStdString();
  EXPECT_FALSE(box.contains("deadlock") || box.contains("update conflicts")) << box.toStdString();
  EXPECT_TRUE(auditLog().contains("update conflicts with concurrent update")) << auditLog().toStdString();
  EXPECT_EQ(orders(), 0);
  holding.rollback();
  retryPendingSales();
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(prompt.boxes.back().text, "1 venda(s) com Cupom Fiscal impresso gravada(s) agora.");
  other.close();
}

// The island's main window over the same screen, the sale window made with
// what it hands Vendas: its "Cancela Último Cupom", from the sale window's
// context menu or from the printer menu, while a printed sale waits to be
// booked.
class CancelOverAProxy : public OrdersOverAProxy {
 protected:
  void SetUp() override {
    OrdersOverAProxy::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    config().writeInteger("ECF", "CodPDV", 3);
    main = startIsland();
    SaleContext context = main->saleContext();
    context.pause = [](int) {};
    window = std::make_unique<TVendaFrm>(std::move(context), main.get());
    window->show();
    QApplication::setActiveWindow(window.get());
  }
  // The main window as the start-up shows it, on this fixture's printer library.
  std::unique_ptr<TPrincipalFrm> startIsland() {
    auto island = std::make_unique<TPrincipalFrm>(dm, [this](const PrinterSettings& settings) {
      return std::make_unique<PrinterDispatcher>(settings, printerLibrary);
    });
    island->setEnabled(true);
    island->show();
    return island;
  }
  void TearDown() override {
    window.reset();
    main.reset();
    OrdersOverAProxy::TearDown();
  }

  // A right click on the sale window, and its menu's "C&ancela Último Cupom" by its key.
  void cancelFromTheSaleWindow() {
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !chosen) {
        chosen = true;
        QTest::keyClick(menu, Qt::Key_A);
      }
    });
    poll.start(10);
    const QPoint at(5, window->height() - 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
    QApplication::sendEvent(window.get(), &click);
    poll.stop();
    EXPECT_TRUE(chosen);
  }
  bool lastCouponStands(int coo) {
    const auto memory = ecf::bemafi::printer().memory().value();
    return memory.lastCoupon && memory.lastCoupon->coo == coo && memory.coo == coo;
  }

  std::unique_ptr<TPrincipalFrm> main;
};

const QString kCancelAsked = "Tem certeza que deseja cancelar o último cupom fiscal?";
const QString kCancelled = "Último Cupom Fiscal Cancelado com sucesso!";
const QString kCancelRefused =
    "O último Cupom Fiscal não foi cancelado: não foi possível verificar se ele é de uma venda ainda não "
    "gravada.\r";

TEST_F(CancelOverAProxy, ThePendingSalesCouponIsCancelledOnlyOnceItsSaleIsMarkedNeverToBeBooked) {
  const int couponsBefore = coupons();
  key(window->DBLookupComboBox1, Qt::Key_Return);

  // 1. The server away since the coupon printed: the cancel is refused, and
  // the sale booked with its coupon when the server answers.
  afterCoupon = [&] {
    proxy.stall();
    proxy.cut();
  };
  closeTheFueling();
  ASSERT_EQ(prompt.boxes.size(), 2u) << boxTexts().join(" | ").toStdString();
  ASSERT_TRUE(prompt.boxes[1].text.startsWith("O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado"));
  const int pendingCoupon = coupons();
  prompt.answers = {Answer::Yes};
  cancelFromTheSaleWindow();
  ASSERT_EQ(prompt.boxes.size(), 4u) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(prompt.boxes[2].text, kCancelAsked);
  EXPECT_EQ(prompt.boxes[3].text, kCancelRefused +
                                      "A conexão com a Base de Dados foi perdida.\nVerifique a rede e o servidor de "
                                      "banco de dados; o programa volta a se conectar sozinho.");
  EXPECT_TRUE(lastCouponStands(pendingCoupon)) << "nothing sent to the printer";
  proxy.resume();
  retryPendingSales();
  EXPECT_EQ(prompt.boxes.back().text, "1 venda(s) com Cupom Fiscal impresso gravada(s) agora.");
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(lastCouponStands(pendingCoupon));

  // 2. The booking refused while the server answers (a row held elsewhere):
  // the cancel marks the sale first, and the settlement releases it.
  newFueling();
  db::Attachment other = db::Attachment::connect(*database.server());
  db::Transaction holding(other);
  afterCoupon = [&] { holding.execute("update CAIXAOPCL set TOT_VENDAS = TOT_VENDAS where CODCAIXAOPCL = 11"); };
  closeTheFueling();
  ASSERT_TRUE(prompt.boxes.back().text.startsWith("O Cupom Fiscal foi impresso, mas o pedido ainda não foi gravado"));
  const int cancelledCoupon = coupons();
  prompt.boxes.clear();
  prompt.answers = {Answer::Yes};
  cancelFromTheSaleWindow();
  EXPECT_EQ(boxTexts().mid(0, 2), (QStringList{kCancelAsked, kCancelled}));
  EXPECT_EQ(coupons(), cancelledCoupon + 1) << "the cancellation's receipt";
  EXPECT_FALSE(ecf::bemafi::printer().memory().value().lastCoupon.has_value());
  holding.rollback();
  other.close();
  window->setPendingRetryInterval(10ms);  // its retry may have come already
  ASSERT_TRUE(vexo::testing::waitFor([&] { return prompt.boxes.size() >= 3; }, 60s));
  EXPECT_EQ(boxTexts().mid(2), QStringList{"1 venda(s) sem Cupom Fiscal impresso liberada(s)."});
  EXPECT_EQ(orders(), 1) << "no order for the cancelled coupon";
  EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 1) << "the fueling waits to be sold again";

  // The fueling sold again, on a coupon of its own.
  closeTheFueling();
  EXPECT_EQ(orders(), 2);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
  EXPECT_EQ(coupons(), couponsBefore + 4);  // three sales' coupons and one cancellation
  EXPECT_EQ(money("select VALOR_TOTALNF from PEDIDOS where COD_PEDIDOS = (select max(COD_PEDIDOS) from PEDIDOS)"),
            lastCouponTotal());
}

// "Cancela Último Cupom" from the printer menu after a booked sale of a
// fueling, a shop product and a serial unit: once the printer has
// cancelled the coupon the sale leaves the books (orders, items, the web
// monitor's daily summary, the cash session), the stock and the serial
// unit come back and the fueling waits to be sold again. With the database
// away the cancel is refused and nothing is sent.
TEST_F(CancelOverAProxy, CancellingTheLastCouponOfABookedSaleUndoesItsBooking) {
  sql("insert into PRODUTOS (COD_PRODUTOS, REFERENCIA, NOME, EST_ATUAL, PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, "
      "APR_UND) values (20, 'RAD', 'Radio automotivo', 3, 199.00, 0, 1, 'UN')");
  sql("insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE, COD_PRODUTOS, PRC_CUSTO, DATA_COMPRA, "
      "FIM_GARANTIA_FABRICANTE, COD_NF_ENTRADA) values (31, 'SN-0001', 20, 120, '2026-01-10', '2027-01-10', 5)");
  dm.IBTransaction1().commitRetaining();
  key(window->DBLookupComboBox1, Qt::Key_Return);
  withPicker<TVendaBicoEnc_TempListFrm>(Qt::Key_F7, [&](TVendaBicoEnc_TempListFrm& p) { key(p.Edit2, Qt::Key_F1); });
  sell("789", "2");
  sell("SN-0001", "");
  ASSERT_EQ(window->order().rowCount(), 3);
  pay(1);
  key(window->DBComboBox1, Qt::Key_Return);
  payInCash("400", "99.32");  // 49,88 + 2 x 25,90 + 199,00 = 300,68
  ASSERT_EQ(orders(), 1) << boxTexts().join(" | ").toStdString();
  const int coupon = coupons();
  const auto fueling = [&] {
    return scalar("select LITROS || ' ' || PRECO || ' ' || DINHEIRO || ' ' || COD_FRENTISTA from BICOENC_TEMP")
        .toString();
  };
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10"), dec("48"));
  EXPECT_EQ(scalar("select count(*) from PRODUTOS_NSERIE").toInt(), 0);
  EXPECT_EQ(money("select EMDINHEIRO from CAIXAOPCL where CODCAIXAOPCL = 11"), dec("300.68"));
  EXPECT_EQ(money("select coalesce(sum(SUBTOTAL), 0) from RESUMO_PEDIDOS_ITENS"), dec("300.68"));

  // 1. The database away: refused before anything reaches the printer.
  proxy.stall();
  proxy.cut();
  prompt.boxes.clear();
  prompt.answers = {Answer::Yes};
  main->menuAction("CancelaltimoCupom1")->trigger();
  ASSERT_EQ(prompt.boxes.size(), 2u) << boxTexts().join(" | ").toStdString();
  EXPECT_TRUE(prompt.boxes[1].text.startsWith(kCancelRefused)) << prompt.boxes[1].text.toStdString();
  EXPECT_TRUE(lastCouponStands(coupon)) << "nothing sent to the printer";
  proxy.resume();
  ASSERT_TRUE(vexo::testing::waitFor([&] {  // until the link has its new connection
    try {
      dm.runLinked([](const db::Attachment&, bool) {});
      return true;
    } catch (const db::LinkDown&) {
      return false;
    }
  }));

  // 2. The database there: cancelled, and the booking undone.
  prompt.boxes.clear();
  prompt.answers = {Answer::Yes};
  const int order = scalar("select max(COD_PEDIDOS) from PEDIDOS").toInt();
  main->menuAction("CancelaltimoCupom1")->trigger();
  EXPECT_EQ(boxTexts(), (QStringList{kCancelAsked, kCancelled,
                                     QString("A venda do cupom cancelado (pedido %1, R$ 300,68) foi desfeita: ela "
                                             "saiu do caixa, o estoque e os números de série voltaram e os seus "
                                             "abastecimentos aguardam venda.")
                                         .arg(order)}));
  EXPECT_FALSE(lastCouponStands(coupon));
  EXPECT_EQ(orders(), 0);
  EXPECT_EQ(scalar("select count(*) from PEDIDOS_ITENS").toInt(), 0);
  EXPECT_EQ(scalar("select count(*) from ILHA_CUPOM").toInt(), 0);
  EXPECT_EQ(money("select coalesce(sum(SUBTOTAL), 0) from RESUMO_PEDIDOS_ITENS"), dec("0"));
  for (const char* column : {"TOT_VENDAS", "EMCAIXAFECHAMENTO", "EMDINHEIRO", "EMCARTAO", "TOT_DESCONTOS"})
    EXPECT_EQ(money(QString("select %1 from CAIXAOPCL where CODCAIXAOPCL = 11").arg(column)), dec("0")) << column;
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10"), dec("50"));
  EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 20"), dec("3")) << "a serial product's stock";
  EXPECT_EQ(scalar("select COD_PRODUTOS_NSERIE || ' ' || PRC_CUSTO || ' ' || COD_NF_ENTRADA from PRODUTOS_NSERIE "
                   "where NUM_SERIE = 'SN-0001'")
                .toString(),
            "31 120.0000 5");
  EXPECT_EQ(fueling(), "12.500 3.990 49.880 2") << "the fueling waits again, as the pump left it";

  // 3. Sold again, each on a coupon of its own.
  closeTheFueling();
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(scalar("select count(*) from BICOENC_TEMP").toInt(), 0);
  sell("SN-0001", "");
  closeBy(3);
  EXPECT_EQ(orders(), 2);
  EXPECT_EQ(scalar("select count(*) from PRODUTOS_NSERIE").toInt(), 0);
  EXPECT_EQ(money("select TOT_VENDAS from CAIXAOPCL where CODCAIXAOPCL = 11"), dec("248.88"));  // 49,88 + 199,00
}

// A sale a crash left between its coupon and its booking, found by the
// printer menu's cancel before any settlement; the next start's settlement
// then books it or releases it.
TEST_F(CancelOverAProxy, ThePrinterMenusCancelAgainstASaleLeftByACrash) {
  struct Case {
    const char* name;
    bool reserved;               // a reservation expects the coupon
    const char* couponCommands;  // sent: A AbreCupom, V VendeItem, F FechaCupom
    const char* faultKey;        // set on the printer before the cancel
    const char* faultValue;
    bool cancelled;  // the printer cancelled the coupon
    bool refused;    // the cancel was refused before anything was sent
    int booked;      // orders the settlement booked
  };
  const Case cases[] = {
      {"printed, not booked", true, "AVF", "", "", true, false, 0},
      {"left open", true, "AV", "", "", true, false, 0},
      {"the printer refuses to cancel", true, "AVF", "Recusar", "CancelaCupom", false, false, 1},
      {"the printer off", true, "AVF", "Desligada", "1", false, true, 1},
      {"no sale waits (as before)", false, "AVF", "", "", true, false, 0},
  };
  SaleOrder order;
  order.addProduct(*SaleCatalog(dm.IBTransaction1(), "T01").productByReference("789"), dec("2"));
  const std::map<char, std::function<int()>> commands{
      {'A', [] { return Bematech_FI_AbreCupom(""); }},
      {'V', [] { return Bematech_FI_VendeItem("789", "Oleo", "T01", "F", "0020000", 3, "25900", "$", "0000"); }},
      {'F', [] { return Bematech_FI_FechaCupom("Cartao", "D", "$", "0000", "5180", ""); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int coupon = coupons() + 1, ordersBefore = orders();
    if (c.reserved)
      SaleBooking(dm.IBDatabase1(), {&order, 1, 3, "Venda Avulso.", 3})
          .reserve(kBematechFi2, coupon, ecf::bemafi::printer().memory().value().serialNumber);
    for (const char* command = c.couponCommands; *command; ++command) ASSERT_EQ(commands.at(*command)(), 1);
    if (*c.faultKey) ecf::bemafi::printer().faults().set(c.faultKey, c.faultValue);

    prompt.boxes.clear();
    prompt.answers = {Answer::Yes};
    main->menuAction("CancelaltimoCupom1")->trigger();
    ASSERT_FALSE(prompt.boxes.empty());
    EXPECT_EQ(prompt.boxes.front().text, kCancelAsked);
    EXPECT_EQ(prompt.boxes.back().text == kCancelled, c.cancelled) << boxTexts().join(" | ").toStdString();
    if (c.refused) {
      EXPECT_EQ(boxTexts(), (QStringList{kCancelAsked, kCancelRefused + "O ECF não responde.\rVerifique se a "
                                                                        "impressora está ligada e conectada e tente "
                                                                        "novamente."}));
    }
    ecf::bemafi::printer().faults().clear();
    EXPECT_EQ(lastCouponStands(coupon), !c.cancelled);

    const auto restart = startIsland();  // its settlement
    EXPECT_EQ(orders(), ordersBefore + c.booked);
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(lastCouponStands(coupon), !c.cancelled);
  }
}

// A sale reserved and never printed (its connection cut as the reservation
// committed, say) expects the printer's next number; a reading or a
// reduction from the printer menu would take it, and the next settlement
// would then book the sale for that document. The menu settles first.
TEST_F(CancelOverAProxy, AReadingOrAReductionNeverTakesTheNumberOfASaleLeftUnprinted) {
  SaleOrder order;
  order.addProduct(*SaleCatalog(dm.IBTransaction1(), "T01").productByReference("789"), dec("2"));
  for (const char* item : {"LeituraX1", "IniciodeDia", "ReduoZ1"}) {  // the reduction closes the day: last
    SCOPED_TRACE(item);
    const int number = coupons() + 1, ordersBefore = orders();
    SaleBooking(dm.IBDatabase1(), {&order, 1, 3, "Venda Avulso.", 3})
        .reserve(kBematechFi2, number, ecf::bemafi::printer().memory().value().serialNumber);
    prompt.boxes.clear();
    prompt.answers = {Answer::Yes};  // "Executar Redução Z ?"
    main->menuAction(item)->trigger();
    EXPECT_EQ(coupons(), number) << "the document took the number";
    EXPECT_TRUE(boxTexts().contains("1 venda(s) sem Cupom Fiscal impresso liberada(s)."))
        << boxTexts().join(" | ").toStdString();
    const auto restart = startIsland();  // its settlement
    EXPECT_EQ(orders(), ordersBefore);
    EXPECT_EQ(scalar("select count(*) from ILHA_RESERVA").toInt(), 0);
    EXPECT_EQ(money("select EST_ATUAL from PRODUTOS where COD_PRODUTOS = 10"), dec("50"));
  }
}

}  // namespace
