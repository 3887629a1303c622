#pragma once
// The monitor's recorder: finished sales are recorded on a thread of their
// own through the database link, so the poll never waits on the database.
// A sale handed over is recorded as soon as it can be; until then its pump
// stays at "Fim de Venda", unconfirmed, and the other pumps are polled,
// authorised and recorded as usual.
//
// - A row another program holds (a lock conflict) is tried again every
//   kLockRetry; the pump's notice comes only when it is still held after
//   kLockPatience, and other pumps' sales go by meanwhile.
// - Any other failure of a sale: one notice for its pump, a new attempt
//   every kFailureRetry.
// - A database out of reach (lost, or silent for the link's limit): one
//   notice for the outage; every sale waits, and each is recorded once when
//   the link answers again (a sale whose attempt was cut off is checked
//   against its nozzle's last record first).
//
//   RecordingQueue recorder(dm.IBDatabase1(), [params] { return db::Attachment::connect(params); });
//   TZelt zelt(library, recorder);
//   std::vector<FuelSetup> fuels = recorder.read(readFuels);   // station.h
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "monitoria/forecourt/fueling.h"
#include "shared/db/database_link.h"

namespace vexo::monitoria {

class RecordingQueue final : public FuelingRecorder {
 public:
  static constexpr std::chrono::milliseconds kLockRetry{500};
  static constexpr std::chrono::seconds kLockPatience{3};
  static constexpr std::chrono::seconds kFailureRetry{5};
  // Between connection attempts while the database is out of reach.
  static constexpr std::chrono::seconds kReconnectInterval{2};

  RecordingQueue(db::Attachment connected, db::DatabaseLink::Connect connect, db::LinkOptions options = linkOptions());
  ~RecordingQueue() override;

  bool record(const std::vector<Fueling>& sale, bool mayBeRecorded) override;
  bool recorded(int pump) override;
  std::vector<Notice> takeNotices() override;

  // Reads through the link on the caller's thread, waiting for a recording
  // under way. Throws db::LinkDown while the database is out of reach.
  template <class Read>
  auto read(Read read) {
    std::invoke_result_t<Read, const db::Attachment&> result{};
    link_.run([&](const db::Attachment& database, bool) { result = read(database); });
    return result;
  }

  // How many sales wait to be recorded.
  std::size_t waiting() const;

  static db::LinkOptions linkOptions() { return {std::chrono::seconds(10), kReconnectInterval}; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Job {
    std::uint64_t sequence = 0;  // tells a sale handed over anew from the one under way
    std::vector<Fueling> sale;
    bool mayBeRecorded = false;
    Clock::time_point due{};
    Clock::time_point firstFailure{};  // of the failures in a row; none while it never failed
    bool told = false;                 // its pump's notice was given for this failure
  };

  enum class Outcome { Recorded, Failed, Down };

  void work();
  Outcome attempt(int pump, Job& job);
  // Sets the job's next attempt; the notice once the failure lasts `patience`.
  void fail(int pump, Job& job, const std::exception& error, Clock::duration retry, Clock::duration patience);
  void notify(int pump, const QString& text, const std::exception& cause);

  db::DatabaseLink link_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<int, Job> jobs_;       // by pump: a pump has one sale at a time
  std::map<int, bool> recorded_;  // by pump: its last sale handed over is recorded
  std::vector<Notice> notices_;
  std::uint64_t sequence_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;
  std::thread worker_;
};

}  // namespace vexo::monitoria
