/*
 * Reads a subset of RTF into paragraphs of formatted runs and writes such paragraphs back as RTF.
 * The Reader walks the text one character at a time over a stack of Format states: '{' copies the
 * top state and '}' drops it, so settings end with their group. Control words change the top
 * Format, fill the colour table or close a paragraph. Plain characters join the current run, which
 * is flushed whenever colour, size or boldness changes. writeRtf builds its own colour table from
 * the runs' distinct colours and states each run's format explicitly.
 */
#include "base/text/rtf.h"

#include <vector>

namespace vexo::text {
namespace {

struct Format {
  int colour = 0;  // index in the colour table; 0: the automatic colour (black)
  // The size in half points, as \fs gives it; runs carry halfPoints / 2.
  int halfPoints = 20;
  bool bold = false;
  bool skip = false;     // a destination whose text is not the document's
  bool colours = false;  // the colour table
  int unicodeSkip = 1;   // characters after \uN that stand for it
};

class Reader {
 public:
  explicit Reader(const QString& rtf) : s_(rtf) {}

  std::optional<QList<RtfParagraph>> read() {
    // Text that does not begin with the RTF group header is rejected outright.
    if (!s_.startsWith("{\\rtf")) return std::nullopt;
    // The bottom entry is the state outside every group; the document's own group sits above it.
    std::vector<Format> stack{Format{}};
    int pendingSkip = 0;
    while (i_ < s_.size()) {
      const QChar c = s_[i_];
      if (c == '{') {
        // A new group inherits its parent's format. "{\*" marks an ignorable destination, whose
        // text is skipped.
        stack.push_back(stack.back());
        ++i_;
        if (s_.mid(i_, 2) == "\\*") stack.back().skip = true;
      } else if (c == '}') {
        // A '}' with no open group makes the text malformed.
        if (stack.size() <= 1) return std::nullopt;
        stack.pop_back();
        ++i_;
        // Reading stops once the outermost group closes, and anything after it is ignored.
        if (stack.size() == 1) break;  // the document's group closed
      } else if (c == '\\') {
        if (!controlWord(stack.back(), pendingSkip)) return std::nullopt;
      } else if (c == '\r' || c == '\n') {
        ++i_;
      } else {
        ++i_;
        if (pendingSkip > 0) {
          --pendingSkip;
          continue;
        }
        add(stack.back(), c);
      }
    }
    // Unbalanced braces reject the document. The last paragraph is kept even without a closing
    // \par.
    if (stack.size() != 1) return std::nullopt;
    if (!run_.text.isEmpty()) paragraph_ << run_;
    if (!paragraph_.isEmpty()) out_ << paragraph_;
    return out_;
  }

 private:
  bool controlWord(Format& f, int& pendingSkip) {
    ++i_;
    if (i_ >= s_.size()) return false;
    const QChar c = s_[i_];
    // An escaped brace or backslash is literal text.
    if (c == '\\' || c == '{' || c == '}') {
      ++i_;
      add(f, c);
      return true;
    }
    if (c == '\'') {
      bool ok = false;
      // \'hh carries one byte in hex. It is dropped as a fallback character when one is still
      // pending.
      const int code = s_.mid(i_ + 1, 2).toInt(&ok, 16);
      if (!ok) return false;
      i_ += 3;
      if (pendingSkip > 0) {
        --pendingSkip;
      } else {
        add(f, QChar(code));  // Latin-1 for the code page's letters
      }
      return true;
    }
    if (!c.isLetter()) {  // \~, \-, \* and the like
      ++i_;
      return true;
    }
    QString word;
    while (i_ < s_.size() && s_[i_].isLetter()) word += s_[i_++];
    QString number;
    if (i_ < s_.size() && s_[i_] == '-') number += s_[i_++];
    while (i_ < s_.size() && s_[i_].isDigit()) number += s_[i_++];
    // One blank after a control word is its delimiter, not text.
    if (i_ < s_.size() && s_[i_] == ' ') ++i_;
    // A lone '-' is no number, so the word acts as if it had none.
    const bool hasNumber = !number.isEmpty() && number != "-";
    const int n = hasNumber ? number.toInt() : 0;
    apply(f, word, hasNumber, n, pendingSkip);
    return true;
  }

