#pragma once
// The database connection that [IBDB] describes, as the data-access layer
// takes it.
#include "shared/config/config_file.h"
#include "shared/db/connection.h"

namespace vexo {

inline db::ConnectionParams connectionParams(const ConnectionSettings& settings) {
  db::ConnectionParams params;
  params.serverName = settings.serverName;
  params.databasePath = settings.databasePath;
  params.remote = settings.remote;
  params.user = settings.user;
  params.password = settings.password;
  return params;
}

}  // namespace vexo
