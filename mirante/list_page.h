#pragma once
// What the two list pages share: the station's name, the link back to the
// main page, the period fields with "Procurar" and "Limpar", the hint, the
// nothing-found notice and the result region, and the rules that turn a
// "Procurar" into alerts or a result.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "mirante/html.h"
#include "mirante/period.h"
#include "mirante/web_form.h"
#include "shared/db/value.h"

namespace vexo::mirante {

inline const QString kListTitle = QStringLiteral("Mirante - Sistema de Acesso Remoto  ::  Quorvel Software");
inline const QString kHint = QStringLiteral("Indique o período desejado e clique em procurar...");
inline const QString kNothingFound = QStringLiteral("Nenhum registro encontrado para o período digitado...");
inline const QString kResultHeading = QStringLiteral("Total dos Abastecimentos:");
// Alerts of a failed query; the database's own message goes to the console.
inline const QString kQueryFailed = QStringLiteral("Erro ao consultar o banco de dados. Tente novamente.");
inline const QString kNoConnection =
    QStringLiteral("Sem conexão com o banco de dados. Abra o Mirante novamente para tentar conectar.");

class TDataModule1;

// The period's totals that a grouping's statement gives beside every group
// (columns TOTAL_<name>): `none` names them and holds the totals of a period
// without rows.
db::Row totalsBeside(const std::vector<db::Row>& rows, const db::Row& none);
// A row of the given columns and values.
db::Row namedRow(const std::vector<QString>& names, std::vector<db::Value> values);

class TListPage : public WebForm {
 public:
  explicit TListPage(QString stationLabel);

  QString title() const override { return kListTitle; }
  // IWLink2 "menu principal", IWButton2 "Limpar". "Procurar" is
  // IWButton1Click: the server runs its search apart.
  void click(std::string_view control, const FormFields& fields, TUserSession& session) override;

  // A search's result: shows it on the page (under the session's lock, and
  // only while the page still shows).
  using Shows = std::function<void()>;
  // A search's database work on the session's data module, apart from the
  // page's state: it runs on a search thread. Throws db::DbError,
  // NoConnection or ConnectionFailed.
  using Search = std::function<Shows(TDataModule1&)>;

  // "Procurar": takes the typed fields and checks the period. Returns the
  // search to run, or nothing when an alert refused the period. Its result
  // shows only if no "Limpar" came in between.
  std::optional<Search> IWButton1Click(const FormFields& fields, TUserSession& session);

  FormFields typedFields() const override;
  // Takes the dates (and the page's own fields) of `fields`, keeping what
  // they leave out.
  void retype(const FormFields& fields) override;

  // Runs a search's statements: what shows its result, or else the alert of
  // its failure (the page then stays as it was). Its snapshot stays open
  // until the caller ends it (TDataModule1::close).
  struct Outcome {
    Shows shows;
    QString alert;
  };
  static Outcome run(const Search& search, TDataModule1& dm);

  // The page's state, as the tests and the renderer read it.
  QString IWLabel5;
  QString IWEdit1;  // "Data inicial:"
  QString IWEdit2;  // "Data final:"
  bool hintVisible = true;
  bool noticeVisible = false;
  bool resultVisible = false;

 protected:
  // Takes the page's own fields besides the dates (the fuelings' grouping),
  // and gives them back.
  virtual void readFields(const FormFields&) {}
  virtual void writeFields(FormFields&) const {}
  // The page's queries for the period, with what the page's fields chose.
  virtual Search search(const Period& period) = 0;
  // The longest text a date field takes; 0 for no limit.
  virtual int dateLength() const { return 0; }

  // The page's top: heading, station's name, the menu link, the period
  // fields with `choices` between them and the buttons, the hint and the
  // notice.
  QString renderTop(const TUserSession& session, const QString& heading, const QString& choices) const;

 private:
  void IWButton2Click();
  QString dateField(const char* id, const QString& label, const QString& value) const;

  // Counts the searches asked for and the "Limpar"s (under the session's
  // lock): a result shows only while it is the last of them.
  std::uint64_t searchesAsked_ = 0;
};

}  // namespace vexo::mirante
