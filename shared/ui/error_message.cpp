/*
 * Turns exceptions into two texts, a message for the user's box and a one-line cause for the error
 * log, and reports them. errorText picks the wording from the exception's dynamic type, tested in
 * a fixed order, and builds the cause from the exception's own text. reportError passes that pair
 * to reportFailure, which writes the log first and then shows an error box through the shared
 * prompt. FileError builds its user text when it is constructed: a header naming the file, then
 * what fileObstacle reads from the file system and the device's error code, then a closing line.
 */
#include "shared/ui/error_message.h"

#include <QDir>
#include <QFileInfo>

#include "platform/os/ini_profile.h"
#include "shared/db/database_link.h"
#include "shared/db/error.h"
#include "shared/log/audit_log.h"
#include "shared/ui/prompt.h"

namespace vexo::ui {

// The title of every error box shown by reportFailure.
const QString kErrorTitle = QStringLiteral("Atenção :: Erro");

namespace {

const QString kTryAgain = QStringLiteral("Tente novamente; se o erro continuar, chame o suporte.");

// What the user reads for an error that the database server raised.
QString serverErrorMessage(const db::DbError& error) {
  // LinkDown is tested before isConnectionLost. A link that makes its own new connection therefore
  // tells the user it will reconnect, and does not ask them to reopen the program.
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
  // This is the fallback for server errors that none of the checks above recognise.
  return "A Base de Dados recusou a operação.\n" + kTryAgain;
}

// Each newline becomes a space and simplified collapses runs of whitespace, so "a\n  b" becomes "a
// b" and every log cause stays on one line.
QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(); }

// What keeps a file from being opened, read or written, from what the file
// system shows of it (Qt says it only in English).
QString fileObstacle(FileError::Action action, const QFileDevice& file) {
  const QFileInfo info(file.fileName());
  const QFileInfo folder(info.absolutePath());
  const bool writing = action == FileError::Write;
  if (!folder.isDir())
    return QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder.filePath()));
  if (info.isDir()) return QStringLiteral("O nome indicado é de uma pasta, não de um arquivo.");
  switch (file.error()) {
    case QFileDevice::ReadError:
      return QStringLiteral("Os dados do arquivo não puderam ser lidos.");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
      return QStringLiteral("Os dados não puderam ser gravados. Verifique o espaço livre no disco.");
    case QFileDevice::RenameError:
      return QStringLiteral(
          "O arquivo anterior não pôde ser substituído. Verifique se ele não está aberto em "
          "outro programa.");
    default:
      break;
  }
  // A missing file counts as an obstacle only when reading; a write can create the file.
  if (!writing && !info.exists()) return QStringLiteral("O arquivo não existe.");
  if (info.exists() && !(writing ? info.isWritable() : info.isReadable()))
    return writing ? QStringLiteral("Não há permissão para alterar o arquivo.")
                   : QStringLiteral("Não há permissão para ler o arquivo.");
  // A file that does not exist yet can be written only if its folder allows it.
  if (writing && !folder.isWritable()) return QStringLiteral("Não há permissão para gravar nesta pasta.");
  return QStringLiteral("Verifique o caminho do arquivo, as permissões e o espaço livre no disco.");
}

}  // namespace

// UserError and FileError already carry the user's text. Because IniLockTimeout is tested before
// IniError, a lock timeout shows its own message whichever of the two it also is.
ErrorText errorText(const std::exception& error) {
  if (const auto* user = dynamic_cast<const UserError*>(&error)) return {user->text(), oneLine(user->text())};
  if (const auto* file = dynamic_cast<const FileError*>(&error)) return {file->text(), oneLine(file->cause())};
  const QString cause = oneLine(QString::fromUtf8(error.what()));
  // A lock held too long says so in Portuguese, for the user to act on.
  if (dynamic_cast<const os::IniLockTimeout*>(&error)) return {QString::fromUtf8(error.what()), cause};
  if (dynamic_cast<const os::IniError*>(&error))
    return {
        "Não foi possível gravar o arquivo de configurações.\n"
        "Verifique se a sua pasta existe e permite gravação e se há espaço livre no disco, e tente novamente.",
        cause};
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
    // Without server codes it is the data layer's own text, written for the box.
    if (dbError->codes().empty()) return {dbError->message(), oneLine(dbError->message())};
    QString cause = oneLine(dbError->message());
    if (dbError->sqlCode() != 0) cause += QStringLiteral(" (SQLCODE %1)").arg(dbError->sqlCode());
    return {serverErrorMessage(*dbError), cause};
  }
  // Any other exception gets a generic text, with its what() as the cause.
  return {"Ocorreu um erro inesperado e a operação não foi concluída.\n" + kTryAgain,
          oneLine(QString::fromUtf8(error.what()))};
}

void reportError(const QString& what, const std::exception& error) {
  const ErrorText text = errorText(error);
  reportFailure(what, text.message, text.cause);
}

void reportFailure(const QString& what, const QString& message, const QString& cause) {
  // The log entry is written before the box opens, so it exists even while the box waits for the
  // user.
  WriteErrorLog(what, oneLine(cause));
  prompt().message(kErrorTitle, message, Icon::Error);
}

}  // namespace vexo::ui

namespace vexo {

// what() and cause_ both hold the file name and Qt's error string. text_ is the Portuguese text
// for the box, and the name in it uses native separators.
FileError::FileError(Action action, const QFileDevice& file)
    : std::runtime_error((file.fileName() + ": " + file.errorString()).toStdString()),
      text_((action == Write ? QStringLiteral("Não foi possível gravar o arquivo \"%1\".\n")
                             : QStringLiteral("Não foi possível ler o arquivo \"%1\".\n"))
                .arg(QDir::toNativeSeparators(file.fileName())) +
            ui::fileObstacle(action, file) + QStringLiteral("\nCorrija e tente novamente.")),
      cause_(file.fileName() + ": " + file.errorString()) {}

}  // namespace vexo
