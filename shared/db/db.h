#pragma once
// The station's data-access layer over the Firebird client library.
//
//   auto db = vexo::db::Attachment::connect(params);        // from [IBDB]
//   vexo::db::Transaction tr(db);                           // read_committed, rec_version, nowait
//   auto rows = tr.select("select NOME from FRENTISTA where COD_FRENTISTA = :cod", {{"cod", 3}});
//   int key = tr.executeReturning("insert into GRUPOP (NOME) values (:nome) returning CODGRUPOP",
//                                 {{"nome", QString("Óleos")}})[0].toInt();
//   tr.commitRetaining();
#include "shared/db/connection.h"
#include "shared/db/error.h"
#include "shared/db/statement.h"
#include "shared/db/transaction.h"
#include "shared/db/value.h"
