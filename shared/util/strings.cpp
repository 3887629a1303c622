/*
 * Character filters and fixed-width fitting for printer fields. Widths and KeepChars's result are
 * held to kShortStringLength.
 */
#include "shared/util/strings.h"

#include <algorithm>

namespace vexo {
namespace {
QString clamp(QString s) {
  s.truncate(kShortStringLength);
  return s;
}
// A negative width becomes 0, giving an empty result, and 300 becomes 255.
int width(int n) { return std::clamp(n, 0, kShortStringLength); }
}  // namespace

QString RemoveChar(const QString& ch, const QString& s) {
  if (ch.size() != 1) return s;
  QString out = s;
  return out.remove(ch.at(0));
}

QString KeepChars(const QString& allowed, const QString& s) {
  QString out;
  for (QChar c : s)
    if (allowed.contains(c.toUpper())) out.append(c);
  return clamp(out);
}

QString FitRight(const QString& s, int n, bool pad) {
  QString out = s.left(width(n));
  // Example: FitRight("ab", 4, true) gives "ab  " and FitZeroLeft("12", 5, true) gives "00012".
  // Without pad the text is only cut.
  return pad ? out.leftJustified(width(n), u' ') : out;
}

QString FitZeroLeft(const QString& s, int n, bool pad) {
  QString out = s.left(width(n));
  return pad ? out.rightJustified(width(n), u'0') : out;
}

QString FitDigits(const QString& s, int n, bool pad) { return FitZeroLeft(KeepChars("0123456789", s), n, pad); }

}  // namespace vexo
