#pragma once
// The indexes that came after the first station databases: the dates the
// SINTEGRA file reads a month by (notes, Z reductions, GNRE guides), the
// product type the shop and fuel windows list their products by (a fuel
// list is read again after every save), and those that keep the everyday
// statements as fast after years of movement as on the first day: a
// nozzle's newest fueling, a point of sale's newest cash session, the notes
// among the island's coupons, the notes by exit date, the names the
// pickers list a screen at a time, the newest Z reductions. New databases
// get them when they are made; the creation tool's upgrade adds them to an
// older one.
#include <QStringList>
#include <vector>

#include "shared/db/connection.h"

namespace vexo::db {

struct StationIndex {
  enum class Kind { Ascending, Descending, Computed };
  QString name;     // "IX_PEDIDOS_DATAHORA_EMISSAO"
  QString table;    // "PEDIDOS"
  QString columns;  // "DATAHORA_EMISSAO"; for Computed, the expression
  Kind kind = Kind::Ascending;
};

// The statement that makes the index.
QString createStatement(const StationIndex& index);

// The expression of IX_PEDIDOS_NOTAS: the key of the rows the outgoing-note
// window browses (the notes and the placeholder row 0), NULL for the
// island's coupons. A statement that bounds and sorts by this same
// expression reads the notes in key order without walking the coupons.
extern const char* const kNoteKeyExpression;

const std::vector<StationIndex>& laterIndexes();

// Adds the indexes the database lacks; returns their names (none when it
// had them all). Throws DbError.
QStringList addLaterIndexes(const Attachment& attachment);

}  // namespace vexo::db
