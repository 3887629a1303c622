/*
 * Builds the main page and the database parameters its sessions use. IWAppFormCreate runs once per
 * session: it reads the configuration file and hands the data module a function that yields
 * parameters through sessionDatabase. configuredDatabase does the same from a fresh read of the
 * file, without a session. click opens a new list page through listPage, which passes on the
 * station's name.
 */
#include "mirante/main_page.h"

#include "mirante/fuelings_page.h"
#include "mirante/html.h"
#include "mirante/mirante_profile.h"
#include "mirante/sales_page.h"
#include "mirante/settings.h"
#include "mirante/user_session.h"
#include "shared/config/connection_params.h"
#include "shared/config/maker.h"
#include "shared/db/error.h"

namespace vexo::mirante {

db::ConnectionParams sessionDatabase(const ConnectionSettings& s) {
  // These checks run before connectionParams, so a name that cannot work or an unreadable password
  // fails as db::DbError before any connection is tried.
  if (s.remote && s.serverName.isEmpty())
    throw db::DbError(QStringLiteral("the remote database name has no server: \"%1\"").arg(s.databaseName()));
  if (s.passwordUnreadable) throw db::DbError(QStringLiteral("the stored database password cannot be read"));
  return connectionParams(s);
}

db::ConnectionParams configuredDatabase() {
  const Config ini(CreateIniFile(mirante::program()));
  return sessionDatabase(readConnectionSettings(ini, mirante::program()));
}

void TformMain::IWAppFormCreate(TUserSession& session) {
  TDataModule1& dm = session.dataModule();
  // Cleared first, so that a failure while reading the file below leaves the module with no
  // database rather than an earlier one.
  dm.configure({});
  try {
    const Config ini(CreateIniFile(mirante::program()));
    const MiranteSettings deployment = readMiranteSettings(ini);
    IWLabel5 = deployment.stationName;
    webAddress = deployment.webAddress;
    const ConnectionSettings settings = readConnectionSettings(ini, mirante::program());
    // A web server has nobody to ask: the stored login is used.
    if (settings.loginPrompt) consoleLog(QStringLiteral("LoginPrompt ligado em [IBDB]: usando o login gravado"));
    // The settings are copied into the function, so their checks run each time the module asks for
    // parameters, not here.
    dm.configure([settings] { return sessionDatabase(settings); });
  } catch (const std::exception& e) {
    // The details reach only the console; the browser gets the fixed kStartFailed alert.
    consoleLog(QStringLiteral("sessão sem conexão: ") + QString::fromUtf8(e.what()));
    session.alert(kStartFailed);
  }
}

QString TformMain::render(const TUserSession& session) const {
  using html::escape;
  // %1 is the system name in the footer and %2 the station's name; %3 to %5 take the two links and
  // the maker's line with webAddress.
  return html::banner(kSystemName) +
         QStringLiteral(
             "<main>\n"
             "<p id=\"IWLabel5\" class=\"posto\">%2</p>\n"
             "<div class=\"opcao\">%3<p>Listagem de abastecimentos totais, por produto, por frentista e por "
             "tanque.</p></div>\n"
             "<div class=\"opcao\">%4<p>Listagem de vendas por produto.</p></div>\n"
             "<p class=\"dica\">Selecione a opção desejada...</p>\n</main>\n"
             "<footer><div>%1</div><div id=\"rodape\">%5</div></footer>\n")
             .arg(escape(kSystemName), escape(IWLabel5),
                  html::link("IWLink1", address(session, u"IWLink1"), QStringLiteral("Controle de Abastecimentos")),
                  html::link("IWLink2", address(session, u"IWLink2"), QStringLiteral("Controle de Vendas")),
                  escape(maker::kName + QStringLiteral(" :: ") + webAddress));
}

void TformMain::click(std::string_view control, const FormFields&, TUserSession& session) {
  if (control == "IWLink1") session.show(listPage("abastecimentos"));
  if (control == "IWLink2") session.show(listPage("vendas"));
}

std::shared_ptr<WebForm> TformMain::listPage(std::string_view name) const {
  if (name == "abastecimentos") return std::make_shared<TAbastecimentosListFrm>(IWLabel5);
  if (name == "vendas") return std::make_shared<TVendasListFrm>(IWLabel5);
  // click passes only the two known names, so it never gets null.
  return nullptr;
}

}  // namespace vexo::mirante
