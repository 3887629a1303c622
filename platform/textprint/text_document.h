#pragma once
// A printout for a dot-matrix printer described as texts at line and column
// positions, page by page, in the printer's own character sizes: the product
// printout and the pre-printed invoice form. It is turned into one ESC/P job
// (text_job.h), shown in a preview (text_preview.h) or read back as lines.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vexo::textprint {

// Character sizes of the printer, in characters per inch.
enum class Pitch { Cpi5 = 5, Cpi10 = 10, Cpi12 = 12, Cpi17 = 17, Cpi20 = 20 };

struct Style {
  bool bold = false;
  std::optional<Pitch> pitch;  // none = the page's default size
};

inline Style bold() { return {true, std::nullopt}; }
inline Style sized(Pitch pitch, bool bold = false) { return {bold, pitch}; }

struct PageSetup {
  int lines = 66;    // lines per page
  int columns = 80;  // columns per line, in characters of the default size
  Pitch pitch = Pitch::Cpi10;
  int linesPerInch = 6;  // 6 or 8
  bool stripAccents = true;
  QString title;  // the print job's and the preview's title
};

// A text at a line and column (from 1; columns in characters of the default size).
struct Run {
  int line = 1;
  int column = 1;
  QString text;
  Style style;
};

class TextDocument {
 public:
  // `refuse` hears the message for each text refused for its position.
  explicit TextDocument(PageSetup setup, std::function<void(const QString&)> refuse = {});

  // Prints a text starting at the column. A line or column below 1 is refused
  // with "RDPRINT: Posição de Impressão inválida, Linha/Coluna devem ser > 0"
  // and the text left out; a text past the page's last line is left out and
  // one running past the right edge is cut there, so a form never slips.
  void print(int line, int column, const QString& text, Style style = {});
  // Prints a text that ends at the column: it starts at the column less the
  // nearest whole number to f × n − 0,49 (to f × n for one character), and
  // never before column 1; n is its length and f the width of one of its
  // characters in columns of the page's size (1 for the page's own size; on
  // a 10 cpi page 2, 10/12, 10/17 and 1/2 for 5, 12, 17 and 20 cpi; on a 17
  // cpi page 17/20 for 20 cpi).
  void printRight(int line, int column, const QString& text, Style style = {});
  void newPage();

  const PageSetup& setup() const { return setup_; }
  const std::vector<std::vector<Run>>& pages() const { return pages_; }
  // The page as lines of text (every character one column), trailing blanks cut.
  QStringList pageLines(int page) const;

 private:
  PageSetup setup_;
  std::function<void(const QString&)> refuse_;
  std::vector<std::vector<Run>> pages_{1};
};

// The text as the printer can print it: control characters become blanks
// (a text never carries printer commands); with stripAccents the accents are
// taken off ("Ação" → "Acao") and what is left outside ASCII becomes "?",
// without it only characters outside Latin-1 do.
QString printable(const QString& text, bool stripAccents);

}  // namespace vexo::textprint
