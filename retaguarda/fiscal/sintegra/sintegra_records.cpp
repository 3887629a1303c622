#include "retaguarda/fiscal/sintegra/sintegra_records.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/sintegra/records.h"
#include "shared/db/statement.h"
#include "base/text/format.h"

namespace vexo::fiscal {

void eachRowOf(db::Transaction& transaction, const QString& sql, const db::Params& params,
               const std::function<void(const db::Row&)>& take) {
  db::Statement statement(transaction, sql);
  db::Cursor cursor = statement.open(params);
  while (cursor.next()) take(cursor.row());
}

QDateTime periodStart(const QDate& month) { return QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0)); }
QDateTime periodEnd(const QDate& month) {
  const QDate first(month.year(), month.month(), 1);
  return QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
}

namespace sintegra_text {

QString text(const db::Value& v) {
  if (v.isNull()) return {};
  const auto& s = v.storage();
  if (std::holds_alternative<Decimal>(s)) return text::formatGeneral(v.toDecimal());
  if (std::holds_alternative<double>(s)) return text::formatGeneral(v.toDecimal());
  if (std::holds_alternative<QDateTime>(s)) return text::formatDateTime(v.toDateTime(), u"c");
  if (std::holds_alternative<QDate>(s)) return text::formatDate(v.toDate());
  return v.toString();
}

QString amount(const db::Value& v) { return text::formatNumber(v.toDecimal().rounded(4), u"0.00"); }

QString quantity(const db::Value& v) { return text::formatNumber(v.toDecimal().rounded(4), u"0.000"); }

QString shortDate(const db::Value& v) {
  if (v.isNull()) return {};
  // A date or a moment gives its date without a QDateTime's time zone lookup.
  return text::formatDate(std::holds_alternative<QString>(v.storage()) ? v.toDateTime().date() : v.toDate());
}

QString stateRegistration(const db::Value& v) {
  QString digits;
  for (QChar c : text(v))
    if (c >= '0' && c <= '9') digits += c;
  return digits.isEmpty() ? QStringLiteral("ISENTO") : digits;
}

QString noteNumber(const db::Value& v) { return text(v).right(7).trimmed(); }

QString general(const db::Value& v) { return v.isNull() ? QString() : text::formatGeneral(v.toDecimal()); }

}  // namespace sintegra_text

namespace {

using namespace sintegra_text;
namespace lib = vexo::sintegra;

// ------------------------------------------------------------ the tables

// A column of the rows of one query, looked up by name at its first row.
class Column {
 public:
  Column(const char* name) : name_(QString::fromLatin1(name)) {}
  const db::Value& of(const db::Row& row) const {
    static const db::Value none;
    if (row.size() == 0) return none;  // no informant
    if (&row.columns() != columns_) {
      columns_ = &row.columns();
      index_ = row.indexOf(name_);
    }
    return index_ < 0 ? row[name_] : row[index_];  // an unknown name throws
  }

