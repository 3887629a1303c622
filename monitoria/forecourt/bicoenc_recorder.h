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
// transaction is never written through.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "monitoria/forecourt/fueling.h"
#include "shared/db/connection.h"
#include "shared/db/transaction.h"

namespace vexo::monitoria {

class BicoencRecorder final : public FuelingRecorder {
 public:
  // Widths of the text columns the values are cut to.
  static constexpr int kProductNameWidth = 30;  // PRODUTOS_DESC
  static constexpr int kUnitWidth = 6;          // UNIDADE
  // How long a recording waits for a row another program holds.
  static constexpr int kLockTimeoutSeconds = 3;
  // Attempts at a recording whose rows another program changed meanwhile.
  static constexpr int kAttempts = 3;

  explicit BicoencRecorder(db::Attachment database);

  void record(const std::vector<Fueling>& sale) override;

  static db::TransactionOptions writeOptions();

 private:
  struct Totals {
    std::int64_t volume;  // thousandths of a litre
    std::int64_t money;   // cents
    bool operator==(const Totals&) const = default;
  };
  using NozzleKey = std::pair<int, int>;  // pump, nozzle

  void recordOnce(const std::vector<Fueling>& sale);
  bool recordedBefore(const Fueling& f) const;
  void loadLastTotals(db::Transaction& tr);
  static void write(db::Transaction& tr, const Fueling& f);

  db::Attachment database_;
  // The closing totals of each nozzle's last row; the monitor is the only
  // writer of BICOENC, so after one reading it keeps them up to date itself.
  std::optional<std::map<NozzleKey, Totals>> last_;
};

}  // namespace vexo::monitoria
