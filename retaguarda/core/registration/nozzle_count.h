#pragma once
// A pump's QNT_BICO is the number of its nozzles: the forecourt monitor
// builds each pump with that many nozzles. Every change that adds or removes
// nozzles (a nozzle saved or deleted, a fuel or a tank deleted with its
// nozzles) recounts in its own unit, so the count commits with the change.
#include "shared/db/transaction.h"

namespace vexo::retaguarda {

// Sets QNT_BICO of every pump whose count is not its number of nozzles.
void recountNozzles(db::Transaction& transaction);

}  // namespace vexo::retaguarda
