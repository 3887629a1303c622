#include "retaguarda/fiscal/sintegra/sintegra_records.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>

#include "platform/sintegra/fields.h"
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
  const QString typed = text(v).trimmed();
  QString digits;
  for (QChar c : typed)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.isEmpty()) return QStringLiteral("ISENTO");
  // An SP rural producer's registration keeps its leading P.
  return typed.startsWith(u'P', Qt::CaseInsensitive) ? "P" + digits : digits;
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
          "N.VALOR_FRETE",
          "N.VALOR_SEGURO",
          "N.ALIQUOTA_ICMS NOTE_RATE",
          "N.BASE_ICMS NOTE_BASE_ICMS",
          "N.VALOR_ICMS NOTE_VALOR_ICMS",
          "N.BASE_ICMS_SUBST",
          "N.VALOR_ICMS_SUBST",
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

// An item's ICMS base and tax as they weigh in its note's: its own, as its
// note's store keeps it, where it has one, else its subtotal at its rate.
// An item without a rate has no base.
const QString kItemBase = "IIF(I.ALIQUOTA_ICMS > 0, COALESCE(I.BASE_ICMS, I.SUBTOTAL), 0)";
const QString kItemIcms = "COALESCE(I.VALOR_ICMS, " + kItemBase + " * I.ALIQUOTA_ICMS / 100)";

// A cancelled note (situação S, or X when reported late) has its record 50
// of zeros and no items in the file.
const QString kNotCancelled = " AND COALESCE(UPPER(TRIM(N.SITUACAO_NF)), '') NOT IN ('S', 'X')";

// The sums of the items of each note per ICMS rate.
QString rateGroupsOfTheMonth() {
  return bothKinds([](const NoteTable& t) {
    return "SELECT " + QString::number(t.incoming) + " INCOMING, I." + t.key +
           " DOC_KEY, I.ALIQUOTA_ICMS GROUP_RATE, SUM(I.SUBTOTAL) GROUP_SUBTOTAL, SUM(COALESCE(I.VALOR_IPI, 0)) "
           "GROUP_IPI, SUM(" +
           kItemBase + ") GROUP_BASE_ICMS, SUM(" + kItemIcms + ") GROUP_VALOR_ICMS FROM " + t.table + " N JOIN " +
           t.items + " I ON " + itemsOf(t) + ofTheMonth(t, kFiveModels) + " GROUP BY I." + t.key + ", I.ALIQUOTA_ICMS";
  });
}

