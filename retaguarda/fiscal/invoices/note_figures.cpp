/*
 * Converts a note header's figures between stored column values and exact decimals, keeping a NULL
 * apart from a 0. Each column table pairs a column name with a pointer to a NoteFigures member, so
 * read, typed and writeTo walk the same list for either note: the outgoing note adds discount and
 * volumes to the shared columns, and the incoming note adds the ICMS difference. withTotals then
 * overwrites the figures the item list decides and recomputes the note's total.
 */
#include "retaguarda/fiscal/invoices/note_figures.h"

namespace vexo::fiscal {

// A NULL column becomes a NULL figure and anything else becomes its decimal, so a stored 0 and a
// stored NULL stay different.
Figure Figure::fromStored(const db::Value& value) { return value.isNull() ? Figure() : Figure(value.toDecimal()); }

Figure Figure::typed(const Decimal& shown, bool newNote) const {
  // Only a stored note's NULL shown as 0 stays NULL. For example, read NULL and shown 0 gives
  // NULL; read NULL and shown 5 gives 5; read 3 and shown 0 gives 0; on a new note, shown 0 gives
  // 0.
  if (!newNote && isNull() && shown.isZero()) return {};
  return Figure(shown);
}

// A NULL figure yields a null db value rather than 0.
db::Value Figure::stored() const { return value_ ? db::Value(*value_) : db::Value(); }

namespace {

using F = NoteFigures;

// The figures both notes keep under the same names.
std::vector<F::Column> sharedColumns() {
  return {{"BASE_ICMS", &F::icmsBase},
          {"ALIQUOTA_ICMS", &F::icmsRate},
          {"VALOR_ICMS", &F::icmsTax},
          {"VALOR_ISENTO_ICMS", &F::icmsExempt},
          {"OUTRAS_ICMS", &F::icmsOther},
          {"BASE_ICMS_SUBST", &F::icmsSubstBase},
          {"VALOR_ICMS_SUBST", &F::icmsSubstTax},
          {"ICMS_ANTECIPADO", &F::icmsAdvance},
          {"BASE_IPI", &F::ipiBase},
          {"ALIQUOTA_IPI", &F::ipiRate},
          {"VALOR_IPI", &F::ipiTax},
          {"VALOR_ISENTO_IPI", &F::ipiExempt},
          {"OUTRAS_IPI", &F::ipiOther},
          {"VALOR_FRETE", &F::freight},
          {"VALOR_SEGURO", &F::insurance},
          {"OUTRAS_DESPESAS", &F::otherCosts},
          {"VALOR_TOTALPRODUTO", &F::products},
          {"VALOR_TOTALNF", &F::total}};
}

}  // namespace

const std::vector<F::Column>& NoteFigures::outgoingColumns() {
  // The list is built once, on the first call, and the same vector is returned afterwards.
  static const std::vector<Column> columns = [] {
    auto c = sharedColumns();
    c.insert(c.end(), {{"DESCONTO", &F::discount},
                       {"TRANSP_QNT", &F::volumes},
                       {"TRANSP_NRO", &F::volumeNumber},
                       {"TRANSP_PESO_B", &F::grossWeight},
                       {"TRANSP_PESO_L", &F::netWeight}});
    return c;
  }();
  return columns;
}

const std::vector<F::Column>& NoteFigures::incomingColumns() {
  static const std::vector<Column> columns = [] {
    auto c = sharedColumns();
    c.insert(c.end(), {{"ALIQUOTA_ICMS_DIF", &F::icmsDifRate}, {"VALOR_ICMS_DIF", &F::icmsDifTax}});
    return c;
  }();
  return columns;
}

NoteFigures NoteFigures::read(const std::vector<Column>& columns,
                              const std::function<db::Value(const QString& column)>& stored) {
  NoteFigures f;
  // Each listed column's value is read into the member it points to; members not in the list stay
  // NULL.
  for (const Column& c : columns) f.*c.figure = Figure::fromStored(stored(c.name));
  return f;
}

NoteFigures NoteFigures::typed(const NoteFigures& shown, const std::vector<Column>& columns, bool newNote) const {
  NoteFigures f = *this;
  // Each listed figure combines this object's value as read with the matching figure shown;
  // figures outside the list keep this object's value.
  for (const Column& c : columns) f.*c.figure = (this->*c.figure).typed((shown.*c.figure).shown(), newNote);
  return f;
}

NoteCharges NoteFigures::charges() const {
  // shown() turns a NULL charge into 0 for the total.
  return {freight.shown(), insurance.shown(), otherCosts.shown(), discount.shown()};
}

void NoteFigures::writeTo(db::Params& row, const std::vector<Column>& columns) const {
  for (const Column& c : columns)
    if (!(this->*c.figure).isNull()) row.set(c.name, (this->*c.figure).stored());
}

NoteFigures withTotals(NoteFigures f, const NoteTotals& totals) {
  // The rates are replaced only when the totals carry one; otherwise the note's own rate stays.
  if (totals.icmsRate) f.icmsRate = *totals.icmsRate;
  if (totals.ipiRate) f.ipiRate = *totals.ipiRate;
  f.icmsBase = totals.icmsBase;
  f.icmsTax = totals.icmsTax;
  f.ipiBase = totals.ipiBase;
  f.ipiTax = totals.ipiTax;
  f.products = totals.products;
  // The total is computed last, from the totals and from the freight, insurance, other costs and
  // discount already in f.
  f.total = noteTotal(totals, f.charges());
  return f;
}

}  // namespace vexo::fiscal
