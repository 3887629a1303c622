/*
 * Turns SQL text with named parameters into Firebird prepared statements and runs them through the
 * engine's interface API. A Statement takes a prepared handle from its attachment's cache, or
 * prepares one, recording the rewritten placeholders, the input types and the output fields, and
 * hands it back when its StatementState dies. Each run binds the given Params into an input
 * message whose layout follows the values themselves. It then either executes into a reused output
 * buffer or opens a cursor with its own buffer. Rows are decoded field by field into Values, with
 * blobs read in the same transaction. A process-wide plan observer, guarded by a mutex, is told
 * the plan of each newly prepared statement.
 */
#include "shared/db/statement.h"

#include <cstring>
#include <mutex>
#include <set>

#include "shared/db/detail/client.h"
#include "shared/db/detail/overloaded.h"
#include "shared/db/sql_parameters.h"

namespace vexo::db {

using namespace Firebird;
using detail::Ref;
using detail::Status;

namespace {

// Firebird character-set ids. Octets marks binary text, which is sent from and read back as
// QByteArray; every QString is sent as UTF-8.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
// The most bytes a VARCHAR parameter is given here. roomFor caps at it, and a longer text that is
// not bound for a blob is refused.
constexpr int kMaxVarcharBytes = 32765;

// Firebird sets the low bit of a type code for a nullable field, and clearing it leaves the type
// alone, so SQL_LONG + 1 compares equal to SQL_LONG.
unsigned baseType(IMessageMetadata* meta, unsigned i) {
  Status status;
  return meta->getType(&status, i) & ~1u;
}

// Built once per prepare. The list is shared through the shared_ptr by every Row the statement
// produces.
std::shared_ptr<std::vector<Column>> describe(IMessageMetadata* meta) {
  Status status;
  auto columns = std::make_shared<std::vector<Column>>();
  unsigned count = meta->getCount(&status);
  for (unsigned i = 0; i < count; ++i) {
    Column c;
    c.name = QString::fromUtf8(meta->getAlias(&status, i));
    c.field = QString::fromUtf8(meta->getField(&status, i));
    c.relation = QString::fromUtf8(meta->getRelation(&status, i));
    c.type = baseType(meta, i);
    c.subType = meta->getSubType(&status, i);
    c.scale = meta->getScale(&status, i);
    c.length = meta->getLength(&status, i);
    c.nullable = meta->isNullable(&status, i);
    columns->push_back(std::move(c));
  }
  return columns;
}

// ---- blobs ---------------------------------------------------------------

ISC_QUAD writeBlob(IAttachment* attachment, ITransaction* transaction, const QByteArray& data) {
  Status status;
  ISC_QUAD id{};
  // Creates the blob in the given transaction and writes the data in segments of at most 32768
  // bytes; 35000 bytes go as 32768 and then 2232. Empty data makes an empty blob. If any call
  // throws DbError, the handle is released instead of closed, and the error passes on.
  IBlob* blob = attachment->createBlob(&status, transaction, &id, 0, nullptr);
  try {
    for (qsizetype at = 0; at < data.size(); at += 32768) {
      qsizetype n = std::min<qsizetype>(32768, data.size() - at);
      blob->putSegment(&status, unsigned(n), data.constData() + at);
    }
    blob->close(&status);  // releases the blob
  } catch (const DbError&) {
    blob->release();
    throw;
  }
  return id;
}

QByteArray readBlob(IAttachment* attachment, ITransaction* transaction, ISC_QUAD id) {
  Status status;
  IBlob* blob = attachment->openBlob(&status, transaction, &id, 0, nullptr);
  QByteArray data;
  try {
    char chunk[32768];
    for (;;) {
      unsigned got = 0;
      // RESULT_SEGMENT means the chunk filled before the segment ended, so those bytes are kept
      // and reading goes on. Any other result than OK or SEGMENT ends the loop, which is how the
      // end of the blob stops it.
      int result = blob->getSegment(&status, sizeof chunk, chunk, &got);
      if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT) break;
      data.append(chunk, got);
    }
    blob->close(&status);
  } catch (const DbError&) {
    blob->release();
    throw;
  }
  return data;
}

// ---- values in messages ----------------------------------------------------

template <class T>
void put(unsigned char* at, T value) {
  // memcpy places values at the metadata's offsets without any alignment demand on the byte
  // buffer.
  std::memcpy(at, &value, sizeof value);
}

template <class T>
T get(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Firebird time fractions are tenths of a millisecond, so 123 ms becomes 1230. decodeTime divides
// by 10 again, which drops anything finer than a millisecond.
ISC_TIME encodeTime(const QTime& t) {
  return detail::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                    unsigned(t.msec()) * 10);
}

ISC_DATE encodeDate(const QDate& d) {
  return detail::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

QTime decodeTime(ISC_TIME t) {
  unsigned h, m, s, fractions;
  detail::util()->decodeTime(t, &h, &m, &s, &fractions);
  return QTime(int(h), int(m), int(s), int(fractions / 10));
}

QDate decodeDate(ISC_DATE d) {
  unsigned y, m, day;
  detail::util()->decodeDate(d, &y, &m, &day);
  return QDate(int(y), int(m), int(day));
}

// A text's room in the input message: its length rounded up, so that texts
// of about the same length are sent in the same message layout.
unsigned roomFor(unsigned bytes) {
  // Powers of two from 32 up, capped: 0 or 20 bytes get 32, 40 bytes get 64, and 20000 bytes would
  // reach 32768, so they get 32765.
  unsigned room = 32;
  while (room < bytes) room *= 2;
  return std::min<unsigned>(room, kMaxVarcharBytes);
}

// How a bound value is sent: the message field is described after the value,
// and the server converts it to the parameter's own type (rounding decimals to
// the column's scale as SQL assignment does).
struct Encoding {
  // 0 means NULL, since the monostate case sets nothing. bind then flags the field null, and
  // inputLayout keeps the parameter's own type.
  unsigned type = 0;
  int scale = 0;
  unsigned length = 0;
  unsigned charset = 0;
  QByteArray bytes;  // text or binary content
};

// targetType is the parameter's own base type. It matters only for BLOB parameters, where numbers
// and texts go through a new blob and the field carries the blob id.
Encoding encodingOf(const Value& value, unsigned targetType) {
  Encoding e;
  auto text = [&](const QByteArray& bytes, unsigned charset) {
    e.bytes = bytes;
    if (targetType == SQL_BLOB) {
      e.type = SQL_BLOB;
      e.length = sizeof(ISC_QUAD);
      return;
    }
    if (bytes.size() > kMaxVarcharBytes) throw DbError(QStringLiteral("a text parameter is longer than 32765 bytes"));
    e.type = SQL_VARYING;
    e.charset = charset;
    // An empty text declares length 1 here. bind replaces this with roomFor's size before the
    // layout is built, and the written length stays 0.
    e.length = unsigned(std::max<qsizetype>(1, bytes.size()));
  };
  std::visit(detail::Overloaded{
                 [&](std::monostate) {},
                 [&](std::int64_t v) {
                   // For example, 42 bound to a blob parameter is stored as the text "42".
                   if (targetType == SQL_BLOB) return text(QByteArray::number(qlonglong(v)), kCharsetUtf8);
                   e.type = SQL_INT64, e.length = 8;
                 },
                 [&](const Decimal& v) {
                   if (targetType == SQL_BLOB) return text(QByteArray::fromStdString(v.toString()), kCharsetUtf8);
                   // A Decimal is sent as its unscaled units with a negative scale, so 5.899 goes
                   // as units 5899 at scale -3. The server then rounds it to the column's own
                   // scale.
                   e.type = SQL_INT64, e.length = 8, e.scale = -v.scale();
                 },
                 [&](double) { e.type = SQL_DOUBLE, e.length = 8; },
                 [&](bool) { e.type = SQL_BOOLEAN, e.length = 1; },
                 [&](const QString& v) { text(v.toUtf8(), kCharsetUtf8); },
                 [&](const QDate&) { e.type = SQL_TYPE_DATE, e.length = sizeof(ISC_DATE); },
                 [&](const QTime&) { e.type = SQL_TYPE_TIME, e.length = sizeof(ISC_TIME); },
                 [&](const QDateTime&) { e.type = SQL_TIMESTAMP, e.length = sizeof(ISC_TIMESTAMP); },
                 [&](const QByteArray& v) { text(v, kCharsetOctets); },
             },
             value.storage());
  return e;
}

// Writes one value at its field offset in the form encodingOf chose. A blob encoding creates and
// fills the blob in the transaction right here, and only its id goes into the message.
void writeValue(unsigned char* at, const Value& value, const Encoding& e, IAttachment* attachment,
                ITransaction* transaction) {
  switch (e.type) {
    case SQL_INT64: {
      const auto& s = value.storage();
      put<ISC_INT64>(at, std::holds_alternative<Decimal>(s) ? std::get<Decimal>(s).units() : std::get<std::int64_t>(s));
      break;
    }
    case SQL_DOUBLE:
      put<double>(at, std::get<double>(value.storage()));
      break;
    case SQL_BOOLEAN:
      put<FB_BOOLEAN>(at, std::get<bool>(value.storage()) ? FB_TRUE : FB_FALSE);
      break;
    case SQL_VARYING:
      // A VARYING field is a 2-byte byte count followed by the bytes. The field's room came from
      // roomFor, which is never less than the text's size.
      put<ISC_USHORT>(at, ISC_USHORT(e.bytes.size()));
      std::memcpy(at + 2, e.bytes.constData(), std::size_t(e.bytes.size()));
      break;
    case SQL_BLOB:
      put<ISC_QUAD>(at, writeBlob(attachment, transaction, e.bytes));
      break;
    case SQL_TYPE_DATE:
      put<ISC_DATE>(at, encodeDate(std::get<QDate>(value.storage())));
      break;
    case SQL_TYPE_TIME:
      put<ISC_TIME>(at, encodeTime(std::get<QTime>(value.storage())));
      break;
    case SQL_TIMESTAMP: {
      // A timestamp carries no zone. The value is stored as its local date and time, and readValue
      // builds a local QDateTime back from them.
      QDateTime local = std::get<QDateTime>(value.storage()).toLocalTime();
      put<ISC_TIMESTAMP>(at, ISC_TIMESTAMP{encodeDate(local.date()), encodeTime(local.time())});
      break;
    }
  }
}

// Copies each output field's offsets, type, length, charset, scale and subtype once per prepare,
// so decoding a row makes no metadata calls. The braces follow Field's member order.
std::vector<detail::PreparedStatement::Field> fieldsOf(IMessageMetadata* meta) {
  Status status;
  std::vector<detail::PreparedStatement::Field> fields(meta->getCount(&status));
  for (unsigned i = 0; i < fields.size(); ++i)
    fields[i] = {meta->getOffset(&status, i), meta->getNullOffset(&status, i), baseType(meta, i),
                 meta->getLength(&status, i), meta->getCharSet(&status, i),    meta->getScale(&status, i),
                 meta->getSubType(&status, i)};
  return fields;
}

Value readValue(const detail::PreparedStatement::Field& field, const unsigned char* buffer, IAttachment* attachment,
                ITransaction* transaction) {
  // A nonzero null indicator means NULL, and the field's bytes are then not read.
  if (get<ISC_SHORT>(buffer + field.nullOffset) != 0) return Value();
  const unsigned char* at = buffer + field.offset;
  auto integer = [&](std::int64_t units) -> Value {
    // A negative scale gives a Decimal, so units 5899 at scale -3 read as 5.899. Scale 0 stays an
    // integer Value.
    if (field.scale < 0) return Decimal(units, -field.scale);
    return Value(units);
  };
  auto text = [&](const char* data, unsigned length) -> Value {
    if (field.charset == kCharsetOctets) return QByteArray(data, int(length));
    return QString::fromUtf8(data, int(length));
  };
  switch (field.type) {
    case SQL_SHORT:
      return integer(get<ISC_SHORT>(at));
    case SQL_LONG:
      return integer(get<ISC_LONG>(at));
    case SQL_INT64:
      return integer(get<ISC_INT64>(at));
    case SQL_FLOAT:
      return double(get<float>(at));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return get<double>(at);
    case SQL_BOOLEAN:
      return get<FB_BOOLEAN>(at) != FB_FALSE;
    case SQL_VARYING:
      return text(reinterpret_cast<const char*>(at + 2), get<ISC_USHORT>(at));
    case SQL_TEXT: {
      // CHAR columns come padded with blanks to their full byte length.
      unsigned length = field.length;
      const char* data = reinterpret_cast<const char*>(at);
      // Binary CHAR fields keep every byte, trailing blanks included.
      if (field.charset != kCharsetOctets)
        while (length > 0 && data[length - 1] == ' ') --length;
      return text(data, length);
    }
    case SQL_TYPE_DATE:
      return decodeDate(get<ISC_DATE>(at));
    case SQL_TYPE_TIME:
      return decodeTime(get<ISC_TIME>(at));
    case SQL_TIMESTAMP: {
      auto ts = get<ISC_TIMESTAMP>(at);
      return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_BLOB: {
      QByteArray data = readBlob(attachment, transaction, get<ISC_QUAD>(at));
      // Subtype 1 is a text blob and comes back as a QString. Every other subtype comes back as
      // bytes.
      if (field.subType == 1) return QString::fromUtf8(data);
      return data;
    }
    case SQL_NULL:
      return Value();
    default:
      throw DbError(QStringLiteral("a result column has a type this program cannot read"));
  }
}

// Counts in the info reply are 4-byte little-endian integers, read portably.
int readCount(const unsigned char* p) { return int(isc_portable_integer(p, 4)); }

}  // namespace

namespace detail {

// What a Statement and every cursor opened from it share: the transaction state and the prepared
// handle. The handle stays out of the cache while any of them still holds this state.
struct StatementState {
  std::shared_ptr<TransactionState> transaction;
  std::unique_ptr<PreparedStatement> prepared;
  // Short names for the prepared statement's parts.
  IStatement* handle() const { return prepared->handle.get(); }
  IMessageMetadata* input() const { return prepared->input.get(); }
  IMessageMetadata* output() const { return prepared->output.get(); }
  const std::vector<Column>& columns() const { return *prepared->columns; }

  // The prepared statement goes back to its connection for the next use.
  ~StatementState() {
    // The handle returns to the attachment's cache, where a later Statement with the same text
    // takes it instead of preparing again.
    if (prepared) transaction->attachment->keepPrepared(std::move(prepared));
  }

  struct Message {
    IMessageMetadata* meta;  // the prepared statement's, which outlives the message
    std::vector<unsigned char> buffer;
  };

  // Validates before encoding: any given name the text lacks is refused, compared without regard
  // to case. Each placeholder must then find a value. The values fix the message shape, the shape
  // picks or builds the layout, and the zeroed buffer is filled with null flags and data. Blob
  // parameters are written to the database during this step.
  Message bind(const Params& params) const {
    const auto& names = prepared->names;
    for (const auto& [name, value] : params.items())
      if (std::none_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; }))
        throw DbError(QStringLiteral("the statement has no parameter :%1").arg(name));
    const std::size_t count = prepared->positions.size();
    std::vector<const Value*> values(count);
    std::vector<Encoding> encodings(count);
    std::vector<std::array<int, 5>> shape(count);
    for (std::size_t i = 0; i < count; ++i) {
      // One lookup per "?". A name used twice, as in ":NOME or :NOME", is found and encoded twice,
      // giving two fields from one value.
      values[i] = params.find(prepared->positions[i]);
      if (!values[i]) throw DbError(QStringLiteral("the parameter :%1 has no value").arg(prepared->positions[i]));
      Encoding& e = encodings[i] = encodingOf(*values[i], prepared->inputTypes[i]);
      // Rounding the room keeps the shape, and with it the cached layout, the same for texts of
      // similar length.
      if (e.type == SQL_VARYING) e.length = roomFor(e.length);
      const int subType = e.type == SQL_BLOB ? prepared->inputSubTypes[i] : 0;
      shape[i] = {int(e.type), subType, int(e.length), e.scale, int(e.charset)};
    }
    const auto& layout = inputLayout(std::move(shape));
    Message message{layout.meta.get(), std::vector<unsigned char>(layout.length, 0)};
    IAttachment* attachment = transaction->attachment->open();
    ITransaction* tra = transaction->active();
    for (std::size_t i = 0; i < count; ++i) {
      unsigned char* base = message.buffer.data();
      bool null = encodings[i].type == 0;
      // A null flag of -1 marks NULL. The field's data then stays as the zeros the buffer started
      // with.
      put<ISC_SHORT>(base + layout.places[i].second, null ? -1 : 0);
      if (!null) writeValue(base + layout.places[i].first, *values[i], encodings[i], attachment, tra);
    }
    return message;
  }

  // The input message for values sent as Shape says; a NULL keeps the
  // parameter's own type.
  const PreparedStatement::InputLayout& inputLayout(std::vector<std::array<int, 5>> shape) const {
    // Only the most recent layout is cached. A run with the same shape as the last one reuses it,
    // and any other shape rebuilds it from the prepared input metadata. Texts of 10 and 40 bytes
    // alternating, with rooms 32 and 64, rebuild it every run. The reference lives in prepared and
    // holds until the next call with another shape.
    auto& layout = prepared->lastInput;
    if (layout.meta && layout.shape == shape) return layout;
    Status status;
    Ref<IMetadataBuilder> builder(input()->getBuilder(&status));
    for (unsigned i = 0; i < shape.size(); ++i) {
      const auto [type, subType, length, scale, charset] = shape[i];
      if (type == 0) continue;
      builder->setType(&status, i, unsigned(type));
      builder->setSubType(&status, i, subType);
      builder->setLength(&status, i, unsigned(length));
      builder->setScale(&status, i, scale);
      // A charset is set only for texts. Blob parameters carry their subtype instead.
      if (type == SQL_VARYING) builder->setCharSet(&status, i, unsigned(charset));
    }
    layout.meta.reset(builder->getMetadata(&status));
    layout.length = layout.meta->getMessageLength(&status);
    layout.places.resize(shape.size());
    for (unsigned i = 0; i < shape.size(); ++i)
      layout.places[i] = {layout.meta->getOffset(&status, i), layout.meta->getNullOffset(&status, i)};
    layout.shape = std::move(shape);
    return layout;
  }

  // Where a run without a cursor gets its output row: the engine writes
  // every field and null flag of it, so one buffer serves every run.
  unsigned char* outputBuffer() const {
    // Sized on first use to the output message length and then kept with the prepared statement,
    // so it moves into the cache along with the handle.
    auto& buffer = prepared->outputBuffer;
    if (buffer.empty()) {
      Status status;
      buffer.resize(output()->getMessageLength(&status));
    }
    return buffer.data();
  }

  // Decodes every output field of one message, reading any blobs through the statement's
  // attachment and active transaction. The Row shares the prepared statement's column list.
  Row row(const unsigned char* buffer) const {
    std::vector<Value> values;
    IAttachment* attachment = transaction->attachment->open();
    ITransaction* tra = transaction->active();
    values.reserve(prepared->fields.size());
    for (const auto& field : prepared->fields) values.push_back(readValue(field, buffer, attachment, tra));
    return Row(prepared->columns, std::move(values));
  }

  // Asks the engine for the record counts of the last run. The reply begins with
  // isc_info_sql_records and a 2-byte length, so items start at info + 3, and each item is a code,
  // a 2-byte length and a count. Only insert, update and delete counts are summed, so an update of
  // one row returns 1.
  int affectedRows() const {
    const unsigned char items[] = {isc_info_sql_records};
    unsigned char info[64] = {};
    Status status;
    handle()->getInfo(&status, sizeof items, items, sizeof info, info);
    if (info[0] != isc_info_sql_records) return 0;
    int total = 0;
    for (const unsigned char* p = info + 3; *p != isc_info_end && p < info + sizeof info - 3;) {
      unsigned char item = *p++;
      int length = int(isc_portable_integer(p, 2));
      p += 2;
      if (item == isc_info_req_insert_count || item == isc_info_req_update_count || item == isc_info_req_delete_count)
        total += readCount(p);
      p += length;
    }
    return total;
  }

  bool isQuery() const {
    // Only select statements, plain or FOR UPDATE, count as queries. Procedures and RETURNING
    // writes are run with execute instead.
    return prepared->type == isc_info_sql_stmt_select || prepared->type == isc_info_sql_stmt_select_for_upd;
  }
};

// Holding the statement state keeps the prepared handle from going back to the cache while its
// result set is open. Each cursor has its own output buffer and keeps its current row.
struct CursorState {
  std::shared_ptr<StatementState> statement;
  IResultSet* handle = nullptr;
  std::vector<unsigned char> buffer;
  Row row;

