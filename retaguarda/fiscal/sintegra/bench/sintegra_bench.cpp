// sintegra-bench: the SINTEGRA file of a month, timed per record type.
// Prints figures; asserts none.
//
//   sintegra-bench [--items N] [--out FILE]
//       fills a fresh station database (embedded) with a month of N items
//       (100,000 by default) in the proportions of a busy station: 45 % on
//       3,000 outgoing notes per 100,000, 15 % on 1,000 incoming ones, 40 %
//       on 8,000 island coupons (and as many coupons the month before), with
//       transport notes, a GNRE guide, 58 Z reductions of two printers and an
//       inventory of 500 products; then writes March 2024's file with
//       inventory and prints the time of each record type and the whole run,
//       with the processor and the load average, beside the time of the same
//       queries read bare (each row fetched and dropped) and how many times
//       that the file takes; --out keeps the file (the
//       month is always the same, so two builds' files can be compared).
//
//   sintegra-bench --fill PATH [--items N]
//       makes a new station database file PATH (embedded) with that month
//       and keeps it, for --database or for a look of one's own.
//
//   sintegra-bench --database PATH --month MM/YYYY --out FILE [--inventory N]
//       [--nature 1-3] [--purpose 1-4] [--embedded]
//       writes the file of an existing station database: PATH through the
//       local server (HOST:PATH through another one; --embedded opens the
//       file in this process), logging in as VEXO_FB_USER / VEXO_FB_PASSWORD
//       (or ISC_USER / ISC_PASSWORD). The run's log goes to the standard
//       error; the status is 0 when the file was written.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <map>

#include "db/station_database.h"
#include "db/testing/fresh_database.h"
#include "retaguarda/fiscal/inventory/inventory_store.h"
#include "retaguarda/fiscal/sintegra/sintegra_run.h"
#include "platform/os/command_line.h"
#include "shared/db/db.h"
#include "shared/db/error.h"

