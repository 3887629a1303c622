#pragma once
// Inside the data-access layer: the Firebird client library's interfaces and
// the state behind the public handles. Not for use outside shared/db.
#include <firebird/Interface.h>

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/db/error.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::db::detail {

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

DbError errorFrom(const Firebird::IStatus* status, const QString& context = {});

// A status that throws DbError on any error reported into it.
class Status final : public Firebird::BaseStatusWrapper<Status> {
 public:
  Status() : BaseStatusWrapper(master()->getStatus()) {}
  ~Status() { status->dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  static void checkException(Status* s) {
    if (s->dirty && (s->getState() & Firebird::IStatus::STATE_ERRORS)) {
      DbError error = errorFrom(s);
      s->clearException();
      throw error;
    }
  }
};

// Keeps the handle of a dead connection (or of its transaction) from being
// released: releasing it would try a detach (a rollback) over the dead link.
void keepAside(Firebird::IReferenceCounted* handle) noexcept;

// Releases a reference-counted interface when it goes.
template <class T>
struct Releaser {
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <class T>
using Ref = std::unique_ptr<T, Releaser<T>>;

struct TransactionState;

// A statement prepared on an attachment, with what describes it. A prepared
// statement runs in any transaction of its attachment, so the attachment
// keeps it for the next statement of the same text.
struct PreparedStatement {
  QString sql;
  Ref<Firebird::IStatement> handle;
  Ref<Firebird::IMessageMetadata> input;
  Ref<Firebird::IMessageMetadata> output;
  unsigned type = 0;
  std::vector<QString> positions;  // parameter name of each placeholder
  std::vector<QString> names;      // each name once
  std::shared_ptr<std::vector<Column>> columns;
  // Where each output column lies in the message, read once at prepare
  // time: a row then costs no metadata call per value.
  struct Field {
    unsigned offset = 0, nullOffset = 0, type = 0, length = 0, charset = 0;
    int scale = 0, subType = 0;
  };
  std::vector<Field> fields;
  // The input parameters' own types and subtypes, by position.
  std::vector<unsigned> inputTypes;
  std::vector<int> inputSubTypes;
  // The input message as the last run described it: the next run whose
  // values go as the same types takes it as it is, rather than describing
  // it again through a round of metadata calls.
  struct InputLayout {
    std::vector<std::array<int, 5>> shape;  // type, subtype, length, scale, charset of each position
    Ref<Firebird::IMessageMetadata> meta;
    unsigned length = 0;
    std::vector<std::pair<unsigned, unsigned>> places;  // offset and null offset of each position
  };
  InputLayout lastInput;
  std::vector<unsigned char> outputBuffer;  // of a run without a cursor
};

struct AttachmentState {
  Firebird::IAttachment* handle = nullptr;
  QString name;
  std::vector<std::weak_ptr<TransactionState>> transactions;

  // Cut (abort) or found dead: nothing more goes over the connection.
  std::atomic<bool> dead{false};

  ~AttachmentState();
  void close() noexcept;
  void abandon() noexcept;              // drops the handles without a call
  Firebird::IAttachment* open() const;  // throws when closed

  // The prepared statements that no statement uses now, the latest first.
  // A statement takes its text's one out (two statements of one text at once
  // each have their own) and gives it back when it goes.
  static constexpr std::size_t kIdleStatements = 64;
  std::unique_ptr<PreparedStatement> takePrepared(const QString& sql);
  void keepPrepared(std::unique_ptr<PreparedStatement> statement) noexcept;
  // Frees them all (before the connection closes, or a schema change that
  // they would hold back).
  void dropPrepared() noexcept;

 private:
  std::mutex idleMutex_;
  std::list<std::unique_ptr<PreparedStatement>> idle_;
};

struct TransactionState {
  std::shared_ptr<AttachmentState> attachment;
  TransactionOptions options;
  Firebird::ITransaction* handle = nullptr;

  ~TransactionState();
  void end() noexcept;                     // rolls back quietly when still active
  Firebird::ITransaction* active() const;  // throws when not active
};

}  // namespace vexo::db::detail
