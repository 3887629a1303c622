#pragma once
// The list of numbers a forecourt row may take (pump, nozzle, fuel and tank
// numbers): 1 to the highest number, less the numbers that the other rows of
// the window's dataset use. Editing a row keeps its own number on offer,
// even one above the highest that an older registration stored.
#include <QList>
#include <QStringList>
#include <optional>

namespace vexo::data {
class Dataset;
}

namespace vexo::retaguarda {

class FreeNumbers {
 public:
  explicit FreeNumbers(int highest);

  int highest() const { return highest_; }
  const QList<qint64>& numbers() const { return numbers_; }
  bool isEmpty() const { return numbers_.isEmpty(); }
  // The numbers as the list shows them: decimal digits, no leading zeros.
  QStringList texts() const;

  // Back to 1 .. highest.
  void refill();
  // Takes out every used number except Own, and puts Own in its place when
  // it is missing.
  void removeUsed(const QList<qint64>& used, std::optional<qint64> own = std::nullopt);

 private:
  int highest_;
  QList<qint64> numbers_;
};

// The values of Column in the dataset's rows (nulls left out); Except: a row
// left out (the row being edited).
QList<qint64> numbersInRows(const data::Dataset& dataset, const QString& column, int except = -1);

}  // namespace vexo::retaguarda