namespace {

using namespace vexo;

struct Options {
  int items = 100000;
  QString database, out, fill;
  QDate month;
  db::Value inventory;
  int nature = 3, purpose = 1;
  bool embedded = false;
};

const os::CommandLineRules kRules{
    .program = "sintegra-bench",
    .usage =
        "sintegra-bench [--items N] [--out ARQUIVO]\n"
        "       sintegra-bench --fill CAMINHO [--items N]\n"
        "       sintegra-bench --database CAMINHO --month MM/AAAA --out ARQUIVO [--inventory N] [--nature N] "
        "[--purpose N] [--embedded]\n"
        "\n"
        "Sem --database: enche um banco novo com um mês de N itens (padrão 100000) e mede o tempo de cada\n"
        "tipo de registro do arquivo SINTEGRA; com --fill, guarda esse banco em CAMINHO. Com --database: escreve o arquivo do mês do banco do posto\n"
        "(o login vem de VEXO_FB_USER e VEXO_FB_PASSWORD).\n"
        "  --out ARQUIVO     o arquivo SINTEGRA escrito\n"
        "  --inventory N     acrescenta os registros do inventário N\n"
        "  --nature N        a natureza das operações (1 a 3, padrão 3)\n"
        "  --purpose N       a finalidade do arquivo (1 a 4, padrão 1)\n"
        "  --embedded        abre o banco aqui, com o motor embutido\n",
    .flags = {"--embedded"},
    .values = {"--items", "--month", "--inventory", "--nature", "--purpose"},
    .pathValues = {"--database", "--fill", "--out"}};

[[noreturn]] void usage(const QString& message) { os::refuseCommandLine(kRules, message.toStdString()); }

Options parse(int argc, char** argv) {
  const os::CommandLine line = os::parseCommandLine(kRules, argc, argv);
  auto text = [&](const char* option) { return QString::fromLocal8Bit(line.value(option)); };
  auto number = [&](const char* option, int low, int high, int fallback) {
    if (!line.has(option)) return fallback;
    bool ok = false;
    const int n = text(option).toInt(&ok);
    if (!ok || n < low || n > high) usage(QString("%1 leva um número de %2 a %3").arg(option).arg(low).arg(high));
    return n;
  };
  Options o;
  o.items = number("--items", 100, 10000000, o.items);
  o.database = text("--database");
  o.fill = text("--fill");
  o.out = text("--out");
  if (line.has("--month")) {
    o.month = QDate::fromString("01/" + text("--month"), "dd/MM/yyyy");
    if (!o.month.isValid()) usage("--month leva MM/AAAA");
  }
  if (line.has("--inventory")) o.inventory = db::Value(qint64(number("--inventory", 1, 2147483647, 1)));
  o.nature = number("--nature", 1, 3, o.nature);
  o.purpose = number("--purpose", 1, 4, o.purpose);
  o.embedded = line.has("--embedded");
  if (!o.database.isEmpty() && (o.out.isEmpty() || !o.month.isValid())) usage("--database vai com --month e --out");
  return o;
}

QString environment(const char* name, const char* fallback) {
  const QString v = qEnvironmentVariable(name);
  return v.isEmpty() ? qEnvironmentVariable(fallback) : v;
}

// ------------------------------------------------------------ the machine

// The processor's name and count, from /proc/cpuinfo.
QString processor() {
  QFile info("/proc/cpuinfo");
  QString name = "unknown processor";
  if (info.open(QIODevice::ReadOnly))
    for (const QByteArray& line : info.readAll().split('\n'))
      if (line.startsWith("model name")) {
        name = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
        break;
      }
  return name + ", " + QString::number(QThread::idealThreadCount()) + " CPUs";
}

// The 1, 5 and 15 minute load averages, from /proc/loadavg.
QString loadAverage() {
  QFile load("/proc/loadavg");
  if (!load.open(QIODevice::ReadOnly)) return "unknown";
  const QList<QByteArray> parts = load.readAll().split(' ');
  return parts.size() >= 3 ? QString::fromLatin1(parts[0] + " " + parts[1] + " " + parts[2]) : "unknown";
}

void printMachine(const char* when) {
  std::printf("%s: %s, load average %s\n", when, qPrintable(processor()), qPrintable(loadAverage()));
}

// The processor time this process has had, in ms (the embedded engine's
// included): on a shared machine it says what the run costs where the
// elapsed time says how busy the machine was.
double processorMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// ------------------------------------------------------------ the month

// Runs a block of the server's own language: the month is made on the
// server, without a round trip per row. The numbers come from this program.
void runBlock(db::Attachment& db, const QString& body) {
  db::Transaction t(db);
  t.executeDdl("EXECUTE BLOCK AS\nDECLARE n INTEGER = 0;\nDECLARE j INTEGER;\nDECLARE k INTEGER;\nBEGIN\n" + body +
               "\nEND");
  t.commit();
}

void fill(db::Attachment& db, int items) {
  const int outgoing = qMax(1, items * 3 / 100), incoming = qMax(1, items / 100), coupons = qMax(1, items * 8 / 100);
  {
    db::Transaction t(db);
    t.execute(
        "insert into SINTEGRA_INFO (CGC, INSC_EST, NOME_CONTRIBUINTE, MUNICIPIO, UF, FAX, LOGRADOURO, NRO, BAIRRO, "
        "CEP, NOME_CONTATO, TELEFONE, CONTRIBUINTE_IPI, SUBSTITUTO_TRIBUTARIO, ENABLED_SINTEGRA) values "
        "('12345678000195', '110042490114', 'POSTO VEXO LTDA', 'SAO PAULO', 'SP', '1133334444', 'AV PAULISTA', 1000, "
        "'BELA VISTA', '01310100', 'MARIA', '1133334444', 1, 1, 1)");
    t.execute(
        "insert into SINTEGRA_GNRE (CNPJ_SUBST, IE_SUBST, DATAHORA_GNRE, UF_SUBST, UF_FAVORECIDA, BANCO_GNRE, "
        "AGENCIA_GNRE, NRO_GNRE, VALOR_GNRE, DATA_VENCIMENTO, MES_ANO_REFERENCIA, NRO_CONVENIO) values "
        "('12345678000195', '110042490114', '2024-03-15', 'SP', 'RJ', '001', '1234', 'ABC123', 45.67, "
        "'2024-03-20', '03/2024', 'PROT 10/2003')");
    t.commit();
  }
  // 500 products, P0 to P499.
  runBlock(db,
           "WHILE (n < 500) DO BEGIN\n"
           "  INSERT INTO PRODUTOS (REFERENCIA, NOME, TIPO_PRODUTO, EST_ATUAL, PRC_CUSTO, PRC_VENDA, EST_MIN, "
           "ENABLE_NUMSERIE, APR_UND, CL_FIS, S_TRIB, ALIQUOTA_ICMS, ALIQUOTA_IPI, REDUCAO_BASE_ICMS, BASE_ICMS_SUBST) "
           "VALUES ('P' || :n, 'PRODUTO ' || :n, 0, 10, 4.5, 7, 0, 0, 'UN', '27101932', '000', "
           "IIF(MOD(:n, 5) = 0, 25, 17), 0, 0, 0);\n"
           "  n = n + 1;\nEND");
  // Outgoing notes of four CFOPs and five states, 15 items at two rates.
  runBlock(db,
           QString("WHILE (n < %1) DO BEGIN\n"
                   "  INSERT INTO PEDIDOS (COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, MODELO_NF, "
                   "NUM_NF, SERIE_NF, CFOP, EMITENTE_NF, CNPJ_DESTINATARIO, IE_DESTINATARIO, UF_DESTINATARIO, "
                   "DATAHORA_EMISSAO, VALOR_TOTALNF, BASE_ICMS, VALOR_ICMS, VALOR_IPI, OUTRAS_DESPESAS, "
                   "VALOR_ISENTO_ICMS, BASE_ICMS_SUBST, VALOR_ICMS_SUBST, SITUACAO_NF) VALUES (1, 0, 1, 1, 0, '1A', "
                   ":n + 1, '1', DECODE(MOD(:n, 4), 0, 5102, 1, 5405, 2, 6102, 6404), 'P', '11222333000181', "
                   "IIF(MOD(:n, 7) = 0, NULL, '110042490114'), DECODE(MOD(:n, 5), 0, 'SP', 1, 'RJ', 2, 'MG', 3, "
                   "'PR', 'SC'), DATEADD(MOD(:n, 31) DAY TO TIMESTAMP '2024-03-01 08:00:00'), 159.5, 157.5, "
                   "25.20, 0, 2, 0, IIF(MOD(:n, 6) = 0, 100, 0), IIF(MOD(:n, 6) = 0, 18, 0), "
                   "IIF(MOD(:n, 50) = 0, 'S', 'N')) RETURNING COD_PEDIDOS INTO :k;\n"
                   "  j = 1;\n"
                   "  WHILE (j <= 15) DO BEGIN\n"
                   "    INSERT INTO PEDIDOS_ITENS (COD_PEDIDOS, NUM_ITEM, REF_PRODUTOS, PRODUTO, CL_FIS, S_TRIB, "
                   "APR_UND, QUANTIDADE, SUBTOTAL, VALOR_DESCONTO, BASE_ICMS, VALOR_ICMS, ALIQUOTA_ICMS, "
                   "VALOR_IPI, BASE_ICMS_SUBST, ALIQUOTA_IPI, REDUCAO_BASE_ICMS) VALUES (:k, :j, 'P' || "
                   "MOD(:n * 15 + :j, 500), 'PRODUTO ' || MOD(:n * 15 + :j, 500), '27101932', '000', 'UN', "
                   "1.125, 10.5, 0, 10.5, IIF(MOD(:j, 3) = 0, 1.26, 1.79), IIF(MOD(:j, 3) = 0, 12, 17), 0, 0, "
                   "0, 0);\n"
                   "    j = j + 1;\n  END\n"
                   "  n = n + 1;\nEND")
               .arg(outgoing));
  // Incoming notes, received the day after their emission.
  runBlock(db,
           QString("WHILE (n < %1) DO BEGIN\n"
                   "  INSERT INTO NF_ENTRADA (FISCAL, ICMS_SUBST_INT, MODELO_NF, NUM_NF, SERIE_NF, CFOP, "
                   "EMITENTE_NF, CNPJ_FORNECEDOR, IE_FORNECEDOR, UF_FORNECEDOR, DATAHORA_EMISSAO, "
                   "DATAHORA_RECEBIMENTO, VALOR_TOTALNF, BASE_ICMS, VALOR_ICMS, VALOR_IPI, VALOR_ISENTO_IPI, "
                   "OUTRAS_DESPESAS, VALOR_ISENTO_ICMS, BASE_ICMS_SUBST, VALOR_ICMS_SUBST, SITUACAO_NF) VALUES (1, 0, "
                   "'01', :n + 1, '1', 1102, 'T', '99999999000191', '110042490114', 'SP', "
                   "DATEADD(MOD(:n, 30) DAY TO TIMESTAMP '2024-02-29 14:00:00'), "
                   "DATEADD(MOD(:n, 30) DAY TO TIMESTAMP '2024-03-01 09:00:00'), 165, 150, 25.5, 15, 0, 0, 0, 0, "
                   "0, 'N') RETURNING COD_NF_ENTRADA INTO :k;\n"
                   "  j = 1;\n"
                   "  WHILE (j <= 15) DO BEGIN\n"
                   "    INSERT INTO NF_ENTRADA_ITENS (COD_NF_ENTRADA, NUM_ITEM, REF_PRODUTOS, PRODUTO, CL_FIS, "
                   "S_TRIB, APR_UND, QUANTIDADE, SUBTOTAL, VALOR_IPI, VALOR_DESCONTO, BASE_ICMS, VALOR_ICMS, "
                   "ALIQUOTA_ICMS, ALIQUOTA_IPI, REDUCAO_BASE_ICMS, BASE_ICMS_SUBST) VALUES (:k, :j, 'P' || "
                   "MOD(:n * 7 + :j, 500), 'PRODUTO ' || MOD(:n * 7 + :j, 500), '27101932', '000', 'UN', 2, 10, "
                   "1, 0, 10, 1.7, 17, 10, 0, 0);\n"
                   "    j = j + 1;\n  END\n"
                   "  n = n + 1;\nEND")
               .arg(incoming));
  // Island coupons of five items, this month and the month before.
  runBlock(db, QString("WHILE (n < %1) DO BEGIN\n"
                       "  INSERT INTO PEDIDOS (COD_VEND, COD_FORMA_PGT, IMP_OK, FIM_PED, COD_CAIXA_OP_CL, MODELO_NF, "
                       "DATAHORA_EMISSAO, VALOR_TOTALNF, SITUACAO_NF) VALUES (1, 0, 1, 1, 0, '2D', "
                       "DATEADD(MOD(:n, 60) - 29 DAY TO TIMESTAMP '2024-03-01 07:00:00'), 50, '0') RETURNING "
                       "COD_PEDIDOS INTO :k;\n"
                       "  j = 1;\n"
                       "  WHILE (j <= 5) DO BEGIN\n"
                       "    INSERT INTO PEDIDOS_ITENS (COD_PEDIDOS, NUM_ITEM, REF_PRODUTOS, PRODUTO, QUANTIDADE, "
                       "SUBTOTAL) VALUES (:k, :j, 'P' || :j, 'PRODUTO ' || :j, 1, 10);\n"
                       "    j = j + 1;\n  END\n"
                       "  n = n + 1;\nEND")
                   .arg(coupons * 2));
  // Three transport notes, two printers' Z reductions of 29 days.
  runBlock(db,
           "WHILE (n < 3) DO BEGIN\n"
           "  INSERT INTO NF_ENTRADA (FISCAL, ICMS_SUBST_INT, MODELO_NF, NUM_NF, SERIE_NF, CFOP, CNPJ_FORNECEDOR, "
           "IE_FORNECEDOR, UF_FORNECEDOR, DATAHORA_EMISSAO, DATAHORA_RECEBIMENTO, VALOR_TOTALNF, BASE_ICMS, "
           "VALOR_ICMS, VALOR_ISENTO_ICMS, OUTRAS_DESPESAS, TRANSP_FRETE_CONTA, SITUACAO_NF) VALUES (1, 0, '08', "
           ":n + 300, 'U', 1352, '99999999000191', '110042490114', 'SP', DATEADD(:n * 9 DAY TO TIMESTAMP "
           "'2024-03-02 10:00:00'), DATEADD(:n * 9 DAY TO TIMESTAMP '2024-03-02 10:00:00'), 80, 80, 9.6, 0, 0, "
           "'[1] - Emitente', 'N');\n"
           "  n = n + 1;\nEND\n"
           "n = 0;\n"
           "WHILE (n < 58) DO BEGIN\n"
           "  INSERT INTO SINTEGRA_R60 (DATA_EMISSAO, NRO_SERIE_EQP, NRO_ORDEM_EQP, MODELO_DOC, NRO_CONTADOR_INICIO, "
           "NRO_CONTADOR_FIM, NRO_CONTADOR_Z, CONTADOR_REINICIO, VALOR_VENDA_BRUTA, VALOR_TOTAL_GERAL, CANCELAMENTO, "
           "DESCONTO, ISSQN, SUBSTITUICAO_TRIBUTARIA, ISENTO, NAO_INCIDENCIA, ALIQUOTA01, VALOR_TPARCIAL01, "
           "ALIQUOTA02, VALOR_TPARCIAL02) VALUES (DATEADD(:n / 2 DAY TO TIMESTAMP '2024-03-01 00:00:00'), "
           "IIF(MOD(:n, 2) = 0, 'BE0001', 'BE0002'), IIF(MOD(:n, 2) = 0, '001', '002'), '2D', :n * 100 + 1, "
           ":n * 100 + 99, :n + 1, 0, 1510, (:n + 1) * 1510, 10, 0, 0, 1000, 0, 0, 17, 300, 12, 200);\n"
           "  n = n + 1;\nEND");
  db::Transaction t(db);
  t.execute("insert into INVENTARIO (DATAHORA) values ('2024-02-29 00:00:00')");
  vexo::fiscal::generateItems(t, t.scalar("select max(COD_INVENTARIO) from INVENTARIO"),
                              db::Value("2024-02-29 00:00:00"));
  t.commit();
}

// ------------------------------------------------------------ the run

// The run's own time per record type (from the end of the type before to
// the end of its own), and the part of it spent in the database.
struct Timing {
  int current = 10;
  QElapsedTimer step;
  std::map<int, double> ms, database;
};

// A query of the run, to be read again bare.
struct Query {
  QString sql;
  db::Params params;
};

class TimedRows : public vexo::fiscal::RowSource {
 public:
  TimedRows(vexo::fiscal::RowSource& rows, Timing& timing) : rows_(rows), timing_(timing) {}
  std::vector<Query> queries;  // every one the run read, in its order

