#pragma once
// The record routines of the SINTEGRA file: for each record type one
// routine reads its rows of the month (the station's notes, Z reductions,
// GNRE guides, the informant and the chosen inventory), turns every column
// into the text the library's builder takes, hands the built line to the
// run's line handler and counts it. A refused record is counted and its
// fields are listed for the log; it never stops the routine.
//
// The rows come through a RowSource, so the records can be built and
// checked without the generation window.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "base/text/decimal.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::fiscal {

// Each row of the query in the transaction, through one cursor.
void eachRowOf(db::Transaction& transaction, const QString& sql, const db::Params& params,
               const std::function<void(const db::Row&)>& take);

class RowSource {
 public:
  virtual ~RowSource() = default;
  virtual std::vector<db::Row> rows(const QString& sql, const db::Params& params = {}) = 0;
  // Each row in turn, none kept: a row lives only during its call.
  virtual void forEach(const QString& sql, const db::Params& params, const std::function<void(const db::Row&)>& take) {
    for (const db::Row& row : rows(sql, params)) take(row);
  }
};

// Rows read in a transaction of the station database.
class TransactionRows : public RowSource {
 public:
  explicit TransactionRows(db::Transaction& transaction) : transaction_(transaction) {}
  std::vector<db::Row> rows(const QString& sql, const db::Params& params) override {
    return transaction_.select(sql, params);
  }
  void forEach(const QString& sql, const db::Params& params, const std::function<void(const db::Row&)>& take) override {
    eachRowOf(transaction_, sql, params, take);
  }

 private:
  db::Transaction& transaction_;
};

struct SintegraOptions {
  QDate month;          // any day of the month the file reports
  int nature = 3;       // position of the chosen nature of operations, 1 to 3
  int purpose = 1;      // position of the chosen purpose of the file, 1 to 4
  db::Value inventory;  // the chosen inventory; null without the inventory record
};

// First day of the month at 00:00 and its last day at 23:59:59.999.
QDateTime periodStart(const QDate& month);
QDateTime periodEnd(const QDate& month);

// The conversions of the column values into the builders' texts.
namespace sintegra_text {
QString text(const db::Value& value);       // as text; empty for null
QString amount(const db::Value& value);     // rounded to 4 places, then "0.00"
QString quantity(const db::Value& value);   // three decimals, "0.000"
QString shortDate(const db::Value& value);  // dd/mm/yyyy
// Digits only, but the leading P of an SP rural producer's; a party
// without registration (blank or "ISENTO") is "ISENTO".
QString stateRegistration(const db::Value& value);
QString noteNumber(const db::Value& value);  // the last seven characters, trimmed
QString general(const db::Value& value);     // shortest decimal form ("1,5")
}  // namespace sintegra_text

// A value of the informant that records 10 and 11 cannot carry, named by
// its label in "Cadastro :: Informante do SIntegra", where it is corrected.
struct InformantProblem {
  QString column;   // of SINTEGRA_INFO
  QString caption;  // of the window
  QString message;  // what is wrong, in the caption's words
};
// The problems of the informant's values, each given by its column.
std::vector<InformantProblem> informantProblems(const std::function<QString(const QString& column)>& value);
std::vector<InformantProblem> informantProblems(const db::Row& informant);

struct RecordCounts {
  int written = 0;
  int failed = 0;
};

class SintegraRecords {
 public:
  // Takes one built line: true when it was written, false when it was refused.
  using LineHandler = std::function<bool(const QString& line)>;

  SintegraRecords(RowSource& rows, SintegraOptions options, LineHandler handleLine);

  // Progress: before a record type reads the database, and after every record.
  std::function<void(int record)> onFetch;
  std::function<void(int record, const RecordCounts&)> onRecord;
  // Tested after every record; a set flag stops the routine.
  std::function<bool()> cancelled;
  // Data the file leaves out or cannot carry as it stands, for the log.
  std::function<void(const QString& message)> onWarning;

  // The informant's row (the first of SINTEGRA_INFO); empty when there is none.
  const db::Row& informant();
  bool ipiTaxpayer();    // CONTRIBUINTE_IPI = 1
  bool taxSubstitute();  // SUBSTITUTO_TRIBUTARIO = 1

