/*
 * Reads a select's rows through a cursor in the read transaction, a batch at a time, and keeps
 * each row's shown values, its values as last stored, and an id that stays with it for as long as
 * the dataset is open. An edit works on a buffer copied from the current row. Posting it either
 * writes the row at once in the write transaction or queues it as a pending change, which
 * applyUpdates writes later. The INSERT, UPDATE and DELETE statements are built from the table's
 * own columns, and they return those columns so that the row shows what the server stored. An
 * update made over a row that another station has changed throws RecordChanged, and
 * takeChangeFromElsewhere merges those values into the edit. A detail dataset follows its master's
 * scroll and reset signals.
 */
#include "shared/data/dataset.h"

#include <ibase.h>

#include <QRegularExpression>

#include "shared/data/changed_elsewhere.h"
#include "shared/db/error.h"

namespace vexo::data {
namespace {

using db::Value;

// Identifiers in the statements we build come from the code (table names)
// or from the server's metadata (column names); anything else is refused.
const QString& checkedIdentifier(const QString& name) {
  // The pattern is a letter followed by at most 62 letters, digits, underscores or dollar signs,
  // so 63 characters at most. For example, "CLIENTE" passes, while "1X" or "NOME; DROP" throws a
  // DbError before any statement is built.
  static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
  if (!plain.match(name).hasMatch()) throw db::DbError("invalid identifier in dataset statement: " + name);
  return name;
}

// A value in the form its column holds, so that comparing an edited value
// with the stored one compares like with like.
Value normalized(const Value& v, const db::Column& column) {
  // A null stays null, whatever the column type, so a cleared field compares equal to a null
  // stored value.
  if (v.isNull()) return v;
  switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // An integer column without a scale gets an int64; a scaled one gets a decimal rescaled to
      // the column's scale, so the typed form and the stored form of one amount compare alike.
      if (column.scale == 0) return Value(v.toInt64());
      return Value(v.toDecimal().rescaled(-column.scale));
    case SQL_TEXT:
    case SQL_VARYING:
      return Value(v.toString());
    case SQL_BLOB:
      // Subtype 1 is a text blob and gets a string; any other blob subtype gets bytes.
      return column.subType == 1 ? Value(v.toString()) : Value(v.toBytes());
    case SQL_TYPE_DATE:
      return Value(v.toDate());
    case SQL_TYPE_TIME:
      return Value(v.toTime());
    case SQL_TIMESTAMP:
      return Value(v.toDateTime());
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Value(v.toDouble());
    case SQL_BOOLEAN:
      return Value(v.toBool());
    // Any other type is kept as it was given.
    default:
      return v;
  }
}

// Compares the text forms of both values, without regard to case only when asked.
bool sameText(const Value& a, const Value& b, bool ignoreCase) {
  return a.toString().compare(b.toString(), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

bool matches(const Value& stored, const Value& wanted, bool ignoreCase) {
  // A null matches only another null.
  if (stored.isNull() || wanted.isNull()) return stored.isNull() && wanted.isNull();
  const auto& s = stored.storage();
  // A numeric stored value is compared as a decimal, so a stored int64 5 matches a wanted text
  // "5".
  if (std::holds_alternative<std::int64_t>(s) || std::holds_alternative<Decimal>(s)) {
    try {
      return stored.toDecimal() == wanted.toDecimal();
    } catch (const db::DbError&) {
      return false;  // a text that is not a number matches no number
    }
  }
  // A stored text is compared as text, so the case rule applies only here.
  if (std::holds_alternative<QString>(s)) return sameText(stored, wanted, ignoreCase);
  // Dates, times, booleans and bytes fall back to the Value's own equality.
  return stored == wanted;
}

}  // namespace

// The exception carries the id of the edited row, the other station's values for every column, the
// columns they changed and their stamp; its message is the fixed changed-elsewhere text.
RecordChanged::RecordChanged(int recordId, std::vector<db::Value> stored, std::vector<Change> changes, db::Value stamp)
    : db::DbError(kChangedElsewhereMessage),
      recordId_(recordId),
      stored_(std::move(stored)),
      changes_(std::move(changes)),
      stamp_(std::move(stamp)) {}

// The object name is the dataset's name, so the dataset can be found by that name among Qt
// objects.
Dataset::Dataset(QString name, QString selectSql, DatasetOptions options, QObject* parent)
    : QObject(parent), name_(std::move(name)), selectSql_(std::move(selectSql)), options_(std::move(options)) {
  setObjectName(name_);
}

Dataset::~Dataset() = default;

// An open dataset is closed first, and the new text runs at the next open().
void Dataset::setSelectSql(const QString& sql) {
  if (isActive()) close();
  selectSql_ = sql;
}

void Dataset::setParam(const QString& name, const Value& value) { params_.set(name, value); }

// The signals of any earlier master to this dataset are cut first; the parameter defaults to the
// master field's name.
void Dataset::setMaster(Dataset* master, const QString& masterField, const QString& param) {
  if (master_) disconnect(master_, nullptr, this, nullptr);
  master_ = master;
  masterField_ = masterField;
  masterParam_ = param.isEmpty() ? masterField : param;
  if (!master_) return;
  auto follow = [this] {
    // An edit in progress is not thrown away. A held detail with pending rows is not reopened
    // either, since opening clears pending_ and those rows would be lost.
    if (isActive() && !isEditing() && !(heldWithMaster_ && hasPendingUpdates())) {
      followMaster();
      refresh();
    }
  };
  connect(master_, &Dataset::scrolled, this, follow);
  connect(master_, &Dataset::rowsReset, this, follow);
}

void Dataset::followMaster() {
  if (!master_) return;
  // The key is read only while the master has a row or is editing one, so a master that is being
  // inserted gives the key of its new row; otherwise the key is null.
  Value key =
      master_->isActive() && (!master_->isEmpty() || master_->isEditing()) ? master_->field(masterField_) : Value();
  if (waitsForMaster()) key = Value();  // the previewed key may be another station's by now
  params_.set(masterParam_, key);
}

bool Dataset::waitsForMaster() const { return heldWithMaster_ && master_ && master_->state() == DatasetState::Insert; }

// Sets the second column of each pending insert to the master's current key, normalized to that
// column's type, and sets the parameter as well, so the next open reads the rows that were written
// under that key. With fewer than two columns nothing happens.
void Dataset::takeMasterKey() {
  if (!master_ || columns_.size() < 2) return;
  const Value key = master_->field(masterField_);
  for (auto& change : pending_)
    if (change.kind == PendingChange::Insert) change.record.values[1] = normalized(key, columns_[1]);
  params_.set(masterParam_, key);
}

void Dataset::requireTransaction() const {
  if (!transaction_) throw db::DbError("dataset " + name_ + " has no transaction");
}

void Dataset::requireTable() const {
  if (options_.table.isEmpty()) throw db::DbError("dataset " + name_ + " is read-only");
}

// stateChanged is emitted only on a real change of state.
void Dataset::setState(DatasetState state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged();
}

void Dataset::open() {
  if (isActive()) return;
  // Opening needs a transaction, and it takes the master's key before the statement is bound.
  requireTransaction();
  followMaster();
  db::Statement statement(*readTransaction(), selectSql_);
  db::Params bound;
  // Each parameter the statement names is bound from params_, and one never set is bound as null.
  for (const QString& name : statement.parameterNames()) {
    const Value* v = params_.find(name);
    bound.set(name, v ? *v : Value());
  }
  cursor_ = std::make_unique<db::Cursor>(statement.open(bound));
  // Opened again on the same columns (a refresh), what was learnt of them holds.
  if (statement.columns() != columns_ || fieldIndex_.isEmpty()) {
    columns_ = statement.columns();
    learnColumns();
  }
  // Opening drops any changes that are queued and not yet applied.
  rows_.clear();
  pending_.clear();
  try {
    // This first batch is not announced, since rowsReset tells the grids of all rows anyway.
    fetchBatch(kFetchBatch, false);
  } catch (...) {
    cursor_.reset();  // closed now, while its connection is there: no longer than the failed opening
    rows_.clear();
    throw;
  }
  // The first row becomes current, or -1 when the select returned none.
  current_ = rows_.empty() ? -1 : 0;
  setState(DatasetState::Browse);
  emit rowsReset();
  emit scrolled();
}

// Reads on from the cursor; Announce tells the grids, which know only the
// rows announced to them.
int Dataset::fetchBatch(int count, bool announce) {
  // Reads up to count rows. At the end of the result the cursor is dropped, so later calls return
  // 0. Each record starts with identical shown and stored values, a fresh id and isNew false.
  std::vector<Record> batch;
  while (cursor_ && int(batch.size()) < count) {
    if (!cursor_->next()) {
      cursor_.reset();
      break;
    }
    const auto& values = cursor_->row().values();
    batch.push_back({values, values, nextId_++, false});
  }
  if (batch.empty()) return 0;
  // This is the index of the first new row. For example, with 50 rows held and a batch of 20, the
  // grids are told of rows 50 to 69.
  const int first = fetchedRowCount();
  if (announce) emit rowsAboutToBeFetched(first, first + int(batch.size()) - 1);
  rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
  if (announce) emit rowsFetched();
  return int(batch.size());
}

// A new row stays the last one while it is inserted: nothing is read on meanwhile.
int Dataset::fetchMore(int count) {
  return state_ == DatasetState::Browse || state_ == DatasetState::Edit ? fetchBatch(count, true) : 0;
}

// Reads 1000 rows at a time until a batch brings nothing; during an insert this stops at once.
int Dataset::fetchAll() {
  while (fetchMore(1000) > 0) {
  }
  return fetchedRowCount();
}

bool Dataset::fetchRow(int row) {
  // Reads on until the row is held or the result ends; a negative row is reported as absent.
  while (row >= fetchedRowCount() && fetchMore() > 0) {
  }
  return row >= 0 && row < fetchedRowCount();
}

void Dataset::forEachRow(const std::function<void(int row)>& visit) {
  // Visits every row, reading on as it goes, so the whole result is read by the end.
  for (int row = 0; fetchRow(row); ++row) visit(row);
}

int Dataset::findRow(const std::function<bool(int row)>& matches) {
  // Reads on only until the first match; with no match the whole result gets read.
  for (int row = 0; fetchRow(row); ++row)
    if (matches(row)) return row;
  return -1;
}

// Closing discards the edit buffer and the changes queued and not yet applied, together with the
// rows.
void Dataset::close() {
  if (!isActive()) return;
  cursor_.reset();
  rows_.clear();
  pending_.clear();
  buffer_ = {};
  current_ = -1;
  setState(DatasetState::Inactive);
  emit rowsReset();
}

void Dataset::refresh() {
  // The current row's key is kept, so that after reopening the same row is found again. If that
  // row is gone, the first row stays current.
  Value key = isActive() && !rows_.empty() ? keyValue() : Value();
  close();
  open();
  if (!key.isNull()) locate(keyField(), key);
}

void Dataset::refreshCurrentRow() {
  // Works only while browsing a row of a writable dataset.
  if (state_ != DatasetState::Browse || current_ < 0 || options_.table.isEmpty()) return;
  Record& record = rows_[current_];
  // A row with a change not yet applied keeps its values rather than being overwritten with the
  // stored ones.
  for (const auto& change : pending_)
    if (change.record.id == record.id) return;
  const int key = keyIndex();
  if (key < 0 || record.stored[key].isNull()) return;
  auto row = storedRow(*readTransaction(), record.stored[key]);
  // The row was deleted on the server: it leaves the list and the first row becomes current.
  if (!row) {
    removeRowAt(current_);
    current_ = rows_.empty() ? -1 : 0;
    emit rowsReset();
    emit scrolled();
    return;
  }
  takeRow(record, *row);
  // The values just read become the stored ones, so the row counts as unchanged.
  record.stored = record.values;
  emit rowChanged(current_);
}

void Dataset::moveTo(int row) {
  // An open edit is posted first, and a failed write throws before the move.
  if (isEditing()) post();
  fetchRow(row);
  if (rows_.empty()) return;
  // An index past the end is pulled back. For example, row 10 with 5 rows moves to row 4.
  row = std::clamp(row, 0, fetchedRowCount() - 1);
  if (row == current_) return;
  current_ = row;
  emit scrolled();
}

bool Dataset::locate(const QString& field, const Value& value, bool ignoreCase) {
  // An unknown field simply gives false.
  int column = indexOf(field);
  if (column < 0) return false;
  const int found = findRow([&](int row) { return matches(rows_[row].values[column], value, ignoreCase); });
  if (found < 0) return false;
  if (found != current_) {
    current_ = found;
    emit scrolled();
  }
  return true;
}

void Dataset::last() {
  // All rows are read, so the real last row is reached rather than the last one fetched.
  fetchAll();
  moveTo(fetchedRowCount() - 1);
}

QStringList Dataset::fieldNames() const {
  QStringList names;
  for (const auto& c : columns_) names << c.name;
  return names;
}

int Dataset::indexOf(const QString& field) const {
  // The exact name is tried first, then the case-folded one, which learnColumns also stores.
  auto found = fieldIndex_.constFind(field);  // the code mostly names fields as the server does
  if (found == fieldIndex_.constEnd()) found = fieldIndex_.constFind(field.toCaseFolded());
  return found == fieldIndex_.constEnd() ? -1 : *found;
}

// What a save asks of the columns again and again, worked out once per opening.
void Dataset::learnColumns() {
  fieldIndex_.clear();
  writable_.clear();
  storedIndex_.clear();
  updateSql_.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    const auto& c = columns_[i];
    // Only columns taken straight from the dataset's own table are writable; joined columns and
    // expressions are left out.
    if (!c.field.isEmpty() && c.relation.compare(options_.table, Qt::CaseInsensitive) == 0) writable_.push_back(int(i));
  }
  // Backwards, so that of two names alike the first wins.
  for (size_t i = columns_.size(); i-- > 0;) {
    fieldIndex_.insert(columns_[i].name.toCaseFolded(), int(i));
    fieldIndex_.insert(columns_[i].name, int(i));
  }
}

QString Dataset::keyField() const {
  // Without a key field in the options, the first column is the key.
  if (!options_.keyField.isEmpty()) return options_.keyField;
  return columns_.empty() ? QString() : columns_.front().name;
}

int Dataset::keyIndex() const { return indexOf(keyField()); }

Value Dataset::field(const QString& field) const {
  int column = indexOf(field);
  if (column < 0) throw db::DbError("dataset " + name_ + " has no field " + field);
  // During an edit the buffer is read, so typed values show at once; with no current row the
  // result is null.
  if (isEditing()) return buffer_.values[column];
  return current_ >= 0 ? rows_[current_].values[column] : Value();
}

Value Dataset::fieldAt(int row, const QString& field) const {
  int column = indexOf(field);
  // A row or field that is out of range gives null rather than throwing.
  if (column < 0 || row < 0 || row >= fetchedRowCount()) return {};
  if (isEditing() && row == current_) return buffer_.values[column];
  return rows_[row].values[column];
}

void Dataset::setField(const QString& field, const Value& value) {
  // Fields can be set only during an edit.
  if (!isEditing()) throw db::DbError("dataset " + name_ + " is not being edited");
  int column = indexOf(field);
  if (column < 0) throw db::DbError("dataset " + name_ + " has no field " + field);
  Value v = normalized(value, columns_[column]);
  // The value is normalized before comparing, so setting an equal value in another form emits
  // nothing.
  if (buffer_.values[column] == v) return;
  buffer_.values[column] = v;
  emit fieldChanged(columns_[column].name);
  if (current_ >= 0) emit rowChanged(current_);
}

void Dataset::append() {
  if (!isActive()) throw db::DbError("dataset " + name_ + " is closed");
  // Any open edit is posted before the new row starts.
  if (isEditing()) post();
  // The new record's shown and stored values are all null, and it gets its own id and isNew true.
  buffer_ = {std::vector<Value>(columns_.size()), std::vector<Value>(columns_.size()), nextId_++, true};
  // The row that was current is remembered, so that cancel can return to it.
  rowBeforeInsert_ = current_;
  rows_.push_back(buffer_);
  current_ = fetchedRowCount() - 1;
  setState(DatasetState::Insert);
  emit rowsReset();
  emit scrolled();
  emit afterInsert();
}

void Dataset::edit() {
  // Editing starts only from browsing a row; it copies the current row into the buffer.
  if (state_ != DatasetState::Browse || rows_.empty()) return;
  buffer_ = rows_[current_];
  setState(DatasetState::Edit);
}

void Dataset::cancel() {
  if (state_ == DatasetState::Insert) {
    // The appended row is removed, and the row current before the insert comes back, clamped to
    // the rows left. With no earlier row, the same index is used, clamped.
    rows_.erase(rows_.begin() + current_);
    const int back = rowBeforeInsert_ >= 0 ? rowBeforeInsert_ : current_;
    current_ = rows_.empty() ? -1 : std::min(back, fetchedRowCount() - 1);
    buffer_ = {};
    setState(DatasetState::Browse);
    emit rowsReset();
    emit scrolled();
  } else if (state_ == DatasetState::Edit) {
    // An edit's buffer is simply dropped; the row was never touched.
    buffer_ = {};
    setState(DatasetState::Browse);
    emit rowChanged(current_);
  }
}

void Dataset::post() {
  if (!isEditing()) return;
  const auto kind = state_ == DatasetState::Insert ? PendingChange::Insert : PendingChange::Update;
  // With cached updates the row shows the edit at once and the change waits for applyUpdates.
  if (options_.cachedUpdates) {
    rows_[current_] = buffer_;
    queue(kind, std::move(buffer_));
  } else {
    requireTable();
    PendingChange change{kind, buffer_};
    // The buffer is copied into the change, so a failed write leaves both the buffer and the edit
    // state as they were.
    write(change);  // throws: the edit stays as it was
    rows_[current_] = std::move(change.record);
  }
  buffer_ = {};
  setState(DatasetState::Browse);
  emit rowChanged(current_);
  emit afterPost();
}

void Dataset::remove() {
  if (state_ != DatasetState::Browse || rows_.empty()) return;
  // With cached updates the deletion is only queued; otherwise it is executed at once, and a throw
  // leaves the row in place.
  if (options_.cachedUpdates) {
    queue(PendingChange::Delete, rows_[current_]);
  } else {
    requireTable();
    writeDelete(rows_[current_]);
  }
  removeRowAt(current_);
  // The same index stays current, clamped. For example, deleting row 4 of 5 leaves row 3 current.
  current_ = rows_.empty() ? -1 : std::min(current_, fetchedRowCount() - 1);
  emit rowsReset();
  emit scrolled();
}

void Dataset::applyUpdates() {
  if (pending_.empty()) return;
  requireTable();
  requireTransaction();
  std::optional<db::Savepoint> savepoint;
  // Under a guarded write the caller's savepoint covers this one.
  if (!writesGuarded_) savepoint.emplace(*transaction_);
  // Copies of the pending changes are written, so a throw part way leaves pending_ and the rows as
  // they were.
  std::vector<PendingChange> written = pending_;
  for (auto& change : written) write(change);
  if (savepoint) savepoint->release();
  // Rows now show what the server stored, new ones their keys.
  for (auto& change : written) {
    if (change.kind == PendingChange::Delete) continue;
    if (int row = rowOfId(change.record.id); row >= 0) rows_[row] = std::move(change.record);
  }
  pending_.clear();
  emit rowsReset();
}

int Dataset::rowOfId(int id) const {
  // The current row is checked first, since that is the usual case; otherwise every held row is
  // searched.
  if (current_ >= 0 && rows_[current_].id == id) return current_;
  for (int i = 0; i < fetchedRowCount(); ++i)
    if (rows_[i].id == id) return i;
  return -1;
}

void Dataset::removeRowAt(int row) { rows_.erase(rows_.begin() + row); }

// One pending change per row: a row inserted and then edited is still one
// insert, and deleting a row never written forgets it.
void Dataset::queue(PendingChange::Kind kind, Record record) {
  auto same =
      std::find_if(pending_.begin(), pending_.end(), [&](const PendingChange& p) { return p.record.id == record.id; });
  if (same == pending_.end()) {
    pending_.push_back({kind, std::move(record)});
  } else if (kind == PendingChange::Delete && same->kind == PendingChange::Insert) {
    pending_.erase(same);
  } else {
    // An update after an insert stays an insert that carries the new values; a delete after an
    // update becomes the delete.
    if (kind == PendingChange::Delete) same->kind = kind;
    same->record = std::move(record);
  }
}

void Dataset::cancelUpdates() {
  if (pending_.empty()) return;
  // Any edit is cancelled and the queue dropped, then the rows are read again from the server.
  if (isEditing()) cancel();
  pending_.clear();
  refresh();
}

void Dataset::takeChangeFromElsewhere(const RecordChanged& changed) {
  Record* edited = nullptr;
  // The edited record is the buffer or a pending change with the same id; when both exist, the
  // pending change wins.
  if (isEditing() && buffer_.id == changed.recordId()) edited = &buffer_;
  for (auto& change : pending_)
    if (change.record.id == changed.recordId()) edited = &change.record;
  if (!edited || changed.stored().size() != columns_.size()) return;
  for (size_t i = 0; i < columns_.size(); ++i) {
    // A field the operator left alone takes the other station's value; a typed field keeps what
    // was typed. For example, when NAME was untouched and PHONE was typed, another station's new
    // NAME comes in and PHONE stays. Either way stored becomes theirs, so the next update is made
    // over their row.
    if (edited->values[i] == edited->stored[i]) edited->values[i] = changed.stored()[i];
    edited->stored[i] = changed.stored()[i];
  }
  if (int row = rowOfId(changed.recordId()); row >= 0) {
    rows_[row].stored = changed.stored();
    // While the buffer holds the edit, the listed row shows their values; a pending record's row
    // shows the merged values.
    if (edited != &rows_[row]) rows_[row].values = edited == &buffer_ ? changed.stored() : edited->values;
    emit rowChanged(row);
  }
  for (const auto& c : changed.changes()) emit fieldChanged(c.field);
}

void Dataset::forgetCursor() {
  // Prepared statements go together with the cursor, since they belong to a transaction; the rows
  // already read stay.
  cursor_.reset();
  prepared_.clear();
}

// Captures everything that a write can change, so that restore can put the dataset back as it was.
Dataset::Snapshot Dataset::snapshot() const {
  std::optional<Record> currentRecord;
  if (current_ >= 0 && current_ < fetchedRowCount()) currentRecord = rows_[current_];
  return {state_, current_, fetchedRowCount(), currentRecord, pending_, buffer_};
}

void Dataset::restore(const Snapshot& s) {
  // The rows of the pending changes showed what those changes hold.
  for (const auto& change : s.pending)
    if (change.kind != PendingChange::Delete)
      if (int row = rowOfId(change.record.id); row >= 0) rows_[row] = change.record;
  if (s.currentRecord) {
    // With fewer rows than before, the current record was deleted in between and is put back at
    // its index.
    if (fetchedRowCount() < s.rowCount) rows_.insert(rows_.begin() + s.current, *s.currentRecord);  // deleted meanwhile
    else rows_[s.current] = *s.currentRecord;
  }
  pending_ = s.pending;
  buffer_ = s.buffer;
  current_ = s.current;
  state_ = s.state;
  emit rowsReset();
  emit stateChanged();
  emit scrolled();
}

void Dataset::write(PendingChange& change) {
  requireTransaction();
  std::optional<db::Savepoint> savepoint;
  // Each single write gets its own savepoint unless the writes are guarded from outside.
  if (!writesGuarded_) savepoint.emplace(*transaction_);
  switch (change.kind) {
    case PendingChange::Insert:
      writeInsert(change.record);
      break;
    case PendingChange::Update:
      writeUpdate(change.record);
      break;
    case PendingChange::Delete:
      writeDelete(change.record);
      break;
  }
  if (savepoint) savepoint->release();
}

db::Statement& Dataset::prepared(db::Transaction& transaction, const QString& sql) {
  // Statements are cached per transaction and text. At 32 entries the whole cache is emptied
  // rather than trimmed.
  auto key = std::make_pair(static_cast<const db::Transaction*>(&transaction), sql);
  auto it = prepared_.find(key);
  if (it != prepared_.end()) return it->second;
  if (prepared_.size() >= 32) prepared_.clear();
  return prepared_.emplace(key, db::Statement(transaction, sql)).first->second;
}

void Dataset::writeInsert(Record& record) {
  const int key = keyIndex();
  QStringList names, values;
  db::Params params;
  for (int i : writable_) {
    // The key and null values are left out, so the server's generator, defaults and triggers fill
    // them. For example, CODIGO, NOME "X" and FONE null give INSERT INTO T (NOME) VALUES (:NOME).
    if (i == key || record.values[i].isNull()) continue;  // the server assigns the key
    const QString& column = checkedIdentifier(columns_[i].field);
    names << column;
    values << ":" + column;
    params.set(column, record.values[i]);
  }
  const QString table = checkedIdentifier(options_.table);
  QString sql = names.isEmpty()
                    ? "INSERT INTO " + table + " DEFAULT VALUES"
                    : "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + values.join(", ") + ")";
  takeWrittenRow(record, prepared(*transaction_, sql + " RETURNING " + storedColumns()).executeReturning(params));
}

