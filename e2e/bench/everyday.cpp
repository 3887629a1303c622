/*
 * Fills a station database with a synthetic history and then drives the programs' everyday
 * operations over it. fillStation turns off the two summary triggers, writes the registrations,
 * cash sessions and inventories, and has four threads write the movement by months. It then turns
 * the triggers back on, fills the summaries once from the rows and compacts them.
 * everydayOperations runs the back office, the forecourt recorder, the island sale, the web
 * monitor and a SINTEGRA month in that order, passing each operation to the caller's visit with a
 * label. Every operation asks for kToday, the last day the fill writes.
 */
#include "e2e/bench/everyday.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "db/index_statistics.h"
#include "db/summaries.h"
#include "ilha/sale/sale_booking.h"
#include "ilha/sale/island_data_module.h"
#include "ilha/sale/sale_catalog.h"
#include "ilha/sale/venda_frm.h"
#include "mirante/fuelings_page.h"
#include "mirante/sales_page.h"
#include "mirante/user_session.h"
#include "monitoria/forecourt/bicoenc_recorder.h"
#include "retaguarda/core/back_office_datasets.h"
#include "retaguarda/core/child_catalog.h"
#include "retaguarda/core/listing/listing_window.h"
#include "retaguarda/core/principal_frm.h"
#include "retaguarda/core/registration/registration_windows.h"
#include "retaguarda/fiscal/fiscal_windows.h"
#include "retaguarda/fiscal/inventory/inventario_cad.h"
#include "retaguarda/fiscal/invoices/outgoing/saida_nf_cad.h"
#include "retaguarda/fiscal/sintegra/sintegra_run.h"
#include "shared/data/data_module.h"
#include "shared/search/consulta_geral.h"
#include "shared/search/select_frm.h"

