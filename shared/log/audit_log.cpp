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

}  // namespace

QString auditLogPath(Program program) {
  LogStyle style = styleOf(program);
  if (style.stem.isEmpty()) return {};
  return programDirectoryText() + "/" + style.stem + monthTag(clock().now().date()) + ".log";
}

void WriteLog(const QString& msg, bool stamped) {
  LogStyle style = styleOf(currentProgram());
  if (!style.enabled) return;
  ui::BusyCursor busy;
  QString path = auditLogPath(currentProgram());
  QFile file(path);
  bool isNew = !file.exists();
  bool ok = file.open(QIODevice::Append | QIODevice::Text);
  if (ok) {
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    if (isNew)
      for (const QString& line : header()) out << line << '\n';
    if (stamped)
      out << text::formatDateTime(clock().now(), u"dd/mm/yyyy hh:nn:ss") << " - " << msg << '\n';
    else
      out << QString(style.indent, u' ') << "- " << msg << '\n';
    out.flush();
    ok = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
  }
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