  ~CursorState() { close(); }
  // Idempotent: after the first call handle is null, so a later next() or close does nothing. The
  // destructor relies on this.
  void close() noexcept {
    if (!handle) return;
    Status status;
    try {
      handle->close(&status);  // releases the result set
    } catch (const DbError&) {
      handle->release();  // its transaction ended first
    }
    handle = nullptr;
  }
};

}  // namespace detail

namespace {

// Readers copy the shared_ptr under the lock and call the observer outside it. A concurrent
// setPlanObserver therefore never frees a function while it runs, and an observer may itself set a
// new one without deadlock.
std::mutex planObserverMutex;
std::shared_ptr<const PlanObserver> planObserver;

void tellPlan(const detail::PreparedStatement& p) {
  std::shared_ptr<const PlanObserver> observer;
  {
    std::lock_guard lock(planObserverMutex);
    observer = planObserver;
  }
  if (!observer) return;
  Status status;
  // true asks for the detailed plan. A null or empty plan is not reported.
  const char* plan = p.handle->getPlan(&status, true);
  if (plan && *plan) (*observer)(p.sql, QString::fromUtf8(plan).trimmed());
}

// Prepares in SQL dialect 3 and fetches the metadata along with the prepare. positions keeps one
// name per "?", while names keeps each name once in order of first use: ":A, :B, :A" gives
// positions A, B, A and names A, B. The input types are kept for encodingOf.
std::unique_ptr<detail::PreparedStatement> prepare(const detail::TransactionState& transaction, const QString& sql) {
  auto p = std::make_unique<detail::PreparedStatement>();
  p->sql = sql;
  RewrittenSql rewritten = rewriteNamedParameters(sql);
  p->positions = std::move(rewritten.positions);
  for (const QString& name : p->positions)
    if (std::find(p->names.begin(), p->names.end(), name) == p->names.end()) p->names.push_back(name);
  QByteArray text = rewritten.sql.toUtf8();
  Status status;
  p->handle.reset(transaction.attachment->open()->prepare(&status, transaction.active(), unsigned(text.size()),
                                                          text.constData(), 3, IStatement::PREPARE_PREFETCH_METADATA));
  p->type = p->handle->getType(&status);
  p->input.reset(p->handle->getInputMetadata(&status));
  p->output.reset(p->handle->getOutputMetadata(&status));
  p->columns = describe(p->output.get());
  p->fields = fieldsOf(p->output.get());
  for (unsigned i = 0, n = p->input->getCount(&status); i < n; ++i) {
    p->inputTypes.push_back(baseType(p->input.get(), i));
    p->inputSubTypes.push_back(p->input->getSubType(&status, i));
  }
  tellPlan(*p);
  return p;
}

}  // namespace