 private:
  QString name_;
  mutable const std::vector<db::Column>* columns_ = nullptr;
  mutable int index_ = -1;
};

template <class Source>
using Format = std::function<QString(const Source&)>;
using Conversion = QString (*)(const db::Value&);

// A column of the row in one of the conversions.
Format<db::Row> as(Conversion conversion, const char* column) {
  return [conversion, c = Column(column)](const db::Row& row) { return conversion(c.of(row)); };
}
Format<db::Row> as(const char* column) { return as(text, column); }
template <class Source = db::Row>
Format<Source> fixed(const QString& value) {
  return [value](const Source&) { return value; };
}
// A rate as the listing of a refused record shows it: times 100.
QString hundredfold(const db::Value& v) { return text::formatGeneral(v.toDecimal() * Decimal::fromInt(100)); }

// One field of a record: its caption in the listing of a refused record
// (empty: not listed; an incoming note may have a caption of its own), the
// builder's field it fills (none: listed only) and its text.
template <class Campos, class Source = db::Row>
struct Field {
  Field(QString caption, QString Campos::*member, Format<Source> value, Format<Source> listed = {},
        QString incomingCaption = {})
      : caption(std::move(caption)),
        member(member),
        value(std::move(value)),
        listed(std::move(listed)),
        incomingCaption(std::move(incomingCaption)) {}
  QString caption;
  QString Campos::*member;
  Format<Source> value;
  Format<Source> listed;  // the listing's own form, where it differs
  QString incomingCaption;
};

// The table of one record: its builder and its fields.
template <class Campos, class Source = db::Row>
struct Layout {
  QString (*build)(const Campos&);
  std::vector<Field<Campos, Source>> fields;
};

// The record's line.
template <class Campos, class Source>
QString lineOf(const Layout<Campos, Source>& layout, const Source& source) {
  Campos campos;
  for (const auto& field : layout.fields)
    if (field.member) campos.*(field.member) = field.value(source);
  return layout.build(campos);
}

// The fields of a refused record, as the log lists them. Made only for a
// refused one: most records never need it.
template <class Campos, class Source>
QStringList listingOf(const Layout<Campos, Source>& layout, const Source& source, bool incoming = false) {
  QStringList out;
  for (const auto& field : layout.fields) {
    if (field.caption.isEmpty()) continue;
    const QString& caption = incoming && !field.incomingCaption.isEmpty() ? field.incomingCaption : field.caption;
    out << caption + (field.listed ? field.listed(source) : field.value(source));
  }
  return out;
}

bool isIncoming(const db::Row& row) { return row["INCOMING"].toInt() == 1; }
Format<db::Row> ifIncoming(const QString& incoming, const QString& outgoing) {
  return [incoming, outgoing, kind = Column("INCOMING")](const db::Row& r) {
    return kind.of(r).toInt() == 1 ? incoming : outgoing;
  };
}

// ------------------------------------------------------------ the queries

const QString kFiveModels = "('01', '1A', '03', '06', '22')";
const QString kTwoModels = "('01', '1A')";
const QString kTransportModels = "('07', '08', '09', '10', '11')";

// The two kinds of notes of the month: outgoing (PEDIDOS) and incoming
// (NF_ENTRADA), with the party and the date each reports under.
struct NoteTable {
  QString table, key, items, itemKey, party, date;
  int incoming;
};
const NoteTable kNoteTables[] = {
    {"PEDIDOS", "COD_PEDIDOS", "PEDIDOS_ITENS", "COD_PEDIDOS_ITENS", "DESTINATARIO", "DATAHORA_EMISSAO", 0},
    {"NF_ENTRADA", "COD_NF_ENTRADA", "NF_ENTRADA_ITENS", "COD_NF_ENTRADA_ITENS", "FORNECEDOR", "DATAHORA_RECEBIMENTO",
     1}};

// The note N's date and time as a number, to sort by: a moment in a row
// (a QDateTime) costs a time zone lookup to make and to compare.
QString momentOf(const NoteTable& t) {
  return "DATEDIFF(MILLISECOND FROM TIMESTAMP '2000-01-01 00:00:00' TO N." + t.date + ")";
}

// The note N's columns under the names both kinds share.
QStringList noteColumns(const NoteTable& t) {
  return {"N." + t.key + " DOC_KEY",
          "N.CNPJ_" + t.party + " CNPJ",
          "N.IE_" + t.party + " IE",
          "N.UF_" + t.party + " UF",
          "CAST(N." + t.date + " AS DATE) DOC_DATE",
          momentOf(t) + " DOC_MOMENT",
          "N.MODELO_NF",
          "N.SERIE_NF",
          "N.NUM_NF",
          "N.CFOP",
          "N.EMITENTE_NF",
          "N.VALOR_TOTALNF",
          "N.VALOR_IPI",
          "N.VALOR_ISENTO_IPI",
          "N.VALOR_ISENTO_ICMS",
          "N.OUTRAS_DESPESAS",
          "N.BASE_ICMS NOTE_BASE_ICMS",
          "N.VALOR_ICMS NOTE_VALOR_ICMS",
          "N.BASE_ICMS_SUBST",
          "N.ICMS_RETIDO",
          "N.BRANCOS",
          "N.SITUACAO_NF"};
}
QString selectNote(const NoteTable& t) {
  return "SELECT " + QString::number(t.incoming) + " INCOMING, " + noteColumns(t).join(", ");
}
QString ofTheMonth(const NoteTable& t, const QString& models) {
  return " WHERE N." + t.date + " BETWEEN :datahora_ini AND :datahora_fim AND N.MODELO_NF IN " + models;
}
// One select per kind of note, joined by UNION ALL.
QString bothKinds(const std::function<QString(const NoteTable&)>& select) {
  return select(kNoteTables[0]) + "\nUNION ALL\n" + select(kNoteTables[1]);
}

// The items of note N. The "+ 0" keeps the engine from reading every item
// and looking its note up: it reads the month's notes by their date and
// their items by their note, whatever the index statistics say.
QString itemsOf(const NoteTable& t) { return "I." + t.key + " = N." + t.key + " + 0"; }

// The engine sorts whole rows at their declared widths, which costs more
// than the reading: the queries below leave the order to sortRows, and
// group only by narrow keys.

// The notes of the models, in no order.
QString notesOfTheMonth(const QString& models, const QString& condition = {}) {
  return bothKinds([&](const NoteTable& t) {
    return selectNote(t) + " FROM " + t.table + " N" + ofTheMonth(t, models) + condition;
  });
}

// An item's ICMS base and tax as its note's window sums the note's: the
// item's own where it carries one, else its subtotal at its rate. The
// incoming note's window puts the note's whole base into every item, so
// there the item's subtotal stands for its base. They weigh each rate's
// share of the note's stored base and tax.
const QString kItemTaxed = "IIF(I.ALIQUOTA_ICMS > 0, I.SUBTOTAL, 0)";
QString itemBase(const NoteTable& t) { return t.incoming ? kItemTaxed : "COALESCE(I.BASE_ICMS, " + kItemTaxed + ")"; }
const QString kItemIcms = "COALESCE(I.VALOR_ICMS, IIF(I.ALIQUOTA_ICMS > 0, I.SUBTOTAL * I.ALIQUOTA_ICMS / 100, 0))";

// A cancelled note (situação S, or X when reported late) has its record 50
// of zeros and no items in the file.
const QString kNotCancelled = " AND COALESCE(UPPER(TRIM(N.SITUACAO_NF)), '') NOT IN ('S', 'X')";

// The sums of the items of each note per ICMS rate.
QString rateGroupsOfTheMonth() {
  return bothKinds([](const NoteTable& t) {
    return "SELECT " + QString::number(t.incoming) + " INCOMING, I." + t.key +
           " DOC_KEY, I.ALIQUOTA_ICMS GROUP_RATE, SUM(I.SUBTOTAL) GROUP_SUBTOTAL, SUM(COALESCE(I.VALOR_IPI, 0)) "
           "GROUP_IPI, SUM(" +
           itemBase(t) + ") GROUP_BASE_ICMS, SUM(" + kItemIcms + ") GROUP_VALOR_ICMS FROM " + t.table + " N JOIN " +
           t.items + " I ON " + itemsOf(t) + ofTheMonth(t, kFiveModels) + " GROUP BY I." + t.key + ", I.ALIQUOTA_ICMS";
  });
}

// The items of the notes not cancelled, in no order, each with its base
// as it weighs in its note's.
QString itemsOfTheNotes() {
  return bothKinds([](const NoteTable& t) {
    return "SELECT " + QString::number(t.incoming) + " INCOMING, N." + t.key + " DOC_KEY, I." + t.itemKey +
           " ITEM_KEY, N.CNPJ_" + t.party + " CNPJ, N.MODELO_NF, N.SERIE_NF, N.NUM_NF, N.CFOP, " + momentOf(t) +
           " DOC_MOMENT, I.S_TRIB, I.NUM_ITEM, I.REF_PRODUTOS, I.QUANTIDADE, I.SUBTOTAL, I.VALOR_DESCONTO, " +
           itemBase(t) +
           " BASE_ICMS, I.BASE_ICMS_SUBST, N.BASE_ICMS_SUBST NOTE_BASE_ICMS_SUBST, I.VALOR_IPI, I.ALIQUOTA_ICMS FROM " +
           t.table + " N JOIN " + t.items + " I ON " + itemsOf(t) + ofTheMonth(t, kFiveModels) + kNotCancelled;
  });
}

// The product code as its bytes: grouping by them spares the collation's
// sort keys.
const QString kCodeBytes = "CAST(I.REF_PRODUTOS AS VARCHAR(30) CHARACTER SET OCTETS)";

// One description per product code: the code's first item of the month of
// each kind of note, and the inventory's items. The ICMS rate is the
// product's own where it is still registered, and so is the NCM (the
// outgoing note's item keeps one of its own too); a code of the inventory
// whose product is gone keeps the item's name (MISSING 1). SOURCE orders
// the descriptions of one code: outgoing notes, incoming ones, inventory.
QString productsOfTheMonth(bool withInventory) {
  const QString noText = "CAST(NULL AS VARCHAR(15))";
  QString sql = bothKinds([&](const NoteTable& t) {
    return "SELECT I.REF_PRODUTOS, 0 MISSING, " + QString::number(t.incoming) +
           " SOURCE, P.CODIGO_NCM PRODUCT_NCM, P.CL_FIS PRODUCT_CL_FIS, " +
           (t.incoming ? noText : QString("I.CODIGO_NCM")) +
           " ITEM_NCM, I.CL_FIS ITEM_CL_FIS, I.PRODUTO, I.APR_UND, I.S_TRIB, I.ALIQUOTA_IPI, COALESCE(P.ALIQUOTA_ICMS, "
           "I.ALIQUOTA_ICMS) ALIQUOTA_ICMS, I.REDUCAO_BASE_ICMS, I.BASE_ICMS_SUBST FROM (SELECT MIN(I." +
           t.itemKey + ") FIRST_ITEM FROM " + t.table + " N JOIN " + t.items + " I ON " + itemsOf(t) +
           ofTheMonth(t, kFiveModels) + kNotCancelled + " GROUP BY " + kCodeBytes + ") F JOIN " + t.items + " I ON I." +
           t.itemKey + " = F.FIRST_ITEM LEFT JOIN PRODUTOS P ON P.REFERENCIA = I.REF_PRODUTOS";
  });
  if (withInventory)
    sql += "\nUNION ALL\nSELECT V.COD_PRODUTOS, IIF(P.COD_PRODUTOS IS NULL, 1, 0), 2, P.CODIGO_NCM, P.CL_FIS, " +
           noText + ", " + noText +
           ", COALESCE(P.NOME, V.PRODUTO), P.APR_UND, P.S_TRIB, P.ALIQUOTA_IPI, P.ALIQUOTA_ICMS, "
           "P.REDUCAO_BASE_ICMS, P.BASE_ICMS_SUBST FROM INVENTARIO_ITENS V LEFT JOIN PRODUTOS P ON P.REFERENCIA = "
           "V.COD_PRODUTOS WHERE V.COD_INVENTARIO = :COD_INVENTARIO";
  return sql;
}

// ------------------------------------------------------------ in memory

// How two values sort: NULL first, numbers by value, moments by time,
// texts by their characters.
int kindOf(const db::Value& v) {
  const auto& s = v.storage();
  if (v.isNull()) return 0;
  if (std::holds_alternative<std::int64_t>(s) || std::holds_alternative<Decimal>(s) ||
      std::holds_alternative<double>(s) || std::holds_alternative<QDateTime>(s))
    return 1;
  return 2;
}
Decimal numberOf(const db::Value& v) {
  if (const auto* moment = std::get_if<QDateTime>(&v.storage())) return Decimal::fromInt(moment->toMSecsSinceEpoch());
  return v.toDecimal();
}
bool sortsBefore(const db::Value& a, const db::Value& b) {
  const int kind = kindOf(a), other = kindOf(b);
  if (kind != other) return kind < other;
  if (kind == 0) return false;
  const auto* x = std::get_if<std::int64_t>(&a.storage());
  const auto* y = std::get_if<std::int64_t>(&b.storage());
  if (x && y) return *x < *y;
  if (kind == 1) return numberOf(a) < numberOf(b);
  const auto* p = std::get_if<QString>(&a.storage());
  const auto* q = std::get_if<QString>(&b.storage());
  return p && q ? *p < *q : a.toString() < b.toString();
}

// Sorts the rows by the columns, each ascending; rows alike keep their order.
void sortRows(std::vector<db::Row>& rows, const std::vector<const char*>& columns) {
  if (rows.empty()) return;
  std::vector<int> at;
  for (const char* column : columns) at.push_back(rows.front().indexOf(column));
  std::vector<std::size_t> order(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (int i : at) {
      const db::Value &x = rows[a][i], &y = rows[b][i];
      if (sortsBefore(x, y)) return true;
      if (sortsBefore(y, x)) return false;
    }
    return false;
  });
  std::vector<db::Row> out;
  out.reserve(rows.size());
  for (std::size_t r : order) out.push_back(std::move(rows[r]));
  rows = std::move(out);
}