  std::vector<db::Row> rows(const QString& sql, const db::Params& params) override {
    queries.push_back({sql, params});
    QElapsedTimer clock;
    clock.start();
    auto out = rows_.rows(sql, params);
    timing_.database[timing_.current] += double(clock.nsecsElapsed()) / 1e6;
    return out;
  }
  // The time between the rows is the database's.
  void forEach(const QString& sql, const db::Params& params, const std::function<void(const db::Row&)>& take) override {
    queries.push_back({sql, params});
    QElapsedTimer clock, inside;
    clock.start();
    qint64 outside = 0;
    rows_.forEach(sql, params, [&](const db::Row& row) {
      inside.start();
      take(row);
      outside += inside.nsecsElapsed();
    });
    timing_.database[timing_.current] += double(clock.nsecsElapsed() - outside) / 1e6;
  }

 private:
  vexo::fiscal::RowSource& rows_;
  Timing& timing_;
};

db::TransactionOptions snapshot() {
  db::TransactionOptions options = db::TransactionOptions::concurrency();
  options.readOnly = true;
  return options;
}

// The same queries as the run's, each row read through a cursor and
// dropped: what reading the month costs with nothing built from it. In ms.
double bareFetch(db::Attachment& db, const std::vector<Query>& queries, qint64& rowsRead) {
  db::Transaction t(db, snapshot());
  vexo::fiscal::TransactionRows rows(t);
  rowsRead = 0;
  QElapsedTimer clock;
  clock.start();
  for (const Query& q : queries) rows.forEach(q.sql, q.params, [&](const db::Row&) { ++rowsRead; });
  const double ms = double(clock.nsecsElapsed()) / 1e6;
  t.commit();
  return ms;
}

int writeFile(db::Attachment& db, const vexo::fiscal::SintegraOptions& options, const QString& out, bool quiet) {
  using namespace vexo::fiscal;
  db::Transaction t(db, snapshot());
  TransactionRows station(t);
  Timing timing;
  TimedRows rows(station, timing);
  SintegraRun run(rows, options, out, [&](const QString& text, LogColour colour) {
    if (!quiet || colour == LogColour::Red) std::cerr << text.toStdString() << "\n";
  });
  run.onFetch = [&](int record) { timing.current = record; };
  run.onRecord = [&](int record, const RecordCounts&) { timing.current = record; };
  run.onStep = [&] {
    timing.ms[timing.current] += double(timing.step.nsecsElapsed()) / 1e6;
    timing.step.restart();
  };
  QElapsedTimer whole;
  whole.start();
  const double processorBefore = processorMs();
  timing.step.start();
  const auto outcome = run.run();
  const double total = double(whole.nsecsElapsed()) / 1e6, processor = processorMs() - processorBefore;
  t.commit();
  for (const auto& [record, ms] : timing.ms)
    std::printf("  record %2d  %9.1f ms, %9.1f ms of it reading the database\n", record, ms, timing.database[record]);
  std::printf("  the file   %9.1f ms, %9.1f ms of processor time (%d records, %d refused), load average %s\n", total,
              processor, run.totals().written, run.totals().failed, qPrintable(loadAverage()));
  qint64 rowsRead = 0;
  const double bare = bareFetch(db, rows.queries, rowsRead);
  std::printf(
      "  bare rows  %9.1f ms (the run's %d queries, %lld rows read and dropped): the file takes %.2f times "
      "as long\n",
      bare, int(rows.queries.size()), rowsRead, bare > 0 ? total / bare : 0.0);
  return outcome == SintegraRun::Outcome::Done ? 0 : 1;
}

int bench(const Options& o) {
  db::testing::FreshDatabase fresh;
  db::Attachment db = db::Attachment::connect(fresh.embedded());
  QElapsedTimer filling;
  filling.start();
  fill(db, o.items);
  std::printf("sintegra-bench: a month of %d items filled in %.1f s\n", o.items, double(filling.elapsed()) / 1000.0);
  db::Transaction t(db);
  const db::Value inventory = t.scalar("select max(COD_INVENTARIO) from INVENTARIO");
  t.commit();
  QTemporaryDir dir;
  const vexo::fiscal::SintegraOptions options{.month = QDate(2024, 3, 1), .inventory = inventory};
  int status = 0;
  for (const char* round : {"first run", "second run"}) {
    std::printf("%s:\n", round);
    status |= writeFile(db, options, o.out.isEmpty() ? dir.filePath("sintegra.txt") : o.out, true);
  }
  db.close();
  return status;
}

int fillFile(const Options& o) {
  db::ConnectionParams params;
  params.databasePath = o.fill;
  params.embedded = true;
  params.user = "SYSDBA";
  db::createStationDatabase(params);
  db::Attachment db = db::Attachment::connect(params);
  fill(db, o.items);
  db.close();
  std::printf("sintegra-bench: %s holds a month of %d items (03/2024, inventory 1)\n", qPrintable(o.fill), o.items);
  return 0;
}

int existing(const Options& o) {
  db::ConnectionParams params;
  params.databasePath = o.database;
  params.embedded = o.embedded;
  const int colon = o.database.indexOf(':');
  if (!o.embedded && colon > 1 && !o.database.startsWith('/')) {  // HOST:PATH
    params.serverName = o.database.left(colon);
    params.databasePath = o.database.mid(colon + 1);
    params.remote = true;
  }
  params.user = environment("VEXO_FB_USER", "ISC_USER");
  if (params.user.isEmpty()) params.user = "SYSDBA";
  params.password = environment("VEXO_FB_PASSWORD", "ISC_PASSWORD");
  db::Attachment db = db::Attachment::connect(params);
  const int status = writeFile(
      db, {.month = o.month, .nature = o.nature, .purpose = o.purpose, .inventory = o.inventory}, o.out, false);
  db.close();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  QCoreApplication app(argc, argv);
  if (options.fill.isEmpty()) printMachine("sintegra-bench");
  try {
    const int status = !options.fill.isEmpty()       ? fillFile(options)
                       : !options.database.isEmpty() ? existing(options)
                                                     : bench(options);
    db::shutdownClient();
    return status;
  } catch (const std::exception& e) {
    std::cerr << "sintegra-bench: " << e.what() << "\n";
    db::shutdownClient();
    return 1;
  }
}
