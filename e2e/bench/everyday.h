#pragma once
// The station that station-bench times and the plan test reads, and its
// everyday operations through the programs' own code.
//
// A fresh station database on the local Firebird server gets registrations
// (customers, a tenth of them suppliers, products, the forecourt, the cash
// sessions) and movement filled in bulk (PSQL blocks with the summary
// triggers off, then the summaries filled and merged, as the web monitor
// leaves them), `days` days ending on kToday. The index statistics stay as
// the fill left them, those of the empty tables, as on a station that grew
// day by day through the programs; restoreStatistics recomputes them, as a
// backup and restore (or the web monitor's daily turn) would.
#include <QDate>
#include <functional>
#include <string>

#include "shared/db/connection.h"

namespace vexo::everyday {

struct Sizes {
  int days = 1095;
  int fuelingsPerDay = 2740;  // 3,000,000 in three years
  int ordersPerDay = 548;     // 600,000, with two or three items each
  int notesPerDay = 23;       // 25,000 outgoing notes, and a third as many incoming ones
  int customers = 20000;
  int products = 3000;
  int sessions = 300;
};

// What --small means: 20 days of a small station.
Sizes smallSizes();

// The station's day: the last of the history, the first of its month, so
// "this month" holds that day alone on any station.
extern const QDate kToday;

void fillStation(const db::ConnectionParams& login, const Sizes& sizes, int days);
void restoreStatistics(const db::ConnectionParams& login);

// Each everyday operation in turn, named, handed to Visit, which runs it as
// many times as it likes (at most `runs`; the island books one sale a run).
// The back office's windows show offscreen; any box is the caller's to
// answer (a RecordingPrompt).
using Operation = std::function<void()>;
using Visit = std::function<void(const std::string& name, const Operation& operation)>;
void everydayOperations(const db::ConnectionParams& login, int runs, const Visit& visit);

}  // namespace vexo::everyday
