#pragma once
// The indexes the SINTEGRA file reads a month by: the dates of the notes,
// the Z reductions and the GNRE guides. New databases get them when they
// are made; the creation tool's upgrade adds them to an older one.
#include <QStringList>
#include <vector>

#include "shared/db/connection.h"

namespace vexo::db {

struct StationIndex {
  QString name;     // "IX_PEDIDOS_DATAHORA_EMISSAO"
  QString table;    // "PEDIDOS"
  QString columns;  // "DATAHORA_EMISSAO"
};

const std::vector<StationIndex>& sintegraIndexes();

// Adds the indexes the database lacks; returns their names (none when it
// had them all). Throws DbError.
QStringList addSintegraIndexes(const Attachment& attachment);

}  // namespace vexo::db