// Shares of a whole in proportion to the weights, each to the cent. The
// last share with a weight (the last one when none has) takes what the
// rounding leaves, so that the shares add up to the whole at cents.
std::vector<Decimal> apportion(const Decimal& whole, const std::vector<Decimal>& weights) {
  std::vector<Decimal> shares(weights.size());
  if (weights.empty()) return shares;
  const Decimal target = whole.rounded(2);
  Decimal sum;
  std::size_t last = weights.size() - 1;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (!weights[i].isZero()) last = i;
  }
  Decimal given;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (i == last || sum.isZero()) continue;
    shares[i] = (target * weights[i].dividedBy(sum, 9)).rounded(2);
    given += shares[i];
  }
  shares[last] = target - given;
  return shares;
}

// The note's stored figure, or what its items weigh where it has none.
Decimal storedOr(const db::Value& stored, const std::vector<Decimal>& weights) {
  if (!stored.isNull()) return stored.toDecimal();
  Decimal sum;
  for (const Decimal& w : weights) sum += w;
  return sum;
}

// The rows of record 50: each note with each of its rate groups (a note
// without items with none), numbered within the note from the lowest rate,
// with what the note's items carry in all. Each group's base and ICMS are
// its share of the note's stored ones, weighed by its items'.
std::vector<db::Row> withRateGroups(const std::vector<db::Row>& notes, std::vector<db::Row> groups) {
  std::vector<db::Row> out;
  if (notes.empty()) return out;
  sortRows(groups, {"INCOMING", "DOC_KEY", "GROUP_RATE"});
  const Column kind = "INCOMING", key = "DOC_KEY", subtotal = "GROUP_SUBTOTAL", ipi = "GROUP_IPI";
  std::map<std::pair<qint64, qint64>, std::pair<std::size_t, std::size_t>> ofNote;  // first group, count
  for (std::size_t i = 0; i < groups.size(); ++i) {
    auto& range = ofNote.try_emplace({kind.of(groups[i]).toInt64(), key.of(groups[i]).toInt64()}, i, 0).first->second;
    ++range.second;
  }
  const QStringList added{"GROUP_RATE", "GROUP_SUBTOTAL", "GROUP_IPI", "GROUP_BASE_ICMS", "GROUP_VALOR_ICMS"};
  std::vector<int> addedAt;  // where they lie in a group's row
  for (const QString& name : added) addedAt.push_back(groups.empty() ? -1 : groups.front().indexOf(name));
  auto columns = std::make_shared<std::vector<db::Column>>(notes.front().columns());
  for (const QString& name : added + QStringList{"GROUP_NO", "ITEMS_TOTAL"}) {
    db::Column column;
    column.name = name;
    columns->push_back(std::move(column));
  }
  const Column base = "GROUP_BASE_ICMS", icms = "GROUP_VALOR_ICMS", noteBase = "NOTE_BASE_ICMS",
               noteIcms = "NOTE_VALOR_ICMS";
  const int baseAt = 3, icmsAt = 4;  // in added
  out.reserve(groups.size() + notes.size());
  for (const db::Row& note : notes) {
    const auto found = ofNote.find({kind.of(note).toInt64(), key.of(note).toInt64()});
    const auto [first, count] = found == ofNote.end() ? std::pair<std::size_t, std::size_t>{0, 0} : found->second;
    Decimal carried;
    std::vector<Decimal> baseWeights, icmsWeights;
    for (std::size_t g = first; g < first + count; ++g) {
      carried += subtotal.of(groups[g]).toDecimal() + ipi.of(groups[g]).toDecimal();
      baseWeights.push_back(base.of(groups[g]).toDecimal());
      icmsWeights.push_back(icms.of(groups[g]).toDecimal());
    }
    const auto baseShares = apportion(storedOr(noteBase.of(note), baseWeights), baseWeights);
    const auto icmsShares = apportion(storedOr(noteIcms.of(note), icmsWeights), icmsWeights);
    for (std::size_t g = first; g < first + std::max<std::size_t>(count, 1); ++g) {
      std::vector<db::Value> values;
      values.reserve(columns->size());
      values = note.values();
      for (int at : addedAt) values.push_back(count ? groups[g][at] : db::Value());
      if (count) {
        values[note.values().size() + baseAt] = baseShares[g - first];
        values[note.values().size() + icmsAt] = icmsShares[g - first];
      }
      values.push_back(qint64(g - first + 1));
      values.push_back(carried);
      out.emplace_back(columns, std::move(values));
    }
  }
  return out;
}

// ------------------------------------------------------------ the records

const Format<db::Row> kDocKey = as("DOC_KEY");

