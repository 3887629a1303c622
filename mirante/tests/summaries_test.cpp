// The pages' statements over the daily summaries against the same groupings
// over the raw tables, on a fixture of awkward rows: texts that the UNICODE
// collation takes as one (of up to 30 bytes and longer), NULL texts and
// amounts, one product code with
// several texts, duplicate and unregistered attendants, the last moment of
// a day, and rows changed or deleted after they were summed. Also: the
// writers' transactions (two writers on one key, an autonomous transaction,
// two transactions of one connection, ten writers at once with rollbacks
// while merges fold the rows), and a database made before the summaries,
// or with their earlier form, filled by the creation tool's upgrade.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "db/summaries.h"
#include "mirante/fuelings_page.h"
#include "mirante/html.h"
#include "mirante/period.h"
#include "mirante/sales_page.h"
#include "mirante/tests/mirante_fixture.h"

namespace vexo::mirante::testing {
namespace {

using namespace std::chrono_literals;

// The statements as they read the raw tables.
const QString kRawFuelingsTotals = QStringLiteral(
    "select count(COD_BICOENC) OPERACOES, sum(DINHEIRO) DINHEIRO, sum(LITROS) LITROS from BICOENC where DATAHORA "
    "between :DATA_INI and :DATA_FIM");
const QString kRawByProduct = QStringLiteral(
    "select ID_PRODUTOS CODIGO, PRODUTOS_DESC PRODUTO,  count(ID_PRODUTOS) OPERACOES, PRECO, sum(LITROS) VOLUME, "
    "sum(DINHEIRO) VALOR from BICOENC where DATAHORA between :DATA_INI and :DATA_FIM "
    "group by ID_PRODUTOS, PRODUTOS_DESC, PRECO");
const QString kRawByAttendant = QStringLiteral(
    "select FRENTISTA.NOME NOME, count(ID_PRODUTOS) OPERACOES, sum(LITROS) VOLUME, sum(DINHEIRO) VALOR from BICOENC "
    "left outer join FRENTISTA on (FRENTISTA.COD_FRENTISTA=BICOENC.COD_FRENTISTA) "
    "where BICOENC.DATAHORA between :DATA_INI and :DATA_FIM group by FRENTISTA.NOME");
const QString kRawByPump = QStringLiteral(
    "select ID_BOMBA, count(*) OPERACOES, PRECO, PRODUTOS_DESC PRODUTO, sum(LITROS) VOLUME, sum(DINHEIRO) VALOR from "
    "BICOENC where DATAHORA between :DATA_INI and :DATA_FIM group by ID_BOMBA, PRECO, PRODUTOS_DESC");
const QString kRawSalesTotal =
    QStringLiteral("select  sum(SUBTOTAL) Valor from PEDIDOS_ITENS where DATAHORA between :DATA_INI and :DATA_FIM");
const QString kRawSalesByProduct = QStringLiteral(
    "select COD_PRODUTOS, PRODUTO,   PRC_VENDA, count (COD_PRODUTOS) OPERACOES, sum(QUANTIDADE) QUANTIDADE, "
    "sum(SUBTOTAL) VALOR from PEDIDOS_ITENS where DATAHORA between :DATA_INI and :DATA_FIM "
    "group by COD_PRODUTOS, PRODUTO, PRC_VENDA");

// A page's statement: its groups against the raw grouping, and the totals
// the page takes from beside them against the raw totals.
struct Statement {
  const char* name;
  const QString& summaries;
  const QString& raw;
  const QString& rawTotals;
  db::Row (*totalsOf)(const std::vector<db::Row>&);
};
const Statement kStatements[] = {
    {"fuelings by product", TAbastecimentosListFrm::QryPorProduto, kRawByProduct, kRawFuelingsTotals,
     TAbastecimentosListFrm::totalsOf},
    {"fuelings by attendant", TAbastecimentosListFrm::QryPorFrentista, kRawByAttendant, kRawFuelingsTotals,
     TAbastecimentosListFrm::totalsOf},
    {"fuelings by pump", TAbastecimentosListFrm::QryPorBomba, kRawByPump, kRawFuelingsTotals,
     TAbastecimentosListFrm::totalsOf},
    {"sales by product", TVendasListFrm::QryPorProduto, kRawSalesByProduct, kRawSalesTotal, TVendasListFrm::totalsOf},
};

// A value as the page gets it: its kind and text. Texts that the collation
// takes as equal (trailing blanks, composed and decomposed accents) may show
// either form in one group, over the raw rows as over the summaries.
QString shown(const db::Value& v) {
  if (v.isNull()) return QStringLiteral("NULL");
  QString text = v.toString();
  if (std::holds_alternative<QString>(v.storage())) {
    while (text.endsWith(u' ')) text.chop(1);
    text = text.normalized(QString::NormalizationForm_C);
  }
  return QString::number(v.storage().index()) + u':' + text;
}

// The rows' cells, but for the totals beside the groups (TOTAL_...).
std::vector<QStringList> shown(const std::vector<db::Row>& rows) {
  std::vector<QStringList> out;
  for (const db::Row& row : rows) {
    QStringList cells;
    for (int i = 0; i < row.size(); ++i) {
      const QString& name = row.columns()[std::size_t(i)].name;
      if (!name.startsWith(u"TOTAL_")) cells << name + u'=' + shown(row[i]);
    }
    out.push_back(cells);
  }
  return out;
}

QString dump(const std::vector<QStringList>& rows) {
  QString out;
  for (const QStringList& r : rows) out += r.join(u' ') + u'\n';
  return out;
}

// A writer's change (`set`) and delete of one of its own committed
// fuelings, at odds of one in `changeOdds` and in `deleteOdds`.
template <class Pick>
void changeAndDeleteSome(db::Transaction& t, std::vector<int>& mine, Pick& pick, const char* set, int changeOdds,
                         int deleteOdds) {
  if (!mine.empty() && pick(changeOdds) == 0)
    t.execute(QStringLiteral("update BICOENC set %1 where COD_BICOENC = :ID").arg(QLatin1String(set)),
              {{"ID", mine[std::size_t(pick(int(mine.size())))]}});
  if (!mine.empty() && pick(deleteOdds) == 0) {
    const std::size_t gone = std::size_t(pick(int(mine.size())));
    t.execute("delete from BICOENC where COD_BICOENC = :ID", {{"ID", mine[gone]}});
    mine.erase(mine.begin() + std::ptrdiff_t(gone));
  }
}

using Opt = std::optional<QString>;
std::optional<Decimal> num(const char* text) { return text ? Decimal::parse(text) : std::nullopt; }

class Summaries : public MiranteTest {
 protected:
  void fueling(int pump, int attendant, int product, Opt name, const char* price, const char* litres, const char* money,
               const db::Value& at) {
    db::Transaction t(station);
    t.execute(
        "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, NIVEL_PRECO, LITROS, "
        "DINHEIRO, PRECO, DATAHORA) values (1, :BOMBA, :FRENTISTA, :PRODUTO, :DESCRICAO, 1, :LITROS, :DINHEIRO, "
        ":PRECO, :DATAHORA)",
        {{"BOMBA", pump},
         {"FRENTISTA", attendant},
         {"PRODUTO", product},
         {"DESCRICAO", name},
         {"LITROS", num(litres)},
         {"DINHEIRO", num(money)},
         {"PRECO", num(price)},
         {"DATAHORA", at}});
    t.commit();
  }