void setPlanObserver(PlanObserver observer) {
  // An empty function is stored as no observer, so tellPlan returns before asking for any plan.
  auto shared = observer ? std::make_shared<const PlanObserver>(std::move(observer)) : nullptr;
  std::lock_guard lock(planObserverMutex);
  planObserver = std::move(shared);
}

Statement::Statement(const Transaction& transaction, const QString& sql)
    : state_(std::make_shared<detail::StatementState>()) {
  state_->transaction = transaction.state();
  state_->transaction->active();  // a statement runs in a started transaction
  state_->prepared = state_->transaction->attachment->takePrepared(sql);
  if (!state_->prepared) state_->prepared = prepare(*state_->transaction, sql);
}

const std::vector<QString>& Statement::parameterNames() const { return state_->prepared->names; }
const std::vector<Column>& Statement::columns() const { return state_->columns(); }
const QString& Statement::sql() const { return state_->prepared->sql; }

// Binding comes first, so any blob parameters already exist when the cursor opens. The cursor's
// buffer is its own and separate from the buffer execute uses.
Cursor Statement::open(const Params& params) {
  auto message = state_->bind(params);
  auto cursor = std::make_shared<detail::CursorState>();
  cursor->statement = state_;
  Status status;
  cursor->buffer.assign(state_->output()->getMessageLength(&status), 0);
  cursor->handle = state_->handle()->openCursor(&status, state_->transaction->active(), message.meta,
                                                message.buffer.data(), state_->output(), 0);
  return Cursor(std::move(cursor));
}

