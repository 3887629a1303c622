#pragma once
// A dataset as the windows drive it: the rows of a select statement held in
// memory, a current row, the states browse, edit and insert, fields by name,
// and posting through insert, update and delete statements on its table.
//
// The statements that write are built from the table's columns as the select
// returns them: an insert leaves the key out and returns the key the server
// stored; an update writes only the columns the edit changed, so values that
// other programs moved meanwhile (stock, tank volumes) are not written back.
// With cached updates the posted rows wait in memory until applied.
//
// Rows are fetched as they are needed: opening reads the first batch (the
// grid's first screen); the grid, locate and the walks of the code read on.
// The cursor may live in a transaction of its own (the data module gives a
// read-only one), so that committing the writes never closes it.
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "shared/db/error.h"
#include "shared/db/statement.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"

namespace vexo::data {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// A save refused because another station changed the row since this one
// read it (the table's last-change stamp, ULTATUAL, moved): nothing was
// written. It holds the row as the other station stored it.
class RecordChanged : public db::DbError {
 public:
  struct Change {
    QString field;
    db::Value theirs;
  };
  RecordChanged(int recordId, std::vector<db::Value> stored, std::vector<Change> changes, db::Value stamp);
  int recordId() const { return recordId_; }
  // Every column of the dataset, as the other station left the row.
  const std::vector<db::Value>& stored() const { return stored_; }
  // The columns the other station changed, with its values.
  const std::vector<Change>& changes() const { return changes_; }
  // When the other station stored it (its ULTATUAL).
  const db::Value& stamp() const { return stamp_; }

 private:
  int recordId_;
  std::vector<db::Value> stored_;
  std::vector<Change> changes_;
  db::Value stamp_;
};

struct DatasetOptions {
  QString table{};     // where posts go; empty for a read-only query
  QString keyField{};  // the key column; empty: the first column
  bool cachedUpdates = false;
  bool previewKey = true;  // the key preview runs after a row is appended
  bool listing = false;    // a listing query rather than a registration dataset
};

class Dataset : public QObject {
  Q_OBJECT
 public:
  Dataset(QString name, QString selectSql, DatasetOptions options = {}, QObject* parent = nullptr);
  ~Dataset() override;

  const QString& name() const { return name_; }
  const DatasetOptions& options() const { return options_; }
  bool isListing() const { return options_.listing; }

  // The transaction the dataset writes in (the program's one), and reads in
  // unless it is given a transaction of its own for reading.
  void setTransaction(db::Transaction* transaction) {
    transaction_ = transaction;
    prepared_.clear();
  }
  db::Transaction* transaction() const { return transaction_; }
  // The transaction the rows are read in; a commit of the writing one does
  // not close its cursor.
  void setReadTransaction(db::Transaction* transaction) {
    readTransaction_ = transaction;
    prepared_.clear();
  }
  // While set, posting and applying leave the savepoint of each write to
  // the caller, whose own savepoint undoes everything on a failure (the
  // data module's save and delete).
  void setWritesGuarded(bool guarded) { writesGuarded_ = guarded; }
  db::Transaction* readTransaction() const { return readTransaction_ ? readTransaction_ : transaction_; }

  const QString& selectSql() const { return selectSql_; }
  void setSelectSql(const QString& sql);
  void setParam(const QString& name, const db::Value& value);
  const db::Params& params() const { return params_; }

  // Makes this a detail of Master: the parameter named Param (default: the
  // field's name) follows Master's current row, and a new row gets the
  // master's key in its second field.
  void setMaster(Dataset* master, const QString& masterField, const QString& param = {});
  Dataset* master() const { return master_; }

  // A detail whose rows belong with a master row being inserted (the
  // contact channels of a new customer): while the master is inserted the
  // rows posted or deleted here wait in memory, and the master's save writes
  // them in its own unit (TDM1). While rows wait the detail keeps them
  // rather than follow its master; a master being inserted shows none of
  // the stored rows.
  void setHeldWithMaster(bool held) { heldWithMaster_ = held; }
  bool heldWithMaster() const { return heldWithMaster_; }
  // Whether a change here now waits for the master's save.
  bool waitsForMaster() const;
  // The master's row was written and has its stored key: the waiting rows
  // take it into their second field, and the parameter follows it.
  void takeMasterKey();

  // Open counter (the window registry's "Tag").
  int tag = 0;

  // --- life
  void open();
  void close();
  bool isActive() const { return state_ != DatasetState::Inactive; }
  // Reads the rows again and stays on the row with the same key when it is there.
  void refresh();
  // Reads the current row again as it is stored now; a row that is gone
  // leaves the rows, and the first row becomes the current one. Not while
  // editing, nor for a row whose change waits to be applied.
  void refreshCurrentRow();
  DatasetState state() const { return state_; }
  bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }

  // --- rows
  // The rows are read in batches, so the count of rows held is only the
  // rows read so far: a report, a total or a search over every row walks
  // them with forEachRow (or findRow), which reads on as it goes.
  int fetchedRowCount() const { return int(rows_.size()); }
  bool isEmpty() const { return rows_.empty(); }
  // Whether the statement has rows not fetched yet.
  bool canFetchMore() const { return cursor_ != nullptr; }
  // Fetches up to Count more rows; returns how many came.
  int fetchMore(int count = kFetchBatch);
  // Reads every row still to come; returns how many rows there are in all.
  int fetchAll();
  // Fetches up to Row; true when the row is there.
  bool fetchRow(int row);
  // Calls Visit with every row of the statement in order, reading on as it goes.
  void forEachRow(const std::function<void(int row)>& visit);
  // The first row, read on as needed, that Matches; -1 when none does.
  int findRow(const std::function<bool(int row)>& matches);
  static constexpr int kFetchBatch = 100;
  int currentRow() const { return current_; }
  void moveTo(int row);
  void first() { moveTo(0); }
  void last();
  void next() { moveTo(current_ + 1); }
  void prior() { moveTo(current_ - 1); }
  // Moves to the first row whose field equals Value (numbers by value, texts
  // exactly or ignoring case); false and no move when none does.
  bool locate(const QString& field, const db::Value& value, bool ignoreCase = false);

