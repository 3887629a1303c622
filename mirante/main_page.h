#pragma once
// TformMain: the application's main page, with the station's name and the
// links to the two list pages. Its creation, once per session, completes
// the configuration file and tells the session's data module its database,
// which the first search connects.
#include <QString>
#include <memory>

#include "mirante/web_form.h"
#include "shared/config/config_file.h"
#include "shared/db/connection.h"

namespace vexo::mirante {

inline const QString kMainTitle = QStringLiteral("Mirante - Sistema de Acesso Remoto :: Quorvel Software");
inline const QString kSystemName = QStringLiteral("Mirante - Sistema de Acesso Remoto");
// Alerts of a failed start; they never show a path, a server or a login.
inline const QString kConnectionFailed =
    QStringLiteral("Não foi possível conectar ao banco de dados. Verifique as configurações do servidor.");
inline const QString kStartFailed =
    QStringLiteral("Erro ao ler o arquivo de configurações. A sessão está sem conexão com o banco de dados.");

// The session's database as [IBDB] names it: IbDBPath, or IbServerName +
// ":" + IbDBPath when ConexaoRemota is on. Throws db::DbError when that
// name cannot work (a remote connection without a server) or the stored
// password cannot be read.
db::ConnectionParams sessionDatabase(const ConnectionSettings& settings);
// The same, read from the configuration file (completed first); throws as
// sessionDatabase does, or when the file cannot be read.
db::ConnectionParams configuredDatabase();

class TformMain final : public WebForm {
 public:
  // Completes the configuration file, reads the station's name and the
  // connection settings, and configures the session's data module. A
  // failure becomes an alert and leaves the session without a database.
  void IWAppFormCreate(TUserSession& session);

  std::string_view name() const override { return "principal"; }
  QString title() const override { return kMainTitle; }
  QString render(const TUserSession& session) const override;
  // IWLink1 opens the fuelings page, IWLink2 the sales page.
  void click(std::string_view control, const FormFields& fields, TUserSession& session) override;
  // A new list page of this name ("abastecimentos", "vendas"); null for another name.
  std::shared_ptr<WebForm> listPage(std::string_view name) const;

  QString IWLabel5;  // the station's name
  QString webAddress;
};

}  // namespace vexo::mirante
