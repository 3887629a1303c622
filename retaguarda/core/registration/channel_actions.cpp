/*
 * Turns a contact channel's action code into a link caption and carries the action out. Dialing
 * goes to the dialer window, e-mail builds a mailto address for the desktop, and opening passes a
 * checked web address or local document to the shell. Refusals and failed opens are shown to the
 * operator as messages, and nothing is returned to the caller.
 */
#include "retaguarda/core/registration/channel_actions.h"

#include <QFileInfo>

#include "platform/os/shell.h"
#include "retaguarda/core/registration/discador_frm.h"
#include "shared/ui/prompt.h"

namespace vexo::retaguarda {
namespace {

const QString kMakerAddress = "www.quorvel.com.br";

// Files the desktop would run rather than show.
bool isProgram(const QFileInfo& file) {
  // Either the executable bit or a listed suffix marks a program. Suffixes are compared in lower
  // case, so "SETUP.EXE" counts.
  static const QStringList programs = {"desktop", "sh",  "bash", "run", "bin", "appimage", "exe", "com", "bat",
                                       "cmd",     "msi", "jar",  "py",  "pl",  "rb",       "deb", "rpm", "so"};
  return file.isExecutable() || programs.contains(file.suffix().toLower());
}

void opened(int result, const QString& value) {
  // The shell helpers report success as a result above 32. A result of 32 or below is reported as
  // a failed open.
  if (result > 32) return;
  ui::prompt().message("Atenção", "Não foi possível abrir \"" + value + "\".", ui::Icon::Warning);
}

}  // namespace

QString actionCaption(int action) {
  switch (ChannelAction(action)) {
    case ChannelAction::Dial:
      return "Discar número";
    case ChannelAction::Mail:
      return "Enviar e-mail";
    case ChannelAction::Open:
      return "Acessar página";
    default:
      return {};
  }
}

QUrl mailAddress(const QString& address, const QString& makerAddress) {
  const QString subject = "E-mail Quorvel Software";
  const QString body = "E-mail enviado a partir do Software Gerencial v1.0 - Quorvel Software - " + makerAddress;
  // Only "@" stays unencoded in the trimmed address. A "?" or "&" inside it becomes %3F or %26, so
  // it cannot start or split the query part.
  const QString encoded = "mailto:" + QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@")) +
                          "?Subject=" + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                          "&Body=" + QString::fromLatin1(QUrl::toPercentEncoding(body));
  return QUrl(encoded, QUrl::StrictMode);
}

std::optional<QUrl> openableAddress(const QString& value, QString* refusal) {
  const QString typed = value.trimmed();
  // fromUserInput turns a bare host name into an http URL and an absolute path into a file URL, so
  // both reach the checks below.
  const QUrl url = QUrl::fromUserInput(typed);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto")) return url;
  if (url.isLocalFile()) {
    const QFileInfo file(url.toLocalFile());
    if (!file.exists()) {
      *refusal = "O documento \"" + typed + "\" não existe.";
      return std::nullopt;
    }
    // Directories and programs fall through to the refusal.
    if (file.isFile() && !isProgram(file)) return url;
    *refusal = "\"" + typed + "\" não é uma página nem um documento que se possa abrir.";
    return std::nullopt;
  }
  *refusal = "Endereço não permitido: \"" + typed + "\".\nSó se abrem endereços http, https e mailto e documentos.";
  return std::nullopt;
}

void runChannelAction(std::optional<int> action, const QString& value, const QString& noActionText, QWidget* window) {
  if (!action) {
    ui::prompt().message("Atenção", "Nenhuma forma de contato selecionada...", ui::Icon::Information);
    return;
  }
  // A code other than 1, 2 or 3, such as 0, gets the window's own no-action text.
  switch (ChannelAction(*action)) {
    case ChannelAction::Dial:
      TDiscadorFrm::dialOnce(window, value);
      return;
    case ChannelAction::Mail: {
      const QUrl url = mailAddress(value, kMakerAddress);
      opened(os::shellOpenUrl(url.toString(QUrl::FullyEncoded).toStdString()), value);
      return;
    }
    case ChannelAction::Open: {
      QString refusal;
      const auto url = openableAddress(value, &refusal);
      if (!url) {
        ui::prompt().message("Atenção", refusal, ui::Icon::Warning);
        return;
      }
      // Local documents go to the shell as a path, and everything else as the fully encoded URL.
      const int result = url->isLocalFile() ? os::shellOpenFile(url->toLocalFile().toStdString())
                                            : os::shellOpenUrl(url->toString(QUrl::FullyEncoded).toStdString());
      opened(result, value);
      return;
    }
    default:
      ui::prompt().message("Atenção", noActionText, ui::Icon::Information);
  }
}

}  // namespace vexo::retaguarda