// The fields the records 50, 51 and 53 of a note share, up to its number.
template <class Campos>
std::vector<Field<Campos>> partyFields(const QString& dateCaption, const QString& incomingDateCaption) {
  return {{"    Cod_Pedidos: ", nullptr, kDocKey, nullptr, "    Cod_NF_Entrada: "},
          {"    CNPJ: ", &Campos::cnpj, as("CNPJ")},
          {"    IE: ", &Campos::inscEstadual, as(stateRegistration, "IE")},
          {dateCaption, &Campos::data, as(shortDate, "DOC_DATE"), nullptr, incomingDateCaption},
          {"    UF: ", &Campos::uf, as("UF")}};
}
template <class Campos>
std::vector<Field<Campos>> joined(std::vector<Field<Campos>> head, const std::vector<Field<Campos>>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Record 50 of one rate group. The groups of a note add up to the note: the
// first also carries what no item holds (freight, insurance, other charges,
// the IPI outside the items) and the note's exempt and other amounts. A
// cancelled note keeps its identity with zeros.
// The columns of the rows of record 50 its amounts look at.
struct NoteColumns {
  Column situation = "SITUACAO_NF", groupNo = "GROUP_NO", subtotal = "GROUP_SUBTOTAL", ipi = "GROUP_IPI",
         noteTotal = "VALOR_TOTALNF", itemsTotal = "ITEMS_TOTAL", exempt = "VALOR_ISENTO_ICMS",
         others = "OUTRAS_DESPESAS";
  bool cancelled(const db::Row& r) const {
    const QString s = situation.of(r).toString().trimmed().toUpper();
    return s == "S" || s == "X";
  }
  bool firstGroup(const db::Row& r) const { return groupNo.of(r).toInt() == 1; }
};
// An amount of the note's record: zero on a cancelled note.
Format<db::Row> noteAmount(Decimal (*value)(const NoteColumns&, const db::Row&)) {
  return [value, c = NoteColumns()](const db::Row& r) {
    return amount(c.cancelled(r) ? db::Value() : db::Value(value(c, r)));
  };
}
Format<db::Row> noteAmount(const char* column) {
  return [c = NoteColumns(), value = Column(column)](const db::Row& r) {
    return amount(c.cancelled(r) ? db::Value() : value.of(r));
  };
}
Decimal groupTotal(const NoteColumns& c, const db::Row& r) {
  Decimal total = c.subtotal.of(r).toDecimal() + c.ipi.of(r).toDecimal();
  if (c.firstGroup(r)) total += c.noteTotal.of(r).toDecimal() - c.itemsTotal.of(r).toDecimal();
  return total;
}
Decimal exemptOfNote(const NoteColumns& c, const db::Row& r) {
  return c.firstGroup(r) ? c.exempt.of(r).toDecimal() : Decimal();
}
Decimal othersOfNote(const NoteColumns& c, const db::Row& r) {
  return c.firstGroup(r) ? c.others.of(r).toDecimal() : Decimal();
}

Layout<lib::Registro50Campos> record50() {
  using C = lib::Registro50Campos;
  return {lib::Registro50, joined<C>(partyFields<C>("    Emissao: ", "    Recebimento: "),
                                     {{"    Modelo: ", &C::modelo, as("MODELO_NF")},
                                      {"    Serie: ", &C::serie, as("SERIE_NF")},
                                      {"    Nro: ", &C::numero, as(noteNumber, "NUM_NF")},
                                      {"    CFOP: ", &C::cfop, as("CFOP")},
                                      {"    Emitente: ", &C::emitente, as("EMITENTE_NF")},
                                      {"    Valor_Total: ", &C::valorTotal, noteAmount(groupTotal)},
                                      {"    Base ICMS: ", &C::baseIcms, noteAmount("GROUP_BASE_ICMS")},
                                      {"    Valor ICMS: ", &C::valorIcms, noteAmount("GROUP_VALOR_ICMS")},
                                      {"    Isenta: ", &C::isenta, noteAmount(exemptOfNote)},
                                      {"    Outras: ", &C::outras, noteAmount(othersOfNote)},
                                      {"    Aliquota: ", &C::aliquota, noteAmount("GROUP_RATE"),
                                       [c = NoteColumns()](const db::Row& r) {
                                         return hundredfold(c.cancelled(r) ? db::Value() : r["GROUP_RATE"]);
                                       }},
                                      {"    Situacao: ", &C::situacao, as("SITUACAO_NF")}})};
}

Layout<lib::Registro51Campos> record51() {
  using C = lib::Registro51Campos;
  return {lib::Registro51, joined<C>(partyFields<C>("    Emissao: ", {}),
                                     {{"    Serie: ", &C::serie, as("SERIE_NF")},
                                      {"    Nro: ", &C::numero, as(noteNumber, "NUM_NF")},
                                      {"    CFOP: ", &C::cfop, as("CFOP")},
                                      {"    Valor Total: ", &C::valorTotal, noteAmount("VALOR_TOTALNF")},
                                      {"    Valor IPI: ", &C::valorIpi, noteAmount("VALOR_IPI")},
                                      {"    Isenta IPI: ", &C::isentaIpi, noteAmount("VALOR_ISENTO_IPI")},
                                      {"    Outras IPI: ", &C::outrasIpi, noteAmount("OUTRAS_DESPESAS")},
                                      {"    Brancos: ", &C::brancos, as("BRANCOS")},
                                      {"    Situacao:  ", &C::situacao, as("SITUACAO_NF")}})};
}

Layout<lib::Registro53Campos> record53() {
  using C = lib::Registro53Campos;
  return {lib::Registro53, joined<C>(partyFields<C>("    Emissao: ", {}),
                                     {{"    Modelo: ", &C::modelo, as("MODELO_NF")},
                                      {"    Serie: ", &C::serie, as("SERIE_NF")},
                                      {"    Nro: ", &C::numero, as(noteNumber, "NUM_NF")},
                                      {"    CFOP: ", &C::cfop, as("CFOP")},
                                      {"    Emitente: ", &C::emitente, as("EMITENTE_NF")},
                                      {"    Base ICMS: ", &C::baseIcmsSt, noteAmount("BASE_ICMS_SUBST")},
                                      {"    ICMS Retido: ", &C::icmsRetido, noteAmount("ICMS_RETIDO")},
                                      {"    Despesas: ", &C::despesasAcessorias, noteAmount("OUTRAS_DESPESAS")},
                                      {"    Situacao: ", &C::situacao, as("SITUACAO_NF")},
                                      {{}, &C::codAntecipacao, ifIncoming("", " ")},
                                      {"    Brancos: ", &C::brancos, as("BRANCOS")}})};
}

// The code a product goes under in the file (records 54, 74 and 75).
using CodeOf = std::function<QString(const QString& reference)>;
Format<db::Row> productCodeOf(const CodeOf& codeOf, const char* column) {
  return [codeOf, c = Column(column)](const db::Row& r) { return codeOf(text(c.of(r)).trimmed()); };
}

Layout<lib::Registro54Campos> record54(const CodeOf& codeOf) {
  using C = lib::Registro54Campos;
  return {lib::Registro54,
          {{"    Cod_Pedidos: ", nullptr, kDocKey},
           {"    Cod_Pedidos_Itens: ", nullptr, as("ITEM_KEY")},
           {"    CNPJ: ", &C::cnpj, as("CNPJ")},
           {"    Modelo: ", &C::modelo, as("MODELO_NF")},
           {"    Serie: ", &C::serie, as("SERIE_NF")},
           {"    Nro: ", &C::numero, as(noteNumber, "NUM_NF")},
           {"    CFOP: ", &C::cfop, as("CFOP")},
           {"    CST: ", &C::cst, as("S_TRIB")},
           {"    Nº Item: ", &C::numeroItem, as("NUM_ITEM")},
           {"    Codigo Produto: ", &C::codProduto, productCodeOf(codeOf, "REF_PRODUTOS")},
           {"    Quantidade: ", &C::quantidade, as(quantity, "QUANTIDADE")},
           {"    Valor Produto: ", &C::valorProduto, as(amount, "SUBTOTAL")},
           {"    Valor Desconto: ", &C::desconto, as(amount, "VALOR_DESCONTO")},
           {"    Base ICMS: ", &C::baseIcms, as(amount, "BASE_ICMS")},
           {"    Base ICMS Subst: ", &C::baseIcmsSt, as(amount, "BASE_ICMS_SUBST")},
           {"    Valor IPI: ", &C::valorIpi, as(amount, "VALOR_IPI")},
           {"    Aliquota ICMS: ", &C::aliquota, as(amount, "ALIQUOTA_ICMS"), as(hundredfold, "ALIQUOTA_ICMS")}}};
}

Layout<lib::Registro55Campos> record55() {
  using C = lib::Registro55Campos;
  return {lib::Registro55,
          {{"    Cod_Sintegra_GNRE: ", nullptr, as("COD_SINTEGRA_GNRE")},
           {"    CNPJ: ", &C::cnpj, as("CNPJ_SUBST")},
           {"    IE: ", &C::inscEstadual, as("IE_SUBST")},
           {"    Data_GNRE: ", &C::data, as(shortDate, "DATAHORA_GNRE")},
           {"    UF Substituto: ", &C::uf, as("UF_SUBST")},
           {"    UF Favorecida: ", &C::ufFavorecida, as("UF_FAVORECIDA")},
           {"    Banco: ", &C::banco, as("BANCO_GNRE")},
           {"    Agencia: ", &C::agencia, as("AGENCIA_GNRE")},
           {"    Nro GNRE: ", &C::numeroGnre, as("NRO_GNRE")},
           {"    Valor GNRE: ", &C::valor, as(amount, "VALOR_GNRE")},
           {"    Vencimento: ", &C::vencimento, as("DATA_VENCIMENTO")},
           {"    Mes/Ano: ", &C::mesAnoReferencia, as("MES_ANO_REFERENCIA")},
           {"    Nº Convenio: ", &C::numeroConvenio, as("NRO_CONVENIO")}}};
}

Layout<lib::Registro60MCampos> record60M() {
  using C = lib::Registro60MCampos;
  return {lib::Registro60M,
          {{"    Cod_Sintegra_R60M: ", nullptr, as("COD_SINTEGRA_R60")},
           {"    Emissao: ", &C::data, as("DATA_EMISSAO")},
           {"    Nº Serie: ", &C::numeroSerie, as("NRO_SERIE_EQP")},
           {"    Nº Ordem: ", &C::numeroOrdem, as("NRO_ORDEM_EQP")},
           {"    Modelo: ", &C::modeloDocumento, as("MODELO_DOC")},
           {"    Nº Contador Inicio: ", &C::cooInicio, as("NRO_CONTADOR_INICIO")},
           {"    Nº Contador Fim: ", &C::cooFim, as("NRO_CONTADOR_FIM")},
           {"    Nº Contador Z: ", &C::contadorZ, as("NRO_CONTADOR_Z")},
           {"    Contador Reinicio: ", &C::contadorReinicio, as("CONTADOR_REINICIO")},
           {"    Venda Bruta: ", &C::vendaBruta, as(amount, "VALOR_VENDA_BRUTA")},
           {"    Total Geral: ", &C::totalGeral, as(amount, "VALOR_TOTAL_GERAL")},
           {"    Brancos: ", &C::brancos, as("BRANCOS_60M")}}};
}

// One analytic entry of a Z reduction: a total with a code of its own, or a
// rate's total, whose rate keeps its two decimals ("17,00" is written 1700).
struct Analytic {
  const db::Row& reduction;
  QString code;
  Decimal value;
  QString filler;
};

Layout<lib::Registro60ACampos, Analytic> record60A() {
  using C = lib::Registro60ACampos;
  const auto ofReduction = [](const char* column) {
    return [f = as(column)](const Analytic& a) { return f(a.reduction); };
  };
  return {lib::Registro60A,
          {{"    Cod_Sintegra_R60: ", nullptr, ofReduction("COD_SINTEGRA_R60")},
           {"    Emissao: ", &C::data, ofReduction("DATA_EMISSAO")},
           {"    Nº PDV: ", &C::numeroSerie, ofReduction("NRO_SERIE_EQP")},
           {"    Aliquota: ", &C::situacaoTributaria, [](const Analytic& a) { return a.code; }},
           {"    Total Parcial: ", &C::valor, [](const Analytic& a) { return amount(db::Value(a.value)); }},
           {"    Brancos: ", &C::brancos, [](const Analytic& a) { return a.filler; }}}};
}

Layout<lib::Registro70Campos> record70() {
  using C = lib::Registro70Campos;
  return {lib::Registro70,
          {{"    Cod_Nf_Entrada: ", nullptr, as("COD_NF_ENTRADA")},
           {"    CNPJ: ", &C::cnpj, as("CNPJ_FORNECEDOR")},
           {"    IE: ", &C::inscEstadual, as(stateRegistration, "IE_FORNECEDOR")},
           {"    Emissao: ", &C::data, as(shortDate, "DATAHORA_EMISSAO")},
           {"    UF: ", &C::uf, as("UF_FORNECEDOR")},
           {"    Modelo: ", &C::modelo, as("MODELO_NF")},
           {"    Serie: ", &C::serie, as("SERIE_NF")},
           {"    Sub-Serie: ", &C::subserie, as("SUBSERIE_NF")},
           {"    Nº: ", &C::numero, as(noteNumber, "NUM_NF")},
           {"    CFOP: ", &C::cfop, as("CFOP")},
           {"    Total: ", &C::valorTotal, as(amount, "VALOR_TOTALNF")},
           {"    Base ICMS: ", &C::baseIcms, as(amount, "BASE_ICMS")},
           {"    Valor ICMS: ", &C::valorIcms, as(amount, "VALOR_ICMS")},
           {"    Isenta: ", &C::isenta, as(amount, "VALOR_ISENTO_ICMS")},
           {"    Outras: ", &C::outras, as(amount, "OUTRAS_DESPESAS")},
           {"    CIF/FOB: ", &C::modalidadeFrete, as("TRANSP_FRETE_CONTA")},
           {"    Situacao: ", &C::situacao, as("SITUACAO_NF")}}};
}

QString wholeNumber(const db::Value& v) { return v.isNull() ? QString() : QString::number(v.toInt64()); }

Layout<lib::Registro74Campos> record74(const CodeOf& codeOf) {
  using C = lib::Registro74Campos;
  return {lib::Registro74,
          {{"    Data do Inventário: ", &C::data, as(shortDate, "INVENTORY_DATE")},
           {"    Código do Produto: ", &C::codProduto, productCodeOf(codeOf, "COD_PRODUTOS")},
           {"    Quantidade: ", &C::quantidade, as(general, "QUANTIDADE")},
           {"    Valor do Produto: ", &C::valorProduto, as(general, "VALOR_PRODUTO")},
           {"    Código de Posse: ", &C::codPosse, as(wholeNumber, "COD_POSSE")},
           {"    CNPJ Possuidor/Proprietário: ", &C::cnpjPossuidor, as("CNPJ_POSSUIDOR")},
           {"    Insc.Est Possuidor/Proprietário: ", &C::inscEstadualPossuidor, as("IE_EST_POSSUIDOR")},
           {"    UF Possuidor/Proprietário: ", &C::ufPossuidor, as("UF_POSSUIDOR")},
           {{}, &C::brancos, fixed(QString())}}};
}

// Record 75's NCM: the product's (its NCM, else its fiscal class), else the
// item's own; digits only ("2710.19.32" is 27101932).
Format<db::Row> ncm() {
  return
      [sources = std::array<Column, 4>{"PRODUCT_NCM", "PRODUCT_CL_FIS", "ITEM_NCM", "ITEM_CL_FIS"}](const db::Row& r) {
        for (const Column& source : sources) {
          QString digits;
          for (QChar c : text(source.of(r)))
            if (c >= '0' && c <= '9') digits += c;
          if (!digits.isEmpty()) return digits;
        }
        return QString();
      };
}

Layout<lib::Registro75Campos> record75(const QString& start, const QString& end, const CodeOf& codeOf) {
  using C = lib::Registro75Campos;
  return {lib::Registro75,
          {{"    Data Inicial: ", &C::dataInicial, fixed(start)},
           {"    Data Final: ", &C::dataFinal, fixed(end)},
           {"    Codigo Produto: ", &C::codProduto, productCodeOf(codeOf, "REF_PRODUTOS")},
           {"    NCM: ", &C::ncm, ncm()},
           {"    Descricao: ", &C::descricao, as("PRODUTO")},
           {"    Unidade: ", &C::unidade, as("APR_UND")},
           {"    CST: ", nullptr, as("S_TRIB")},
           {"    Aliquota IPI: ", &C::aliquotaIpi, as(amount, "ALIQUOTA_IPI"), as(hundredfold, "ALIQUOTA_IPI")},
           {"    Aliquota ICMS: ", &C::aliquotaIcms, as(amount, "ALIQUOTA_ICMS"), as(hundredfold, "ALIQUOTA_ICMS")},
           {"    Reducao Base ICMS: ", &C::reducaoBase, as(amount, "REDUCAO_BASE_ICMS"),
            as(hundredfold, "REDUCAO_BASE_ICMS")},
           {"    Base ICMS Subst: ", &C::baseIcmsSt, as("BASE_ICMS_SUBST")}}};
}

QString listingText(const QStringList& lines) { return "\n\n" + lines.join('\n'); }
QString productCode(const db::Value& v) { return text(v).trimmed(); }

}  // namespace

