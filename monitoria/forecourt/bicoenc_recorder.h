#pragma once
// Records finished fuelings in the station database: for each nozzle of
// the sale a BICOENC row (the permanent record with the closing totals) and
// a BICOENC_TEMP row (the fueling waiting to be sold at the island), the
// fuel's stock and the volume of every tank holding the fuel lowered by the
// litres sold, all in one transaction of its own that is committed before
// record() returns.
//
// The transaction is read committed and waits a little for a row another
// program is changing, then builds on that program's change, so a change
// committed by the back office or the island after the monitor started
// never turns into an update conflict; the monitor's own long snapshot
// transaction is never written through. A row still held after the wait
// fails the recording at once.
#include "monitoria/forecourt/database_link.h"
#include "monitoria/forecourt/fueling.h"
#include "shared/db/connection.h"
#include "shared/db/transaction.h"

namespace vexo::monitoria {

class BicoencRecorder final : public FuelingRecorder {
 public:
  // Widths of the text columns the values are cut to.
  static constexpr int kProductNameWidth = 30;  // PRODUTOS_DESC
  static constexpr int kUnitWidth = 6;          // UNIDADE
  // How long a recording waits for a row another program holds: once, then
  // it fails (the box) and the sale is recorded on a later pass.
  static constexpr int kLockTimeoutSeconds = 3;

  // `reconnect` makes a new connection when this one is lost (see
  // DatabaseLink); without it a lost connection fails every recording.
  explicit BicoencRecorder(db::Attachment database, DatabaseLink::Connect reconnect = {});

  void record(const std::vector<Fueling>& sale, bool mayBeRecorded) override;
  // The connection recorded through now.
  const db::Attachment& database() const { return link_.database(); }

  // Read committed, waiting kLockTimeoutSeconds for a held row; without the
  // wait for the attempt made right after one.
  static db::TransactionOptions writeOptions(bool wait = true);

 private:
  static void recordAttempts(const db::Attachment& database, const std::vector<Fueling>& sale, bool mayBeRecorded);
  static void recordOnce(const db::Attachment& database, const std::vector<Fueling>& sale, bool mayBeRecorded,
                         bool wait);
  static bool isLastRecord(db::Transaction& tr, const Fueling& f);
  static void write(db::Transaction& tr, const Fueling& f);

  DatabaseLink link_;
};

}  // namespace vexo::monitoria
