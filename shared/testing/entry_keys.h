#pragma once
// Key sequences typed into a numeric entry (DecimalEdit), with what the
// entry shows once left and the value it then holds: the one table that
// the back office's and the island's entries are driven through.
//
// Keys: characters are typed as they stand; '>' is End, '{' a step left
// and '~' Backspace. The entry starts at 0, focused by Tab (its
// text selected) or, with `click`, by a mouse click into it.
#include <QLineEdit>
#include <QTest>
#include <vector>

namespace vexo::testing {

struct EntryKeysCase {
  const char* name;
  int decimals;
  bool negatives;  // whether the entry may hold a negative value
  bool click;
  const char* keys;
  const char* shown;  // in the display format ",0.00" / ",0.000"
  const char* value;  // C form
};

inline const std::vector<EntryKeysCase>& entryKeysCases() {
  static const std::vector<EntryKeysCase> cases = {
      {"PointTypedOverTheSelection", 2, false, false, "5.5", "5,50", "5.5"},
      {"PointAfterAClickIn", 2, false, true, "5.5", "5,50", "5.5"},
      {"CommaAfterAClickIn", 2, false, true, "5,5", "5,50", "5.5"},
      {"ThreePlacesPoint", 3, false, true, "12.5", "12,500", "12.5"},
      {"NoDigitPastThePlaces", 2, false, false, "12.345", "12,34", "12.34"},
      {"NoDigitPastThePlacesAtTheEnd", 2, false, false, ">5", "0,00", "0"},
      {"ASecondPointMovesTheComma", 2, false, false, "1.2.3", "12,30", "12.3"},
      {"ACommaTypedInsideMovesTheDigitsAfterIt", 2, false, false, "125{{,", "1,25", "1.25"},
      {"ACommaInsideDropsWhatThePlacesCannotHold", 3, false, false, "12.345{{{{{,", "1,234", "1.234"},
      {"LeadingComma", 2, false, false, ",5", "0,50", "0.5"},
      {"TrailingComma", 2, false, false, "12,", "12,00", "12"},
      {"MinusInFrontWhereAllowed", 2, true, false, "-5.5", "-5,50", "-5.5"},
      {"MinusRefusedWhereNotAllowed", 2, false, false, "-5.5", "5,50", "5.5"},
      {"MinusInsideIsRefused", 2, true, false, "1-2", "12,00", "12"},
      {"BackspaceTakesTheComma", 2, false, false, "1,5~~7", "17,00", "17"},
      {"FifteenDigitsBeforeTheComma", 2, false, false, "12345678901234567", "123.456.789.012.345,00",
       "123456789012345"},
      {"LettersAreRefused", 3, false, false, "1a2b", "12,000", "12"},
      {"PointOverTheSelectionThreePlaces", 3, false, false, "1.5", "1,500", "1.5"},
      {"NoDigitPastThreePlaces", 3, false, false, "2.7555", "2,755", "2.755"},
      {"ASecondPointMovesTheCommaThreePlaces", 3, false, false, "1.2.5", "12,500", "12.5"},
      {"LeadingPointThreePlaces", 3, false, false, ".75", "0,750", "0.75"},
      {"BackspaceTakesTheCommaThreePlaces", 3, false, false, "2,5~~4", "24,000", "24"},
  };
  return cases;
}

// Types the case's keys into the focused entry.
inline void typeEntryKeys(QWidget* entry, const char* keys) {
  for (const char* k = keys; *k; ++k) {
    switch (*k) {
      case '>':
        QTest::keyClick(entry, Qt::Key_End);
        break;
      case '{':
        QTest::keyClick(entry, Qt::Key_Left);
        break;
      case '~':
        QTest::keyClick(entry, Qt::Key_Backspace);
        break;
      default:
        QTest::keyClicks(entry, QString(QChar(*k)));
    }
  }
}

}  // namespace vexo::testing