  // Records 10, 11 and 90: true when written; a failure puts the record's
  // fields into errors.
  bool sRegistro10(QString& errors);
  bool sRegistro11(QString& errors);
  bool sRegistro90();
  // The others add to the counts and the field listings of their failed
  // records to errors; true when none failed.
  bool sRegistro50(QString& errors, RecordCounts& counts);
  bool sRegistro51(QString& errors, RecordCounts& counts);
  bool sRegistro53(QString& errors, RecordCounts& counts);
  bool sRegistro54(QString& errors, RecordCounts& counts);
  bool sRegistro55(QString& errors, RecordCounts& counts);
  bool sRegistro60(QString& errors, RecordCounts& counts);
  bool sRegistro70(QString& errors, RecordCounts& counts);
  bool sRegistro74(QString& errors, RecordCounts& counts);
  bool sRegistro75(QString& errors, RecordCounts& counts);

  // Set by records 54 (notes of the month) and 74 (inventory items): record
  // 75 has products to describe.
  bool productRecords() const { return productRecords_; }

  // The ICMS rate of a note's items: its record 50.
  struct RateGroup {
    int kind = 0;     // 1 incoming
    qint64 note = 0;  // its key
    qint64 rate = 0;  // in thousandths; -1 without a rate
    bool operator<(const RateGroup& o) const { return std::tie(kind, note, rate) < std::tie(o.kind, o.note, o.rate); }
  };
  // Record 75 of a product for a period.
  struct Described {
    const db::Row* product;  // its description
    QString start, end;      // short dates
    QString ncm;             // where the month's notes changed it; empty: the product's
    Decimal reduction, unitSubstitution;
  };

 private:
  bool isCancelled() const { return cancelled && cancelled(); }
  void fetching(int record) const;
  void warn(const QString& message) const;
  // Hands the line on and counts it; a refused one appends its listing,
  // which listing() makes.
  template <class Listing>
  bool deliver(int record, const QString& line, const Listing& listing, QString& errors, RecordCounts& counts);
  // deliver of one record type: takes the line and its listing().
  auto delivering(int record, QString& errors, RecordCounts& counts);
  db::Params period() const;

  static RateGroup rateGroup(const db::Value& kind, const db::Value& note, const db::Value& rate);
  // Record 50's rows, read once: the month's notes by date, each with its
  // rate groups and their shares of the note's base and tax.
  const std::vector<db::Row>& noteRates();
  // Each rate group's share of its note's ICMS base.
  const std::map<RateGroup, Decimal>& baseShares();
  // The code of the product in records 54, 74 and 75: its reference where
  // it fits the field, else one that fits, named in the log once.
  QString fileCode(const QString& reference);

  RowSource& rows_;
  SintegraOptions options_;
  LineHandler handleLine_;
  std::vector<db::Row> informant_;
  bool informantRead_ = false;
  bool productRecords_ = false;
  // The items of a product in the month's records 54 under one NCM of
  // their own: from when to when, and what the first of them tells record 75.
  struct NcmUse {
    QString ncm;                          // digits only; empty where the items give none
    qint64 first = 0, last = 0;           // the moments of their notes, in ms since 2000
    std::size_t firstItem = 0;            // the first of them, in the routine's order
    Decimal reduction, unitSubstitution;  // of the base, in percent; the substitution base of a unit
  };
  struct ProductMonth {
    std::vector<NcmUse> uses;  // in the order first seen
    QString lastNcm;           // as the last item had it
    int lastUse = -1;
  };
  // The periods of a product's records 75: the month, or one for each NCM
  // the month's notes gave it.
  std::vector<Described> periodsOf(const QString& code, const db::Row& product) const;
  // Notes that the item Item of record 54 holds the product under Ncm.
  void usedIn54(const QString& code, const db::Value& moment, const db::Value& ncm, std::size_t item);
  // The product codes of records 54 and 74, each of which needs its record
  // 75, with their uses in the notes.
  QHash<QString, ProductMonth> products_;
  std::optional<std::vector<db::Row>> noteRates_;
  std::optional<std::map<RateGroup, Decimal>> baseShares_;
  QHash<QString, QString> longCodes_;  // a reference too long for the file, and its code there
  QSet<QString> codesGiven_;
};

}  // namespace vexo::fiscal
