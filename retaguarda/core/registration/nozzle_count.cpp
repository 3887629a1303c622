#include "retaguarda/core/registration/nozzle_count.h"

namespace vexo::retaguarda {

void recountNozzles(db::Transaction& transaction) {
  // Only the pumps whose count is wrong are written, so a recount locks no
  // pump that another station is changing for nothing.
  transaction.execute(
      "update BOMBA set QNT_BICO = (select count(*) from BICO where BICO.COD_BOMBA = BOMBA.COD_BOMBA) "
      "where QNT_BICO is distinct from (select count(*) from BICO where BICO.COD_BOMBA = BOMBA.COD_BOMBA)");
}

}  // namespace vexo::retaguarda
