#pragma once
// What the two list pages share: the station's name, the link back to the
// main page, the period fields with "Procurar" and "Limpar", the hint, the
// nothing-found notice and the result region, and the rules that turn a
// "Procurar" into alerts or a result.
#include <QString>

#include "mirante/html.h"
#include "mirante/period.h"
#include "mirante/web_form.h"

namespace vexo::mirante {

inline const QString kListTitle = QStringLiteral("Mirante - Sistema de Acesso Remoto  ::  Quorvel Software");
inline const QString kHint = QStringLiteral("Indique o período desejado e clique em procurar...");
inline const QString kNothingFound = QStringLiteral("Nenhum registro encontrado para o período digitado...");
inline const QString kResultHeading = QStringLiteral("Total dos Abastecimentos:");
// Alerts of a failed query; the database's own message goes to the console.
inline const QString kQueryFailed = QStringLiteral("Erro ao consultar o banco de dados. Tente novamente.");
inline const QString kNoConnection =
    QStringLiteral("Sem conexão com o banco de dados. Abra o Mirante novamente para tentar conectar.");

class TListPage : public WebForm {
 public:
  explicit TListPage(QString stationLabel);

  QString title() const override { return kListTitle; }
  // IWLink2 "menu principal", IWButton1 "Procurar", IWButton2 "Limpar".
  void click(std::string_view control, const FormFields& fields, TUserSession& session) override;

  // The page's state, as the tests and the renderer read it.
  QString IWLabel5;
  QString IWEdit1;  // "Data inicial:"
  QString IWEdit2;  // "Data final:"
  bool hintVisible = true;
  bool noticeVisible = false;
  bool resultVisible = false;

 protected:
  // Takes the page's own fields besides the dates (the fuelings' grouping).
  virtual void readFields(const FormFields&) {}
  // Runs the page's queries for the period and shows their result. Throws
  // (db::DbError, NoConnection) before changing anything.
  virtual void search(const Period& period) = 0;
  // The longest text a date field takes; 0 for no limit.
  virtual int dateLength() const { return 0; }

  // The page's top: heading, station's name, the menu link, the period
  // fields with `choices` between them and the buttons, the hint and the
  // notice.
  QString renderTop(const TUserSession& session, const QString& heading, const QString& choices) const;

 private:
  void IWButton1Click(const FormFields& fields, TUserSession& session);
  void IWButton2Click();
  QString dateField(const char* id, const QString& label, const QString& value) const;
};

}  // namespace vexo::mirante