  void apply(Format& f, const QString& word, bool hasNumber, int n, int& pendingSkip) {
    static const QStringList destinations = {"fonttbl", "stylesheet", "info",   "pict",
                                             "header",  "footer",     "object", "generator"};
    // These destinations' text never reaches the document, and skip lasts until their group
    // closes.
    if (destinations.contains(word)) {
      f.skip = true;
    } else if (word == "colortbl") {
      // Colour words are gathered into table_ while the table's own text is skipped.
      f.colours = true;
      f.skip = true;
    } else if (f.colours && (word == "red" || word == "green" || word == "blue")) {
      // An entry opens at the first colour word after a ';', so "\red255\green0\blue0;" fills one
      // entry.
      if (table_.isEmpty() || closedColour_) table_ << RtfColour{}, closedColour_ = false;
      (word == "red" ? table_.back().red : word == "green" ? table_.back().green : table_.back().blue) = n;
    } else if (word == "par" || word == "line") {
      // Paragraph marks inside skipped groups are ignored. Otherwise the current run closes the
      // paragraph, and an empty paragraph is still emitted.
      if (f.skip) return;
      if (!run_.text.isEmpty()) paragraph_ << run_;
      run_ = {};
      out_ << paragraph_;
      paragraph_.clear();
    } else if (word == "cf") {
      f.colour = n;
    } else if (word == "fs") {
      // \fs with no number sets 24 half points.
      f.halfPoints = hasNumber ? n : 24;
    } else if (word == "b") {
      // \b and \b1 turn bold on, and \b0 turns it off.
      f.bold = !hasNumber || n != 0;
    } else if (word == "plain") {
      f.colour = 0;
      f.halfPoints = 24;
      f.bold = false;
    } else if (word == "uc") {
      f.unicodeSkip = n;
    } else if (word == "u") {
      // A negative N becomes N + 65536, because RTF writes code units above 32767 as signed 16-bit
      // values. The fallback count is set even inside skipped groups.
      if (!f.skip) add(f, QChar(char16_t(n < 0 ? n + 65536 : n)));
      pendingSkip = f.unicodeSkip;
    } else if (word == "tab") {
      add(f, '\t');
    }
  }

  void add(const Format& f, QChar c) {
    // Inside the colour table only ';' counts, and each one ends an entry. An entry with no colour
    // words becomes the automatic colour, so it takes index 0.
    if (f.colours) {
      if (c == ';') {
        if (table_.isEmpty() || closedColour_) table_ << RtfColour{};  // the automatic colour
        closedColour_ = true;
      }
      return;
    }
    if (f.skip) return;
    // Half points are halved to a point size, so \fs24 gives 12.
    RtfRun format{{}, colourOf(f.colour), f.halfPoints / 2, f.bold};
    // A change of colour, size or boldness closes the current run, so consecutive characters in
    // one format share a run.
    if (run_.colour != format.colour || run_.pointSize != format.pointSize || run_.bold != format.bold) {
      if (!run_.text.isEmpty()) paragraph_ << run_;
      run_ = format;
    }
    run_.text += c;
  }

  // Index 0, and any index past the table, gives the default colour.
  RtfColour colourOf(int index) const { return index > 0 && index < table_.size() ? table_[index] : RtfColour{}; }

  // This refers to the caller's text, so the Reader must not outlive it.
  const QString& s_;
  int i_ = 0;
  QList<RtfColour> table_;
  // This is true when the last entry has ended, so the next colour word opens a new one.
  bool closedColour_ = true;
  RtfRun run_;
  RtfParagraph paragraph_;
  QList<RtfParagraph> out_;
};

QString escaped(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\' + QString(c);
    else if (c == '\t') out += "\\tab ";
    else if (c.unicode() > 127) out += "\\u" + QString::number(qint16(c.unicode())) + "?";
    else out += c;
  }
  return out;
}

}  // namespace

std::optional<QList<RtfParagraph>> readRtf(const QString& rtf) { return Reader(rtf).read(); }

QString writeRtf(const QList<RtfParagraph>& paragraphs) {
  QList<RtfColour> table;
  // Distinct run colours are listed in first-use order. The written \colortbl starts with an empty
  // entry, so a colour at index k is written as \cf k+1.
  for (const RtfParagraph& p : paragraphs)
    for (const RtfRun& r : p)
      if (!table.contains(r.colour)) table << r.colour;
  QString out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}{\\colortbl ;";
  for (const RtfColour& c : table) out += QString("\\red%1\\green%2\\blue%3;").arg(c.red).arg(c.green).arg(c.blue);
  out += "}\n\\pard\\f0";
  for (const RtfParagraph& p : paragraphs) {
    for (const RtfRun& r : p)
      out +=
          QString("\\cf%1\\fs%2\\b%3 ").arg(table.indexOf(r.colour) + 1).arg(r.pointSize * 2).arg(r.bold ? "" : "0") +
          escaped(r.text);
    out += "\\par\n";
  }
  return out + "}";
}

}  // namespace vexo::text
