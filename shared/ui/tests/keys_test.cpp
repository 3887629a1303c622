/*
 * Checks the four key helpers against a table of key presses. Each row gives the key, its
 * modifiers, the text it types and the expected answers. The letter helpers see only the event's
 * text, so a row's key code matters to isEnter alone.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "shared/ui/keys.h"

using namespace vexo::ui;

namespace {

// What a key press means to a window: Enter, a letter that jumps in a grid,
// a picked name's picker (and the letter its search starts with).
TEST(Keys, TableOfCases) {
  // enter, letter and picker are the expected results of isEnter, isPlainLetter and opensPicker.
  // firstLetter is a null QChar where no letter is expected.
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool enter, letter, picker;
    QChar firstLetter;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", true, false, false, {}},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", true, false, false, {}},
      {Qt::Key_Tab, Qt::NoModifier, "\t", false, false, false, {}},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", false, false, false, {}},
      {Qt::Key_A, Qt::NoModifier, "a", false, true, true, u'a'},
      {Qt::Key_M, Qt::ShiftModifier, "M", false, true, true, u'M'},
      {Qt::Key_Z, Qt::NoModifier, "z", false, true, true, u'z'},
      {Qt::Key_Space, Qt::NoModifier, " ", false, false, true, {}},
      {Qt::Key_Ccedilla, Qt::NoModifier, "ç", false, false, false, {}},
      {Qt::Key_Ccedilla, Qt::ShiftModifier, "Ç", false, false, false, {}},
      {Qt::Key_Eacute, Qt::NoModifier, "é", false, false, false, {}},
      {Qt::Key_A, Qt::AltModifier, "æ", false, false, false, {}},
      {Qt::Key_1, Qt::NoModifier, "1", false, false, false, {}},
      {Qt::Key_Period, Qt::NoModifier, ".", false, false, false, {}},
      {Qt::Key_Delete, Qt::NoModifier, "", false, false, false, {}},
      {Qt::Key_A, Qt::NoModifier, "ab", false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Rows such as Key_A typing "ab", or Alt+A typing "æ", show that the text decides letters and
    // the key code does not.
    const QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers, c.text);
    EXPECT_EQ(isEnter(&key), c.enter);
    EXPECT_EQ(isPlainLetter(key.text()), c.letter);
    EXPECT_EQ(opensPicker(key.text()), c.picker);
    EXPECT_EQ(pickerFirstLetter(key.text()), c.firstLetter);
  }
}

}  // namespace