SintegraRecords::SintegraRecords(RowSource& rows, SintegraOptions options, LineHandler handleLine)
    : rows_(rows), options_(std::move(options)), handleLine_(std::move(handleLine)) {}

const db::Row& SintegraRecords::informant() {
  if (!informantRead_) {
    informant_ = rows_.rows("SELECT * FROM sintegra_info");
    informantRead_ = true;
  }
  static const db::Row none;
  return informant_.empty() ? none : informant_.front();
}

bool SintegraRecords::ipiTaxpayer() {
  const db::Row& i = informant();
  return i.size() > 0 && i["CONTRIBUINTE_IPI"].toInt() == 1;
}

bool SintegraRecords::taxSubstitute() {
  const db::Row& i = informant();
  return i.size() > 0 && i["SUBSTITUTO_TRIBUTARIO"].toInt() == 1;
}

void SintegraRecords::fetching(int record) const {
  if (onFetch) onFetch(record);
}

void SintegraRecords::warn(const QString& message) const {
  if (onWarning) onWarning(message);
}

db::Params SintegraRecords::period() const {
  return {{"datahora_ini", periodStart(options_.month)}, {"datahora_fim", periodEnd(options_.month)}};
}

template <class Listing>
bool SintegraRecords::deliver(int record, const QString& line, const Listing& listing, QString& errors,
                              RecordCounts& counts) {
  if (handleLine_(line)) {
    ++counts.written;
  } else {
    ++counts.failed;
    errors += listingText(listing());
  }
  if (onRecord) onRecord(record, counts);
  return !isCancelled();
}