namespace vexo::everyday {

// The fixed day the filled history ends on; every listing, search and SINTEGRA month below asks
// for it, so fills and operations agree.
const QDate kToday(2026, 3, 1);

// A small fill for quick runs; the seven values go to the fields of Sizes in their declared order.
Sizes smallSizes() { return {20, 200, 40, 3, 500, 300, 12}; }

namespace {

// Four pumps of two nozzles give the eight nozzles ID_BICO 1 to 8; the three points of sale are
// the CODPDV values 1 to 3.
constexpr int kPumps = 4, kNozzlesPerPump = 2, kPdvs = 3;
// The island books as point of sale 3, whose last cash session fillSessions leaves open, so
// openCashSession finds one.
constexpr int kBookingPdv = 3;

// ---- The fill ----------------------------------------------------------------------------

void runBlock(db::Attachment& station, const QString& declarations, const QString& body) {
  // Each block runs and commits in a transaction of its own, so the fill is committed one block at
  // a time.
  db::Transaction t(station);
  t.executeDdl("execute block as\n" + declarations + "\nbegin\n" + body + "\nend");
  t.commit();
}

// Registrations, the same on both stations: products (four fuels first),
// customers, the forecourt, attendants, the informant of the SINTEGRA file.
void fillRegistrations(db::Attachment& station, const Sizes& s) {
  // Products P1 to P4 are the fuels: they alone get ID_PRODUTOS 1 to 4, TIPO_PRODUTO 1 and unit L.
  // The rest get a null ID_PRODUTOS and a price of 7 + n mod 13, so P10 costs 17.
  runBlock(station, "declare n integer = 1;",
           QString("while (n <= %1) do begin\n"
                   "  insert into PRODUTOS (REFERENCIA, NOME, ID_PRODUTOS, TIPO_PRODUTO, EST_ATUAL, PRC_CUSTO, "
                   "PRC_VENDA, EST_MIN, ENABLE_NUMSERIE, APR_UND, CL_FIS, S_TRIB, ALIQUOTA_ICMS, ALIQUOTA_IPI, "
                   "REDUCAO_BASE_ICMS, BASE_ICMS_SUBST) values ('P' || :n, iif(:n <= 4, decode(:n, 1, "
                   "'GASOLINA COMUM', 2, 'GASOLINA ADITIVADA', 3, 'ETANOL', 'DIESEL S10'), 'PRODUTO ' || :n), "
                   "iif(:n <= 4, :n, null), iif(:n <= 4, 1, 0), 1000000, 4.5, 7 + mod(:n, 13), 0, 0, "
                   "iif(:n <= 4, 'L', 'UN'), '27101932', '000', 17, 0, 0, 0);\n"
                   "  n = n + 1;\nend")
               .arg(s.products));
  // Every tenth customer gets type 'F' and the others 'C'; with 200 customers, 20 are 'F'.
  runBlock(station, "declare n integer = 1;",
           QString("while (n <= %1) do begin\n"
                   "  insert into CADASTRO (NOME, TIPO) values ('CLIENTE ' || :n, iif(mod(:n, 10) = 0, 'F', 'C'));\n"
                   "  n = n + 1;\nend")
               .arg(s.customers));
  // Tank n holds the product with ID_PRODUTOS n. Nozzle j of pump n gets ID_BICO j + (n - 1) * 2,
  // and its product and tank are ((n + j - 2) mod 4) + 1, so pump 2, nozzle 1 is ID_BICO 3 and
  // pours product 2 from tank 2. fillDays computes the same mapping for its fuelings.
  runBlock(station, "declare n integer = 1; declare b integer; declare j integer;",
           QString("while (n <= 3) do begin\n"
                   "  insert into FRENTISTA (ID_FRENTISTA, NOME) values (:n, 'FRENTISTA ' || :n);\n"
                   "  n = n + 1;\nend\n"
                   "n = 1;\n"
                   "while (n <= 4) do begin\n"
                   "  insert into TANQUE (ID_TANQUE, LITROS, LITROS_ATUAL, COD_PRODUTOS) values (:n, 30000, 20000, "
                   "(select COD_PRODUTOS from PRODUTOS where ID_PRODUTOS = :n));\n"
                   "  n = n + 1;\nend\n"
                   "n = 1;\n"
                   "while (n <= %1) do begin\n"
                   "  insert into BOMBA (ID_BOMBA, QNT_BICO, AUTO_AUTORIZA) values (:n, %2, 1) "
                   "returning COD_BOMBA into :b;\n"
                   "  j = 1;\n"
                   "  while (j <= %2) do begin\n"
                   "    insert into BICO (COD_BOMBA, ID_BICO, COD_PRODUTOS, COD_TANQUE, COD_FRENTISTA) values (:b, "
                   ":j + (:n - 1) * %2, (select COD_PRODUTOS from PRODUTOS where ID_PRODUTOS = mod(:n + :j - 2, 4) "
                   "+ 1), (select COD_TANQUE from TANQUE where ID_TANQUE = mod(:n + :j - 2, 4) + 1), -1);\n"
                   "    j = j + 1;\n  end\n"
                   "  n = n + 1;\nend")
               .arg(kPumps)
               .arg(kNozzlesPerPump));
  // The one informant row the SINTEGRA file reads its header from.
  db::Transaction t(station);
  t.execute(
      "insert into SINTEGRA_INFO (CGC, INSC_EST, NOME_CONTRIBUINTE, MUNICIPIO, UF, FAX, LOGRADOURO, NRO, BAIRRO, "
      "CEP, NOME_CONTATO, TELEFONE, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values "
      "('12345678000195', '110042490114', 'POSTO VEXO LTDA', 'SAO PAULO', 'SP', '1133334444', 'AV PAULISTA', 1000, "
      "'BELA VISTA', '01310100', 'MARIA', '1133334444', 1, 1, 1)");
  t.commit();
}

// One inventory a year of the history with an item per product, and the
// day's own, empty: the inventory window shows it first.
void fillInventories(db::Attachment& station, int days) {
  // Writes days / 365 yearly inventories, the y-th dated y + 1 years before kToday, each with an
  // item for every product with COD_PRODUTOS > 0. Then comes the day's own, empty inventory. With
  // 400 days there is one yearly inventory; with fewer than 365 there is none.
  runBlock(station, "declare y integer = 0; declare k integer; declare d timestamp;",
           QString("while (y < %1) do begin\n"
                   "  d = dateadd(-:y - 1 year to timestamp '%2');\n"
                   "  insert into INVENTARIO (DATAHORA, OBS) values (:d, 'INVENTARIO ANUAL') "
                   "returning COD_INVENTARIO into :k;\n"
                   "  insert into INVENTARIO_ITENS (COD_INVENTARIO, COD_PRODUTOS, PRODUTO, COD_POSSE, QUANTIDADE, "
                   "VALOR_PRODUTO, VALOR_UNITARIO, UF_POSSUIDOR, CNPJ_POSSUIDOR, IE_EST_POSSUIDOR, DATAHORA) "
                   "select :k, REFERENCIA, NOME, 1, EST_ATUAL, PRC_CUSTO * EST_ATUAL, PRC_CUSTO, 'SP', "
                   "'00000000000000', '', :d from PRODUTOS where COD_PRODUTOS > 0;\n"
                   "  y = y + 1;\nend\n"
                   "insert into INVENTARIO (DATAHORA, OBS) values (timestamp '%2', 'INVENTARIO DO DIA');")
               .arg(days / 365)
               .arg(kToday.toString(u"yyyy-MM-dd")));
}

// The cash sessions: the last one of each point of sale is open.
void fillSessions(db::Attachment& station, int sessions) {
  // Sessions go to points of sale 1, 2, 3 in turn, and only the last kPdvs rows get STATE 1. With
  // 500 sessions, rows 498, 499 and 500 are open, for points of sale 3, 1 and 2, so each point of
  // sale has one open session whenever there are at least three.
  runBlock(station, "declare n integer = 1;",
           QString("while (n <= %1) do begin\n"
                   "  insert into CAIXAOPCL (CODPDV, STATE) values (mod(:n - 1, %2) + 1, iif(:n > %1 - %2, 1, 0));\n"
                   "  n = n + 1;\nend")
               .arg(sessions)
               .arg(kPdvs));
}

// The movement of `days` days from `first`: fuelings between 06:00 and
// 22:00 over every nozzle, with closing totals that grow, island coupons of
// two or three items, outgoing notes of two items leaving the same day,
// incoming notes of one item (a third as many), one Z reduction a day.
void fillDays(db::Attachment& station, const Sizes& s, const QDate& first, int days) {
  // Day d of the block is day0 + d. The counters below (closing totals, note numbers, Z counters)
  // are computed from d and so count from the block's own first day.
  const QString day0 = first.toString(u"yyyy-MM-dd");
  // Fueling i goes to pump (i mod 4) + 1 and nozzle index ((i / 4) mod 2) + 1, with the product
  // fillRegistrations gave that nozzle. It is timed 06:00 plus i/perDay of 16 hours and holds 5 +
  // ((i * 7919) mod 50000) / 1000 litres, so i = 1 gives 12.919. Coupons (from 07:00), outgoing
  // notes (from 09:00) and (notesPerDay + 2) / 3 incoming notes (from 10:00) use product codes
  // from 5 up to the product count, never a fuel. Incoming suppliers are multiples of ten, up to
  // the customer count.
  runBlock(station,
           "declare d integer = 0; declare i integer; declare p integer; declare b integer; declare f integer;\n"
           "declare moment timestamp; declare l numeric(18,3); declare pr numeric(18,3); declare k integer;\n"
           "declare c integer; declare j integer;",
           QString("while (d < %2) do begin\n"
                   "  i = 0;\n"
                   "  while (i < %3) do begin\n"
                   "    p = mod(i, %8) + 1; b = mod(i / %8, %9) + 1; f = mod(p + b - 2, 4) + 1;\n"
                   "    moment = dateadd(6 * 3600 + (i * 57600) / %3 second to timestamp '%1' + :d);\n"
                   "    l = 5 + mod(i * 7919, 50000) / 1000.0; pr = decode(f, 1, 5.890, 2, 6.190, 3, 3.990, 6.090);\n"
                   "    insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, "
                   "ENC_DINHEIRO, PRODUTOS_DESC, NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) "
                   "values (:b + (:p - 1) * %9, :p, mod(:i, 3) + 1, :f, (:d * %3 + :i) * 30.0, (:d * %3 + :i) * 150.0, "
                   "decode(:f, 1, 'GASOLINA COMUM', 2, 'GASOLINA ADITIVADA', 3, 'ETANOL', 'DIESEL S10'), 1, :l, "
                   "cast(:l * :pr as numeric(18,2)), :pr, :moment, :f, 'L');\n"
                   "    i = i + 1;\n  end\n"
                   "  i = 0;\n"
                   "  while (i < %4) do begin\n"
                   "    moment = dateadd(7 * 3600 + (i * 50400) / %4 second to timestamp '%1' + :d);\n"
                   "    c = mod(:d * %4 + :i, %6 - 4) + 5;\n"
                   "    insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, EMITENTE_NF, NUM_ITENS, DESCONTO, "
                   "VALOR_TOTALPRODUTO, VALOR_TOTALNF, COD_FORMA_PGT, FORMA_PGT, FIM_PED, COD_CAIXA_OP_CL, "
                   "NOME_DESTINATARIO, CODPDV, MODELO_NF, DATAHORA, DATAHORA_EMISSAO, SITUACAO_NF, IMP_OK, IMP_TIPO) "
                   "values (mod(:i, 3) + 1, -1, 'P', 2 + mod(:i, 2), 0, 30, 30, 1, '1 - Dinheiro', 1, 1, "
                   "'Venda Avulso.', mod(:i, %7) + 1, '2D', :moment, :moment, '0', 1, 'Cupom Fiscal') "
                   "returning COD_PEDIDOS into :k;\n"
                   "    j = 1;\n"
                   "    while (j <= 2 + mod(i, 2)) do begin\n"
                   "      insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, "
                   "PRC_VENDA, QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, ENABLED, DATAHORA, COD_GRUPOP, COD_SUBGRUPOP) "
                   "values (:k, :c, 'P' || :c, :j, 'PRODUTO ' || :c, 7 + mod(:c, 13), :j, (7 + mod(:c, 13)) * :j, 0, "
                   "1, :moment, 0, 0);\n"
                   "      c = mod(c + 97, %6 - 4) + 5; j = j + 1;\n    end\n"
                   "    i = i + 1;\n  end\n"
                   "  i = 0;\n"
                   "  while (i < %5) do begin\n"
                   "    moment = dateadd(9 * 3600 + (i * 28800) / %5 second to timestamp '%1' + :d);\n"
                   "    c = mod(:d * %5 + :i, %6 - 4) + 5;\n"
                   "    insert into PEDIDOS (COD_VEND, COD_CLI_DESTINATARIO, CNPJ_DESTINATARIO, IE_DESTINATARIO, "
                   "UF_DESTINATARIO, EMITENTE_NF, NUM_ITENS, VALOR_TOTALPRODUTO, VALOR_TOTALNF, BASE_ICMS, "
                   "VALOR_ICMS, COD_FORMA_PGT, FIM_PED, COD_CAIXA_OP_CL, MODELO_NF, NUM_NF, SERIE_NF, CFOP, "
                   "DATAHORA, DATAHORA_EMISSAO, DATAHORA_SAIDA, SITUACAO_NF, IMP_OK, NOME_DESTINATARIO) values (1, "
                   "mod(:d * %5 + :i, 1000) + 1, '11222333000181', '110042490114', 'SP', 'P', 2, 100, 100, 100, 17, "
                   "1, 1, 0, '1A', :d * %5 + :i + 1, '1', 5102, :moment, :moment, :moment, 'N', 1, 'CLIENTE') "
                   "returning COD_PEDIDOS into :k;\n"
                   "    insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, "
                   "PRC_VENDA, QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, ENABLED, DATAHORA, CL_FIS, S_TRIB, APR_UND, "
                   "BASE_ICMS, VALOR_ICMS, ALIQUOTA_ICMS, VALOR_IPI, BASE_ICMS_SUBST, ALIQUOTA_IPI, "
                   "REDUCAO_BASE_ICMS) values (:k, :c, 'P' || :c, 1, 'PRODUTO ' || :c, 50, 2, 100, 0, 1, :moment, "
                   "'27101932', '000', 'UN', 100, 17, 17, 0, 0, 0, 0);\n"
                   "    i = i + 1;\n  end\n"
                   "  i = 0;\n"
                   "  while (i < %10) do begin\n"
                   "    moment = dateadd(10 * 3600 + (i * 21600) / %10 second to timestamp '%1' + :d);\n"
                   "    c = mod(:d * %10 + :i, %6 - 4) + 5;\n"
                   "    insert into NF_ENTRADA (NUM_NF, SERIE_NF, MODELO_NF, EMITENTE_NF, NUM_ITENS, "
                   "COD_CLI_FORNECEDOR, DATAHORA_EMISSAO, DATAHORA_RECEBIMENTO, DATAHORA, VALOR_TOTALPRODUTO, "
                   "VALOR_TOTALNF, BASE_ICMS, VALOR_ICMS, CNPJ_FORNECEDOR, IE_FORNECEDOR, UF_FORNECEDOR, SITUACAO_NF, "
                   "CFOP, ENABLED, FISCAL, ICMS_SUBST_INT) values (:d * %10 + :i + 1, '1', '01', 'T', 1, "
                   "mod(:d * %10 + :i, %11) * 10 + 10, "
                   ":moment, :moment, :moment, 200, 200, 200, 34, '11222333000181', '110042490114', 'SP', 'N', 1102, "
                   "1, 1, 0) returning COD_NF_ENTRADA into :k;\n"
                   "    insert into NF_ENTRADA_ITENS (COD_NF_ENTRADA, COD_PRODUTOS, REF_PRODUTOS, NUM_ITEM, PRODUTO, "
                   "QUANTIDADE, PRC_CUSTO, VALOR_IPI, SUBTOTAL, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, CL_FIS, S_TRIB, "
                   "APR_UND, DATAHORA, ENABLED, ALIQUOTA_IPI, BASE_ICMS_SUBST, REDUCAO_BASE_ICMS) values (:k, :c, "
                   "'P' || :c, 1, 'PRODUTO ' || :c, 40, 5, 0, 200, 200, 17, 34, '27101932', '000', 'UN', :moment, 1, "
                   "0, 0, 0);\n"
                   "    i = i + 1;\n  end\n"
                   "  insert into SINTEGRA_R60 (DATA_EMISSAO, NRO_SERIE_EQP, NRO_ORDEM_EQP, MODELO_DOC, "
                   "NRO_CONTADOR_INICIO, NRO_CONTADOR_FIM, NRO_CONTADOR_Z, CONTADOR_REINICIO, VALOR_VENDA_BRUTA, "
                   "VALOR_TOTAL_GERAL, CANCELAMENTO, "
                   "DESCONTO, ISSQN, SUBSTITUICAO_TRIBUTARIA, ISENTO, NAO_INCIDENCIA, ALIQUOTA01, VALOR_TPARCIAL01) "
                   "values (timestamp '%1' + :d, 'BE0001', '001', '2D', :d * %4 + 1, :d * %4 + %4, :d + 1, 0, "
                   "%4 * 30, (:d + 1) * %4 * 30, 0, 0, 0, 0, 0, 0, 17, %4 * 30);\n"
                   "  d = d + 1;\nend")
               .arg(day0)
               .arg(days)
               .arg(s.fuelingsPerDay)
               .arg(s.ordersPerDay)
               .arg(s.notesPerDay)
               .arg(s.products)
               .arg(kPdvs)
               .arg(kPumps)
               .arg(kNozzlesPerPump)
               .arg((s.notesPerDay + 2) / 3)
               .arg(qMax(1, s.customers / 10)));
}

// While these two triggers are inactive, the bulk inserts leave the daily summaries alone;
// fillStation turns them back on and fills the summaries once from the rows.
void setTriggers(db::Attachment& station, bool active) {
  db::Transaction t(station);
  for (const char* trigger : {"AIUD_RESUMO_BICOENC", "AIUD_RESUMO_PEDIDOS_ITENS"})
    t.executeDdl(QStringLiteral("alter trigger %1 %2").arg(trigger, active ? "active" : "inactive"));
  t.commit();
}

// Days in blocks of a month, four connections at once.
void fillMovement(const db::ConnectionParams& login, const Sizes& s, int days) {
  // The first day is chosen so that the last one written is kToday; with days = 1 it is kToday
  // itself.
  const QDate first = kToday.addDays(1 - days);
  // With 400 days, the 14 blocks of 30 days are shared among min(4, 14) = 4 writers.
  constexpr int kWriters = 4, kBlock = 30;
  // Each writer takes the next block's first day from this shared counter, so no two writers take
  // the same block.
  std::atomic<int> next = 0;
  std::vector<std::thread> writers;
  for (int w = 0; w < qMin(kWriters, (days + kBlock - 1) / kBlock); ++w)
    writers.emplace_back([&] {
      // Each thread writes through an attachment of its own, opened with the same login.
      db::Attachment own = db::Attachment::connect(login);
      // Starts come out as 0, 30, 60 and so on; a start at or past days ends the writer. With 400
      // days the last block starts at 390 and writes min(30, 10) = 10 days.
      for (int start; (start = next.fetch_add(kBlock)) < days;)
        fillDays(own, s, first.addDays(start), qMin(kBlock, days - start));
      own.close();
    });
  for (auto& w : writers) w.join();
}

}  // namespace

// The triggers go off before any row is written and come back on only after every writer has
// joined. Only then does fillSummaries read the movement.
void fillStation(const db::ConnectionParams& login, const Sizes& s, int days) {
  db::Attachment station = db::Attachment::connect(login);
  setTriggers(station, false);
  fillRegistrations(station, s);
  // A one-day fill makes just one session per point of sale, each of them open.
  fillSessions(station, days == 1 ? kPdvs : s.sessions);
  fillInventories(station, days);
  fillMovement(login, s, days);
  setTriggers(station, true);
  db::fillSummaries(station);
  db::compactSummaries(station);  // the web monitor's merge
  station.close();
}

// Recomputes every index's statistics over a filled station, on an attachment of its own.
void restoreStatistics(const db::ConnectionParams& login) {
  db::Attachment station = db::Attachment::connect(login);
  db::recomputeIndexStatistics(station);
  station.close();
}

namespace {

// ---- The operations ----------------------------------------------------------------------

// The back office over one station: its main window, data module and
// search windows, offscreen.
class BackOffice {
 public:
  // The child catalog is cleared before the windows register, so a second BackOffice starts from
  // an empty catalog. The data module's command host and the search windows must be set before any
  // menu item is opened.
  explicit BackOffice(const db::ConnectionParams& login) {
    dm_.connectDatabase(login);
    retaguarda::clearChildCatalog();
    retaguarda::registerRegistrationWindows();
    fiscal::registerFiscalWindows();
    principal_ = std::make_unique<retaguarda::TPrincipalFrm>(dm_);
    dm_.setCommandHost(principal_.get());
    search_ = std::make_unique<search::TConsultaGeralListFrm>(dm_);
    picker_ = std::make_unique<search::TSelectFrm>(dm_);
    principal_->setSearchWindows(search_.get(), picker_.get());
    principal_->setEnabled(true);
    principal_->show();
    QApplication::processEvents();
  }
  // Closes the subwindows while the main window still exists, then destroys it and empties the
  // catalog for the next instance.
  ~BackOffice() {
    closeAll();
    principal_.reset();
    retaguarda::clearChildCatalog();
  }