  // --- fields
  const std::vector<db::Column>& columns() const { return columns_; }
  QStringList fieldNames() const;
  bool hasField(const QString& field) const { return indexOf(field) >= 0; }
  int indexOf(const QString& field) const;
  QString keyField() const;
  // The current row's value (the edit buffer while editing); NULL when there is no row.
  db::Value field(const QString& field) const;
  db::Value fieldAt(int row, const QString& field) const;
  db::Value keyValue() const { return field(keyField()); }
  // Only while editing; throws db::DbError otherwise or for an unknown field.
  void setField(const QString& field, const db::Value& value);

  // --- editing
  void append();
  void edit();
  // Takes the edit into the rows. Without cached updates the row is written
  // at once; a failure leaves the database and the edit as they were.
  void post();
  void cancel();
  // Deletes the current row (written at once without cached updates).
  void remove();
  bool hasPendingUpdates() const { return !pending_.empty(); }
  // Writes the rows posted since the last apply; on failure nothing of them
  // is written and they stay pending.
  void applyUpdates();
  // Forgets the pending rows and shows the stored values again.
  void cancelUpdates();
  // After a RecordChanged refusal of this edit: the row takes what the other
  // station stored, and the edit keeps what was typed over it (the columns
  // left as read take the other's values), so that saving again writes this
  // edit knowingly over the other's.
  void takeChangeFromElsewhere(const RecordChanged& changed);
  // The connection under the cursor is gone: the rows read so far stay (and
  // an edit of them), no more are read, and the next refresh reads them all
  // again.
  void forgetCursor();

  // Everything a failed save must restore: rows, pending updates, state and
  // the edit buffer.
  struct Snapshot;
  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

 signals:
  void stateChanged();
  void scrolled();   // the current row changed (after scroll)
  void rowsReset();  // opened, closed, refreshed
  void rowsAboutToBeFetched(int first, int last);
  void rowsFetched();
  void rowChanged(int row);
  void fieldChanged(const QString& field);
  void afterInsert();  // a row was appended
  void afterPost();

 public:
  struct Record {
    std::vector<db::Value> values;
    std::vector<db::Value> stored;  // as read or last written
    int id = 0;                     // identifies the row while it moves or waits
    bool isNew = false;             // appended, not yet written
  };
  struct PendingChange {
    enum Kind { Insert, Update, Delete } kind;
    Record record;
  };
  // The rows a save or a deletion can change: the current one (posted,
  // deleted) and those of the pending changes (applied).
  struct Snapshot {
    DatasetState state;
    int current;
    int rowCount;
    std::optional<Record> currentRecord;
    std::vector<PendingChange> pending;
    Record buffer;
  };

 private:
  void setState(DatasetState state);
  void followMaster();
  void requireTransaction() const;
  void requireTable() const;
  void queue(PendingChange::Kind kind, Record record);
  void write(PendingChange& change);
  void writeInsert(Record& record);
  void writeUpdate(Record& record);
  void writeDelete(const Record& record);
  int fetchBatch(int count, bool announce);
  void takeWrittenRow(Record& record, const db::Row& row);
  const QString& storedColumns();
  std::optional<db::Row> storedRow(db::Transaction& transaction, const db::Value& key);
  db::Statement& prepared(db::Transaction& transaction, const QString& sql);
  void takeRow(Record& record, const db::Row& row);
  int rowOfId(int id) const;
  void removeRowAt(int row);
  int keyIndex() const;
  int stampIndex() const;
  void learnColumns();
  const QString& updateSql(const std::vector<int>& changed);

  QString name_;
  QString selectSql_;
  DatasetOptions options_;
  db::Transaction* transaction_ = nullptr;
  db::Transaction* readTransaction_ = nullptr;
  bool writesGuarded_ = false;
  // The statements a save runs again and again (update, read back), by
  // transaction and text.
  std::map<std::pair<const db::Transaction*, QString>, db::Statement> prepared_;
  std::vector<int> storedIndex_;  // each column's place in a stored row of the table; empty until known
  QString storedColumns_;         // the stored row's columns, as the statements list them
  db::Params params_;
  Dataset* master_ = nullptr;
  QString masterField_;
  QString masterParam_;
  bool heldWithMaster_ = false;

  DatasetState state_ = DatasetState::Inactive;
  std::vector<db::Column> columns_;
  QHash<QString, int> fieldIndex_;                 // each column by its name as given and case-folded
  std::vector<int> writable_;                      // the columns of the table the posts go to
  std::map<std::vector<int>, QString> updateSql_;  // by the columns an update writes
  std::vector<Record> rows_;
  std::unique_ptr<db::Cursor> cursor_;  // null once every row is fetched
  int current_ = -1;
  // The row that was current when append began: a cancelled insert goes back to it.
  int rowBeforeInsert_ = -1;
  Record buffer_;
  std::vector<PendingChange> pending_;
  int nextId_ = 1;
};

}  // namespace vexo::data
