#include "shared/ui/error_message.h"

#include "shared/db/database_link.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::ui {

const QString kErrorTitle = QStringLiteral("Atenção :: Erro");

namespace {

const QString kTryAgain = QStringLiteral("Tente novamente; se o erro continuar, chame o suporte.");

// What the user reads for an error that the database server raised.
QString serverErrorMessage(const db::DbError& error) {
  if (dynamic_cast<const db::LinkDown*>(&error))  // a link makes a new connection by itself
    return "A conexão com a Base de Dados foi perdida.\n"
           "Verifique a rede e o servidor de banco de dados; o programa volta a se conectar sozinho.";
  if (error.isConnectionLost())
    return "A conexão com a Base de Dados foi perdida.\n"
           "Verifique a rede e o servidor de banco de dados e abra o programa novamente.";
  if (error.isLockConflict())
    return "O registro está sendo alterado por outro usuário.\nAguarde um momento e tente novamente.";
  if (error.isUniqueViolation())
    return "Já existe um registro com este valor.\nVerifique os dados digitados e tente novamente.";
  if (error.isForeignKeyViolation())
    return "O registro está ligado a outros registros ou a um registro que não existe.\n"
           "Verifique os dados e tente novamente.";
  if (error.isStringTruncation())
    return "Um texto digitado é maior que o campo permite.\nAbrevie o texto e tente novamente.";
  return "A Base de Dados recusou a operação.\n" + kTryAgain;
}

QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(); }

}  // namespace

ErrorText errorText(const std::exception& error) {
  if (const auto* user = dynamic_cast<const UserError*>(&error)) return {user->text(), oneLine(user->text())};
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
    // Without server codes it is the data layer's own text, written for the box.
    if (dbError->codes().empty()) return {dbError->message(), oneLine(dbError->message())};
    QString cause = oneLine(dbError->message());
    if (dbError->sqlCode() != 0) cause += QStringLiteral(" (SQLCODE %1)").arg(dbError->sqlCode());
    return {serverErrorMessage(*dbError), cause};
  }
  return {"Ocorreu um erro inesperado e a operação não foi concluída.\n" + kTryAgain,
          oneLine(QString::fromUtf8(error.what()))};
}

void reportError(const QString& what, const std::exception& error) {
  const ErrorText text = errorText(error);
  WriteErrorLog(what, text.cause);
  prompt().message(kErrorTitle, text.message, Icon::Error);
}

}  // namespace vexo::ui