// Fetching stops at the first result other than a row, and the result set is closed at once rather
// than left to the cursor's destruction.
std::vector<Row> Statement::fetchAll(const Params& params) {
  std::vector<Row> rows;
  Cursor cursor = open(params);
  auto& c = *cursor.state_;
  Status status;
  // Each row goes straight into the result, not through the cursor's row.
  while (c.handle && c.handle->fetchNext(&status, c.buffer.data()) == IStatus::RESULT_OK)
    rows.push_back(state_->row(c.buffer.data()));
  c.close();
  return rows;
}

int Statement::execute(const Params& params) {
  // A query is refused here because its rows would be lost. A non-query with output, such as
  // RETURNING or a procedure, still needs an output message; that output goes into the shared
  // buffer and is dropped.
  if (state_->isQuery()) throw DbError(QStringLiteral("a query returns rows: open it as a cursor"));
  auto message = state_->bind(params);
  Status status;
  const bool output = !state_->columns().empty();
  state_->handle()->execute(&status, state_->transaction->active(), message.meta, message.buffer.data(),
                            output ? state_->output() : nullptr, output ? state_->outputBuffer() : nullptr);
  return state_->affectedRows();
}

// A query gives only its first row, and the cursor is closed after it. Other statements write
// their one output row into the shared buffer, which row() copies into Values before any later run
// reuses it.
Row Statement::executeReturning(const Params& params) {
  if (state_->columns().empty()) throw DbError(QStringLiteral("the statement returns nothing"));
  if (state_->isQuery()) {
    Cursor cursor = open(params);
    if (!cursor.next()) throw DbError(QStringLiteral("the query found no row"));
    Row row = cursor.row();
    cursor.close();
    return row;
  }
  auto message = state_->bind(params);
  Status status;
  unsigned char* out = state_->outputBuffer();
  state_->handle()->execute(&status, state_->transaction->active(), message.meta, message.buffer.data(),
                            state_->output(), out);
  return state_->row(out);
}

// At the end the result set closes at once, so later calls return false without asking the engine.
// row() keeps the last row fetched.
bool Cursor::next() {
  auto& c = *state_;
  if (!c.handle) return false;
  Status status;
  if (c.handle->fetchNext(&status, c.buffer.data()) != IStatus::RESULT_OK) {
    c.close();
    return false;
  }
  c.row = c.statement->row(c.buffer.data());
  return true;
}

const Row& Cursor::row() const { return state_->row; }
void Cursor::close() { state_->close(); }
const std::vector<Column>& Cursor::columns() const { return state_->statement->columns(); }

}  // namespace vexo::db
