/*
 * Holds what the two list pages share: the date fields, their clicks, the search handshake and the
 * page's top. "Procurar" goes through IWButton1Click, which retypes the posted fields, checks the
 * period and returns a Search. The server runs that Search through run on a search thread. The
 * Shows it yields takes effect later only if searchesAsked_ has not moved since; IWButton2Click
 * and every new search move it.
 */
#include "mirante/list_page.h"

#include "mirante/datamodule_unit.h"
#include "mirante/main_page.h"
#include "mirante/settings.h"
#include "mirante/user_session.h"
#include "shared/db/error.h"

namespace vexo::mirante {

// Reads only the first row, since the statement repeats the period's totals beside every group.
// For example, with LITROS and VALOR in `none`, the first row's TOTAL_LITROS and TOTAL_VALOR come
// back under the plain names.
db::Row totalsBeside(const std::vector<db::Row>& rows, const db::Row& none) {
  if (rows.empty()) return none;
  std::vector<db::Value> values;
  for (const db::Column& c : none.columns()) values.push_back(rows.front()[QStringLiteral("TOTAL_") + c.name]);
  return db::Row(std::make_shared<const std::vector<db::Column>>(none.columns()), std::move(values));
}

db::Row namedRow(const std::vector<QString>& names, std::vector<db::Value> values) {
  auto columns = std::make_shared<std::vector<db::Column>>();
  for (const QString& name : names) columns->push_back({name});
  return db::Row(std::move(columns), std::move(values));
}

TListPage::TListPage(QString stationLabel)
    : IWLabel5(std::move(stationLabel)), IWEdit1(todayText()), IWEdit2(todayText()) {}

void TListPage::click(std::string_view control, const FormFields&, TUserSession& session) {
  if (control == "IWButton2") IWButton2Click();
  if (control == "IWLink2") session.closePage();  // frees this page: nothing may follow
}

FormFields TListPage::typedFields() const {
  FormFields fields{{"IWEdit1", IWEdit1}, {"IWEdit2", IWEdit2}};
  writeFields(fields);
  return fields;
}

void TListPage::retype(const FormFields& fields) {
  auto typed = [&](const char* name, const QString& was) {
    auto found = fields.find(name);
    QString text = found == fields.end() ? was : found->second;
    // A nonzero dateLength cuts longer text: with 10, "01/02/20245" keeps "01/02/2024". A field
    // missing from the post keeps the page's earlier value.
    return dateLength() ? text.left(dateLength()) : text;
  };
  IWEdit1 = typed("IWEdit1", IWEdit1);
  IWEdit2 = typed("IWEdit2", IWEdit2);
  readFields(fields);
}

std::optional<TListPage::Search> TListPage::IWButton1Click(const FormFields& fields, TUserSession& session) {
  // The posted text is taken before the check, so a refused period still shows what was typed.
  retype(fields);
  const PeriodCheck check = checkPeriod(IWEdit1, IWEdit2);
  if (!check.period) {
    session.alert(check.alert);
    return std::nullopt;
  }
  // A "Limpar" before the search ends clears the page for good: the
  // result, when it comes, no longer belongs to what the page shows.
  const std::uint64_t asked = ++searchesAsked_;
  // The query is built here, on the request's thread, from the fields just read. Its Shows
  // compares the counter: a search asked as 3 drops its result once a "Limpar" or a newer search
  // has moved the counter to 4.
  return [this, asked, found = search(*check.period)](TDataModule1& dm) -> Shows {
    Shows shows = found(dm);
    return [this, asked, shows = std::move(shows)] {
      if (searchesAsked_ == asked) shows();
    };
  };
}

// The database's own message goes only to the console, never to the browser; any other exception
// passes to the caller.
TListPage::Outcome TListPage::run(const Search& search, TDataModule1& dm) {
  try {
    return {search(dm), {}};
  } catch (const NoConnection&) {
    return {{}, kNoConnection};
  } catch (const ConnectionFailed&) {
    return {{}, kConnectionFailed};
  } catch (const db::DbError& e) {
    consoleLog(QStringLiteral("consulta falhou: ") + e.message());
    return {{}, kQueryFailed};
  }
}

void TListPage::IWButton2Click() {
  // Moving the counter drops the result of any search still running.
  ++searchesAsked_;
  IWEdit1 = IWEdit2 = todayText();
  resultVisible = noticeVisible = false;
  hintVisible = true;
}

QString TListPage::dateField(const char* id, const QString& label, const QString& value) const {
  // With dateLength 10 this adds maxlength="10", so the browser stops where retype would cut
  // anyway.
  const QString limit = dateLength() ? QStringLiteral(" maxlength=\"%1\"").arg(dateLength()) : QString();
  return QStringLiteral("<label for=\"%1\">%2</label><input type=\"text\" id=\"%1\" name=\"%1\" value=\"%3\"%4>")
      .arg(QString::fromLatin1(id), html::escape(label), html::escape(value), limit);
}

QString TListPage::renderTop(const TUserSession& session, const QString& heading, const QString& choices) const {
  using html::escape;
  QString out =
      html::banner(heading, html::link("IWLink2", address(session, u"IWLink2"), QStringLiteral("menu principal")));
  out += QStringLiteral("<main>\n<p id=\"IWLabel5\" class=\"posto\">%1</p>\n").arg(escape(IWLabel5));
  out += QStringLiteral("<form method=\"post\" action=\"%1\">\n").arg(escape(address(session)));
  out += dateField("IWEdit1", QStringLiteral("Data inicial:"), IWEdit1) + u'\n';
  out += dateField("IWEdit2", QStringLiteral("Data final:"), IWEdit2) + u'\n';
  out += choices;
  // Both buttons post the field evento, whose value names the control clicked.
  out += QStringLiteral(
      "<button type=\"submit\" id=\"IWButton1\" name=\"evento\" value=\"IWButton1\">Procurar</button>\n"
      "<button type=\"submit\" id=\"IWButton2\" name=\"evento\" value=\"IWButton2\">Limpar</button>\n</form>\n");
  if (hintVisible) out += QStringLiteral("<p id=\"dica\" class=\"dica\">%1</p>\n").arg(escape(kHint));
  if (noticeVisible) out += QStringLiteral("<p id=\"aviso\" class=\"aviso\">%1</p>\n").arg(escape(kNothingFound));
  return out;
}

}  // namespace vexo::mirante