void Dataset::writeUpdate(Record& record) {
  const int key = keyIndex();
  std::vector<int> changed;
  db::Params params;
  for (int i : writable_) {
    // Only writable columns whose value differs from the stored one are set.
    if (record.values[i] == record.stored[i]) continue;
    changed.push_back(i);
    params.set(columns_[i].field, record.values[i]);
  }
  if (changed.empty()) return;  // nothing changed: nothing to write
  // The row is found by its key as it was read, so an edited key is written as well.
  params.set("OLD_KEY", record.stored[key]);
  const int stamp = stampIndex();
  if (stamp >= 0) bindStampRead(params, record.stored[stamp]);
  const db::Row written = prepared(*transaction_, updateSql(changed)).executeReturning(params);
  // The key comes first in the returned columns, so a null key means that no row matched the key
  // and stamp.
  if (!written[0].isNull()) return takeWrittenRow(record, written);
  // Another station deleted the row meanwhile, or saved it since it was
  // read: nothing was stored, and the operator must hear so rather than see
  // the edit vanish at the next commit, or the other's work overwritten.
  const std::optional<db::Row> now = storedRow(*transaction_, record.stored[key]);
  if (!now)
    throw db::DbError(
        "O registro foi excluído por outra estação enquanto era alterado: a alteração não foi gravada.\n"
        "Cancele a alteração e confira os registros.");
  // theirs holds the server's current values; the listed changes are the writable columns other
  // than the stamp that differ from what was read.
  Record theirs = record;
  takeRow(theirs, *now);
  std::vector<RecordChanged::Change> changes;
  for (int i : writable_)
    if (i != stamp && !(normalized(theirs.values[i], columns_[i]) == normalized(record.stored[i], columns_[i])))
      changes.push_back({columns_[i].name, theirs.values[i]});
  throw RecordChanged(record.id, theirs.values, std::move(changes), stamp >= 0 ? theirs.values[stamp] : db::Value());
}

