#pragma once
// One run of the SINTEGRA file: the record routines in the file's order,
// each built line appended to the output, a coloured log line per record
// type and the totals at the end.
//
// The file is written to a temporary file beside the target, which it
// replaces only when the run ends well: a cancelled run, or one stopped by a
// database or file error or by a refused record 10, 11 or 90 (without which
// the tax office refuses the file), leaves the target as it was (a half file
// could be handed to the tax office as if it were complete).
#include <QString>
#include <atomic>
#include <functional>

#include "retaguarda/fiscal/sintegra/sintegra_records.h"

namespace vexo::fiscal {

enum class LogColour { Blue, Red, Green };

// The station read on a connection of its own, in one read-only snapshot:
// the file shows one moment of the database, and the run may go on a
// thread of its own (a connection serves one thread at a time).
class SnapshotRows : public RowSource {
 public:
  explicit SnapshotRows(const db::ConnectionParams& params);
  ~SnapshotRows() override;
  std::vector<db::Row> rows(const QString& sql, const db::Params& params) override;
  void forEach(const QString& sql, const db::Params& params, const std::function<void(const db::Row&)>& take) override;

 private:
  db::Attachment attachment_;
  db::Transaction transaction_;
};

class SintegraRun {
 public:
  using Log = std::function<void(const QString& text, LogColour colour)>;
  enum class Outcome { Done, Cancelled, Failed };

  SintegraRun(RowSource& rows, SintegraOptions options, QString target, Log log);

  // Progress: a step after every record type; the record routines' status.
  std::function<void()> onStep;
  std::function<void(int record)> onFetch;
  std::function<void(int record, const RecordCounts&)> onRecord;

  // Asks the run to stop after the current record; seen at the next test.
  // Any thread may ask.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

  // Never throws: a failure is logged in red and ends the run.
  Outcome run();
  const RecordCounts& totals() const { return totals_; }

 private:
  class Output;
  // After a record type: the progress step and the cancel test.
  bool process();
  // The log lines of a record type that returned counts.
  void logType(int record, const RecordCounts& counts, bool ok, const QString& errors);
  Outcome records(SintegraRecords& records);
  QString refusal(int record, SintegraRecords& records) const;

  RowSource& rows_;
  SintegraOptions options_;
  QString target_;
  Log log_;
  std::atomic<bool> cancelled_ = false;
  RecordCounts totals_;
};

}  // namespace vexo::fiscal