  void item(db::Attachment& on, db::Value code, Opt name, const char* price, const char* quantity, const char* subtotal,
            const db::Value& at, bool commit = true) {
    if (!open_) open_.emplace(on);
    open_->execute(
        "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, PRODUTO, PRC_VENDA, QUANTIDADE, SUBTOTAL, DATAHORA) "
        "values (0, :PRODUTO, :NOME, :PRECO, :QUANTIDADE, :SUBTOTAL, :DATAHORA)",
        {{"PRODUTO", code},
         {"NOME", name},
         {"PRECO", num(price)},
         {"QUANTIDADE", num(quantity)},
         {"SUBTOTAL", num(subtotal)},
         {"DATAHORA", at}});
    if (commit) {
      open_->commit();
      open_.reset();
    }
  }

  void run(const QString& sql) {
    db::Transaction t(station);
    t.execute(sql);
    t.commit();
  }

  void awkwardRows() {
    addAttendant(1, "JOSÉ DA SILVA");
    addAttendant(2, "JOSÉ DA SILVA");  // a second attendant of the same name
    addAttendant(3, "MARIA");
    run("update FRENTISTA set NOME = null where COD_FRENTISTA = 3");  // registered without a name
    const char* day = "2024-03-10 ";
    auto at = [&](const char* time) { return db::Value(QString::fromLatin1(day) + QString::fromLatin1(time)); };
    fueling(1, 1, 1, "GASOLINA COMUM", "5.890", "10.000", "58.900", at("08:00:00"));
    fueling(1, 2, 1, "GASOLINA COMUM ", "5.890", "20.000", "117.800", at("09:00:00"));        // trailing blank
    fueling(2, 1, 1, "Gasolina comum", "5.890", "1.000", "5.890", at("09:30:00"));            // another text
    fueling(2, 1, 1, "GASOLINA C.", "5.990", "3.000", "17.970", at("10:00:00"));              // same code, other text
    fueling(1, 9, 2, QStringLiteral(u"ÉTANOL"), "3.990", "5.000", "19.950", at("11:00:00"));  // unregistered
    fueling(1, 7, 2, QStringLiteral(u"E\u0301TANOL"), "3.990", "6.000", "23.940", at("12:00:00"));  // decomposed
    // Texts of 30 bytes and of more (30 letters, one of them taking three
    // bytes decomposed), that the collation takes as one.
    fueling(2, 7, 2, QStringLiteral(u"ÉTANOL ADITIVADO ESPECIAL 999"), "4.190", "1.000", "4.190", at("12:10:00"));
    fueling(2, 7, 2, QStringLiteral(u"E\u0301TANOL ADITIVADO ESPECIAL 999"), "4.190", "2.000", "8.380", at("12:20:00"));
    fueling(2, 1, 2, QStringLiteral(u"ÁLCOOL HIDRATADO ÚNICO DA ILHA"), "4.190", "3.000", "12.570", at("12:30:00"));
    fueling(3, 3, 3, std::nullopt, nullptr, "7.000", "30.000", at("13:00:00"));  // NULL text and price
    fueling(3, 3, 4, "DIESEL S10", "6.090", nullptr, nullptr, at("14:00:00"));   // NULL amounts only
    fueling(4, 3, 4, "DIESEL S10", "6.090", nullptr, "60.900", at("15:00:00"));
    fueling(4, 1, 1, "GASOLINA COMUM", "5.890", "2.000", "11.780", "2024-03-11 23:59:59.9991");
    fueling(4, 1, 1, "GASOLINA COMUM", "5.890", "4.000", "23.560", "2024-03-12 00:00:00.0000");
    fueling(4, 1, 1, "GASOLINA COMUM", "5.890", "8.000", "47.120", "2024-03-09 23:59:59.9999");
    fueling(4, 1, 1, "GASOLINA COMUM", "5.890", "8.000", "47.120", db::Value());  // no time: in no period

    db::Attachment& on = station;
    item(on, 101, "AGUA MINERAL", "3.500", "2.000", "7.000", at("10:00:00"));
    item(on, 101, "AGUA MINERAL ", "3.500", "1.000", "3.500", at("11:00:00"));
    item(on, 101, "ÁGUA MINERAL", "3.500", "1.000", "3.500", at("11:30:00"));
    item(on, db::Value(), "AVULSO", "1.000", "1.000", "1.000", at("12:00:00"));  // no product code
    item(on, db::Value(), "AVULSO", "1.000", "2.000", "2.000", at("12:30:00"));
    item(on, 102, std::nullopt, nullptr, nullptr, nullptr, at("13:00:00"));  // NULLs only
    item(on, 1, "GASOLINA COMUM", "5.890", "10.000", "58.900", "2024-03-11 23:59:59.9991");
    item(on, 1, "GASOLINA COMUM", "5.890", "10.000", "58.900", "2024-03-12 00:00:00.0000");
  }

