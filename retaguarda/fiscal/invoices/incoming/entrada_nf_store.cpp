/*
 * Writes incoming notes within a caller's transaction: the header in NF_ENTRADA, the item rows,
 * the per-note unit rows, the stock units in Produtos_NSerie and the product stock in PRODUTOS.
 * saveIncomingNote inserts a new note. For a stored one it locks the row, checks its read stamp
 * and number, and undoes and rewrites the contents unless the note is cancelled, then updates the
 * header. Cancel, enable and delete switch SITUACAO_NF between 'N' (active) and 'S' (cancelled)
 * and move stock and units out or back with it. Nothing here commits; errors throw db::DbError.
 */
#include "retaguarda/fiscal/invoices/incoming/entrada_nf_store.h"

#include <algorithm>
#include <set>
#include <utility>

#include "retaguarda/fiscal/invoices/header_rows.h"
#include "shared/db/error.h"

namespace vexo::fiscal {

namespace {

using Unit = std::pair<qint64, QString>;  // product, serial number

// Columns the save writes itself on every save, and the defaults of a new note.
const char* const kSupplierCopy[][2] = {
    {"NOME", "NOME_FORNECEDOR"},     {"ENDERECO", "ENDERECO_FORNECEDOR"}, {"BAIRRO", "BAIRRO_FORNECEDOR"},
    {"CIDADE", "CIDADE_FORNECEDOR"}, {"FONE", "FONE_FORNECEDOR"},         {"CEP", "CEP_FORNECEDOR"},
    {"CGCCPF", "CNPJ_FORNECEDOR"},   {"INSCESTRG", "IE_FORNECEDOR"},      {"UF", "UF_FORNECEDOR"},
};

// Compares without case, so a header typed as "num_nf" is accepted and then stored upper-cased.
bool isHeaderColumn(const QString& name) {
  const auto& columns = incomingHeaderColumns();
  return std::any_of(columns.begin(), columns.end(),
                     [&](const QString& c) { return c.compare(name, Qt::CaseInsensitive) == 0; });
}

// An absent column gives a null value rather than failing.
db::Value headerValue(const db::Params& header, const char* column) {
  const db::Value* value = header.find(column);
  return value ? *value : db::Value();
}

// Declared here because its definition comes after incomingHeaderColumns, in a later block of this
// unnamed namespace.
db::Params headerOnSave(db::Transaction& t, qint64 supplier);

// The header's typed columns (known names only) with what every save adds.
db::Params headerRow(db::Transaction& t, const IncomingNote& note, bool isNew, const AuditStamp& stamp) {
  // The order sets the precedence: typed columns, then the note's figures over them, then the
  // new-note defaults where nothing non-null was given, then the values every save writes, which
  // win over anything before them, and the audit stamp last.
  db::Params row;
  for (const auto& [name, value] : note.header.items()) {
    // One unknown column aborts the whole save before anything is written.
    if (!isHeaderColumn(name)) throw db::DbError("Coluna desconhecida na Nota Fiscal de Entrada: " + name);
    row.set(name.toUpper(), value);
  }
  note.figures.writeTo(row, NoteFigures::incomingColumns());
  if (isNew) {
    // A given value is kept; e.g. a typed SITUACAO_NF "S" stays, and only a missing or null one
    // becomes "N".
    for (const auto& [column, value] : {std::pair<const char*, db::Value>{"FISCAL", 0},
                                        {"SITUACAO_NF", "N"},
                                        {"ICMS_SUBST_INT", 0},
                                        {"ESPECIE", "NF"}}) {
      const db::Value* given = row.find(column);
      if (!given || given->isNull()) row.set(column, value);
    }
    // DATAHORA is set only on insert, so an update keeps the creation time.
    row.set("DATAHORA", stamp.now);
  }
  const db::Params onSave = headerOnSave(t, note.supplier);
  for (const auto& [name, value] : onSave.items()) row.set(name, value);
  stampHeaderRow(row, stamp);
  return row;
}

// Locks the stored note against other stations for the rest of the
// transaction; its state, empty when no such note is stored.
std::optional<QString> lockNote(db::Transaction& t, qint64 key) {
  // The row lock holds until the transaction ends. The state is trimmed so that a padded value
  // still compares equal to "S" or "N".
  const auto row = t.selectOne(
      "select SITUACAO_NF from NF_ENTRADA where COD_NF_ENTRADA = "
      ":COD_NF_ENTRADA for update with lock",
      {{"COD_NF_ENTRADA", key}});
  if (!row) return std::nullopt;
  return (*row)[0].toString().trimmed();
}

// Returns the (product, number) pairs the note has in the named table; repeated pairs collapse
// into one.
std::set<Unit> unitsOf(db::Transaction& t, const QString& table, qint64 key) {
  std::set<Unit> units;
  for (const auto& row :
       t.select("select COD_PRODUTOS, NUM_SERIE from " + table + " where COD_NF_ENTRADA = :COD_NF_ENTRADA",
                {{"COD_NF_ENTRADA", key}}))
    units.emplace(row[0].toInt64(), row[1].toString());
  return units;
}

// The stored note's earlier content goes: its stock, its items and its serial
// rows.
void undoStoredNote(db::Transaction& t, qint64 key) {
  // Stock must leave before the item rows go, because moveNoteStock sums the quantities of this
  // note's item rows; deleting them first would subtract nothing.
  moveNoteStock(t, key, StockDirection::Out);
  const db::Params k{{"COD_NF_ENTRADA", key}};
  t.execute("delete from NF_ENTRADA_NSERIE where COD_NF_ENTRADA = :COD_NF_ENTRADA", k);
  t.execute("delete from Produtos_NSerie where COD_NF_ENTRADA=:COD_NF_ENTRADA", k);
  t.execute("delete from NF_ENTRADA_ITENS where COD_NF_ENTRADA=:COD_NF_ENTRADA", k);
}

// The net unit cost of a row: its subtotal over its quantity.
db::Value netUnitCost(const IncomingItem& item) {
  // A zero quantity gives a null cost rather than dividing by zero. The result keeps 4 decimals;
  // e.g. subtotal 100 over quantity 3 gives 33.3333.
  if (item.quantity.isZero()) return {};
  return item.subtotal.dividedBy(item.quantity, 4);
}

qint64 insertItem(db::Transaction& t, qint64 key, const IncomingItem& item, int position, const ItemBases& bases,
                  const AuditStamp& stamp) {
  // Returns the key the database generates for the new item row. DATAHORA is the stamp's date at
  // midnight, while ULTATUAL keeps the full time, and NUM_ITEM is the 1-based position.
  return t
      .executeReturning(
          "insert into NF_ENTRADA_ITENS(COD_PRODUTOS,COD_NF_ENTRADA, CL_FIS, S_TRIB, QUANTIDADE, APR_UND, PRC_CUSTO, "
          "VALOR_DESCONTO, SUBTOTAL,ALIQUOTA_ICMS, ALIQUOTA_IPI, VALOR_IPI,ULTATUALCODSETORUSER,ULTATUALCODSETOR,"
          "DATAHORA,ULTATUAL,ENABLE_NUMSERIE, REF_PRODUTOS, BASE_ICMS, BASE_ICMS_SUBST, PERC_DESCONTO, PRODUTO, "
          "NUM_ITEM)\n"
          "VALUES (:COD_PRODUTOS,:COD_NF_ENTRADA, :CL_FIS, :S_TRIB, :QUANTIDADE, :APR_UND, :PRC_CUSTO, "
          ":VALOR_DESCONTO, :SUBTOTAL,:ALIQUOTA_ICMS, :ALIQUOTA_IPI, :VALOR_IPI,:ULTATUALCODSETORUSER,"
          ":ULTATUALCODSETOR,:DATAHORA,:ULTATUAL,:ENABLE_NUMSERIE, :REF_PRODUTOS, :BASE_ICMS, :BASE_ICMS_SUBST, "
          ":PERC_DESCONTO, :PRODUTO, :NUM_ITEM)\n"
          "returning COD_NF_ENTRADA_ITENS",
          {{"COD_PRODUTOS", item.product},
           {"COD_NF_ENTRADA", key},
           {"CL_FIS", item.fiscalClass},
           {"S_TRIB", item.taxSituation},
           {"QUANTIDADE", item.quantity},
           {"APR_UND", item.unit},
           {"PRC_CUSTO", item.unitPrice},
           {"VALOR_DESCONTO", item.discountAmount},
           {"SUBTOTAL", item.subtotal},
           {"ALIQUOTA_ICMS", item.icmsRate},
           {"ALIQUOTA_IPI", item.ipiRate},
           {"VALOR_IPI", item.ipiValue},
           {"ULTATUALCODSETORUSER", stamp.user},
           {"ULTATUALCODSETOR", stamp.sector},
           {"DATAHORA", QDateTime(stamp.now.date(), QTime(0, 0))},
           {"ULTATUAL", stamp.now},
           {"ENABLE_NUMSERIE", item.serial ? 1 : 0},
           {"REF_PRODUTOS", item.reference},
           {"BASE_ICMS", bases.icms},
           {"BASE_ICMS_SUBST", bases.substitution},
           {"PERC_DESCONTO", item.discountPercent},
           {"PRODUTO", item.name},
           {"NUM_ITEM", position}})[0]
      .toInt64();
}

// The row's quantity into stock; a row added or changed also writes the
// product's purchase data, a loaded row only its stock.
void receiveIntoStock(db::Transaction& t, const IncomingItem& item, qint64 supplier, const db::Value& received) {
  // A loaded row only adds its quantity. Other rows also overwrite the product's fiscal data,
  // cost, supplier and serial flag. Every row sets the last purchase date, which is null when the
  // header has no reception date.
  if (item.state == ItemState::Loaded) {
    t.execute(
        "update PRODUTOS set EST_ATUAL = EST_ATUAL + :QUANTIDADE\nwhere "
        "Cod_Produtos = :Cod_Produtos",
        {{"QUANTIDADE", item.quantity}, {"Cod_Produtos", item.product}});
  } else {
    t.execute(
        "update PRODUTOS set CL_FIS = :CL_FIS, EST_ATUAL = EST_ATUAL + :QUANTIDADE, S_TRIB = :S_TRIB, APR_UND = "
        ":APR_UND,ALIQUOTA_ICMS=:ALIQUOTA_ICMS,ALIQUOTA_IPI=:ALIQUOTA_IPI,PRC_CUSTO=:PRC_CUSTO\n"
        ", COD_CLI_FORNECEDOR = :COD_CLI_FORNECEDOR, ENABLE_NUMSERIE = :ENABLE_NUMSERIE\n"
        "where Cod_Produtos = :Cod_Produtos",
        {{"CL_FIS", item.fiscalClass},
         {"QUANTIDADE", item.quantity},
         {"S_TRIB", item.taxSituation},
         {"APR_UND", item.unit},
         {"ALIQUOTA_ICMS", item.icmsRate},
         {"ALIQUOTA_IPI", item.ipiRate},
         {"PRC_CUSTO", netUnitCost(item)},
         {"COD_CLI_FORNECEDOR", supplier},
         {"ENABLE_NUMSERIE", item.serial ? 1 : 0},
         {"Cod_Produtos", item.product}});
  }
  t.execute(
      "update PRODUTOS set ULT_COMPRA = :ULT_COMPRA\nwhere "
      "Cod_Produtos=:Cod_Produtos",
      {{"ULT_COMPRA", received}, {"Cod_Produtos", item.product}});
}

void insertNoteUnit(db::Transaction& t, qint64 key, qint64 itemKey, const IncomingUnit& unit, const AuditStamp& stamp) {
  // The supplier's end date is stored at midnight, and an invalid date is stored as null.
  t.execute(
      "insert into NF_ENTRADA_NSERIE(COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA, NUM_SERIE,COD_PRODUTOS,"
      "ULTATUALCODSETORUSER,ULTATUALCODSETOR,DATAHORA,ULTATUAL,GARANTIA_POSVENDA,FIM_GARANTIA_FABRICANTE)\n"
      "VALUES (:COD_NF_ENTRADA_ITENS, :COD_NF_ENTRADA, :NUM_SERIE, :COD_PRODUTOS,:ULTATUALCODSETORUSER,"
      ":ULTATUALCODSETOR,:DATAHORA,:ULTATUAL,:GARANTIA_POSVENDA,:FIM_"
      "GARANTIA_FABRICANTE)",
      {{"COD_NF_ENTRADA_ITENS", itemKey},
       {"COD_NF_ENTRADA", key},
       {"NUM_SERIE", unit.number},
       {"COD_PRODUTOS", unit.product},
       {"ULTATUALCODSETORUSER", stamp.user},
       {"ULTATUALCODSETOR", stamp.sector},
       {"DATAHORA", stamp.now},
       {"ULTATUAL", stamp.now},
       {"GARANTIA_POSVENDA", unit.customerWarrantyDays},
       {"FIM_GARANTIA_FABRICANTE", unit.supplierWarrantyEnd.isValid()
                                       ? db::Value(QDateTime(unit.supplierWarrantyEnd, QTime(0, 0)))
                                       : db::Value()}});
}

void insertStockUnit(db::Transaction& t, qint64 key, qint64 itemKey, const IncomingItem& item, const IncomingUnit& unit,
                     const db::Value& received, const AuditStamp& stamp) {
  // Unlike the note's unit row, the stock unit carries the purchase date (the reception date) and
  // the row's net unit cost.
  t.execute(
      "insert into Produtos_NSerie (NUM_SERIE, COD_NF_ENTRADA_ITENS, Cod_Produtos, ULTATUAL, ULTATUALCODSETORUSER,"
      "ULTATUALCODSETOR,DATA_COMPRA,GARANTIA_POSVENDA,FIM_GARANTIA_FABRICANTE,PRC_CUSTO,COD_NF_ENTRADA)\n"
      "values (:NUM_SERIE, :COD_NF_ENTRADA_ITENS, :Cod_Produtos, :ULTATUAL, :ULTATUALCODSETORUSER, "
      ":ULTATUALCODSETOR,:DATA_COMPRA,:GARANTIA_POSVENDA,:FIM_GARANTIA_"
      "FABRICANTE,:PRC_CUSTO,:COD_NF_ENTRADA)",
      {{"NUM_SERIE", unit.number},
       {"COD_NF_ENTRADA_ITENS", itemKey},
       {"Cod_Produtos", unit.product},
       {"ULTATUAL", stamp.now},
       {"ULTATUALCODSETORUSER", stamp.user},
       {"ULTATUALCODSETOR", stamp.sector},
       {"DATA_COMPRA", received},
       {"GARANTIA_POSVENDA", unit.customerWarrantyDays},
       {"FIM_GARANTIA_FABRICANTE",
        unit.supplierWarrantyEnd.isValid() ? db::Value(QDateTime(unit.supplierWarrantyEnd, QTime(0, 0))) : db::Value()},
       {"PRC_CUSTO", netUnitCost(item)},
       {"COD_NF_ENTRADA", key}});
}

}  // namespace

const std::vector<QString>& incomingHeaderColumns() {
  // The only header columns headerRow accepts from a note; anything else is refused.
  static const std::vector<QString> columns{"CFOP",
                                            "NATUREZA_OP",
                                            "DATAHORA_EMISSAO",
                                            "DATAHORA_RECEBIMENTO",
                                            "NUM_NF",
                                            "NUM_FORM",
                                            "BASE_ICMS",
                                            "ALIQUOTA_ICMS",
                                            "VALOR_ICMS",
                                            "VALOR_ISENTO_ICMS",
                                            "OUTRAS_ICMS",
                                            "BASE_ICMS_SUBST",
                                            "VALOR_ICMS_SUBST",
                                            "ICMS_ANTECIPADO",
                                            "ALIQUOTA_ICMS_DIF",
                                            "VALOR_ICMS_DIF",
                                            "ICMS_SUBST_INT",
                                            "COD_FISCAL_ICMS",
                                            "BASE_IPI",
                                            "ALIQUOTA_IPI",
                                            "VALOR_IPI",
                                            "VALOR_ISENTO_IPI",
                                            "OUTRAS_IPI",
                                            "COD_FISCAL_IPI",
                                            "VALOR_FRETE",
                                            "VALOR_SEGURO",
                                            "OUTRAS_DESPESAS",
                                            "VALOR_TOTALPRODUTO",
                                            "VALOR_TOTALNF",
                                            "FISCAL",
                                            "SITUACAO_NF",
                                            "ESPECIE"};
  return columns;
}

namespace {

// What every save writes into the header: the supplier, the note's model
// and issuer, and the supplier's copy, where the supplier's row has a value.
db::Params headerOnSave(db::Transaction& t, qint64 supplier) {
  // The three fixed values are written on every save. A supplier column is copied only when it is
  // non-null, so on an update a null one leaves the stored value as it was; an unknown supplier
  // adds nothing beyond the three.
  db::Params row{{"COD_CLI_FORNECEDOR", supplier}, {"MODELO_NF", "1A"}, {"EMITENTE_NF", "T"}};
  const auto copy = t.selectOne(
      "Select CODCLI, NOME, ENDERECO, BAIRRO, CIDADE, FONE, CEP, CGCCPF, INSCESTRG, UF\n"
      "from CADASTRO where codcli = :CODCLI",
      {{"CODCLI", supplier}});
  if (copy) {
    for (const auto& [from, to] : kSupplierCopy)
      if (!(*copy)[from].isNull()) row.set(to, (*copy)[from]);
  }
  return row;
}

// After the header is stored under Key, the rest of the note (for a stored
// note, after undoing what it held).
void saveNoteContents(db::Transaction& t, qint64 key, bool isNew, const IncomingNote& note, const AuditStamp& stamp) {
  // Both sets are read before undoStoredNote, because that deletes the very rows they come from.
  std::set<Unit> earlier, inStock;
  if (!isNew) {
    earlier = unitsOf(t, "NF_ENTRADA_NSERIE", key);
    inStock = unitsOf(t, "PRODUTOS_NSERIE", key);
    undoStoredNote(t, key);
  }
  const db::Value received = headerValue(note.header, "DATAHORA_RECEBIMENTO");
  const std::vector<ItemBases> bases = itemBases(note);
  int position = 0;
  // position both numbers the item rows and indexes bases, which itemBases fills with one entry
  // per item in the same order.
  for (const IncomingItem& item : note.items) {
    const qint64 itemKey = insertItem(t, key, item, position + 1, bases[position], stamp);
    ++position;
    receiveIntoStock(t, item, note.supplier, received);
    // Every unit of the note whose product matches the row is written under that row's key.
    for (const IncomingUnit& unit : note.units) {
      if (unit.product != item.product) continue;
      insertNoteUnit(t, key, itemKey, unit, stamp);
      // A unit of the stored note that left the stock meanwhile was sold.
      const Unit id{unit.product, unit.number};
      // A stock unit is written for a unit new to the note or for one still in stock before the
      // save. E.g. unit A was on the stored note but is no longer in stock: it was sold, so it is
      // not put back.
      if (!earlier.contains(id) || inStock.contains(id)) insertStockUnit(t, key, itemKey, item, unit, received, stamp);
    }
  }
}

// The supplier's other note with this number refuses the save.
void refuseTakenNumber(db::Transaction& t, qint64 supplier, const QString& number, std::optional<qint64> except) {
  // An empty number is never checked, so several notes may share it.
  if (!number.isEmpty() && noteNumberTaken(t, supplier, number, except))
    throw db::DbError("Já existe uma Nota Fiscal de Entrada com o Nº: " + number + " para este Fornecedor.");
}

}  // namespace

std::vector<ItemBases> itemBases(const IncomingNote& note) {
  // The ICMS weights are the subtotals of the items with a non-zero ICMS rate and zero for the
  // others; when no item is taxed, every subtotal is used. The substitution base is always shared
  // over all subtotals.
  std::vector<Decimal> values, taxed;
  bool anyTaxed = false;
  for (const IncomingItem& item : note.items) {
    values.push_back(item.subtotal);
    taxed.push_back(item.icmsRate.isZero() ? Decimal() : item.subtotal);
    anyTaxed = anyTaxed || !item.icmsRate.isZero();
  }
  // The note's own figure wins; when it is null, the typed header column is used instead.
  auto figure = [&](const Figure& own, const char* column) {
    return own.isNull() ? headerValue(note.header, column).toDecimal() : own.shown();
  };
  const std::vector<Decimal> icms = shareByValue(figure(note.figures.icmsBase, "BASE_ICMS"), anyTaxed ? taxed : values);
  const std::vector<Decimal> substitution = shareByValue(figure(note.figures.icmsSubstBase, "BASE_ICMS_SUBST"), values);
  std::vector<ItemBases> bases;
  for (std::size_t i = 0; i < note.items.size(); ++i) bases.push_back({icms[i], substitution[i]});
  return bases;
}

qint64 saveIncomingNote(db::Transaction& t, const IncomingNote& note, const AuditStamp& stamp) {
  const QString number = headerValue(note.header, "NUM_NF").toString();
  // A new note has no key: its number is checked, its header is inserted, and its contents are
  // written under the generated key.
  if (!note.key) {
    refuseTakenNumber(t, note.supplier, number, std::nullopt);
    const qint64 key = insertHeaderRow(t, "NF_ENTRADA", "COD_NF_ENTRADA", headerRow(t, note, true, stamp));
    saveNoteContents(t, key, true, note, stamp);
    return key;
  }
  // The lock comes first, so that the header is not written over a note
  // that is gone or that another station saved meanwhile.
  const qint64 key = *note.key;
  // A non-positive key counts as not stored, so the save is refused without querying the database.
  const auto state = key > 0 ? lockNote(t, key) : std::nullopt;
  if (!state) throw db::DbError("A Nota Fiscal de Entrada não está mais cadastrada.");
  refuseIfChangedSince(t, "NF_ENTRADA", "COD_NF_ENTRADA", key, note.readStamp);
  refuseTakenNumber(t, note.supplier, number, key);
  // A cancelled note keeps its stock and items: only its header changes.
  if (*state != "S") saveNoteContents(t, key, false, note, stamp);
  // The header is updated last, after the contents, even for a cancelled note.
  updateHeaderRow(t, "NF_ENTRADA", "COD_NF_ENTRADA", key, headerRow(t, note, false, stamp));
  return key;
}

bool noteNumberTaken(db::Transaction& t, qint64 supplier, const QString& number, std::optional<qint64> except) {
  // except leaves the note itself out, so re-saving a note under its own number is not refused.
  QString sql =
      "select num_nf from nf_entrada\n"
      "where cod_cli_fornecedor = :Fornecedor and num_nf = :num_nf";
  db::Params params{{"Fornecedor", supplier}, {"num_nf", number}};
  if (except) {
    sql += "\nand COD_NF_ENTRADA <> :cod_nf";
    params.set("cod_nf", *except);
  }
  // Any row is enough to count the number as taken.
  return t.selectOne(sql, params).has_value();
}

// The checks run in order and the first match wins: a product whose reference equals the number,
// then an order item sold with that serial, then a stock unit with that serial or whose product's
// reference equals it.
std::optional<SerialConflict> serialConflict(db::Transaction& t, const QString& number) {
  if (auto product = t.selectOne("Select REFERENCIA,Nome from PRODUTOS\nWhere "
                                 "(REFERENCIA=:REFERENCIA)",
                                 {{"REFERENCIA", number}}))
    return SerialConflict{SerialConflict::ProductReference, (*product)["NOME"].toString(), {}};
  if (auto sold = t.selectOne("Select NUM_SERIE,Produto,Produtos.REFERENCIA from Pedidos_Itens\n"
                              "LEFT OUTER JOIN PRODUTOS on (Pedidos_Itens.Cod_Produtos = Produtos.Cod_Produtos)\n"
                              "Where NUM_SERIE=:NUM_SERIE\n"
                              "Group by NUM_SERIE,Produto,Produtos.REFERENCIA",
                              {{"NUM_SERIE", number}}))
    return SerialConflict{SerialConflict::Sold, (*sold)["PRODUTO"].toString(), (*sold)["REFERENCIA"].toString()};
  if (auto unit = t.selectOne("Select "
                              "Produtos_NSerie.Cod_Produtos,Produtos_NSerie.NUM_SERIE,Produtos."
                              "Nome,PRODUTOS.REFERENCIA from Produtos_NSerie\n"
                              "LEFT OUTER JOIN PRODUTOS on (Produtos_NSerie.Cod_Produtos = Produtos.Cod_Produtos)\n"
                              "Where (NUM_SERIE=:NUM_SERIE) or (PRODUTOS.REFERENCIA=:REFERENCIA)",
                              {{"NUM_SERIE", number}, {"REFERENCIA", number}}))
    return SerialConflict{SerialConflict::InStock, (*unit)["NOME"].toString(), (*unit)["REFERENCIA"].toString()};
  return std::nullopt;
}

std::vector<IncomingUnit> storedUnits(db::Transaction& t, qint64 note) {
  std::vector<IncomingUnit> units;
  // The order by item key, then unit key, returns the units in the order they were written.
  for (const auto& row : t.select("select COD_PRODUTOS, NUM_SERIE, GARANTIA_POSVENDA, "
                                  "FIM_GARANTIA_FABRICANTE from NF_ENTRADA_NSERIE\n"
                                  "where COD_NF_ENTRADA = :COD_NF_ENTRADA order by "
                                  "COD_NF_ENTRADA_ITENS, COD_NF_ENTRADA_NSERIE",
                                  {{"COD_NF_ENTRADA", note}}))
    units.push_back({row[0].toInt64(), row[1].toString(), row[2].toInt(), row[3].toDateTime().date()});
  return units;
}

void moveNoteStock(db::Transaction& t, qint64 note, StockDirection direction) {
  // One statement per direction: the sign is part of the fixed text.
  const QString sign = direction == StockDirection::In ? "+" : "-";
  // Adds or subtracts, for each product on the note, the sum of its quantities over all the note's
  // rows; e.g. two rows of one product with 2 and 3 move 5. Products not on the note are
  // untouched.
  t.execute("update PRODUTOS p set EST_ATUAL = EST_ATUAL " + sign +
                "\n (select sum(i.QUANTIDADE) from NF_ENTRADA_ITENS i\n"
                "   where i.COD_NF_ENTRADA = :COD_NF_ENTRADA and i.COD_PRODUTOS = p.COD_PRODUTOS)\n"
                "where p.COD_PRODUTOS in (select COD_PRODUTOS from NF_ENTRADA_ITENS where COD_NF_ENTRADA = "
                ":COD_NF_ENTRADA)",
            {{"COD_NF_ENTRADA", note}});
}

void withdrawNoteUnits(db::Transaction& t, qint64 note) {
  // Removes every stock unit that entered through this note, whether or not it is also on the
  // note's unit rows.
  t.execute("delete from Produtos_NSerie where COD_NF_ENTRADA=:COD_NF_ENTRADA", {{"COD_NF_ENTRADA", note}});
}

void restoreNoteUnits(db::Transaction& t, qint64 note, const AuditStamp& stamp) {
  // Re-creates stock units from the note's unit rows, with the same cost rule as netUnitCost and
  // the header's reception date. A unit is skipped when it is already in stock, appears on an
  // order item, or is on an order whose SITUACAO_NF is 'N'.
  t.execute(
      "insert into Produtos_NSerie (NUM_SERIE, COD_NF_ENTRADA_ITENS, Cod_Produtos, ULTATUAL, ULTATUALCODSETORUSER,"
      "ULTATUALCODSETOR,DATA_COMPRA,GARANTIA_POSVENDA,FIM_GARANTIA_FABRICANTE,PRC_CUSTO,COD_NF_ENTRADA)\n"
      "select n.NUM_SERIE, n.COD_NF_ENTRADA_ITENS, n.COD_PRODUTOS, :ULTATUAL, :ULTATUALCODSETORUSER, "
      ":ULTATUALCODSETOR, h.DATAHORA_RECEBIMENTO, n.GARANTIA_POSVENDA, n.FIM_GARANTIA_FABRICANTE,\n"
      "  case when i.QUANTIDADE <> 0 then cast(i.SUBTOTAL / i.QUANTIDADE as numeric(18,4)) end, n.COD_NF_ENTRADA\n"
      "from NF_ENTRADA_NSERIE n\n"
      "join NF_ENTRADA h on h.COD_NF_ENTRADA = n.COD_NF_ENTRADA\n"
      "left join NF_ENTRADA_ITENS i on i.COD_NF_ENTRADA_ITENS = n.COD_NF_ENTRADA_ITENS\n"
      "where n.COD_NF_ENTRADA = :COD_NF_ENTRADA\n"
      "and not exists (select 1 from Produtos_NSerie s\n"
      "  where s.NUM_SERIE = n.NUM_SERIE and s.COD_PRODUTOS = n.COD_PRODUTOS)\n"
      "and not exists (select 1 from PEDIDOS_ITENS v\n"
      "  where v.NUM_SERIE = n.NUM_SERIE and v.COD_PRODUTOS = n.COD_PRODUTOS)\n"
      "and not exists (select 1 from PEDIDOS_NSERIE o join PEDIDOS p on p.COD_PEDIDOS = o.COD_PEDIDOS\n"
      "  where p.SITUACAO_NF = 'N' and o.NUM_SERIE = n.NUM_SERIE and o.COD_PRODUTOS = n.COD_PRODUTOS)",
      {{"COD_NF_ENTRADA", note},
       {"ULTATUAL", stamp.now},
       {"ULTATUALCODSETORUSER", stamp.user},
       {"ULTATUALCODSETOR", stamp.sector}});
}

// Only an active note gives rows, since a cancelled one's stock has already left. The result holds
// one pair per item row, not one per product.
std::vector<std::pair<qint64, Decimal>> stockLeavingOnWithdrawal(db::Transaction& t, qint64 note) {
  std::vector<std::pair<qint64, Decimal>> leaving;
  for (const auto& row : t.select("select i.COD_PRODUTOS, i.QUANTIDADE from NF_ENTRADA_ITENS i\n"
                                  "join NF_ENTRADA n on n.COD_NF_ENTRADA = i.COD_NF_ENTRADA\n"
                                  "where i.COD_NF_ENTRADA = :K and n.SITUACAO_NF = 'N' and i.QUANTIDADE is not null",
                                  {{"K", note}}))
    leaving.emplace_back(row[0].toInt64(), row[1].toDecimal());
  return leaving;
}

// The update applies only from 'N', so a note already cancelled returns false and its stock is not
// withdrawn twice.
bool cancelIncomingNote(db::Transaction& t, qint64 note) {
  if (note <= 0) return false;
  const int changed = t.execute(
      "update NF_ENTRADA set SITUACAO_NF = 'S' where COD_NF_ENTRADA "
      "= :COD_NF_ENTRADA and SITUACAO_NF = 'N'",
      {{"COD_NF_ENTRADA", note}});
  if (changed != 1) return false;
  moveNoteStock(t, note, StockDirection::Out);
  withdrawNoteUnits(t, note);
  return true;
}

// The mirror of cancelIncomingNote: it applies only from 'S', then puts the stock and the units
// back.
bool enableIncomingNote(db::Transaction& t, qint64 note, const AuditStamp& stamp) {
  if (note <= 0) return false;
  const int changed = t.execute(
      "update NF_ENTRADA set SITUACAO_NF = 'N' where COD_NF_ENTRADA "
      "= :COD_NF_ENTRADA and SITUACAO_NF = 'S'",
      {{"COD_NF_ENTRADA", note}});
  if (changed != 1) return false;
  moveNoteStock(t, note, StockDirection::In);
  restoreNoteUnits(t, note, stamp);
  return true;
}

// The row is locked first. Only an active note's stock and units are withdrawn, since a cancelled
// note's already left; the result is true when exactly one header row is deleted.
bool deleteIncomingNote(db::Transaction& t, qint64 note) {
  if (note <= 0) return false;
  const auto state = lockNote(t, note);
  if (!state) return false;
  if (*state == "N") {
    moveNoteStock(t, note, StockDirection::Out);
    withdrawNoteUnits(t, note);
  }
  return t.execute("delete from NF_ENTRADA where COD_NF_ENTRADA = :COD_NF_ENTRADA", {{"COD_NF_ENTRADA", note}}) == 1;
}

}  // namespace vexo::fiscal
