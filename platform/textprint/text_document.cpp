#include "platform/textprint/text_document.h"

#include <cmath>

namespace vexo::textprint {

namespace {

// The width of a character of the style in columns of the page's size (at
// 17 cpi a character of 20 cpi takes 17/20 of a column): measured against 10
// cpi whatever the page, a text of another size ran past the column it was
// to end at, into the next field.
double widthFactor(const Style& style, Pitch page) {
  if (!style.pitch) return 1;
  return double(int(page)) / int(*style.pitch);
}

}  // namespace

TextDocument::TextDocument(PageSetup setup, std::function<void(const QString&)> refuse)
    : setup_(std::move(setup)), refuse_(std::move(refuse)) {}

void TextDocument::print(int line, int column, const QString& text, Style style) {
  if (line < 1 || column < 1) {
    if (refuse_) refuse_(QStringLiteral("RDPRINT: Posição de Impressão inválida, Linha/Coluna devem ser > 0"));
    return;
  }
  if (line > setup_.lines || column > setup_.columns) return;
  // Characters of another size take their own width; the cut is made in default-size columns.
  int room = int(std::floor((setup_.columns - column + 1) / widthFactor(style, setup_.pitch) + 1e-9));
  pages_.back().push_back({line, column, text.left(room), style});
}

void TextDocument::printRight(int line, int column, const QString& text, Style style) {
  double width = widthFactor(style, setup_.pitch) * text.size();
  long back = text.size() == 1 ? std::lround(width) : std::lround(width - 0.49);
  print(line, std::max(1, column - int(back)), text, style);
}

void TextDocument::newPage() { pages_.emplace_back(); }

QStringList TextDocument::pageLines(int page) const {
  QStringList lines(setup_.lines);
  for (const Run& run : pages_.at(size_t(page))) {
    QString& line = lines[run.line - 1];
    QString text = printable(run.text, setup_.stripAccents);
    int start = run.column - 1;
    if (line.size() < start + text.size()) line = line.leftJustified(start + text.size());
    line.replace(start, text.size(), text);
  }
  for (QString& line : lines)
    while (line.endsWith(' ')) line.chop(1);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QString printable(const QString& text, bool stripAccents) {
  QString out;
  out.reserve(text.size());
  for (QChar c : stripAccents ? text.normalized(QString::NormalizationForm_D) : text) {
    if (stripAccents && c.category() == QChar::Mark_NonSpacing) continue;
    ushort u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)) {
      out += ' ';
    } else if (stripAccents && u >= 0x80) {
      switch (u) {
        case 0xba:
        case 0xb0:
          out += 'o';
          break;  // º °
        case 0xaa:
          out += 'a';
          break;  // ª
        case 0xb4:
          out += '\'';
          break;  // ´
        default:
          out += '?';
      }
    } else {
      out += u > 0xff ? QChar('?') : c;
    }
  }
  return out;
}

}  // namespace vexo::textprint
