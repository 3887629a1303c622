#pragma once
// What the printer drivers share besides the command log: their audit-log
// lines and boxes, the fields they build commands from, and the refusal of
// a number too long for its field.
#include <QString>
#include <QStringList>
#include <optional>

#include "shared/ui/prompt.h"

namespace vexo::ilha::driver {

// A stamped audit-log line (it begins with the routine's name).
void log(const QString& line);
// A message box; most driver boxes are "Atenção" with the error icon.
void box(const QString& text, const QString& title = "Atenção", ui::Icon icon = ui::Icon::Error);

// A line under the coupon: the prefix and the text, cut or filled with
// blanks to `width`; a blank text passes as it is.
QString couponLine(const QString& prefix, const QString& text, int width);
// A text over as many lines of `width` as it needs, broken between words
// (a word longer than a line is broken in it), each line filled with blanks
// to `width`; a blank text gives none.
QStringList wrappedLines(const QString& text, int width);

// Every model takes at most this many lines under a coupon: the customer's,
// the seller's, the promotional message's and the credit line.
inline constexpr int kClosingLines = 8;
// The promotional message as wrappedLines() gives it, on the closing's
// lines left by `taken` others (the non-blank ones count) and the credit
// line: a longer message is cut there, and the cut logged.
QStringList fittedMessage(const QString& text, int width, const QStringList& taken);

// The digits of `text` followed by `suffix`, as a field of `width` digits
// (filled with "0" on the left when `fill`). Nothing when the digits do not
// fit: cutting them would send a number ten or more times smaller.
std::optional<QString> digitField(const QString& text, int width, bool fill, const QString& suffix = {});

// A quantity as an item command takes it, `width` digits with four implied
// decimals: a text with three decimals ("1,000") gets a "0" after its
// digits; one with four ("4,4042", a fueling nearest the pump's amount)
// goes as its digits. Nothing when they do not fit.
std::optional<QString> quantityField(const QString& text, int width);

// A text for a command that the printer reads by delimiters: control
// characters and the delimiters become blanks, so a name or a description
// cannot end a field or the command early.
QString plainText(const QString& text, const QString& delimiters);

// Logs "<routine>: <what>: <value>" and shows it, when a number does not fit
// its field and nothing is sent.
void refuseTooLong(const QString& routine, const QString& what, const QString& value);
inline const QString kQuantityTooLong = QStringLiteral("Quantidade maior que a aceita pelo ECF");
inline const QString kValueTooLong = QStringLiteral("Valor maior que o aceito pelo ECF");

}  // namespace vexo::ilha::driver
