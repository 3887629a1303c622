#pragma once
// A product whose stock a note's change would take below zero, and the
// question that tells the clerk before the change is made.
#include <QString>
#include <vector>

#include "base/text/decimal.h"
#include "shared/db/transaction.h"

namespace vexo::fiscal {

struct StockShortfall {
  QString product;
  Decimal stock, leaving;  // the stock now, and what the change takes out of it
};

// The products whose stock is below Leaving, each product's key with what
// leaves it; in the order given.
std::vector<StockShortfall> stockShortfalls(db::Transaction& transaction,
                                            const std::vector<std::pair<qint64, Decimal>>& leaving);

// "O estoque destes produtos ficará negativo ..." with a line per product,
// ending with the question whether Change ("a gravação") goes on.
QString shortfallQuestion(const std::vector<StockShortfall>& shortfalls, const QString& change);
// The box after the change was made: Change ("O cancelamento") "deixou
// negativo o estoque destes produtos", a line per product.
QString shortfallNotice(const std::vector<StockShortfall>& shortfalls, const QString& change);

}  // namespace vexo::fiscal
