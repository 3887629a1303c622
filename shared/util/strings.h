#pragma once
// Character filters and the fixed-width helpers that build fiscal printer
// command fields. The printers take short fields: results never exceed 255
// characters, whatever the caller passes.
#include <QString>

namespace vexo {

constexpr int kShortStringLength = 255;

// S without every occurrence of the one-character text Ch; any other Ch removes nothing.
QString RemoveChar(const QString& ch, const QString& s);
// The characters of S whose upper-case form occurs in Allowed (given in upper case).
QString KeepChars(const QString& allowed, const QString& s);
// The first N characters of S; with Pad, completed with blanks on the right.
QString FitRight(const QString& s, int n, bool pad);
// The first N characters of S; with Pad, completed with "0" on the left.
QString FitZeroLeft(const QString& s, int n, bool pad);
// FitZeroLeft of the digits of S.
QString FitDigits(const QString& s, int n, bool pad);

}  // namespace vexo
