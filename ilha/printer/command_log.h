#pragma once
// A driver's command log: the coupon commands sent since the coupon was
// opened, one line each, written into the audit log when a coupon fails.
#include <QStringList>

namespace vexo::ilha {

class CommandLog {
 public:
  void clear() { lines_.clear(); }
  void add(const QString& line) { lines_ << line; }
  const QStringList& lines() const { return lines_; }

  // When there are lines: a stamped heading with their number, then each
  // line stamped, in order. The log itself stays as it is.
  void dump() const;

 private:
  QStringList lines_;
};

}  // namespace vexo::ilha