// The items of the notes not cancelled, in no order, each with its bases
// as its note's store keeps them (none on the outgoing note's items), its
// price, and its own NCM (the outgoing item's, the incoming item's class).
QString itemsOfTheNotes() {
  return bothKinds([](const NoteTable& t) {
    return "SELECT " + QString::number(t.incoming) + " INCOMING, N." + t.key + " DOC_KEY, I." + t.itemKey +
           " ITEM_KEY, N.CNPJ_" + t.party + " CNPJ, N.UF_" + t.party +
           " UF, N.MODELO_NF, N.SERIE_NF, N.NUM_NF, N.CFOP, " + momentOf(t) +
           " DOC_MOMENT, I.S_TRIB, I.NUM_ITEM, I.REF_PRODUTOS, I.QUANTIDADE, I." +
           (t.incoming ? "PRC_CUSTO" : "PRC_VENDA") + " PRICE, I.SUBTOTAL, I.VALOR_DESCONTO, I.BASE_ICMS, " +
           "I.BASE_ICMS_SUBST, N.BASE_ICMS_SUBST NOTE_BASE_ICMS_SUBST, I.VALOR_IPI, I.ALIQUOTA_ICMS, I." +
           (t.incoming ? "CL_FIS" : "CODIGO_NCM") + " ITEM_NCM FROM " + t.table + " N JOIN " + t.items + " I ON " +
           itemsOf(t) + ofTheMonth(t, kFiveModels) + kNotCancelled;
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
// The reduction of the base and the substitution base come from the items'
// records 54, which say what the notes hold.
QString productsOfTheMonth(bool withInventory) {
  const QString noText = "CAST(NULL AS VARCHAR(15))";
  QString sql = bothKinds([&](const NoteTable& t) {
    return "SELECT I.REF_PRODUTOS, 0 MISSING, " + QString::number(t.incoming) +
           " SOURCE, P.CODIGO_NCM PRODUCT_NCM, P.CL_FIS PRODUCT_CL_FIS, " +
           (t.incoming ? noText : QString("I.CODIGO_NCM")) +
           " ITEM_NCM, I.CL_FIS ITEM_CL_FIS, I.PRODUTO, I.APR_UND, I.S_TRIB, I.ALIQUOTA_IPI, COALESCE(P.ALIQUOTA_ICMS, "
           "I.ALIQUOTA_ICMS) ALIQUOTA_ICMS FROM (SELECT MIN(I." +
           t.itemKey + ") FIRST_ITEM FROM " + t.table + " N JOIN " + t.items + " I ON " + itemsOf(t) +
           ofTheMonth(t, kFiveModels) + kNotCancelled + " GROUP BY " + kCodeBytes + ") F JOIN " + t.items + " I ON I." +
           t.itemKey + " = F.FIRST_ITEM LEFT JOIN PRODUTOS P ON P.REFERENCIA = I.REF_PRODUTOS";
  });
  if (withInventory)
    sql += "\nUNION ALL\nSELECT V.COD_PRODUTOS, IIF(P.COD_PRODUTOS IS NULL, 1, 0), 2, P.CODIGO_NCM, P.CL_FIS, " +
           noText + ", " + noText +
           ", COALESCE(P.NOME, V.PRODUTO), P.APR_UND, P.S_TRIB, P.ALIQUOTA_IPI, P.ALIQUOTA_ICMS FROM INVENTARIO_ITENS "
           "V LEFT JOIN PRODUTOS P ON P.REFERENCIA = V.COD_PRODUTOS WHERE V.COD_INVENTARIO = :COD_INVENTARIO";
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

bool anyWeight(const std::vector<Decimal>& weights) {
  return std::any_of(weights.begin(), weights.end(), [](const Decimal& w) { return !w.isZero(); });
}
// Shares by the weights, or by the fallback where none has a weight.
std::vector<Decimal> shareOut(const Decimal& whole, const std::vector<Decimal>& weights,
                              const std::vector<Decimal>& fallback) {
  return apportion(whole, anyWeight(weights) ? weights : fallback);
}
// The weights of the groups that Keep picks, zero for the others.
std::vector<Decimal> only(const std::vector<Decimal>& weights, const std::vector<bool>& keep) {
  std::vector<Decimal> out(weights.size());
  for (std::size_t g = 0; g < weights.size(); ++g)
    if (keep[g]) out[g] = weights[g];
  return out;
}
Decimal sumOf(const std::vector<Decimal>& values) {
  Decimal sum;
  for (const Decimal& v : values) sum += v;
  return sum;
}

// What the items of one ICMS rate of a note carry.
struct RateSums {
  db::Value rate;
  Decimal value;       // their subtotals and IPI
  Decimal base, icms;  // weights of the note's base and tax
};
// The figures the note stores.
struct NoteFigures {
  db::Value rate, base, icms;
  Decimal total, exempt, others;
};
// The record 50 of one rate.
struct RateFigures {
  db::Value rate;
  Decimal total, base, icms, exempt, others;
};

// The note's stored figures shared among its rates, so that its records
// 50 add up to it, each to the cent with the last rate taking what the
// rounding leaves:
// - what the note adds to its items or takes from them (freight,
//   insurance, other charges, discount) goes with the rates' values;
// - the ICMS base and tax go to the rates with ICMS, weighed by their
//   items' own;
// - the exempt amount fills what each rate's total holds beyond its base,
//   the rates without ICMS first (and keeps what no room holds); the other
//   amounts what is then left.
// A note without items has one record of its own figures.
std::vector<RateFigures> shareNote(const NoteFigures& note, const std::vector<RateSums>& rates) {
  if (rates.empty())
    return {{note.rate, note.total, note.base.toDecimal(), note.icms.toDecimal(), note.exempt, note.others}};
  const std::size_t n = rates.size();
  std::vector<Decimal> values(n), baseWeights(n), icmsWeights(n);
  std::vector<bool> taxed(n), untaxed(n);
  for (std::size_t g = 0; g < n; ++g) {
    values[g] = rates[g].value;
    baseWeights[g] = rates[g].base;
    icmsWeights[g] = rates[g].icms;
    taxed[g] = rates[g].rate.toDecimal() > Decimal();
    untaxed[g] = !taxed[g];
  }
  const std::vector<Decimal> charges = apportion(note.total - sumOf(values), values);
  const std::vector<Decimal> bases = apportion(storedOr(note.base, baseWeights), baseWeights);
  const std::vector<Decimal> taxes = apportion(storedOr(note.icms, icmsWeights), icmsWeights);
  std::vector<RateFigures> out(n);
  std::vector<Decimal> room(n);  // of each total beyond its base
  for (std::size_t g = 0; g < n; ++g) {
    out[g] = {rates[g].rate, values[g] + charges[g], bases[g], taxes[g], {}, {}};
    room[g] = std::max(Decimal(), out[g].total - out[g].base);
  }
  const Decimal untaxedRoom = sumOf(only(room, untaxed));
  const Decimal first = note.exempt > untaxedRoom ? untaxedRoom : note.exempt;
  const std::vector<Decimal> exemptUntaxed = shareOut(first, only(room, untaxed), only(values, untaxed));
  // What their room cannot hold goes to the room of the rates with ICMS;
  // where those have none, it stays with the items without ICMS.
  const std::vector<Decimal> exemptTaxed = shareOut(note.exempt - first, only(room, taxed),
                                                    anyWeight(only(values, untaxed)) ? only(values, untaxed) : values);
  std::vector<Decimal> left(n);
  for (std::size_t g = 0; g < n; ++g) {
    out[g].exempt = exemptUntaxed[g] + exemptTaxed[g];
    left[g] = std::max(Decimal(), room[g] - out[g].exempt);
  }
  const std::vector<Decimal> others = shareOut(note.others, left, values);
  for (std::size_t g = 0; g < n; ++g) out[g].others = others[g];
  return out;
}

// The rows of record 50: each note with each of its rate groups (a note
// without items with one of its own), numbered within the note from the
// lowest rate, with the group's share of the note's figures.
std::vector<db::Row> withRateGroups(const std::vector<db::Row>& notes, std::vector<db::Row> groups) {
  std::vector<db::Row> out;
  if (notes.empty()) return out;
  sortRows(groups, {"INCOMING", "DOC_KEY", "GROUP_RATE"});
  const Column kind = "INCOMING", key = "DOC_KEY", rate = "GROUP_RATE", subtotal = "GROUP_SUBTOTAL", ipi = "GROUP_IPI",
               base = "GROUP_BASE_ICMS", icms = "GROUP_VALOR_ICMS";
  std::map<std::pair<qint64, qint64>, std::vector<RateSums>> ofNote;
  for (const db::Row& g : groups)
    ofNote[{kind.of(g).toInt64(), key.of(g).toInt64()}].push_back({rate.of(g),
                                                                   subtotal.of(g).toDecimal() + ipi.of(g).toDecimal(),
                                                                   base.of(g).toDecimal(), icms.of(g).toDecimal()});
  auto columns = std::make_shared<std::vector<db::Column>>(notes.front().columns());
  for (const char* name : {"GROUP_RATE", "GROUP_TOTAL", "GROUP_BASE_ICMS", "GROUP_VALOR_ICMS", "GROUP_EXEMPT",
                           "GROUP_OTHERS", "GROUP_NO"}) {
    db::Column column;
    column.name = name;
    columns->push_back(std::move(column));
  }
  const Column noteRate = "NOTE_RATE", noteBase = "NOTE_BASE_ICMS", noteIcms = "NOTE_VALOR_ICMS",
               total = "VALOR_TOTALNF", exempt = "VALOR_ISENTO_ICMS", others = "OUTRAS_DESPESAS";
  out.reserve(groups.size() + notes.size());
  static const std::vector<RateSums> none;
  for (const db::Row& note : notes) {
    const auto found = ofNote.find({kind.of(note).toInt64(), key.of(note).toInt64()});
    const NoteFigures figures{noteRate.of(note),          noteBase.of(note),           noteIcms.of(note),
                              total.of(note).toDecimal(), exempt.of(note).toDecimal(), others.of(note).toDecimal()};
    qint64 number = 0;
    for (const RateFigures& f : shareNote(figures, found == ofNote.end() ? none : found->second)) {
      std::vector<db::Value> values = note.values();
      values.reserve(columns->size());
      for (const db::Value& v : {f.rate, db::Value(f.total), db::Value(f.base), db::Value(f.icms), db::Value(f.exempt),
                                 db::Value(f.others), db::Value(++number)})
        values.push_back(v);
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

// Record 50 of one rate group, its share of the note (withRateGroups). A
// cancelled note keeps its identity with zeros.
struct NoteColumns {
  Column situation = "SITUACAO_NF", groupNo = "GROUP_NO";
  bool cancelled(const db::Row& r) const {
    const QString s = situation.of(r).toString().trimmed().toUpper();
    return s == "S" || s == "X";
  }
  bool firstGroup(const db::Row& r) const { return groupNo.of(r).toInt() == 1; }
};
// An amount of the note's record: zero on a cancelled note.
Format<db::Row> noteAmount(Decimal (*value)(const db::Row&)) {
  return [value, c = NoteColumns()](const db::Row& r) {
    return amount(c.cancelled(r) ? db::Value() : db::Value(value(r)));
  };
}
Format<db::Row> noteAmount(const char* column) {
  return [c = NoteColumns(), value = Column(column)](const db::Row& r) {
    return amount(c.cancelled(r) ? db::Value() : value.of(r));
  };
}
// Record 53's accessory expenses: freight, insurance and the other charges.
Decimal expensesOf(const db::Row& r) {
  static const Column freight = "VALOR_FRETE", insurance = "VALOR_SEGURO", others = "OUTRAS_DESPESAS";
  return freight.of(r).toDecimal() + insurance.of(r).toDecimal() + others.of(r).toDecimal();
}

Layout<lib::Registro50Campos> record50() {
  using C = lib::Registro50Campos;
  return {lib::Registro50, joined<C>(partyFields<C>("    Emissao: ", "    Recebimento: "),
                                     {{"    Modelo: ", &C::modelo, as("MODELO_NF")},
                                      {"    Serie: ", &C::serie, as("SERIE_NF")},
                                      {"    Nro: ", &C::numero, as(noteNumber, "NUM_NF")},
                                      {"    CFOP: ", &C::cfop, as("CFOP")},
                                      {"    Emitente: ", &C::emitente, as("EMITENTE_NF")},
                                      {"    Valor_Total: ", &C::valorTotal, noteAmount("GROUP_TOTAL")},
                                      {"    Base ICMS: ", &C::baseIcms, noteAmount("GROUP_BASE_ICMS")},
                                      {"    Valor ICMS: ", &C::valorIcms, noteAmount("GROUP_VALOR_ICMS")},
                                      {"    Isenta: ", &C::isenta, noteAmount("GROUP_EXEMPT")},
                                      {"    Outras: ", &C::outras, noteAmount("GROUP_OTHERS")},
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
                                      {"    ICMS Retido: ", &C::icmsRetido, noteAmount("VALOR_ICMS_SUBST")},
                                      {"    Despesas: ", &C::despesasAcessorias, noteAmount(expensesOf)},
                                      {"    Situacao: ", &C::situacao, as("SITUACAO_NF")},
                                      {{}, &C::codAntecipacao, ifIncoming("", " ")},
                                      {"    Brancos: ", &C::brancos, as("BRANCOS")}})};
}

// The code a product goes under in the file (records 54, 74 and 75).
using CodeOf = std::function<QString(const QString& reference)>;
Format<db::Row> productCodeOf(const CodeOf& codeOf, const char* column) {
  return [codeOf, c = Column(column)](const db::Row& r) { return codeOf(text(c.of(r)).trimmed()); };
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
           {"    Insc.Est Possuidor/Proprietário: ", &C::inscEstadualPossuidor,
            as(stateRegistration, "IE_EST_POSSUIDOR"), as("IE_EST_POSSUIDOR")},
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

// Record 75 of one product for one period: the NCM of the period where
// the month's notes changed it, else the product's.
using Described = SintegraRecords::Described;
Format<Described> ofProduct(const Format<db::Row>& format) {
  return [format](const Described& d) { return format(*d.product); };
}
Format<Described> rateOf(const Decimal Described::*rate) {
  return [rate](const Described& d) { return amount(db::Value(d.*rate)); };
}

Layout<lib::Registro75Campos, Described> record75(const CodeOf& codeOf) {
  using C = lib::Registro75Campos;
  return {lib::Registro75,
          {{"    Data Inicial: ", &C::dataInicial, [](const Described& d) { return d.start; }},
           {"    Data Final: ", &C::dataFinal, [](const Described& d) { return d.end; }},
           {"    Codigo Produto: ", &C::codProduto, ofProduct(productCodeOf(codeOf, "REF_PRODUTOS"))},
           {"    NCM: ", &C::ncm, [n = ncm()](const Described& d) { return d.ncm.isEmpty() ? n(*d.product) : d.ncm; }},
           {"    Descricao: ", &C::descricao, ofProduct(as("PRODUTO"))},
           {"    Unidade: ", &C::unidade, ofProduct(as("APR_UND"))},
           {"    CST: ", nullptr, ofProduct(as("S_TRIB"))},
           {"    Aliquota IPI: ", &C::aliquotaIpi, ofProduct(as(amount, "ALIQUOTA_IPI")),
            ofProduct(as(hundredfold, "ALIQUOTA_IPI"))},
           {"    Aliquota ICMS: ", &C::aliquotaIcms, ofProduct(as(amount, "ALIQUOTA_ICMS")),
            ofProduct(as(hundredfold, "ALIQUOTA_ICMS"))},
           {"    Reducao Base ICMS: ", &C::reducaoBase, rateOf(&Described::reduction),
            [](const Described& d) { return text::formatGeneral(d.reduction * Decimal::fromInt(100)); }},
           {"    Base ICMS Subst: ", &C::baseIcmsSt, rateOf(&Described::unitSubstitution)}}};
}

QString listingText(const QStringList& lines) { return "\n\n" + lines.join('\n'); }
QString productCode(const db::Value& v) { return text(v).trimmed(); }

}  // namespace

std::vector<InformantProblem> informantProblems(const std::function<QString(const QString& column)>& value) {
  // The fields that records 10 and 11 refuse (the others are cut to their
  // width): the numbers, with at most so many digits, and the state.
  const struct {
    const char* column;
    const char* caption;
    int digits;  // 0: the state
  } checked[] = {{"CGC", "CNPJ", 14}, {"UF", "UF", 0},   {"FAX", "FAX", 10},
                 {"NRO", "Nº", 5},    {"CEP", "CEP", 8}, {"TELEFONE", "Telefone", 12}};
  std::vector<InformantProblem> out;
  for (const auto& field : checked) {
    const QString typed = value(field.column).trimmed();
    try {
      if (field.digits == 0) lib::field::uf(field.caption, typed);
      else lib::field::digits(field.caption, typed, field.digits);
    } catch (const lib::FieldError& e) {
      // The builder's message names the field: "Campo FAX: valor ...".
      out.push_back({field.column, QString::fromUtf8(field.caption) + ":",
                     e.message.section(": ", 1) +
                         (field.digits ? " (no máximo " + QString::number(field.digits) + " dígitos)" : "")});
    }
  }
  return out;
}

std::vector<InformantProblem> informantProblems(const db::Row& informant) {
  return informantProblems([&](const QString& column) { return informant.size() ? text(informant[column]) : ""; });
}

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
  // Only the notes with substitution: a substitution base or its tax.
  const QString withSubstitution = " AND (COALESCE(N.BASE_ICMS_SUBST, 0) <> 0 OR COALESCE(N.VALOR_ICMS_SUBST, 0) <> 0)";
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

namespace {

// The text of a value without copying it, where it is a text.
QStringView viewOf(const db::Value& v) {
  if (const auto* s = std::get_if<QString>(&v.storage())) return *s;
  return {};
}
// An item whose tax situation charges substitution on the note: x10, x30, x70.
bool underSubstitution(const db::Value& cst) {
  const QStringView s = viewOf(cst).trimmed();
  if (s.size() < 2) return false;
  const QStringView code = s.sliced(s.size() - 2);
  return code == u"10" || code == u"30" || code == u"70";
}
bool isAbroad(const db::Value& uf) { return viewOf(uf).trimmed().compare(u"EX", Qt::CaseInsensitive) == 0; }
QString digitsOf(const QString& text) {
  QString digits;
  for (QChar c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// The listing of a refused record 54, from what went into it.
QStringList listing54(const db::Value& note, const db::Value& item, const db::Row& row,
                      const lib::Registro54Valores& v) {
  const auto decimal = [](const Decimal& d) { return amount(db::Value(d)); };
  return {"    Cod_Pedidos: " + text(note),
          "    Cod_Pedidos_Itens: " + text(item),
          "    CNPJ: " + v.cnpj.toString(),
          "    Modelo: " + v.modelo.toString(),
          "    Serie: " + v.serie.toString(),
          "    Nro: " + v.numero.toString(),
          "    CFOP: " + QString::number(v.cfop),
          "    CST: " + v.cst.toString(),
          "    Nº Item: " + QString::number(v.numeroItem),
          "    Codigo Produto: " + v.codProduto.toString(),
          "    Quantidade: " + quantity(db::Value(v.quantidade)),
          "    Valor Produto: " +
              (v.precoUnitario ? quantity(db::Value(v.quantidade)) + " x " + general(db::Value(*v.precoUnitario))
                               : decimal(v.valorProduto)),
          "    Valor Desconto: " + decimal(v.desconto),
          "    Base ICMS: " + decimal(v.baseIcms),
          "    Base ICMS Subst: " + decimal(v.baseIcmsSt),
          "    Valor IPI: " + decimal(v.valorIpi),
          "    Aliquota ICMS: " + hundredfold(row["ALIQUOTA_ICMS"])};
}

// One item of the month's notes: its record 54 and what its shares need.
struct Item54 {
  GuidePlace place;
  std::array<qint64, 4> order;  // kind, moment, note, item: among lines alike in the guide's order
  QString line;
  QStringList listing;  // of a line the builder refused
  SintegraRecords::RateGroup group;
  Decimal value;                        // its subtotal, which weighs its shares
  std::optional<Decimal> base;          // its own ICMS base, as stored
  std::optional<Decimal> substitution;  // its own substitution base, as stored
  Decimal noteSubstitution;
  bool underSubstitution = false;
};

// Sets an amount of a built line; a line refused by it keeps the listing.
void set54(Item54& item, QString (*with)(const QString&, const Decimal&), const char* caption, const Decimal& value) {
  item.line = with(item.line, value);
  if (lib::isErrorLine(item.line))
    item.listing = {"    Cod_Pedidos: " + QString::number(item.order[2]),
                    "    Nº Item: " + QString::number(item.order[3]), QString(caption) + amount(db::Value(value))};
}

// The ICMS base of the items that keep none of their own (the outgoing
// note's): what their rate's record 50 holds beyond the others', shared by
// their values, the last taking the cent.
void shareBases(const std::vector<Item54*>& items, const std::map<SintegraRecords::RateGroup, Decimal>& shares) {
  // Only the rates where an item keeps no base of its own.
  std::map<SintegraRecords::RateGroup, std::vector<Item54*>> ofGroup;
  for (const Item54* item : items)
    if (!item->base && item->group.rate > 0) ofGroup[item->group];
  if (ofGroup.empty()) return;
  for (Item54* item : items)
    if (!lib::isErrorLine(item->line) && item->group.rate > 0)
      if (const auto found = ofGroup.find(item->group); found != ofGroup.end()) found->second.push_back(item);
  for (const auto& [group, members] : ofGroup) {
    const auto share = shares.find(group);
    if (share == shares.end()) continue;
    Decimal left = share->second;
    std::vector<Item54*> without;
    std::vector<Decimal> weights;
    for (Item54* item : members) {
      if (item->base) {
        left -= item->base->rounded(2);
      } else {
        without.push_back(item);
        weights.push_back(item->value);
      }
    }
    if (without.empty()) continue;
    const std::vector<Decimal> parts = apportion(left, weights);
    for (std::size_t k = 0; k < without.size(); ++k)
      if (!parts[k].isZero()) set54(*without[k], lib::withBaseIcms54, "    Base ICMS: ", parts[k]);
  }
}

// The substitution base of a note goes to its items under substitution (all
// of them where none says so), each keeping its own where those add up to
// the note's; otherwise the note's is shared among them by their values,
// the last taking the cent. The others carry none.
void shareSubstitution(const std::vector<Item54*>& items) {
  std::map<std::pair<int, qint64>, std::vector<Item54*>> ofNote;
  for (Item54* item : items)
    if (!item->noteSubstitution.isZero() || (item->substitution && !item->substitution->isZero()))
      ofNote[{item->group.kind, item->group.note}].push_back(item);
  for (auto& [note, members] : ofNote) {
    const bool named =
        std::any_of(members.begin(), members.end(), [](const Item54* i) { return i->underSubstitution; });
    std::vector<Item54*> carrying;
    Decimal own;
    bool allOwn = true;
    for (Item54* item : members) {
      if (named && !item->underSubstitution) {
        if (item->substitution && !item->substitution->isZero())
          set54(*item, lib::withBaseIcmsSt54, "    Base ICMS Subst: ", Decimal());
        continue;
      }
      carrying.push_back(item);
      allOwn = allOwn && item->substitution;
      own += item->substitution.value_or(Decimal()).rounded(2);
    }
    const Decimal whole = members.front()->noteSubstitution.rounded(2);
    if (carrying.empty() || (allOwn && own == whole)) continue;
    std::vector<Decimal> weights;
    for (const Item54* item : carrying) weights.push_back(item->value);
    const std::vector<Decimal> parts = apportion(whole, weights);
    for (std::size_t k = 0; k < carrying.size(); ++k)
      if (parts[k] != carrying[k]->substitution.value_or(Decimal()).rounded(2))
        set54(*carrying[k], lib::withBaseIcmsSt54, "    Base ICMS Subst: ", parts[k]);
  }
}

// What record 75 tells of a product from an item's record 54: the part of
// its value the base leaves out, in percent, and its substitution base per
// unit.
void describeFrom(const QString& line, Decimal& reduction, Decimal& unitSubstitution) {
  const lib::Valores54 v = lib::amountsOf54(line);
  const Decimal net = v.valorProduto - v.desconto;
  reduction = v.baseIcms > Decimal() && v.baseIcms < net
                  ? Decimal::fromInt(100) - (v.baseIcms * Decimal::fromInt(100)).dividedBy(net, 2)
                  : Decimal();
  unitSubstitution = v.quantidade > Decimal() ? v.baseIcmsSt.dividedBy(v.quantidade, 2) : Decimal();
}

}  // namespace

void SintegraRecords::usedIn54(const QString& code, const db::Value& moment, const db::Value& ncm, std::size_t item) {
  ProductMonth& product = products_[code];
  const qint64 when = moment.toInt64();
  const QString typed = ncm.isNull() ? QString() : ncm.toString();
  if (product.lastUse < 0 || typed != product.lastNcm) {
    const QString digits = digitsOf(typed);
    const auto found =
        std::find_if(product.uses.begin(), product.uses.end(), [&](const NcmUse& use) { return use.ncm == digits; });
    if (found == product.uses.end()) {
      product.uses.push_back({digits, when, when, item, {}, {}});
      product.lastUse = int(product.uses.size()) - 1;
    } else {
      product.lastUse = int(found - product.uses.begin());
    }
    product.lastNcm = typed;
  }
  NcmUse& use = product.uses[std::size_t(product.lastUse)];
  if (when < use.first) {
    use.first = when;
    use.firstItem = item;
  }
  use.last = std::max(use.last, when);
}

bool SintegraRecords::sRegistro54(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(54);
  // The most numerous record: each item's line is built as its row comes,
  // straight from the row's values, and only the lines are kept to be put
  // in order, not the rows.
  std::deque<Item54> items;  // never moved: the rows are many
  const Column kind = "INCOMING", moment = "DOC_MOMENT", note = "DOC_KEY", itemKey = "ITEM_KEY", cnpj = "CNPJ",
               uf = "UF", model = "MODELO_NF", series = "SERIE_NF", number = "NUM_NF", cfop = "CFOP", cst = "S_TRIB",
               itemNo = "NUM_ITEM", code = "REF_PRODUTOS", amountOf = "QUANTIDADE", price = "PRICE",
               subtotal = "SUBTOTAL", discount = "VALOR_DESCONTO", base = "BASE_ICMS", substitution = "BASE_ICMS_SUBST",
               noteSubstitution = "NOTE_BASE_ICMS_SUBST", ipi = "VALOR_IPI", rate = "ALIQUOTA_ICMS", ncm = "ITEM_NCM";
  const auto stored = [](const db::Value& v) { return v.isNull() ? std::optional<Decimal>() : v.toDecimal(); };
  rows_.forEach(itemsOfTheNotes(), period(), [&](const db::Row& row) {
    const QString fileCode = this->fileCode(productCode(code.of(row)));
    usedIn54(fileCode, moment.of(row), ncm.of(row), items.size());
    Item54 item;
    item.order = {kind.of(row).toInt64(), moment.of(row).toInt64(), note.of(row).toInt64(), itemNo.of(row).toInt64()};
    item.group = rateGroup(kind.of(row), note.of(row), rate.of(row));
    item.value = subtotal.of(row).toDecimal();
    item.base = stored(base.of(row));
    item.substitution = stored(substitution.of(row));
    item.noteSubstitution = noteSubstitution.of(row).toDecimal();
    item.underSubstitution = underSubstitution(cst.of(row));
    const Decimal quantityOf = amountOf.of(row).toDecimal(), discountOf = discount.of(row).toDecimal(),
                  rateOf = rate.of(row).toDecimal();
    const db::Value& priceOf = price.of(row);
    const QStringView numberOf = viewOf(number.of(row));
    const lib::Registro54Valores v{
        .cnpj = isAbroad(uf.of(row)) ? QStringView() : viewOf(cnpj.of(row)),
        .modelo = viewOf(model.of(row)),
        .serie = viewOf(series.of(row)),
        .numero = numberOf.sliced(std::max<qsizetype>(0, numberOf.size() - 7)).trimmed(),
        .cst = viewOf(cst.of(row)),
        .codProduto = fileCode,
        .cfop = cfop.of(row).toInt64(),
        .numeroItem = itemNo.of(row).toInt64(),
        .quantidade = quantityOf,
        // quantity x price, which the record works out, the discount apart
        .valorProduto = priceOf.isNull() ? item.value + discountOf : Decimal(),
        .desconto = discountOf,
        .baseIcms = rateOf > Decimal() ? item.base.value_or(Decimal()) : Decimal(),
        .baseIcmsSt = item.substitution.value_or(Decimal()),
        .valorIpi = ipi.of(row).toDecimal(),
        .aliquota = rateOf,
        .precoUnitario = priceOf.isNull() ? std::nullopt : std::optional(priceOf.toDecimal())};
    item.line = lib::Registro54(v);
    item.place = guidePlace(item.line);
    if (lib::isErrorLine(item.line)) item.listing = listing54(note.of(row), itemKey.of(row), row, v);
    items.push_back(std::move(item));
  });
  if (!items.empty()) productRecords_ = true;
  // The items stay where they are; their places are sorted.
  std::vector<Item54*> inOrder;
  inOrder.reserve(items.size());
  for (Item54& item : items) inOrder.push_back(&item);
  std::stable_sort(inOrder.begin(), inOrder.end(), [](const Item54* a, const Item54* b) {
    return std::tie(a->place, a->order) < std::tie(b->place, b->order);
  });
  shareBases(inOrder, baseShares());
  shareSubstitution(inOrder);
  for (ProductMonth& month : products_)
    for (NcmUse& use : month.uses)
      if (use.firstItem < items.size()) describeFrom(items[use.firstItem].line, use.reduction, use.unitSubstitution);
  const auto deliver = delivering(54, errors, counts);
  for (const Item54* item : inOrder)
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
  // By day, then by printer, as the guide orders them.
  const auto reductions = rows_.rows(
      "SELECT * FROM sintegra_r60 WHERE\n(data_emissao BETWEEN "
      ":data_ini AND :data_fim)\nORDER BY CAST(data_emissao AS DATE), nro_serie_eqp, cod_sintegra_r60",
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
  for (const db::Row& item : items) products_[codeOf(productCode(item["COD_PRODUTOS"]))];
  eachRow(items, record74(codeOf), delivering(74, errors, counts));
  return counts.failed == before;
}

std::vector<SintegraRecords::Described> SintegraRecords::periodsOf(const QString& code, const db::Row& product) const {
  const QString monthStart = shortDate(periodStart(options_.month)), monthEnd = shortDate(periodEnd(options_.month));
  const auto found = products_.constFind(code);
  const std::vector<NcmUse> none;
  const std::vector<NcmUse>& all = found == products_.cend() ? none : found->uses;
  std::vector<NcmUse> uses;
  std::copy_if(all.begin(), all.end(), std::back_inserter(uses), [](const NcmUse& use) { return !use.ncm.isEmpty(); });
  std::sort(uses.begin(), uses.end(), [](const NcmUse& a, const NcmUse& b) { return a.first < b.first; });
  if (uses.size() < 2) {
    // One description for the month, from the product's first item.
    Described one{&product, monthStart, monthEnd, {}, {}, {}};
    if (!all.empty()) {
      const auto first =
          std::min_element(all.begin(), all.end(), [](const NcmUse& a, const NcmUse& b) { return a.first < b.first; });
      one.reduction = first->reduction;
      one.unitSubstitution = first->unitSubstitution;
    }
    return {one};
  }
  // The NCM changed during the month: one description for each NCM, from
  // the day of its first note to the day before the next NCM's.
  const QDate base(2000, 1, 1);
  const auto dayOf = [&](qint64 moment) { return base.addDays(moment / (24 * 3600 * 1000)); };
  std::vector<Described> out;
  for (std::size_t k = 0; k < uses.size(); ++k) {
    const QDate from = k == 0 ? periodStart(options_.month).date() : dayOf(uses[k].first);
    const QDate to = k + 1 == uses.size() ? periodEnd(options_.month).date() : dayOf(uses[k + 1].first).addDays(-1);
    if (to < from) continue;  // changed again the same day: the later NCM has it
    out.push_back({&product, text::formatDate(from), text::formatDate(to), uses[k].ncm, uses[k].reduction,
                   uses[k].unitSubstitution});
  }
  return out;
}

bool SintegraRecords::sRegistro75(QString& errors, RecordCounts& counts) {
  const int before = counts.failed;
  fetching(75);
  const bool withInventory = !options_.inventory.isNull();
  db::Params params = period();
  if (withInventory) params.set("COD_INVENTARIO", options_.inventory);
  const CodeOf codeOf = [this](const QString& reference) { return fileCode(reference); };
  const auto layout = record75(codeOf);
  // One record per code, from its first row, in the order of the codes as
  // the file has them.
  const auto products =
      sorted(rows_.rows(productsOfTheMonth(withInventory), params), {"REF_PRODUTOS", "MISSING", "SOURCE"});
  std::map<QString, const db::Row*> described;
  for (const db::Row& product : products) {
    if (!described.emplace(codeOf(productCode(product["REF_PRODUTOS"])), &product).second && onRecord)
      onRecord(75, counts);
  }
  QSet<QString> written;
  for (const auto& [code, row] : described) {
    if ((*row)["MISSING"].toInt() == 1)
      warn("Produto " + code +
           " do inventário não está mais cadastrado: o registro 75 leva o nome do item, sem NCM, unidade e "
           "alíquotas.");
    for (const Described& period : periodsOf(code, *row)) {
      const int failed = counts.failed;
      const bool go = deliver(
          75, lineOf(layout, period), [&] { return listingOf(layout, period); }, errors, counts);
      if (counts.failed == failed) written.insert(code);
      if (!go) return counts.failed == before;
    }
  }
  QStringList codes = products_.keys();
  codes.sort();
  for (const QString& code : codes)
    if (!written.contains(code)) warn("Produto " + code + " dos registros 54/74 ficou sem registro 75.");
  return counts.failed == before;
}

}  // namespace vexo::fiscal
