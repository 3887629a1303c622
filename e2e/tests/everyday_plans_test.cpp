// Every statement the everyday operations run (the back office's windows and
// pickers, the forecourt monitor's recording, the island, the web monitor,
// the SINTEGRA month: e2e/bench/everyday.h, what station-bench times) is
// planned on a station whose index statistics are those of its empty
// tables, as on a station grown day by day: none may read a movement table
// whole, so none depends on statistics being fresh. The plans are the
// engine's own, read as each statement is prepared.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iostream>
#include <mutex>

#include "db/testing/fresh_database.h"
#include "e2e/bench/everyday.h"
#include "retaguarda/core/back_office_profile.h"
#include "shared/db/statement.h"
#include "shared/program.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::everyday {
namespace {

// The tables that grow with the movement: orders and outgoing notes and
// their items, fuelings with their closing readings, incoming notes and
// their items, Z reductions, the island's cash sessions and coupons, the
// web monitor's daily summaries.
const QStringList kMovementTables{
    "PEDIDOS",   "PEDIDOS_ITENS", "BICOENC",      "NF_ENTRADA",     "NF_ENTRADA_ITENS",    "SINTEGRA_R60",
    "CAIXAOPCL", "ILHA_CUPOM",    "ILHA_RESERVA", "RESUMO_BICOENC", "RESUMO_PEDIDOS_ITENS"};

struct Planned {
  std::string operation;
  QString sql, plan;
};

// The movement tables a plan reads whole: the engine's `Table "T" [as "A"] Full Scan`.
QStringList fullScans(const QString& plan) {
  static const QRegularExpression scan(R"rx(Table "([A-Z0-9_$]+)"(?: as "[^"]*")? Full Scan)rx");
  QStringList tables;
  for (const QRegularExpressionMatch& m : scan.globalMatch(plan))
    if (kMovementTables.contains(m.captured(1))) tables << m.captured(1);
  return tables;
}

TEST(EverydayPlans, FullScanIsToldApartFromAnIndexRead) {
  EXPECT_EQ(fullScans("Select Expression\n    -> Table \"PEDIDOS\" as \"P\" Full Scan"), QStringList{"PEDIDOS"});
  EXPECT_EQ(fullScans("-> Table \"BICOENC\" Full Scan\n-> Table \"CADASTRO\" Full Scan"), QStringList{"BICOENC"});
  EXPECT_TRUE(fullScans("-> Table \"PEDIDOS\" Access By ID\n  -> Index \"IX_PEDIDOS_DATAHORA\" Full Scan").isEmpty());
}

TEST(EverydayPlans, NoStatementReadsAMovementTableWhole) {
  VEXO_REQUIRE_SERVER();
  setCurrentProgram(retaguarda::program());
  vexo::testing::RecordingPrompt prompt;  // any box is answered, never shown
  db::testing::FreshDatabase fresh;
  // Four months of a busy station's sales: from about 60,000 orders on, the
  // engine planning on the statistics of empty tables would read every item
  // ever sold for a day's sales listing. The statistics stay as the fill
  // leaves them.
  Sizes sizes = smallSizes();
  sizes.days = 120;
  sizes.ordersPerDay = Sizes().ordersPerDay;
  fillStation(*fresh.server(), sizes, sizes.days);

  std::mutex mutex;
  std::string operation;
  std::vector<Planned> planned;
  db::setPlanObserver([&](const QString& sql, const QString& plan) {
    std::lock_guard lock(mutex);
    planned.push_back({operation, sql, plan});
  });
  std::vector<std::string> operations;
  everydayOperations(*fresh.server(), 1, [&](const std::string& name, const Operation& run) {
    {
      std::lock_guard lock(mutex);
      operation = name;
    }
    operations.push_back(name);
    run();
  });
  db::setPlanObserver({});

  EXPECT_GE(operations.size(), 15u) << "the operations station-bench times";
  EXPECT_GE(planned.size(), operations.size()) << "the plans are read";
  for (const Planned& p : planned) {
    const QStringList scanned = fullScans(p.plan);
    EXPECT_TRUE(scanned.isEmpty()) << p.operation << ": reads " << scanned.join(", ").toStdString() << " whole:\n"
                                   << p.sql.toStdString() << "\n"
                                   << p.plan.toStdString();
  }
  std::cout << planned.size() << " statements planned over " << operations.size() << " operations\n";
}

}  // namespace
}  // namespace vexo::everyday