  // Opens a menu item's window, drawn.
  QWidget* open(const QString& menuItem) {
    // AddAChild returns the opened window through the pointer; it stays null if none opened.
    QWidget* window = nullptr;
    principal_->AddAChild(menuItem, &window);
    // Processing the queued events lets the window lay out and draw before open returns.
    QApplication::processEvents();
    return window;
  }
  void closeAll() {
    // Closing all subwindows here also deletes them at once through the DeferredDelete events, so
    // window pointers taken before a closeAll are not used afterwards.
    principal_->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  retaguarda::listing::ListingWindow* listing(const QString& menuItem) {
    return qobject_cast<retaguarda::listing::ListingWindow*>(open(menuItem));
  }
  // A listing's Gerar over a period, drawn.
  void list(retaguarda::listing::ListingWindow* window, const QDate& from, const QDate& to) {
    // DateEdit1 and DateEdit2 are the period's first and last day, in the dd/MM/yyyy form the
    // filter fields take.
    window->filterEdit("DateEdit1")->setText(from.toString(u"dd/MM/yyyy"));
    window->filterEdit("DateEdit2")->setText(to.toString(u"dd/MM/yyyy"));
    click(data::Command::Gerar);
  }
  void click(data::Command command) {
    principal_->clickCommand(command);
    QApplication::processEvents();
  }

 private:
  data::TDM1 dm_{retaguarda::backOfficeDataModule()};
  std::unique_ptr<retaguarda::TPrincipalFrm> principal_;
  std::unique_ptr<search::TConsultaGeralListFrm> search_;
  std::unique_ptr<search::TSelectFrm> picker_;
};

// Runs Open, which shows a modal window; once the window has shown, Answer
// is done to it and the window is drawn and closed.
void throughModal(const std::function<void()>& open, const std::function<void(QDialog&)>& answer = {}) {
  // Reports whether the watch found a modal window while open ran.
  bool shown = false;
  QTimer watch;  // looks for the window at every turn of its event loop
  // With a zero interval the timer fires on every turn of the modal's own nested event loop, so it
  // sees the window once it is up.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!modal || !modal->isVisible()) return;
    watch.stop();
    shown = true;
    if (answer) answer(*modal);
    modal->repaint();
    // Rejecting the dialog ends its event loop, which lets open return.
    modal->reject();
  });
  watch.start();
  open();
  // If open returned without a modal window showing, the operation counts as failed.
  if (!shown) throw std::runtime_error("no window came up");
}

// Each window is prepared outside its visit, so a visit covers only the step it names, such as
// Gerar over a period or a picker's modal.
void backOffice(const db::ConnectionParams& login, const Visit& visit) {
  BackOffice office(login);
  const QDate lastOfMonth = kToday.addMonths(1).addDays(-1);
  // The closeAll inside the visit makes every run open the window anew instead of finding it
  // already open.
  visit("opening the closing-readings listing", [&] {
    office.closeAll();
    office.listing("ListagemdeEncerrantes1");
  });
  auto* readings = office.listing("ListagemdeEncerrantes1");
  visit("the closing readings of a day", [&] { office.list(readings, kToday, kToday); });
  office.closeAll();
  auto* sales = office.listing("ListagemdeVendas1");
  visit("the sales listing of a day", [&] { office.list(sales, kToday, kToday); });
  visit("the sales listing of a month", [&] { office.list(sales, kToday, lastOfMonth); });
  office.closeAll();
  visit("opening the outgoing-note window", [&] {
    office.closeAll();
    office.open("SaidaNotaMnu");
  });
  office.closeAll();
  auto* note = qobject_cast<fiscal::TSaidaNFCadFrm*>(office.open("SaidaNotaMnu"));
  // A new note is being edited when the customer and product pickers open, as when a user fills
  // one in.
  office.click(data::Command::New);
  visit("the outgoing note's customer picker", [&] { throughModal([&] { note->chooseCustomer('C'); }); });
  visit("the outgoing note's product picker", [&] { throughModal([&] { note->chooseProduct(); }); });
  // The unsaved note is dropped before the window closes.
  office.click(data::Command::Cancelar);
  office.closeAll();
  auto* notes = office.listing("ListSaidaNotaMnu");
  visit("the outgoing notes of a day", [&] { office.list(notes, kToday, kToday); });
  // The second radio button of the filter group switches the listing to the exit date.
  notes->filterControl("RadioGroup1")->findChildren<QRadioButton*>()[1]->setChecked(true);  // "Data de Saída"
  visit("the outgoing notes of a day by exit date", [&] { office.list(notes, kToday, kToday); });
  office.closeAll();
  auto* incoming = office.listing("ListEntradaNotaMnu");
  visit("the incoming notes of a day", [&] { office.list(incoming, kToday, kToday); });
  visit("the incoming notes' supplier picker", [&] { throughModal([&] { incoming->pickFilter("Edit1", 'C'); }); });
  office.closeAll();
  visit("opening the Z reduction window", [&] {
    office.closeAll();
    office.open("CadReducaoZMnu");
  });
  office.closeAll();
  auto* inventory = qobject_cast<fiscal::TInventarioCadFrm*>(office.open("CadInventarioMnu"));
  // Gerar fills the day's inventory, the one the window shows first.
  visit("the inventory's generation", [&] { inventory->Gerar(); });
  {  // the preview is of one generation
    // Deletes the items earlier Gerar calls added to the shown inventory, then generates it once
    // more, so the preview prints one generation.
    db::Attachment station = db::Attachment::connect(login);
    db::Transaction t(station);
    t.execute("delete from INVENTARIO_ITENS where COD_INVENTARIO = :K", {{"K", inventory->mainDataset()->keyValue()}});
    t.commit();
    station.close();
    inventory->Gerar();
  }
  // The preview comes up as a modal window, which throughModal draws and closes.
  visit("the inventory's preview", [&] { throughModal([&] { inventory->Imprimir(); }); });
  office.closeAll();
  office.open("CadCliMnu");
  visit("the registrations' search of a customer", [&] {
    // The search opens as a modal: it is given a customer's name and runs, and throughModal then
    // closes it.
    throughModal([&] { office.click(data::Command::Consulta); },
                 [](QDialog& window) {
                   auto& search = static_cast<search::TConsultaGeralListFrm&>(window);
                   search.Edit1->setText("CLIENTE 12");
                   search.BitBtn2Click();
                 });
  });
  office.closeAll();
}

void forecourt(const db::ConnectionParams& login, const Visit& visit) {
  // The recorder works over an attachment of its own.
  monitoria::BicoencRecorder recorder(db::Attachment::connect(login));
  // The closing totals start high and grow by 20000 millilitres each visit, so each recorded
  // fueling has larger totals than the last; the money total is six times the volume total.
  std::int64_t total = 1'000'000'000;
  visit("recording one fueling", [&] {
    monitoria::Fueling f;
    f.pump = 1, f.nozzle = 1, f.attendant = 1, f.product = 1, f.productCode = 1;
    f.productName = "GASOLINA COMUM", f.unit = "L", f.tank = 1;
    f.millilitres = 20000, f.cents = 11780, f.price = 5890;
    f.volumeTotal = (total += 20000), f.moneyTotal = total * 6;
    recorder.record({f}, true);  // read again: the nozzle's last record is looked up
  });
}

void island(const db::ConnectionParams& login, int runs, const Visit& visit) {
  db::Attachment station = db::Attachment::connect(login);
  {
    db::Transaction t(station);
    // Writes one waiting fueling per run, so each booking visit has one of its own to use.
    t.executeDdl(QString("execute block as declare i integer = 0; begin while (i < %1) do begin "
                         "insert into BICOENC_TEMP (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
                         "NIVEL_PRECO, LITROS, PRECO, DINHEIRO) values (1, 1, 1, 1, 'GASOLINA COMUM', 1, 10, 5.89, "
                         "58.9); i = i + 1; end end")
                     .arg(runs));
    t.commit();
  }
  std::vector<ilha::WaitingFueling> fuelings;
  ilha::SaleProduct shop;
  {
    db::Transaction read(station);
    ilha::SaleCatalog catalog(read, "T01");
    // Product P10 exists only when the fill made at least ten products; the looked-up result is
    // dereferenced without a check.
    shop = *catalog.productByReference("P10");
    // The waiting fuelings are read in key order, matching the order they were written in.
    for (const db::Row& r : read.select("select COD_BICOENC_TEMP from BICOENC_TEMP order by COD_BICOENC_TEMP")) {
      ilha::WaitingFueling f;
      f.code = r[0].toInt(), f.nozzle = 1, f.pump = 1, f.attendant = 1, f.fuel = 1, f.description = "GASOLINA COMUM";
      f.litres = *Decimal::parse("10"), f.price = *Decimal::parse("5.89"), f.amount = *Decimal::parse("58.90");
      fuelings.push_back(f);
    }
    read.commit();
  }
  {
    // The sale window has a data module of its own, connected with the same login, and both go
    // away at the end of this scope, before the next visits.
    data::TDM1 dm{ilha::islandDataModule()};
    dm.connectDatabase(login);
    ilha::SaleContext context;
    context.dm = &dm, context.codPdv = kBookingPdv, context.logoText = "POSTO VEXO";
    ilha::TVendaFrm sale(context);
    sale.show();
    QApplication::processEvents();
    auto press = [](QWidget* entry, Qt::Key key) {  // the keys the attendant presses
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QApplication::sendEvent(entry, &event);
    };
    // Return on the attendant combo begins the sale; F7 on Edit1 then opens the fueling picker as
    // a modal window.
    press(sale.DBLookupComboBox1, Qt::Key_Return);  // the attendant chosen: the sale begins
    visit("the island's fueling picker", [&] { throughModal([&] { press(sale.Edit1, Qt::Key_F7); }); });
  }
  visit("the island's cash-session lookup", [&] {
    db::Transaction t(station);
    // Point of sale 3 must have an open cash session, which fillSessions leaves it.
    if (!ilha::openCashSession(t, kBookingPdv)) throw std::runtime_error("no open cash session");
    t.commit();
  });
  // Each booking uses the next waiting fueling; fuelings.at throws once the visits outnumber runs.
  std::size_t next = 0;
  visit("the island's booking of a sale", [&] {
    ilha::SaleOrder order;
    order.addProduct(shop, *Decimal::parse("2"));
    order.addFueling(fuelings.at(next));
    ilha::SaleBooking booking(station, {&order, 1, 1, "Venda Avulso.", kBookingPdv});
    // The reservation's second number counts 1, 2, 3 and so on over the bookings.
    booking.reserve(1, int(++next));
    booking.book();
  });
  station.close();
}

// Both pages are searched over the month of kToday, from that day to the month's last day.
void webMonitor(const db::ConnectionParams& login, const Visit& visit) {
  mirante::TUserSession session("bench");
  session.dataModule().connect(login);
  // IWEdit1 and IWEdit2 are the period's first and last day, in dd/MM/yyyy.
  const mirante::FormFields month{{"IWEdit1", kToday.toString(u"dd/MM/yyyy")},
                                  {"IWEdit2", kToday.addMonths(1).addDays(-1).toString(u"dd/MM/yyyy")}};
  auto search = [&](mirante::TListPage& page) {
    const auto found = page.IWButton1Click(month, session);
    const mirante::TListPage::Outcome outcome = mirante::TListPage::run(*found, session.dataModule());
    // The data module is closed before the outcome is checked, so an alert that throws leaves it
    // closed.
    session.dataModule().close();
    // A search that ends in an alert counts as a failed operation.
    if (!outcome.alert.isEmpty()) throw std::runtime_error(outcome.alert.toStdString());
    outcome.shows();
    page.render(session);
  };
  mirante::TAbastecimentosListFrm fuelings("POSTO VEXO");
  visit("the web monitor's month of fuelings", [&] { search(fuelings); });
  mirante::TVendasListFrm sales("POSTO VEXO");
  visit("the web monitor's month of sales", [&] { search(sales); });
}

void sintegraMonth(const db::ConnectionParams& login, const Visit& visit) {
  // The SINTEGRA file is written into a temporary directory, removed with dir at the end.
  QTemporaryDir dir;
  visit("a SINTEGRA month", [&] {
    fiscal::SnapshotRows rows(login);
    // The month is kToday's, with no inventory; the run's log lines are dropped.
    fiscal::SintegraRun run(rows, {.month = kToday, .inventory = {}}, dir.filePath("sintegra.txt"),
                            [](const QString&, fiscal::LogColour) {});
    // Any outcome but Done counts as a failed operation.
    if (run.run() != fiscal::SintegraRun::Outcome::Done) throw std::runtime_error("the SINTEGRA file failed");
  });
}

}  // namespace

// The operations run in this order: back office, forecourt, island, web monitor, SINTEGRA. The
// island books against fuelings and sessions the fill made, so a station is filled before this is
// called.
void everydayOperations(const db::ConnectionParams& login, int runs, const Visit& visit) {
  backOffice(login, visit);
  forecourt(login, visit);
  island(login, runs, visit);
  webMonitor(login, visit);
  sintegraMonth(login, visit);
}

}  // namespace vexo::everyday
