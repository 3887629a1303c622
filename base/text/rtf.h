#pragma once
// A small reader and writer of the rich text (RTF) a relationship history is
// stored in: paragraphs of runs, each with a colour of the colour table, a
// font size and bold. Unicode characters are written as \uN escapes; the
// reader also takes the \'hh escapes of the Windows code page. Everything
// else of RTF (fonts, pictures, tables) is skipped when read.
#include <QList>
#include <QString>
#include <optional>

namespace vexo::text {

struct RtfColour {
  int red = 0, green = 0, blue = 0;
  bool operator==(const RtfColour&) const = default;
};

struct RtfRun {
  QString text;
  RtfColour colour = {};
  int pointSize = 10;
  bool bold = false;
  bool operator==(const RtfRun&) const = default;
};

using RtfParagraph = QList<RtfRun>;

// The paragraphs of an RTF text; nothing when the text is not RTF or its
// groups do not close (the caller shows it as plain text).
std::optional<QList<RtfParagraph>> readRtf(const QString& rtf);

// The RTF of the paragraphs.
QString writeRtf(const QList<RtfParagraph>& paragraphs);

}  // namespace vexo::text
