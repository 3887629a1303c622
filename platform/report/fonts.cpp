#include "platform/report/fonts.h"

#include <QHash>

namespace vexo::report {

QString installedFamily(const QString& family) {
  static const QHash<QString, QString> families = {
      {"arial", "Liberation Sans"},         {"arial black", "Liberation Sans"},      {"helvetica", "Liberation Sans"},
      {"ms sans serif", "Liberation Sans"}, {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
      {"courier new", "Liberation Mono"},   {"courier", "Liberation Mono"},
  };
  return families.value(family.trimmed().toLower(), family);
}

QFont qtFont(const Font& font) {
  QFont f(installedFamily(font.family));
  f.setPointSizeF(font.points);
  // Arial Black has no Liberation twin: the heaviest weight stands in for it.
  f.setWeight(font.family.compare("Arial Black", Qt::CaseInsensitive) == 0 ? QFont::Black
              : font.bold                                                  ? QFont::Bold
                                                                           : QFont::Normal);
  f.setItalic(font.italic);
  f.setUnderline(font.underline);
  // Unhinted outlines measure the same on the screen, the printer and in PDF,
  // so the preview breaks pages where the print does.
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

}  // namespace vexo::report
