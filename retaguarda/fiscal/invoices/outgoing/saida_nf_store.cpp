#include "retaguarda/fiscal/invoices/outgoing/saida_nf_store.h"

#include <QStringList>
#include <algorithm>

#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/fiscal/invoices/header_rows.h"
#include "shared/config/config_file.h"
#include "shared/db/error.h"

namespace vexo::fiscal {

namespace {

const char* const kTake = "update PRODUTOS set EST_ATUAL = EST_ATUAL - :QUANTIDADE\nwhere Cod_Produtos = :Cod_Produtos";
const char* const kGiveBack =
    "update PRODUTOS set EST_ATUAL = EST_ATUAL + :QUANTIDADE\nwhere Cod_Produtos = :Cod_Produtos";

// A shop row of a coupon holds no serial number, or its own reference when
// the product keeps serial numbers; a fuel row holds the fuel's number and a
// serial unit's row the unit's number there.
const char* const kCouponShopRows =
    "select REF_PRODUTOS, QUANTIDADE from PEDIDOS_ITENS\n"
    "where COD_PEDIDOS = :COD_PEDIDOS and REF_PRODUTOS is not null and QUANTIDADE is not null\n"
    "and (NUM_SERIE is null or NUM_SERIE = REF_PRODUTOS)";

// Runs one change of a note's state or rows as a unit and commits it.
template <typename Work>
bool asUnit(db::Transaction& t, Work&& work) {
  bool changed = false;
  {
    db::Savepoint unit(t);
    changed = work();
    unit.release();
  }
  t.commitRetaining();
  return changed;
}

// Moves the state from Expected to Next; true when this call did it.
bool changeState(db::Transaction& t, qint64 key, const char* expected, const char* next) {
  return t.execute(
             "UPDATE PEDIDOS SET SITUACAO_NF = :NEXT\n"
             "WHERE COD_PEDIDOS = :COD_PEDIDOS AND SITUACAO_NF = :EXPECTED AND COD_PEDIDOS > 0",
             {{"NEXT", next}, {"COD_PEDIDOS", key}, {"EXPECTED", expected}}) == 1;
}

// What every save writes into the header: the model "1A", the issuer 'P',
// and DATAHORA, the moment the sales listings select the note by (its
// emission).
db::Params headerOnSave(const db::Params& header) {
  const db::Value* emission = header.find("DATAHORA_EMISSAO");
  return {{"MODELO_NF", "1A"}, {"EMITENTE_NF", "P"}, {"DATAHORA", emission ? *emission : db::Value()}};
}

void saveNoteItems(db::Transaction& transaction, qint64 key, bool isNew, const NoteItemList& items);

// Columns a note's header may not be given: its key is the insert's.
bool isOwnKey(const QString& column) { return column.compare("COD_PEDIDOS", Qt::CaseInsensitive) == 0; }

db::Params headerRow(const OutgoingNote& note, bool isNew, const AuditStamp& stamp) {
  db::Params row;
  if (isNew)
    for (const auto& [column, value] : newNoteDefaults()) row.set(column, value);
  for (const auto& [column, value] : note.header.items())
    if (!isOwnKey(column)) row.set(column.toUpper(), value);
  note.figures.writeTo(row, NoteFigures::outgoingColumns());
  const db::Params onSave = headerOnSave(note.header);
  for (const auto& [column, value] : onSave.items()) row.set(column, value);
  stampHeaderRow(row, stamp);
  return row;
}

// Every save that numbers a note holds the notes' row 0 until it commits, so
// that no two stations take one number.
void lockNumbering(db::Transaction& t) {
  try {
    t.selectOne("select COD_PEDIDOS from PEDIDOS where COD_PEDIDOS = 0 with lock");
  } catch (const db::DbError& error) {
    if (!error.isLockConflict()) throw;
    throw db::DbError("Outra estação está gravando uma Nota Fiscal neste momento.\nTente gravar novamente.");
  }
}

bool numberTaken(db::Transaction& t, const QString& number, qint64 except) {
  return t
      .selectOne(
          "select 1 from PEDIDOS where MODELO_NF = '1A' and NUM_NF = :N and COD_PEDIDOS <> :K and COD_PEDIDOS > 0",
          {{"N", number}, {"K", except}})
      .has_value();
}

QString counterText(long long n) { return QStringLiteral("%1").arg(n, 6, 10, QChar('0')); }

// The number after the highest one stored.
QString nextFreeNumber(db::Transaction& t) {
  const db::Value highest = t.scalar(
      "select max(cast(NUM_NF as bigint)) from PEDIDOS where MODELO_NF = '1A' and COD_PEDIDOS > 0 "
      "and NUM_NF similar to '[0-9]{1,18}'");
  return counterText((highest.isNull() ? 0 : highest.toInt64()) + 1);
}

// The note's number as it may be stored: a new note's taken meanwhile moves
// past the highest; a stored note's may not be another's.
db::Value numberToStore(db::Transaction& t, const OutgoingNote& note) {
  const db::Value typed = note.value("NUM_NF");
  if (typed.isNull() || !numberTaken(t, typed.toString(), note.key.value_or(0))) return typed;
  if (!note.key) return nextFreeNumber(t);
  throw db::DbError("Já existe uma Nota Fiscal de Saída com o Nº " + typed.toString() + ". Verifique!");
}

Config backOfficeConfig() { return Config(CreateIniFile(retaguarda::program())); }

}  // namespace

db::Value OutgoingNote::value(const QString& column) const {
  for (const NoteFigures::Column& c : NoteFigures::outgoingColumns())
    if (column.compare(c.name, Qt::CaseInsensitive) == 0 && !(figures.*c.figure).isNull())
      return (figures.*c.figure).stored();
  const db::Value* found = header.find(column);
  return found ? *found : db::Value();
}

const QList<std::pair<QString, db::Value>>& newNoteDefaults() {
  static const QList<std::pair<QString, db::Value>> defaults = {
      {"SITUACAO_NF", "N"}, {"COD_CAIXA_OP_CL", 0}, {"FIM_PED", 0},      {"IMP_OK", 0},
      {"COD_VEND", 0},      {"COD_FORMA_PGT", 0},   {"NUM_PARCELAS", 0}, {"ESPECIE", "NF"}};
  return defaults;
}

qint64 saveOutgoingNote(db::Transaction& t, const OutgoingNote& note, const AuditStamp& stamp) {
  const bool isNew = !note.key;
  qint64 key = note.key.value_or(0);
  if (!isNew) {
    // The lock comes first, so that the header is not written over a note
    // that is gone or that another station is changing.
    if (!t.selectOne("select COD_PEDIDOS from PEDIDOS where COD_PEDIDOS = :K and COD_PEDIDOS > 0 with lock",
                     {{"K", key}}))
      throw db::DbError("A Nota Fiscal não está mais cadastrada (excluída por outra estação).");
    refuseIfChangedSince(t, "PEDIDOS", "COD_PEDIDOS", key, note.readStamp);
  }
  lockNumbering(t);
  db::Params row = headerRow(note, isNew, stamp);
  row.set("NUM_NF", numberToStore(t, note));
  if (isNew) key = insertHeaderRow(t, "PEDIDOS", "COD_PEDIDOS", row);
  else updateHeaderRow(t, "PEDIDOS", "COD_PEDIDOS", key, row);
  saveNoteItems(t, key, isNew, note.items);
  return key;
}

QString storedNumber(db::Transaction& t, qint64 key) {
  return t.scalar("select NUM_NF from PEDIDOS where COD_PEDIDOS = :K", {{"K", key}}).toString();
}

namespace {

void storeTotalsOfStoredItems(db::Transaction& t, qint64 key);

// After the header is stored under Key, the note's items and their stock;
// the note is locked against other stations first.
void saveNoteItems(db::Transaction& t, qint64 key, bool isNew, const NoteItemList& items) {
  const auto note =
      t.selectOne("select SITUACAO_NF, DATAHORA_EMISSAO from PEDIDOS where COD_PEDIDOS = :K with lock", {{"K", key}});
  const QString state = note ? (*note)[0].toString() : QString();
  if (state == "S") {
    storeTotalsOfStoredItems(t, key);
    return;
  }
  // Only an active note holds stock: one in no known state has taken none.
  const bool holdsStock = isNew || state == "N";
  if (holdsStock && !isNew) moveNoteStock(t, key, StockMove::GiveBack);
  items.write(t, key, note ? (*note)[1] : db::Value());
  if (holdsStock) moveNoteStock(t, key, StockMove::Take);
}

// The header's totals summed again from the note's stored items and its
// stored charges.
void storeTotalsOfStoredItems(db::Transaction& t, qint64 key) {
  const auto stored = t.selectOne("select * from PEDIDOS where COD_PEDIDOS = :K", {{"K", key}});
  if (!stored) return;
  const auto& columns = NoteFigures::outgoingColumns();
  const NoteFigures figures =
      withTotals(NoteFigures::read(columns, [&](const QString& column) { return (*stored)[column]; }),
                 NoteItemList::read(t, key).totals());
  db::Params values;
  figures.writeTo(values, columns);
  updateHeaderRow(t, "PEDIDOS", "COD_PEDIDOS", key, values);
}

}  // namespace

namespace {

QString stateOf(db::Transaction& t, qint64 key) {
  return t.scalar("select SITUACAO_NF from PEDIDOS where COD_PEDIDOS = :K", {{"K", key}}).toString();
}

// The stored note's items: each product's key with its quantity, times Sign.
std::vector<std::pair<qint64, Decimal>> storedQuantities(db::Transaction& t, qint64 key, const Decimal& sign) {
  std::vector<std::pair<qint64, Decimal>> quantities;
  for (const db::Row& row : t.select("select COD_PRODUTOS, QUANTIDADE from PEDIDOS_ITENS where COD_PEDIDOS = :K "
                                     "and COD_PRODUTOS is not null and QUANTIDADE is not null",
                                     {{"K", key}}))
    quantities.emplace_back(row[0].toInt64(), sign * row[1].toDecimal());
  return quantities;
}

}  // namespace

std::vector<std::pair<qint64, Decimal>> stockLeavingOnSave(db::Transaction& t, const OutgoingNote& note) {
  std::vector<std::pair<qint64, Decimal>> leaving;
  if (note.key) {
    const QString state = stateOf(t, *note.key);
    if (state == "S") return leaving;
    if (state == "N") leaving = storedQuantities(t, *note.key, Decimal(-1, 0));
  }
  for (const NoteItem& item : note.items.rows())
    if (item.productKey > 0) leaving.emplace_back(item.productKey, item.quantity);
  return leaving;
}

std::vector<std::pair<qint64, Decimal>> stockLeavingOnEnable(db::Transaction& t, qint64 key) {
  if (stateOf(t, key) != "S") return {};
  return storedQuantities(t, key, Decimal(1, 0));
}

bool markPrinted(db::Transaction& t, qint64 key) {
  return t.execute("update PEDIDOS set IMP_OK = 1 where COD_PEDIDOS = :K and coalesce(IMP_OK, 0) = 0", {{"K", key}}) ==
         1;
}

NoteCounters NoteCounters::load() {
  const Config config = backOfficeConfig();
  NoteCounters counters;
  counters.number_ = config.readInteger("NOTAFISCAL", "NumNota", 1);
  counters.control_ = config.readInteger("NOTAFISCAL", "ControleForm", 1);
  return counters;
}

QString NoteCounters::nextNumber() const { return counterText(number_); }
QString NoteCounters::nextControl() const { return counterText(control_); }

void NoteCounters::advance(const QString& stored) {
  bool isNumber = false;
  const long long taken = stored.toLongLong(&isNumber);
  number_ = std::max(number_, isNumber ? taken : 0) + 1;
  ++control_;
  Config config = backOfficeConfig();
  config.writeInteger("NOTAFISCAL", "NumNota", number_);
  config.writeInteger("NOTAFISCAL", "ControleForm", control_);
}

std::vector<StockUnit> unitsForSale(db::Transaction& t, qint64 product, std::optional<qint64> noteKey,
                                    const NoteItemList& listed) {
  const std::vector<StockUnit> taken = listed.units();
  std::vector<StockUnit> units;
  for (const db::Row& row :
       t.select("select COD_PRODUTOS_NSERIE, NUM_SERIE from PRODUTOS_NSERIE where COD_PRODUTOS = :P\n"
                "union\n"
                "select u.COD_PRODUTOS_NSERIE, u.NUM_SERIE from PEDIDOS_NSERIE u\n"
                "join PEDIDOS n on n.COD_PEDIDOS = u.COD_PEDIDOS and n.SITUACAO_NF = 'N'\n"
                "where u.COD_PEDIDOS = :K and u.COD_PRODUTOS = :P\n"
                "order by 2, 1",
                {{"P", product}, {"K", noteKey.value_or(0)}})) {
    const StockUnit unit{row[0].toInt64(), row[1].isNull() ? QString() : row[1].toString()};
    if (std::find(taken.begin(), taken.end(), unit) == taken.end()) units.push_back(unit);
  }
  return units;
}

namespace {

// The note's units leave the stock: each is locked first, so that of two
// stations selling one unit the second is refused.
void takeNoteUnits(db::Transaction& t, qint64 codPedidos) {
  for (const db::Row& unit :
       t.select("select u.COD_PRODUTOS_NSERIE, u.NUM_SERIE, p.NOME from PEDIDOS_NSERIE u\n"
                "left join PRODUTOS p on p.COD_PRODUTOS = u.COD_PRODUTOS where u.COD_PEDIDOS = :K",
                {{"K", codPedidos}})) {
    const QString refusal = "O Nº de Série " + unit[1].toString() + " do produto \"" + unit[2].toString() +
                            "\" não está mais em estoque (vendido em outra nota ou na ilha).";
    try {
      if (!t.selectOne("select 1 from PRODUTOS_NSERIE where COD_PRODUTOS_NSERIE = :U with lock", {{"U", unit[0]}}))
        throw db::DbError(refusal);
    } catch (const db::DbError& error) {
      if (!error.isLockConflict()) throw;
      throw db::DbError(refusal);
    }
    t.execute("delete from PRODUTOS_NSERIE where COD_PRODUTOS_NSERIE = :U", {{"U", unit[0]}});
  }
}

// The note's units go back to stock as they were (their own keys included).
void giveBackNoteUnits(db::Transaction& t, qint64 codPedidos) {
  t.execute(
      "insert into PRODUTOS_NSERIE (COD_PRODUTOS_NSERIE, NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_PRODUTOS, ULTATUAL, "
      "ULTATUALCODSETORUSER, ULTATUALCODSETOR, DATA_COMPRA, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE, PRC_CUSTO, "
      "COD_NF_ENTRADA)\n"
      "select COD_PRODUTOS_NSERIE, NUM_SERIE, COD_NF_ENTRADA_ITENS, COD_PRODUTOS, ULTATUAL, ULTATUALCODSETORUSER, "
      "ULTATUALCODSETOR, DATA_COMPRA, GARANTIA_POSVENDA, FIM_GARANTIA_FABRICANTE, PRC_CUSTO, COD_NF_ENTRADA\n"
      "from PEDIDOS_NSERIE u where u.COD_PEDIDOS = :K\n"
      "and not exists (select 1 from PRODUTOS_NSERIE s where s.COD_PRODUTOS_NSERIE = u.COD_PRODUTOS_NSERIE)",
      {{"K", codPedidos}});
}

}  // namespace

void moveNoteStock(db::Transaction& t, qint64 codPedidos, StockMove move) {
  const QString sql = move == StockMove::Take ? kTake : kGiveBack;
  move == StockMove::Take ? takeNoteUnits(t, codPedidos) : giveBackNoteUnits(t, codPedidos);
  const auto items = t.select("select COD_PRODUTOS, QUANTIDADE from PEDIDOS_ITENS\nwhere COD_PEDIDOS = :Cod_Pedidos",
                              {{"Cod_Pedidos", codPedidos}});
  for (const db::Row& item : items) {
    if (item[0].isNull() || item[1].isNull()) continue;
    t.execute(sql, {{"QUANTIDADE", item[1]}, {"Cod_Produtos", item[0]}});
  }
}

void giveBackCouponStock(db::Transaction& t, qint64 codPedidos) {
  for (const db::Row& row : t.select(kCouponShopRows, {{"COD_PEDIDOS", codPedidos}}))
    t.execute("update PRODUTOS set EST_ATUAL = EST_ATUAL + :QUANTIDADE where REFERENCIA = :REFERENCIA",
              {{"QUANTIDADE", row[1]}, {"REFERENCIA", row[0]}});
}

bool cancelNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    if (!changeState(t, codPedidos, "N", "S")) return false;
    moveNoteStock(t, codPedidos, StockMove::GiveBack);
    return true;
  });
}

bool enableNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    if (!changeState(t, codPedidos, "S", "N")) return false;
    moveNoteStock(t, codPedidos, StockMove::Take);
    return true;
  });
}

bool deleteNote(db::Transaction& t, qint64 codPedidos) {
  return asUnit(t, [&] {
    // The lock keeps another station from changing the state meanwhile.
    const auto note = t.selectOne(
        "select MODELO_NF, SITUACAO_NF from PEDIDOS where COD_PEDIDOS = :COD_PEDIDOS and COD_PEDIDOS > 0 with lock",
        {{"COD_PEDIDOS", codPedidos}});
    if (!note) return false;
    const QString model = (*note)[0].toString(), state = (*note)[1].toString();
    // A coupon took its shop rows' stock unless cancelled; a note only while
    // active ('N'): one in another state or none has taken nothing.
    if (model == "2D" && state != "S") giveBackCouponStock(t, codPedidos);
    else if (model != "2D" && state == "N") moveNoteStock(t, codPedidos, StockMove::GiveBack);
    // The items go with the header.
    return t.execute("delete from PEDIDOS where COD_PEDIDOS = :COD_PEDIDOS", {{"COD_PEDIDOS", codPedidos}}) == 1;
  });
}

}  // namespace vexo::fiscal
