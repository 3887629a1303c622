#pragma once
// The keys every window reads alike: Enter from either key, and the typed
// text that opens a picker from a picked name.
#include <QChar>
#include <QString>

class QKeyEvent;

namespace vexo::ui {

// Return or the keypad's Enter.
bool isEnter(const QKeyEvent* key);

// A plain letter, A to Z or a to z ("Ç" and "é" are not).
bool isPlainLetter(const QString& typed);

// A blank or a plain letter typed into a picked name opens its picker.
bool opensPicker(const QString& typed);
// The letter the picker's search starts with: the typed letter, none for a blank.
QChar pickerFirstLetter(const QString& typed);

}  // namespace vexo::ui
