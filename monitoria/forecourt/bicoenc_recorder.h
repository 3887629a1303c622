#pragma once
// Records one finished sale in the station database: for each nozzle of
// the sale a BICOENC row (the permanent record with the closing totals) and
// a BICOENC_TEMP row (the fueling waiting to be sold at the island), the
// fuel's stock and the volume of every tank holding the fuel lowered by the
// litres sold, all in one transaction of its own, committed before record()
// returns.
//
// The transaction is read committed and waits for nothing: a row another
// program holds (the back office saving the fuel, the island booking)
// fails the recording at once with a lock conflict, to be tried again a
// little later, so no pump's recording holds another's. It builds on what
// is committed, so a change committed by another program after the
// monitor started never turns into an update conflict.
//
//   BicoencRecorder(database).record(sale, mayBeRecorded);   // throws db::DbError
#include "monitoria/forecourt/fueling.h"
#include "shared/db/connection.h"
#include "shared/db/transaction.h"

namespace vexo::monitoria {

class BicoencRecorder {
 public:
  // Widths of the text columns the values are cut to.
  static constexpr int kProductNameWidth = 30;  // PRODUTOS_DESC
  static constexpr int kUnitWidth = 6;          // UNIDADE

  explicit BicoencRecorder(db::Attachment database) : database_(std::move(database)) {}

  // See FuelingRecorder for `mayBeRecorded`. Throws db::DbError, having
  // written nothing.
  void record(const std::vector<Fueling>& sale, bool mayBeRecorded);

 private:
  static bool isLastRecord(db::Transaction& tr, const Fueling& f);
  static void write(db::Transaction& tr, const Fueling& f);

  db::Attachment database_;
};

}  // namespace vexo::monitoria
