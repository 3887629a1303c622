#pragma once
// TDM1: the data module of a program. It holds the one database connection
// and its one transaction, the shared datasets, the registry of open
// datasets, and the record life cycle that the registration and listing
// windows drive (append or save, edit or cancel, delete, the question before
// closing, the key preview) with its boxes and audit-log lines.
#include <QList>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shared/data/command_host.h"
#include "shared/data/dataset.h"
#include "shared/db/connection.h"
#include "shared/db/database_link.h"
#include "shared/db/transaction.h"

namespace vexo::data {

using DatasetList = QList<Dataset*>;

// Work a window does with a change (null updates, counts): it runs after
// the post, apply or delete and before the commit, in the same unit.
using WriteHook = std::function<void(db::Transaction&)>;
// A document's store writing it (a note with its items) in the save's unit;
// it returns the key the document is stored under.
using DocumentWrite = std::function<std::int64_t(db::Transaction&)>;
// A window's own report of a failed write (a duplicate number, say): true
// when it has told the user, so the default error box stays away.
using FailureReport = std::function<bool(const std::exception&)>;

enum class CloseAction { Free, None };

// One dataset a program declares, with the statement and update mode its
// windows expect (they replace some statements, a detail's parameter or a
// filter; the text here is what the dataset runs until they do).
struct DatasetDefinition {
  const char* name;
  const char* select;
  const char* table;
  bool cached;
  bool previewKey;
  // A detail whose rows belong with their owner's row (TDM1::holdWithOwner).
  bool heldWithOwner = false;
};

// What a program hands its data module when it makes it: its own datasets
// (made in their order), the isolation of the transaction its writes go
// through, and whether a lost connection is told in a box.
struct DataModuleSetup {
  std::vector<DatasetDefinition> datasets{};
  db::TransactionOptions writing = db::TransactionOptions::readCommitted();
  bool tellsLostConnection = true;
};

class TDM1 : public QObject {
  Q_OBJECT
 public:
  explicit TDM1(DataModuleSetup setup, QObject* parent = nullptr);
  ~TDM1() override;

  // --- connection (IBDatabase1, IBTransaction1)
  // Connects and starts the transaction; throws db::DbError on failure.
  void connectDatabase(const db::ConnectionParams& params);
  void disconnectDatabase();
  bool connected() const { return database_.isOpen(); }
  db::Attachment& IBDatabase1() { return database_; }
  db::Transaction& IBTransaction1();
  // The read-only transaction the datasets read their rows in: it stays
  // open across the commits of IBTransaction1, and as a read-only read
  // committed transaction it holds back no garbage collection.
  db::Transaction& readTransaction();

  // --- a connection that lives through outages (shared/db/database_link.h)
  // From now on runLinked() goes through a database link on this module's
  // connection; new connections are made with the settings it was
  // connected with, each attempt given up after reconnectTimeoutSeconds.
  void linkConnection(db::LinkOptions options, int reconnectTimeoutSeconds);
  // Runs the work through the link (without one, on the connection as it
  // is). Once the link has made a new connection, the module's transactions
  // (the same objects) and its open datasets move to it before the work
  // runs; nothing goes over the lost one. Throws db::LinkDown while the
  // database cannot be reached, the work's own errors otherwise.
  void runLinked(const db::DatabaseLink::Work& work);

  // True when the database is connected and answers. Over a link a lost
  // connection is made again here when the server is back; while it is not,
  // the box says so (what was typed stays on screen) and the result is false.
  bool IBConectado();
  // What the last look found: connected and answering.
  bool answering() const { return answering_; }
  // False when any active dataset is in edit or insert.
  bool CanCommit() const;

  // --- registry of open datasets
  void OpenIBArray(const DatasetList& datasets);
  void CloseIBArray(const DatasetList& datasets);
  void GetRecPosIBArray(const DatasetList& datasets);
  void SetRecPosIBArray(const DatasetList& datasets);
  const DatasetList& OpenedIBArray() const { return opened_; }
  const DatasetList& LastIBArray() const { return last_; }

  // --- record life cycle
  bool NewSave(Dataset* dataset, const WriteHook& afterWrite = {}, const FailureReport& failed = {});
  // The save of a document whose store writes it (a note and its items):
  // the dataset only held the edit, which it drops unwritten, and Write
  // stores the document in the save's unit; the dataset then reads its rows
  // again and stands on the stored one. A failure undoes the unit and gives
  // the dataset back its edit, as NewSave does.
  bool SaveDocument(Dataset* dataset, const DocumentWrite& write, const FailureReport& failed = {});
  bool EditCancel(Dataset* dataset);
  // RowName, when given, names the row in the confirmation, so the operator
  // sees which row goes.
  bool Del(Dataset* dataset, const WriteHook& afterWrite = {}, const QString& rowName = {});
  // --- rows held with their owner (the contact channels of a customer or a
  // contact person)
  // Detail's rows belong with its master's row (Dataset::setHeldWithMaster):
  // typed for an owner being inserted they wait in memory, the owner's
  // NewSave writes them in its own unit with the owner's stored key (not
  // the previewed one), and its EditCancel forgets them. A row posted at
  // any other time is written and committed at once.
  void holdWithOwner(Dataset* detail);
  // A held detail's own save and deletion: written and committed at once,
  // unless the owner is being inserted. A failure leaves the row as it was
  // and says why; false.
  bool PostDetail(Dataset* detail);
  bool DeleteDetail(Dataset* detail);

