#pragma once
// HTML of the web monitor's pages. Every text that reaches a page goes
// through escape(): texts from the database, from the configuration file
// and from the browser alike. The pages carry no inline script or style
// (the server forbids both with its content security policy); alerts are
// data attributes that the page's script shows.
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "shared/data/grid_column.h"
#include "shared/db/value.h"

namespace vexo::mirante::html {

// Text for an element's content or an attribute value.
QString escape(QStringView text);

// What every page of a session carries besides its own body.
struct PageFrame {
  QString title;
  QStringList alerts;  // shown by the browser, in order, once the page loaded
};

// The whole document: head with the shared style and script, the alerts,
// then the body.
std::string document(const PageFrame& frame, const QString& body);

// The page's top bar: the picture, the heading and what follows it (markup).
QString banner(const QString& heading, const QString& after = {});

// <a id="..." href="...">text</a>
QString link(const QString& id, const QString& href, const QString& text);

enum class Align { Left, Center, Right };

// A grid column: title, field and number format, its width in percent of
// the grid (0: what the other columns leave) and its alignment.
struct WebColumn {
  data::GridColumn column;
  int widthPercent = 0;
  Align align = Align::Left;
};

// A table of rows under its column titles.
QString grid(const QString& id, const std::vector<WebColumn>& columns, const std::vector<db::Row>& rows);

// The text of one value in a given number format ("" for NULL).
QString cell(const db::Value& value, const QString& format);

// The resources the pages refer to, served under /recursos/.
struct Resource {
  const char* path;
  const char* contentType;
  std::string_view body;
};
const std::vector<Resource>& resources();

}  // namespace vexo::mirante::html
