/*
 * Key tests shared by windows: Enter from either the main or the keypad key, and typed text that
 * opens a picker, which is a blank or exactly one ASCII letter.
 */
#include "shared/ui/keys.h"

#include <QKeyEvent>

namespace vexo::ui {

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

bool isPlainLetter(const QString& typed) {
  // Text of any other length is refused, so "ab" or an empty text from Delete is never a letter.
  if (typed.size() != 1) return false;
  const QChar c = typed[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool opensPicker(const QString& typed) { return typed == u" " || isPlainLetter(typed); }

QChar pickerFirstLetter(const QString& typed) { return isPlainLetter(typed) ? typed[0] : QChar(); }

}  // namespace vexo::ui
