#pragma once
// The indexes that came after the first station databases: the dates the
// SINTEGRA file reads a month by (notes, Z reductions, GNRE guides), and
// the product type the shop and fuel windows list their products by (a
// fuel list is read again after every save). New databases get them when
// they are made; the creation tool's upgrade adds them to an older one.
#include <QStringList>
#include <vector>

#include "shared/db/connection.h"

namespace vexo::db {

struct StationIndex {
  QString name;     // "IX_PEDIDOS_DATAHORA_EMISSAO"
  QString table;    // "PEDIDOS"
  QString columns;  // "DATAHORA_EMISSAO"
};

const std::vector<StationIndex>& laterIndexes();

// Adds the indexes the database lacks; returns their names (none when it
// had them all). Throws DbError.
QStringList addLaterIndexes(const Attachment& attachment);

}  // namespace vexo::db
