/*
 * Builds the web monitor's HTML: whole documents, the top bar, links and data tables, plus the
 * style, script and picture they load from /recursos/. Texts are escaped here before they reach
 * the markup. The one exception is markup a caller passes in, such as a page body or a banner's
 * trailing part, which goes in as given. Alerts are written as hidden .alerta elements whose
 * data-msg attribute the shared script reads and shows once the page has loaded.
 */
#include "mirante/html.h"

namespace vexo::mirante::html {
namespace {

// Gives the one-letter classes that kStyle defines as .l, .c and .r. Left falls out of the switch
// to the same "l" that ends the function.
const char* alignClass(Align align) {
  switch (align) {
    case Align::Center:
      return "c";
    case Align::Right:
      return "r";
    case Align::Left:
      break;
  }
  return "l";
}

// The class names here must match what alignClass and grid emit. A column width other than 10 or
// 15 percent yields a w-class with no rule, so the column takes its natural width.
constexpr std::string_view kStyle =
    R"(body{font-family:Verdana,Arial,sans-serif;font-size:13px;margin:0;color:#123;background:#f4f7fa}
header{background:#0b4f7c;color:#fff;padding:10px 20px;display:flex;align-items:center;gap:16px}
header h1{font-size:20px;margin:0;flex:1}
header img{height:40px}
header a{color:#fff}
main{padding:16px 20px;max-width:960px}
.posto{font-weight:bold}
.opcao{margin:14px 0}
.opcao a{font-size:15px;font-weight:bold;color:#0b4f7c}
.opcao p{margin:3px 0 0 0}
.dica{color:#555;font-style:italic}
.aviso{color:#a00;font-weight:bold}
form{display:flex;flex-wrap:wrap;align-items:center;gap:8px 12px;margin-bottom:12px}
form input[type=text]{width:90px}
fieldset{border:1px solid #9ab;padding:2px 8px}
section h2{font-size:15px;margin:12px 0 4px 0}
section h3{font-size:14px;margin:12px 0 4px 0}
dl{display:grid;grid-template-columns:max-content max-content;gap:2px 10px;margin:0}
dd{margin:0;text-align:right}
table{border-collapse:collapse;width:100%;background:#fff}
th{background:#dde7ef}
th,td{border:1px solid #bcd;padding:3px 6px}
.l{text-align:left}.c{text-align:center}.r{text-align:right}
col.w10{width:10%}col.w15{width:15%}
footer{margin-top:30px;padding:8px 20px;border-top:1px solid #bcd;color:#456;font-size:11px}
)";

// Waits for load, so every alert element is already in the document. It then shows the alerts in
// document order, which is the order of frame.alerts.
constexpr std::string_view kScript = R"((function () {
  function show() {
    var alerts = document.querySelectorAll('.alerta');
    for (var i = 0; i < alerts.length; i++) alert(alerts[i].getAttribute('data-msg'));
  }
  window.addEventListener('load', function () { setTimeout(show, 0); });
})();
)";

constexpr std::string_view kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64">
<rect x="10" y="8" width="28" height="48" rx="4" fill="#f5b400"/>
<rect x="15" y="14" width="18" height="12" rx="2" fill="#fff"/>
<rect x="6" y="54" width="36" height="6" rx="2" fill="#555"/>
<path d="M38 20h8l6 8v18a4 4 0 0 1-8 0V34h-6" fill="none" stroke="#555" stroke-width="4" stroke-linejoin="round"/>
</svg>
)";

}  // namespace

// Both quote characters are replaced, so the result fits a single- or double-quoted attribute as
// well as element content. For example, a<b becomes a&lt;b. The reserve adds an eighth for the
// longer entities.
QString escape(QStringView text) {
  QString out;
  out.reserve(text.size() + text.size() / 8);
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&':
        out += u"&amp;";
        break;
      case '<':
        out += u"&lt;";
        break;
      case '>':
        out += u"&gt;";
        break;
      case '"':
        out += u"&quot;";
        break;
      case '\'':
        out += u"&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The title and each alert are escaped, but the body is appended unchanged, so the caller must
// already have escaped its texts. The result is converted to UTF-8, matching the declared charset.
std::string document(const PageFrame& frame, const QString& body) {
  QString page = QStringLiteral(
                     "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                     "<title>%1</title><link rel=\"stylesheet\" href=\"/recursos/mirante.css\">"
                     "<link rel=\"icon\" href=\"/recursos/mirante.svg\">"
                     "<script src=\"/recursos/mirante.js\"></script></head>\n<body>\n")
                     .arg(escape(frame.title));
  for (const QString& alert : frame.alerts)
    page += QStringLiteral("<div class=\"alerta\" hidden data-msg=\"%1\"></div>\n").arg(escape(alert));
  page += body;
  page += u"</body></html>\n";
  return page.toStdString();
}

// The heading is escaped, while after is inserted as markup.
QString banner(const QString& heading, const QString& after) {
  return QStringLiteral("<header><img src=\"/recursos/mirante.svg\" alt=\"\"><h1>%1</h1>%2</header>\n")
      .arg(escape(heading), after);
}

QString link(const QString& id, const QString& href, const QString& text) {
  return QStringLiteral("<a id=\"%1\" href=\"%2\">%3</a>").arg(escape(id), escape(href), escape(text));
}

QString cell(const db::Value& value, const QString& format) { return data::displayText(value, format); }

// A widthPercent of 0 gives a bare <col> with no class. Each cell's text goes through cell() and
// is then escaped.
QString grid(const QString& id, const std::vector<WebColumn>& columns, const std::vector<db::Row>& rows) {
  QString out = QStringLiteral("<table id=\"%1\"><colgroup>").arg(escape(id));
  for (const WebColumn& c : columns)
    out += c.widthPercent ? QStringLiteral("<col class=\"w%1\">").arg(c.widthPercent) : QStringLiteral("<col>");
  out += u"</colgroup>\n<thead><tr>";
  for (const WebColumn& c : columns)
    out += QStringLiteral("<th class=\"%1\">%2</th>").arg(alignClass(c.align), escape(c.column.title));
  out += u"</tr></thead>\n<tbody>\n";
  for (const db::Row& row : rows) {
    out += u"<tr>";
    for (const WebColumn& c : columns)
      out += QStringLiteral("<td class=\"%1\">%2</td>")
                 .arg(alignClass(c.align), escape(cell(row[c.column.field], c.column.format)));
    out += u"</tr>\n";
  }
  out += u"</tbody></table>\n";
  return out;
}

// Built on the first call and kept afterwards. The bodies are views over the constexpr literals
// above, which last for the whole program.
const std::vector<Resource>& resources() {
  static const std::vector<Resource> all = {
      {"/recursos/mirante.css", "text/css; charset=utf-8", kStyle},
      {"/recursos/mirante.js", "text/javascript; charset=utf-8", kScript},
      {"/recursos/mirante.svg", "image/svg+xml", kPicture},
  };
  return all;
}

}  // namespace vexo::mirante::html