bool SintegraRecords::sRegistro10(QString& errors) {
  using C = lib::Registro10Campos;
  const Layout<C> layout{lib::Registro10,
                         {{"    CNPJ: ", &C::cnpj, as("CGC")},
                          {"    IE: ", &C::inscEstadual, as("INSC_EST")},
                          {"    Nome: ", &C::nomeContribuinte, as("NOME_CONTRIBUINTE")},
                          {"    Municipio: ", &C::municipio, as("MUNICIPIO")},
                          {"    UF: ", &C::uf, as("UF")},
                          {"    Fax: ", &C::fax, as("FAX")},
                          {"    Data Inicial: ", &C::dataInicial, fixed(shortDate(periodStart(options_.month)))},
                          {"    Data Final: ", &C::dataFinal, fixed(shortDate(periodEnd(options_.month)))},
                          {"    Cod. Convênio: ", &C::codConvenio, fixed("3")},
                          {"    Cod. Natureza: ", &C::codNatureza, fixed(QString::number(options_.nature))},
                          {"    Cod. Finalidade: ", &C::codFinalidade, fixed(QString::number(options_.purpose))}}};
  const bool ok = handleLine_(lineOf(layout, informant()));
  if (!ok) errors = listingOf(layout, informant()).join('\n');
  if (onRecord) onRecord(10, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

bool SintegraRecords::sRegistro11(QString& errors) {
  using C = lib::Registro11Campos;
  const Layout<C> layout{lib::Registro11,
                         {{"    Logradouro: ", &C::logradouro, as("LOGRADOURO")},
                          {"    Número: ", &C::numero, as("NRO")},
                          {"    Complemento: ", &C::complemento, as("COMPLEMENTO")},
                          {"    Bairro: ", &C::bairro, as("BAIRRO")},
                          {"    Cep: ", &C::cep, as("CEP")},
                          {"    Contato: ", &C::nomeContato, as("NOME_CONTATO")},
                          {"    Telefone: ", &C::telefone, as("TELEFONE")}}};
  const bool ok = handleLine_(lineOf(layout, informant()));
  if (!ok) errors = listingOf(layout, informant()).join('\n');
  if (onRecord) onRecord(11, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

bool SintegraRecords::sRegistro90() {
  const bool ok = handleLine_(lib::Registro90());
  if (onRecord) onRecord(90, {ok ? 1 : 0, ok ? 0 : 1});
  return ok;
}

namespace {
// 50, 51 and 53: the notes by the date they report, outgoing first.
const std::vector<const char*> kByDate{"DOC_MOMENT", "INCOMING", "DOC_KEY"};
std::vector<db::Row> sorted(std::vector<db::Row> rows, const std::vector<const char*>& columns) {
  sortRows(rows, columns);
  return rows;
}
}  // namespace

auto SintegraRecords::delivering(int record, QString& errors, RecordCounts& counts) {
  return [this, record, &errors, &counts](const QString& line, const auto& listing) {
    return deliver(record, line, listing, errors, counts);
  };
}

// The record of every row of the query, in its order, until a cancel.
template <class Campos, class Deliver>
static bool eachRow(const std::vector<db::Row>& rows, const Layout<Campos>& layout, const Deliver& deliver,
                    const std::function<bool(const db::Row&)>& wanted = {}) {
  const bool twoKinds = !rows.empty() && rows.front().has("INCOMING");
  for (const db::Row& row : rows) {
    if (wanted && !wanted(row)) continue;
    const auto listing = [&] { return listingOf(layout, row, twoKinds && isIncoming(row)); };
    if (!deliver(lineOf(layout, row), listing)) return false;
  }
  return true;
}

const std::vector<db::Row>& SintegraRecords::noteRates() {
  if (!noteRates_) {
    std::vector<db::Row> notes = rows_.rows(notesOfTheMonth(kFiveModels), period());
    sortRows(notes, kByDate);
    noteRates_ = withRateGroups(notes, rows_.rows(rateGroupsOfTheMonth(), period()));
  }
  return *noteRates_;
}

SintegraRecords::RateGroup SintegraRecords::rateGroup(const db::Value& kind, const db::Value& note,
                                                      const db::Value& rate) {
  return {kind.toInt(), note.toInt64(), rate.isNull() ? -1 : rate.toDecimal().rescaled(3).units()};
}

const std::map<SintegraRecords::RateGroup, Decimal>& SintegraRecords::baseShares() {
  if (!baseShares_) {
    baseShares_.emplace();
    const Column kind = "INCOMING", note = "DOC_KEY", rate = "GROUP_RATE", base = "GROUP_BASE_ICMS";
    for (const db::Row& r : noteRates())
      (*baseShares_)[rateGroup(kind.of(r), note.of(r), rate.of(r))] = base.of(r).toDecimal();
  }
  return *baseShares_;
}

QString SintegraRecords::fileCode(const QString& reference) {
  constexpr int kWidth = 14;  // of the product code in records 54, 74 and 75
  if (reference.size() <= kWidth) return reference;
  if (const auto found = longCodes_.constFind(reference); found != longCodes_.cend()) return *found;
  const auto isReference = [&](const QString& code) {
    return !rows_.rows("SELECT 1 FROM PRODUTOS WHERE REFERENCIA = :CODE", {{"CODE", code}}).empty();
  };
  // The product's key, unless another product goes by it.
  const auto key =
      rows_.rows("SELECT COD_PRODUTOS FROM PRODUTOS WHERE REFERENCIA = :REFERENCIA", {{"REFERENCIA", reference}});
  const QString base = key.empty() ? reference.left(kWidth) : text(key.front()["COD_PRODUTOS"]);
  QString code = base;
  for (int n = 1; codesGiven_.contains(code) || isReference(code); ++n) {
    const QString suffix = "-" + QString::number(n);
    code = base.left(kWidth - int(suffix.size())) + suffix;
  }
  codesGiven_.insert(code);
  longCodes_.insert(reference, code);
  warn("Produto " + reference + ": o código tem mais de 14 caracteres; nos registros 54, 74 e 75 ele vai como " + code +
       ".");
  return code;
}

bool SintegraRecords::sRegistro50(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(50);
  // A cancelled note has one record, whatever its rates.
  eachRow(noteRates(), record50(), delivering(50, errors, counts),
          [c = NoteColumns()](const db::Row& r) { return c.firstGroup(r) || !c.cancelled(r); });
  return counts.failed == before;
}

bool SintegraRecords::sRegistro51(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  if (!ipiTaxpayer()) return true;
  fetching(51);
  eachRow(sorted(rows_.rows(notesOfTheMonth(kTwoModels), period()), kByDate), record51(),
          delivering(51, errors, counts));
  return counts.failed == before;
}

bool SintegraRecords::sRegistro53(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  if (!taxSubstitute()) return true;
  fetching(53);
  // Only the notes with substitution: a substitution base or a retained tax.
  const QString withSubstitution = " AND (COALESCE(N.BASE_ICMS_SUBST, 0) <> 0 OR COALESCE(N.ICMS_RETIDO, 0) <> 0)";
  eachRow(sorted(rows_.rows(notesOfTheMonth(kTwoModels, withSubstitution), period()), kByDate), record53(),
          delivering(53, errors, counts));
  return counts.failed == before;
}

namespace {
// Where a record 54 goes in the public guide's order: by CNPJ, series,
// number and item, as they are written. The CNPJ's digits as one number;
// the series' three characters, the number and the item packed into
// another, so that the two compare as the fields do.
using GuidePlace = std::pair<quint64, quint64>;
GuidePlace guidePlace(const QString& line) {
  if (lib::isErrorLine(line)) return {0, 0};  // not written: anywhere
  const auto number = [&](int from, int width) {
    quint64 n = 0;
    for (QChar c : QStringView(line).mid(from, width)) n = n * 10 + quint64(c.unicode() - u'0');
    return n;
  };
  quint64 series = 0;
  for (QChar c : QStringView(line).mid(18, 3)) series = series << 8 | quint64(c.unicode() & 0xff);
  return {number(2, 14), series << 30 | number(21, 6) << 10 | number(34, 3)};
}
}  // namespace

bool SintegraRecords::sRegistro54(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(54);
  // The most numerous record: each item's line is built as its row comes,
  // and only the lines are kept to be put in order, not the rows.
  struct Item {
    GuidePlace place;
    std::array<db::Value, 4> order;  // kind, moment, note, item: among lines alike in the guide's order
    QString line;
    QStringList listing;  // of a line the builder refused
    RateGroup group;
    Decimal base;                              // the item's own, as its line has it
    Decimal value;                             // its subtotal
    std::optional<Decimal> wholeSubstitution;  // the note's substitution base, where the item carries it whole
  };
  std::vector<Item> items;
  const auto layout = record54([this](const QString& reference) { return fileCode(reference); });
  const Column kind = "INCOMING", moment = "DOC_MOMENT", note = "DOC_KEY", number = "NUM_ITEM", code = "REF_PRODUTOS",
               rate = "ALIQUOTA_ICMS", base = "BASE_ICMS", subtotal = "SUBTOTAL", substitution = "BASE_ICMS_SUBST",
               noteSubstitution = "NOTE_BASE_ICMS_SUBST";
  rows_.forEach(itemsOfTheNotes(), period(), [&](const db::Row& row) {
    productCodes_.insert(fileCode(productCode(code.of(row))));
    Item item;
    item.line = lineOf(layout, row);
    item.place = guidePlace(item.line);
    item.order = {kind.of(row), moment.of(row), note.of(row), number.of(row)};
    item.group = rateGroup(kind.of(row), note.of(row), rate.of(row));
    item.base = base.of(row).toDecimal();
    item.value = subtotal.of(row).toDecimal();
    const Decimal carried = substitution.of(row).toDecimal();
    if (!carried.isZero() && carried == noteSubstitution.of(row).toDecimal()) item.wholeSubstitution = carried;
    if (lib::isErrorLine(item.line)) item.listing = listingOf(layout, row, kind.of(row).toInt() == 1);
    items.push_back(std::move(item));
  });
  if (!items.empty()) productRecords_ = true;
  // The items stay where they are; their places are sorted.
  std::vector<Item*> inOrder;
  inOrder.reserve(items.size());
  for (Item& item : items) inOrder.push_back(&item);
  std::stable_sort(inOrder.begin(), inOrder.end(), [](const Item* a, const Item* b) {
    if (a->place != b->place) return a->place < b->place;
    return std::lexicographical_compare(a->order.begin(), a->order.end(), b->order.begin(), b->order.end(),
                                        sortsBefore);
  });
  // Each rate's base of a note, as record 50 reports it, goes to its items
  // in proportion to their own, the last taking the rounding cent.
  std::map<RateGroup, std::vector<Item*>> ofGroup;
  for (Item* item : inOrder)
    if (!lib::isErrorLine(item->line)) ofGroup[item->group].push_back(item);
  const auto& shares = baseShares();
  for (const auto& [group, members] : ofGroup) {
    const auto share = shares.find(group);
    if (share == shares.end()) continue;
    std::vector<Decimal> weights;
    Decimal written;
    for (const Item* item : members) {
      weights.push_back(item->base);
      written += item->base.rounded(2);
    }
    if (written == share->second) continue;
    const std::vector<Decimal> parts = apportion(share->second, weights);
    for (std::size_t k = 0; k < members.size(); ++k) {
      Item& item = *members[k];
      if (parts[k] == item.base.rounded(2)) continue;
      item.line = lib::withBaseIcms54(item.line, amount(db::Value(parts[k])));
      if (lib::isErrorLine(item.line))
        item.listing = {"    Cod_Pedidos: " + text(item.order[2]), "    Nº Item: " + text(item.order[3]),
                        "    Base ICMS: " + amount(db::Value(parts[k]))};
    }
  }
  // The incoming note's window puts the note's whole substitution base into
  // each item: where every item of a note carries it whole, it goes to
  // them in proportion to their values.
  std::map<std::pair<int, qint64>, std::vector<Item*>> ofNote;
  for (const Item* item : inOrder)
    if (item->wholeSubstitution) ofNote[{item->group.kind, item->group.note}];
  if (!ofNote.empty())
    for (Item* item : inOrder)
      if (const auto found = ofNote.find({item->group.kind, item->group.note}); found != ofNote.end())
        found->second.push_back(item);
  for (const auto& [key, members] : ofNote) {
    const bool whole = members.size() > 1 && std::all_of(members.begin(), members.end(), [](const Item* item) {
                         return item->wholeSubstitution && !lib::isErrorLine(item->line);
                       });
    if (!whole) continue;
    std::vector<Decimal> weights;
    for (const Item* item : members) weights.push_back(item->value);
    const std::vector<Decimal> parts = apportion(*members.front()->wholeSubstitution, weights);
    for (std::size_t k = 0; k < members.size(); ++k) {
      Item& item = *members[k];
      item.line = lib::withBaseIcmsSt54(item.line, amount(db::Value(parts[k])));
      if (lib::isErrorLine(item.line))
        item.listing = {"    Cod_Pedidos: " + text(item.order[2]), "    Nº Item: " + text(item.order[3]),
                        "    Base ICMS Subst: " + amount(db::Value(parts[k]))};
    }
  }
  const auto deliver = delivering(54, errors, counts);
  for (const Item* item : inOrder)
    if (!deliver(item->line, [&] { return item->listing; })) break;
  return counts.failed == before;
}

bool SintegraRecords::sRegistro55(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  if (!taxSubstitute()) return true;
  fetching(55);
  eachRow(rows_.rows("SELECT * FROM sintegra_gnre WHERE \n(datahora_gnre BETWEEN :datahora_ini AND :datahora_fim)\n"
                     "ORDER BY datahora_gnre",
                     period()),
          record55(), delivering(55, errors, counts));
  return counts.failed == before;
}

namespace {

// The analytic entries of one Z reduction: the totals with a code of their
// own, then one per rate. The record's key is the day, the printer and the
// rate: slots of the printer that hold one rate are added into one entry.
std::vector<Analytic> analytics(const db::Row& z) {
  std::vector<Analytic> out;
  const QString filler = text(z["BRANCOS_60M"]);
  const std::pair<const char*, const char*> coded[] = {{"CANCELAMENTO", "CANC"}, {"DESCONTO", "DESC"},
                                                       {"ISSQN", "ISS"},         {"SUBSTITUICAO_TRIBUTARIA", "F"},
                                                       {"ISENTO", "I"},          {"NAO_INCIDENCIA", "N"}};
  for (const auto& [column, code] : coded)
    if (z[column].toDecimal() > Decimal()) out.push_back({z, code, z[column].toDecimal(), filler});
  for (int n = 1; n <= 5; ++n) {
    const Decimal rate = z["ALIQUOTA0" + QString::number(n)].toDecimal();
    const Decimal value = z["VALOR_TPARCIAL0" + QString::number(n)].toDecimal();
    if (rate <= Decimal() || value <= Decimal()) continue;
    const QString code = text::formatNumber(rate, u"0.00");
    const auto same = std::find_if(out.begin(), out.end(), [&](const Analytic& a) { return a.code == code; });
    if (same != out.end()) same->value += value;
    else out.push_back({z, code, value, text(z["BRANCOS_60A0" + QString::number(n)])});
  }
  return out;
}

// Rate totals with a value but no rate: no record 60A can carry them.
QStringList valuesWithoutRate(const db::Row& z) {
  QStringList out;
  for (int n = 1; n <= 5; ++n)
    if (z["ALIQUOTA0" + QString::number(n)].toDecimal() <= Decimal() &&
        z["VALOR_TPARCIAL0" + QString::number(n)].toDecimal() > Decimal())
      out << "Redução Z de " + text(z["DATA_EMISSAO"]) + " (série " + text(z["NRO_SERIE_EQP"]).trimmed() +
                 "): o valor " + amount(z["VALOR_TPARCIAL0" + QString::number(n)]) + " da linha " + QString::number(n) +
                 " da tributação não tem alíquota e fica fora do registro 60A.";
  return out;
}

}  // namespace

bool SintegraRecords::sRegistro60(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(60);
  const auto reductions = rows_.rows(
      "SELECT * FROM sintegra_r60 WHERE\n(data_emissao BETWEEN "
      ":data_ini AND :data_fim)\nORDER BY data_emissao",
      {{"data_ini", periodStart(options_.month)}, {"data_fim", periodEnd(options_.month)}});
  const auto master = record60M();
  const auto analytic = record60A();
  auto count = [&](const auto& layout, const auto& source) {
    if (handleLine_(lineOf(layout, source))) {
      ++counts.written;
    } else {
      ++counts.failed;
      errors += listingText(listingOf(layout, source));
    }
  };
  for (const db::Row& z : reductions) {
    count(master, z);
    for (const Analytic& a : analytics(z)) count(analytic, a);
    for (const QString& warning : valuesWithoutRate(z)) warn(warning);
    if (onRecord) onRecord(60, counts);
    if (isCancelled()) break;
  }
  return counts.failed == before;
}

bool SintegraRecords::sRegistro70(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(70);
  eachRow(rows_.rows("SELECT * FROM NF_Entrada WHERE \n(datahora_emissao BETWEEN :datahora_ini AND :datahora_fim) "
                     "AND MODELO_NF IN " +
                         kTransportModels + "\nORDER BY datahora_emissao",
                     period()),
          record70(), delivering(70, errors, counts));
  return counts.failed == before;
}

bool SintegraRecords::sRegistro74(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(74);
  // Every item is dated by its inventory.
  const auto items = rows_.rows(
      "SELECT I.*, V.DATAHORA INVENTORY_DATE FROM INVENTARIO_ITENS I JOIN INVENTARIO V ON V.COD_INVENTARIO = "
      "I.COD_INVENTARIO WHERE \nI.COD_INVENTARIO = :COD_INVENTARIO\nORDER BY I.COD_PRODUTOS",
      {{"COD_INVENTARIO", options_.inventory}});
  if (!items.empty()) productRecords_ = true;
  const CodeOf codeOf = [this](const QString& reference) { return fileCode(reference); };
  for (const db::Row& item : items) productCodes_.insert(codeOf(productCode(item["COD_PRODUTOS"])));
  eachRow(items, record74(codeOf), delivering(74, errors, counts));
  return counts.failed == before;
}

bool SintegraRecords::sRegistro75(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(75);
  const bool withInventory = !options_.inventory.isNull();
  db::Params params = period();
  if (withInventory) params.set("COD_INVENTARIO", options_.inventory);
  const CodeOf codeOf = [this](const QString& reference) { return fileCode(reference); };
  const auto layout = record75(shortDate(periodStart(options_.month)), shortDate(periodEnd(options_.month)), codeOf);
  // One record per code, from its first row, in the order of the codes as
  // the file has them.
  const auto products =
      sorted(rows_.rows(productsOfTheMonth(withInventory), params), {"REF_PRODUTOS", "MISSING", "SOURCE"});
  std::vector<std::pair<QString, const db::Row*>> described;
  QSet<QString> seen, written;
  for (const db::Row& product : products) {
    const QString code = codeOf(productCode(product["REF_PRODUTOS"]));
    if (seen.contains(code)) {
      if (onRecord) onRecord(75, counts);
      continue;
    }
    seen.insert(code);
    described.emplace_back(code, &product);
  }
  std::stable_sort(described.begin(), described.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [code, row] : described) {
    const db::Row& product = *row;
    if (product["MISSING"].toInt() == 1)
      warn("Produto " + code +
           " do inventário não está mais cadastrado: o registro 75 leva o nome do item, sem NCM, unidade e "
           "alíquotas.");
    const int failed = counts.failed;
    const bool go = deliver(
        75, lineOf(layout, product), [&] { return listingOf(layout, product); }, errors, counts);
    if (counts.failed == failed) written.insert(code);
    if (!go) return counts.failed == before;
  }
  for (const QString& code : productCodes_)
    if (!written.contains(code)) warn("Produto " + code + " dos registros 54/74 ficou sem registro 75.");
  return counts.failed == before;
}

}  // namespace vexo::fiscal