// The table's last-change stamp among the columns written, -1 without one:
// an update is made only over the row as it was read.
int Dataset::stampIndex() const {
  // The stamp is the writable column named ULTATUAL, matched without regard to case.
  for (int i : writable_)
    if (columns_[i].field.compare("ULTATUAL", Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// The update of the Changed columns; an edit mostly changes the same
// columns as the one before, so its text is built once.
const QString& Dataset::updateSql(const std::vector<int>& changed) {
  // The cache is keyed by the list of changed column indices; like the statement cache, it is
  // emptied at 32 entries.
  auto known = updateSql_.find(changed);
  if (known != updateSql_.end()) return known->second;
  QStringList assignments;
  for (int i : changed) {
    const QString& column = checkedIdentifier(columns_[i].field);
    assignments << column + " = :" + column;
  }
  // With a stamp, the update also requires the stamp to be as it was read.
  const QString stamp = stampIndex() < 0 ? QString() : " AND " + stampAsReadSql();
  const QString sql = "UPDATE " + checkedIdentifier(options_.table) + " SET " + assignments.join(", ") + " WHERE " +
                      checkedIdentifier(columns_[keyIndex()].field) + " = :OLD_KEY" + stamp + " RETURNING " +
                      storedColumns();
  if (updateSql_.size() >= 32) updateSql_.clear();
  return updateSql_.emplace(changed, sql).first->second;
}

void Dataset::writeDelete(const Record& record) {
  const int key = keyIndex();
  // The deletion matches on the stored key alone; there is no stamp check here.
  prepared(*transaction_, "DELETE FROM " + checkedIdentifier(options_.table) + " WHERE " +
                              checkedIdentifier(columns_[key].field) + " = :OLD_KEY")
      .execute({{"OLD_KEY", record.stored[key]}});
}

// The row as the server stored it (its key, trigger values, defaults), as
// the write returned it, is what the dataset shows from now on.
void Dataset::takeWrittenRow(Record& record, const db::Row& row) {
  // Values, stored values and isNew all change together, so the row counts as written and
  // unchanged.
  takeRow(record, row);
  record.stored = record.values;
  record.isNew = false;
}

std::optional<db::Row> Dataset::storedRow(db::Transaction& transaction, const Value& key) {
  // Reads one row by key in the given transaction, with the same columns that a write returns;
  // when no row matches, the result is nullopt.
  db::Cursor cursor = prepared(transaction, "SELECT " + storedColumns() + " FROM " + checkedIdentifier(options_.table) +
                                                " WHERE " + checkedIdentifier(columns_[keyIndex()].field) + " = :KEY")
                          .open({{"KEY", key}});
  if (!cursor.next()) return std::nullopt;
  db::Row row = cursor.row();
  // The cursor is closed here, so nothing is left open on the transaction.
  cursor.close();
  return row;
}

// The table's columns that the dataset shows, its key first: what a write
// returns and what reading a row again reads, so a write needs no second
// statement to show the stored row. Columns of joined tables and
// expressions are not the table's.
const QString& Dataset::storedColumns() {
  // The text stays valid until learnColumns clears storedIndex_ at a new set of columns.
  if (storedIndex_.size() == columns_.size()) return storedColumns_;
  QStringList fields{checkedIdentifier(columns_[keyIndex()].field)};
  storedIndex_.assign(columns_.size(), -1);
  // Each shown column of the table points at its place in the list, and a field shown twice is
  // listed only once. For example, CODIGO, NOME, a joined CIDADE.NOME and CODIGO again give
  // "CODIGO, NOME" and the indices 0, 1, -1, 0.
  for (size_t i = 0; i < columns_.size(); ++i) {
    const auto& c = columns_[i];
    if (c.field.isEmpty() || c.relation.compare(options_.table, Qt::CaseInsensitive) != 0) continue;
    qsizetype at = fields.indexOf(c.field);
    if (at < 0) {
      at = fields.size();
      fields << checkedIdentifier(c.field);
    }
    storedIndex_[i] = int(at);
  }
  storedColumns_ = fields.join(", ");
  return storedColumns_;
}

// The table's columns of a stored row (read in the order of storedColumns);
// columns of joined tables stay.
void Dataset::takeRow(Record& record, const db::Row& row) {
  // Called so that storedIndex_ is built before it is read.
  storedColumns();
  for (size_t i = 0; i < columns_.size(); ++i)
    if (storedIndex_[i] >= 0) record.values[i] = row[storedIndex_[i]];
}

}  // namespace vexo::data