  // Closes the window's own datasets (Own; LastIBArray when not given) when
  // it may close.
  CloseAction CanCloseFrm(Dataset* dataset, const DatasetList& own = {});
  // The same question for a window over datasets that another window keeps
  // open (the contact window over the customer window's): none is closed.
  CloseAction CanCloseFrmKeepingDatasets(Dataset* dataset);
  // The main window's refresh: every registered dataset shows its stored row again.
  void Atualizar();
  // After a window's own write: a full commit when nothing is being edited,
  // else commit retaining. After a full commit or rollback every registered
  // dataset shows committed data on its current row: the datasets read
  // in their own transaction, so they stay open, and are brought up to date
  // on the next pass of the event loop (or when a window opens them), the
  // lists that were read to their end read again, the others their current
  // row (but for the row a save just wrote, which its write returned as
  // stored). A save so costs the same however many windows are open.
  void commitByRule();
  // Brings the datasets a full commit or rollback left behind up to date now.
  void catchUp();
  bool hasStaleDatasets() const { return !stale_.isEmpty(); }

  // --- buttons and status
  void setCommandHost(CommandHost* host) { host_ = host; }
  CommandHost* commandHost() const { return host_; }
  void HandleBtn(const ButtonFlags& flags);
  void DefSenderDtsStateChange(Dataset* dataset);
  static ButtonFlags flagsFor(const Dataset& dataset);

  // --- key preview (after a row is appended)
  void AfterInsert(Dataset* dataset);

  // --- the program's datasets
  // Creates a dataset on this module's transaction (the windows' own
  // queries come from here too).
  Dataset* makeDataset(const QString& name, const QString& selectSql, const DatasetOptions& options = {});
  Dataset* dataset(const QString& name) const;
  const std::vector<Dataset*>& datasets() const { return all_; }

  int CurrentUserCode = 0;
  int CurrentSectorCode = 0;

 signals:
  // The connection was found answering, or lost (the status bar shows it).
  void connectionChanged(bool answering);

 private:
  void setAnswering(bool answering);
  bool linkAnswers();
  // A connection lost under a command: told (unless the program tells no
  // box of it) and logged.
  void tellLostConnection(const std::exception& error);
  // Rows a write refused because another station changed them since they
  // were read: told with the other's values; the edit keeps what was typed.
  void tellChangedElsewhere(const std::exception& error);
  void defineDatasets(const std::vector<DatasetDefinition>& definitions);
  void endAndReopen(bool commit);
  // `between` run, then the registered datasets closed and opened again on
  // the rows they showed.
  void reopenRegistered(const std::function<void()>& between);
  void moveTo(const db::Attachment& database);
  void endTransaction(bool commit);
  void bringUpToDate(Dataset* dataset);
  void rollbackByRule();
  // Runs one write (post, apply or delete and the window's work) so that a
  // failure leaves the database, the dataset and every other edit as before.
  bool writeChange(Dataset* dataset, const std::function<void()>& change, const WriteHook& afterWrite,
                   const FailureReport& failed = {});
  void showError(const std::exception& error);
  void closeAllDatasets();
  void stampAuditColumns(Dataset* dataset);
  bool mayClose(Dataset* dataset);
  std::vector<Dataset*> heldDetailsOf(const Dataset* owner) const;
  // True when there were any.
  bool writeHeldRows(Dataset* owner);
  void forgetHeldRows(Dataset* owner);

  DataModuleSetup setup_;
  db::Attachment database_;
  db::ConnectionParams params_;  // of the last connectDatabase()
  std::unique_ptr<db::DatabaseLink> link_;
  bool linkedRun_ = false;  // runLinked() under way
  std::unique_ptr<db::Transaction> transaction_;
  std::unique_ptr<db::Transaction> reader_;
  DatasetList opened_;
  DatasetList stale_;  // registered datasets not brought up to date since the last full commit or rollback
  bool catchUpPosted_ = false;
  DatasetList last_;
  std::vector<std::int64_t> recPos_;
  std::vector<Dataset*> all_;
  CommandHost* host_ = nullptr;
  bool writing_ = false;  // a life-cycle write is under way
  bool answering_ = false;
};

}  // namespace vexo::data
