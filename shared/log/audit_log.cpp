#include "shared/log/audit_log.h"

#include <QFile>
#include <QTextStream>

#include "shared/config/config_file.h"
#include "shared/config/maker.h"
#include "shared/text/format.h"
#include "shared/ui/prompt.h"
#include "shared/util/clock.h"

namespace vexo {
namespace {

struct LogStyle {
  QString stem;
  int indent;
  bool enabled;
};

LogStyle styleOf(Program program) {
  switch (program) {
    case Program::Retaguarda: return {"QuorvelLog", 18, true};
    case Program::Ilha: return {"VEXOPostoLog", 18, true};
    case Program::Monitoria: return {"VEXOPostoLog", 20, false};  // switched off in this build
    case Program::Mirante: break;
  }
  return {{}, 0, false};
}

QStringList header() {
  return {".LOG",
          "Quorvel Software",
          "TeleFax: " + maker::kPhone,
          "E-Mail : " + maker::kEmail,
          "Site   : " + maker::kSite,
          "Arquivo de LOG - Auditoria",
          " "};
}

// The log of a program for the month of Now.
QString logPathAt(Program program, const QDateTime& now) {
  LogStyle style = styleOf(program);
  if (style.stem.isEmpty()) return {};
  return programDirectoryText() + "/" + style.stem + monthTag(now.date()) + ".log";
}

}  // namespace

QString auditLogPath(Program program) { return logPathAt(program, clock().now()); }

// The line goes in one write, so a save pays one open, write and close.
void WriteLog(const QString& msg, bool stamped) {
  LogStyle style = styleOf(currentProgram());
  if (!style.enabled) return;
  ui::BusyCursor busy;
  const QDateTime now = clock().now();
  const QString path = logPathAt(currentProgram(), now);
  QString text;
  QFile file(path);
  if (!file.exists())
    for (const QString& line : header()) text += line + '\n';
  if (stamped)
    text += text::formatDateTime(now, u"dd/mm/yyyy hh:nn:ss") + " - " + msg + '\n';
  else
    text += QString(style.indent, u' ') + "- " + msg + '\n';
  const QByteArray bytes = text.toUtf8();
  bool ok = file.open(QIODevice::Append | QIODevice::Text) && file.write(bytes) == bytes.size() && file.flush();
  if (!ok)
    ui::prompt().message("Atenção", "Erro ao tentar gravar registro de LOG no arquivo: \n" + path, ui::Icon::Error);
}

void WriteErrorLog(const QString& erro, const QString& msg) {
  WriteLog("Erro :: " + erro, true);
  WriteLog("Msg  :: " + msg, false);
}

void WriteErrorLog(const QString& erro, const QString& msg, const QString& cause) {
  WriteErrorLog(erro, msg);
  WriteLog("Causa:: " + cause, false);
}

}  // namespace vexo
