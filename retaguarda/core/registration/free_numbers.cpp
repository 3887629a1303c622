/*
 * FreeNumbers keeps an ascending list from 1 to highest. removeUsed takes out of it the numbers
 * that numbersInRows finds in the dataset's other rows.
 */
#include "retaguarda/core/registration/free_numbers.h"

#include <algorithm>

#include "shared/data/dataset.h"

namespace vexo::retaguarda {

FreeNumbers::FreeNumbers(int highest) : highest_(highest) { refill(); }

QStringList FreeNumbers::texts() const {
  QStringList out;
  for (qint64 n : numbers_) out << QString::number(n);
  return out;
}

void FreeNumbers::refill() {
  numbers_.clear();
  // A highest of zero or less leaves the list empty.
  for (int n = 1; n <= highest_; ++n) numbers_ << n;
}

void FreeNumbers::removeUsed(const QList<qint64>& used, std::optional<qint64> own) {
  for (qint64 n : used)
    if (n != own) numbers_.removeAll(n);
  // lower_bound keeps the list ascending. Example: with highest 4, used {2, 5} and own 5, the list
  // becomes 1, 3, 4 and then 1, 3, 4, 5.
  if (own && !numbers_.contains(*own)) numbers_.insert(std::lower_bound(numbers_.begin(), numbers_.end(), *own), *own);
}

QList<qint64> numbersInRows(const data::Dataset& dataset, const QString& column, int except) {
  QList<qint64> out;
  for (int row = 0; row < dataset.fetchedRowCount(); ++row) {
    // Only rows already fetched are read; the default except of -1 leaves no row out.
    if (row == except) continue;
    db::Value v = dataset.fieldAt(row, column);
    if (!v.isNull()) out << v.toInt64();
  }
  return out;
}

}  // namespace vexo::retaguarda