  // Every statement, over a few periods, as the raw tables give it, in
  // one transaction (by default a read-committed one of the test's own
  // connection). Returns the number of statements that differ.
  int expectSameAsRaw(const char* when, std::optional<db::Transaction> in = {}) {
    const std::pair<QDate, QDate> periods[] = {{QDate(2024, 3, 10), QDate(2024, 3, 11)},
                                               {QDate(2024, 3, 11), QDate(2024, 3, 11)},
                                               {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                               {QDate(2024, 1, 1), QDate(2024, 1, 31)}};
    if (!in) in.emplace(station);
    db::Transaction& t = *in;
    int differ = 0;
    for (const auto& [first, last] : periods) {
      const Period period{first, last};
      for (const Statement& s : kStatements) {
        SCOPED_TRACE(std::string(when) + ", " + s.name + ", " + first.toString(u"dd/MM").toStdString() + "-" +
                     last.toString(u"dd/MM").toStdString());
        const std::vector<db::Row> rows = t.select(s.summaries, period.dayParams());
        const auto raw = shown(t.select(s.raw, period.params()));
        const auto summed = shown(rows);
        EXPECT_EQ(summed, raw) << "summaries:\n" << dump(summed).toStdString() << "raw:\n" << dump(raw).toStdString();
        const auto rawTotals = shown(t.select(s.rawTotals, period.params()));
        const auto totals = shown({s.totalsOf(rows)});
        EXPECT_EQ(totals, rawTotals) << "totals:\n"
                                     << dump(totals).toStdString() << "raw:\n"
                                     << dump(rawTotals).toStdString();
        differ += summed != raw || totals != rawTotals;
      }
    }
    return differ;
  }

  int summaryRows() {
    db::Transaction t(station);
    return t
        .scalar(
            "select (select count(*) from RESUMO_BICOENC) + (select count(*) from RESUMO_PEDIDOS_ITENS) "
            "from RDB$DATABASE")
        .toInt();
  }

  std::optional<db::Transaction> open_;
};

TEST_F(Summaries, PagesOverTheSummariesGiveTheRawRowsGroupsTotalsAndOrder) {
  awkwardRows();
  expectSameAsRaw("as recorded");

  // Changes after summing: to another day, text, price, attendant, a NULL
  // amount, and deletes, one of them the whole group of the NULL text.
  run("update BICOENC set DATAHORA = '2024-03-11 07:00' where PRODUTOS_DESC = 'GASOLINA C.'");
  run("update BICOENC set PRODUTOS_DESC = 'GASOLINA COMUM', PRECO = 5.990 where PRODUTOS_DESC = 'Gasolina comum'");
  run("update BICOENC set COD_FRENTISTA = 2, LITROS = null where ID_BOMBA = 1 and COD_FRENTISTA = 9");
  run("update BICOENC set ENC_LITROS = 123 where ID_BOMBA = 4");  // nothing the pages show
  run("delete from BICOENC where PRODUTOS_DESC is null");
  run("delete from BICOENC where DATAHORA = '2024-03-11 23:59:59.9991'");
  run("update PEDIDOS_ITENS set COD_PRODUTOS = null where PRODUTO = 'AGUA MINERAL '");
  run("update PEDIDOS_ITENS set SUBTOTAL = null where PRODUTO = 'AGUA MINERAL'");
  run("delete from PEDIDOS_ITENS where COD_PRODUTOS = 102");
  expectSameAsRaw("after changes");

  run("delete from BICOENC");
  run("delete from PEDIDOS_ITENS");
  expectSameAsRaw("all deleted");
}

TEST_F(Summaries, TwoWritersOfOneDayAndProductBothCommit) {
  db::Attachment other = db::Attachment::connect(login);
  // Two connections, and a second transaction of the first one; read
  // committed, no wait: a conflict would throw at once.
  const char* sql =
      "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, PRODUTO, PRC_VENDA, QUANTIDADE, SUBTOTAL, DATAHORA) "
      "values (0, 101, 'AGUA MINERAL', 3.5, 1, 3.5, '2024-03-10 10:00')";
  run(sql);  // the first connection's summary row of the day and product, committed
  db::Transaction first(station), second(other), third(station);
  for (int i = 0; i < 3; ++i) {
    first.execute(sql);
    second.execute(sql);
    third.execute(sql);
  }
  second.commit();
  first.commit();
  third.commit();
  {
    db::Transaction t(station);
    const db::Row row =
        t.select(TVendasListFrm::QryPorProduto, Period{QDate(2024, 3, 10), QDate(2024, 3, 10)}.dayParams()).at(0);
    EXPECT_EQ(row["OPERACOES"].toInt(), 10);
    EXPECT_EQ(row["VALOR"].toString(), "35.000");
  }
  other.close();
}

// One fueling (or sold item) of 10/03/2024 on one key, by the statement
// given; `extra` goes into the insert's values.
const char* const kOneFueling =
    "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, ENC_LITROS, ENC_DINHEIRO, PRODUTOS_DESC, "
    "NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA, ID_TANQUE, UNIDADE) values (1, 4, 3, 4, 0, 0, 'REPRO', 1, "
    "10.000, 100.000, 9.999, '2024-03-10 %1', 4, 'L')";
const char* const kOneItem =
    "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, PRODUTO, PRC_VENDA, QUANTIDADE, SUBTOTAL, DATAHORA) "
    "values (0, 101, 'REPRO', 3.5, 1, 3.5, '2024-03-10 %1')";

// A new key met by a transaction of the same connection that cannot see the
// first one's row: an autonomous transaction inside the writer's, or a
// second transaction of the connection (as the island's booking beside its
// data module).
TEST_F(Summaries, TransactionsOfOneConnectionOnANewKeyCountEachRowOnce) {
  for (const char* row : {kOneFueling, kOneItem}) {
    db::Transaction t(station);
    t.executeDdl(QStringLiteral("execute block as begin %1; in autonomous transaction do %2; end")
                     .arg(QString::fromLatin1(row).arg("10:00:00"), QString::fromLatin1(row).arg("11:00:00")));
    t.commit();
    run(QString::fromLatin1(row).arg("12:00:00"));  // one more of the same day and key
  }
  expectSameAsRaw("autonomous");

  db::Transaction first(station), second(station);
  for (const char* row : {kOneFueling, kOneItem}) {
    first.execute(QString::fromLatin1(row).arg("13:00:00").replace("REPRO", "OUTRO"));
    second.execute(QString::fromLatin1(row).arg("14:00:00").replace("REPRO", "OUTRO"));
  }
  second.commit();
  first.commit();
  run(QString::fromLatin1(kOneFueling).arg("15:00:00").replace("REPRO", "OUTRO"));
  expectSameAsRaw("two transactions of one connection");
  db::Transaction t(station);
  EXPECT_EQ(t.scalar("select sum(OPERACOES) from RESUMO_BICOENC where PRODUTOS_DESC = 'REPRO'").toInt(), 3);
}

// Ten writers at once, each on its own connection, on a few days and keys:
// snapshot and read-committed transactions, a fifth rolled back, some with a
// second transaction of the same connection or an autonomous one, inserts,
// changes and deletes of their own rows. Meanwhile merges fold the rows, and
// a snapshot reader finds the summaries equal to the raw rows every time.
TEST_F(Summaries, TenWritersAndMergesAtOnceLeaveThemEqualToTheRawRows) {
  std::atomic<bool> writing{true};
  std::atomic<int> committed{0};
  auto writer = [&](int seed) {
    db::Attachment own = db::Attachment::connect(login);
    std::mt19937 random{unsigned(seed)};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<int> mine;  // committed fuelings of this writer
    for (int step = 0; step < 60; ++step) {
      const bool snapshot = pick(2) == 0;
      db::Transaction t(own,
                        snapshot ? db::TransactionOptions::concurrency() : db::TransactionOptions::readCommitted());
      std::optional<db::Transaction> second;
      if (pick(5) == 0) second.emplace(own);
      const QString at = QStringLiteral("2024-03-%1 %2:00:00").arg(10 + pick(3)).arg(8 + pick(12));
      const db::Params row{{"BOMBA", 1 + pick(2)},
                           {"PRODUTO", 1 + pick(2)},
                           {"LITROS", Decimal(1000 + pick(9000), 3)},
                           {"DATAHORA", at}};
      std::vector<int> added;
      try {
        added.push_back(
            t.executeReturning("insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
                               "NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA) values (1, :BOMBA, 1, :PRODUTO, "
                               "'GASOLINA', 1, :LITROS, :LITROS * 5, 5.000, :DATAHORA) returning COD_BICOENC",
                               row)[0]
                .toInt());
        if (second)
          second->execute(
              "insert into PEDIDOS_ITENS (COD_PEDIDOS, COD_PRODUTOS, PRODUTO, PRC_VENDA, QUANTIDADE, "
              "SUBTOTAL, DATAHORA) values (0, :PRODUTO, 'AGUA', 3.5, 1, 3.5, :DATAHORA)",
              {{"PRODUTO", row.find("PRODUTO")->toInt()}, {"DATAHORA", at}});
        if (pick(6) == 0)
          t.executeDdl(QStringLiteral("execute block as begin in autonomous transaction do ") +
                       QString::fromLatin1(kOneItem).arg("16:00:00") + QStringLiteral("; end"));
        changeAndDeleteSome(t, mine, pick, "LITROS = LITROS + 1, DATAHORA = DATAHORA + 1", 4, 8);
        if (second) second->commit();
        if (pick(5) == 0) {
          t.rollback();
        } else {
          t.commit();
          mine.insert(mine.end(), added.begin(), added.end());
          ++committed;
        }
      } catch (const db::DbError& e) {
        ADD_FAILURE() << "writer " << seed << ": " << e.message().toStdString();
        return;
      }
    }
    own.close();
  };
  auto merger = [&] {
    db::Attachment own = db::Attachment::connect(login);
    while (writing) db::compactSummaries(own);
    own.close();
  };
  auto reader = [&] {
    db::Attachment own = db::Attachment::connect(login);
    while (writing && !HasFailure()) {
      db::TransactionOptions snapshot = db::TransactionOptions::concurrency();
      snapshot.readOnly = true;
      std::optional<db::Transaction> t(std::in_place, own, snapshot);
      if (expectSameAsRaw("while written and merged", std::move(t))) break;
    }
    own.close();
  };
  std::vector<std::thread> writers;
  for (int i = 0; i < 10; ++i) writers.emplace_back(writer, i + 1);
  std::thread merging(merger), reading(reader);
  for (auto& w : writers) w.join();
  writing = false;
  merging.join();
  reading.join();
  EXPECT_GT(committed.load(), 300);
  expectSameAsRaw("written by ten");

  db::compactSummaries(station);
  expectSameAsRaw("merged");
  // One row for each day and keys of the raw rows.
  db::Transaction keys(station);
  EXPECT_EQ(
      summaryRows(),
      keys.scalar("select (select count(*) from (select distinct cast(DATAHORA as date) DIA, ID_BOMBA, ID_PRODUTOS "
                  "from BICOENC where DATAHORA is not null)) + (select count(*) from (select distinct "
                  "cast(DATAHORA as date) DIA, COD_PRODUTOS, PRODUTO from PEDIDOS_ITENS where DATAHORA is not null)) "
                  "from RDB$DATABASE")
          .toInt());
  EXPECT_EQ(db::compactSummaries(station).days, 0);  // nothing left to fold
}

// Pages of a week that the writers never touch, read in the browser's way
// while four writers insert, change and delete fuelings of other days and
// the server folds the summaries every 50 ms: the week's rows never change,
// so every page must show them as they stand. The week starts with rows not
// yet folded, some of them changed after they were written (a pair of
// deltas each), so its first merges run among the reads.
TEST_F(Summaries, PagesOfAWeekNobodyWritesShowItsRowsWhileOtherDaysAreWrittenAndFolded) {
  addAttendant(1, "JOSÉ DA SILVA");
  addAttendant(2, "MARIA");
  {
    db::Transaction t(station);
    sample::Writer writer(t);
    for (int i = 0; i < 60; ++i) {
      sample::Fueling f;
      f.pump = 1 + i % 4;
      f.attendant = 1 + i % 3;  // 3 is not registered
      f.product = f.tank = 1 + i % 2;
      f.productName = i % 2 ? "ETANOL" : "GASOLINA COMUM";
      f.price = i % 2 ? Decimal(3990, 3) : Decimal(6647, 3);
      f.litres = Decimal(10000 + 137 * i, 3);
      f.money = Decimal(66470 + 911 * i, 3);
      f.at = QDateTime(QDate(2024, 12, 2 + i % 7), QTime(6 + i % 16, i % 60));
      writer.fueling(f);
    }
    t.commit();
  }
  run("update BICOENC set LITROS = LITROS + 2.693, DINHEIRO = DINHEIRO + 17.90 where mod(COD_BICOENC, 7) = 0");
  const Period week{QDate(2024, 12, 2), QDate(2024, 12, 8)};
  startServer(10, [this](ServerOptions& o) {
    o.summaries = [this] { return login; };
    o.mergeInterval = 50ms;
  });

  // The week as its raw rows give it, in the page's form.
  const QString decimal = QStringLiteral("###,###,##0.000");
  struct Grouping {
    int choice;
    const char* grid;
    const QString& raw;
    std::vector<QString> formats;
    std::vector<QStringList> rows = {};
  } groupings[] = {
      {TAbastecimentosListFrm::PorProduto, "GradePorProduto", kRawByProduct, {{}, {}, {}, decimal, decimal, decimal}},
      {TAbastecimentosListFrm::PorFrentista, "GradePorFrentista", kRawByAttendant, {{}, {}, decimal, decimal}},
      {TAbastecimentosListFrm::PorBomba, "GradePorBomba", kRawByPump, {{}, {}, {}, decimal, decimal, decimal}},
  };
  // The page's columns, in their order, of each grouping's raw statement.
  const std::vector<std::vector<QString>> columns = {{"CODIGO", "OPERACOES", "PRODUTO", "PRECO", "VOLUME", "VALOR"},
                                                     {"NOME", "OPERACOES", "VOLUME", "VALOR"},
                                                     {"ID_BOMBA", "OPERACOES", "PRODUTO", "PRECO", "VOLUME", "VALOR"}};
  {
    db::Transaction t(station);
    for (std::size_t g = 0; g < std::size(groupings); ++g) {
      for (const db::Row& row : t.select(groupings[g].raw, week.params())) {
        QStringList cells;
        for (std::size_t c = 0; c < columns[g].size(); ++c)
          cells << html::cell(row[columns[g][c]], groupings[g].formats[c]);
        groupings[g].rows.push_back(cells);
      }
      std::sort(groupings[g].rows.begin(), groupings[g].rows.end());
    }
  }

  std::atomic<bool> writing{true};
  auto writer = [&](int seed) {
    db::Attachment own = db::Attachment::connect(login);
    std::mt19937 random{unsigned(seed)};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<int> mine;
    for (int step = 0; step < 80 && !HasFailure(); ++step) {
      db::Transaction t(own, pick(2) ? db::TransactionOptions::concurrency() : db::TransactionOptions::readCommitted());
      const db::Params row{{"FRENTISTA", 1 + pick(3)},
                           {"LITROS", Decimal(1000 + pick(9000), 3)},
                           {"DATAHORA", QStringLiteral("2024-12-%1 %2:00:00").arg(10 + pick(3)).arg(8 + pick(12))}};
      const int added = t.executeReturning(
                             "insert into BICOENC (ID_BICO, ID_BOMBA, COD_FRENTISTA, ID_PRODUTOS, PRODUTOS_DESC, "
                             "NIVEL_PRECO, LITROS, DINHEIRO, PRECO, DATAHORA) values (1, 1, :FRENTISTA, 1, "
                             "'GASOLINA COMUM', 1, :LITROS, :LITROS * 6.647, 6.647, :DATAHORA) returning COD_BICOENC",
                             row)[0]
                            .toInt();
      changeAndDeleteSome(t, mine, pick, "LITROS = LITROS + 2.693, DINHEIRO = DINHEIRO + 17.90", 3, 6);
      if (pick(5) == 0) {
        t.rollback();
      } else {
        t.commit();
        mine.push_back(added);
      }
    }
    own.close();
  };
  std::atomic<int> reads{0}, differences{0};
  auto reader = [&](int index) {
    Browser b(client());
    b.open();
    b.click("principal", "IWLink1");
    for (int i = index; writing && !HasFailure(); ++i) {
      const Grouping& g = groupings[std::size_t(i) % std::size(groupings)];
      const QString page = b.search("abastecimentos", "02/12/2024", "08/12/2024", g.choice);
      std::vector<QStringList> shown = tableRows(page, g.grid);
      std::sort(shown.begin(), shown.end());
      ++reads;
      if (shown == g.rows && textOf(page, "OPERACOES") == "60") continue;
      if (++differences <= 3)
        ADD_FAILURE() << g.grid << " differs from the week's rows:\n"
                      << dump(shown).toStdString() << "rows:\n"
                      << dump(g.rows).toStdString();
    }
  };
  std::vector<std::thread> writers, readers;
  for (int i = 0; i < 4; ++i) readers.emplace_back(reader, i);
  for (int i = 0; i < 4; ++i) writers.emplace_back(writer, i + 1);
  for (auto& w : writers) w.join();
  writing = false;
  for (auto& r : readers) r.join();
  std::printf("%d pages of the week read during the writes, %d differing from its rows\n", reads.load(),
              differences.load());
  EXPECT_EQ(differences.load(), 0);
  EXPECT_GT(reads.load(), 20);
}

TEST_F(Summaries, AnExistingDatabaseGetsThemFilledByTheUpgrade) {
  // A station database made before the summaries, with its movement.
  db::testing::removeSummaries(station);
  EXPECT_FALSE(db::hasSummaries(station));
  awkwardRows();

  EXPECT_EQ(db::addSummaries(station), db::SummariesChange::Added);
  expectSameAsRaw("filled");
  EXPECT_EQ(db::addSummaries(station), db::SummariesChange::None);  // once only: nothing counted twice
  expectSameAsRaw("upgraded again");

  // Writers after the upgrade reach them through the triggers.
  db::Attachment writer = db::Attachment::connect(login);
  fueling(2, 2, 1, "GASOLINA COMUM", "5.890", "1.000", "5.890", "2024-03-10 18:00:00");
  item(writer, 101, "AGUA MINERAL", "3.500", "1.000", "3.500", "2024-03-10 18:00:00");
  run("delete from BICOENC where ID_BOMBA = 3");
  expectSameAsRaw("written after the upgrade");
  db::compactSummaries(station);
  expectSameAsRaw("merged after the upgrade");
  writer.close();
}

// The earlier form kept one row per connection and could count a row twice
// (its procedures are the mark of it); the upgrade makes the summaries
// again from the raw rows, the wrong ones gone.
TEST_F(Summaries, TheUpgradeMakesTheEarlierFormAgain) {
  awkwardRows();
  run("create procedure RESUMO_BICOENC_SOMA as begin end");
  run("insert into RESUMO_BICOENC (DIA, SLOT, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, PRECO, OPERACOES, "
      "LITROS, N_LITROS, DINHEIRO, N_DINHEIRO) select DIA, SLOT, ID_BOMBA, ID_PRODUTOS, COD_FRENTISTA, PRODUTOS_DESC, "
      "PRECO, OPERACOES, LITROS, N_LITROS, DINHEIRO, N_DINHEIRO from RESUMO_BICOENC where DIA = '2024-03-10'");
  EXPECT_EQ(db::addSummaries(station), db::SummariesChange::Rebuilt);
  expectSameAsRaw("made again");
  db::Transaction t(station);
  EXPECT_EQ(t.scalar("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'RESUMO_BICOENC_SOMA'").toInt(),
            0);
}

}  // namespace
}  // namespace vexo::mirante::testing
