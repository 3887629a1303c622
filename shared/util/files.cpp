/*
 * Opens help files, documents and programs through the shell's open call, and offers a file dialog
 * when the path does not exist. The help file's path is read from the settings file under the
 * current program's help key, and a file the user locates is written back there so later calls
 * find it. ExecFile maps the shell's numeric result to a message shown to the user.
 */
#include "shared/util/files.h"

#include <QFileInfo>

#include "platform/os/shell.h"
#include "shared/config/config_file.h"
#include "shared/log/audit_log.h"
#include "shared/ui/error_message.h"
#include "shared/ui/prompt.h"

namespace vexo {
namespace {

int shellOpen(const QString& path) { return os::shellOpenFile(path.toStdString()); }

struct HelpKey {
  QString key;
  QString fallback;
};

// The fallback, used when the settings file has no entry, is the program directory joined with the
// program's help file name.
HelpKey helpKeyOf(const ProgramProfile& program) {
  return {program.helpKey, programDirectoryText() + "/" + program.helpFileName};
}

void locateHelpFile(Config& config, const HelpKey& help, const QString& path) {
  WriteLog("Erro :: Impossível localizar arquivo de help em: " + path, true);
  auto answer = ui::prompt().ask(
      "Atenção", "Não foi possível encontrar Arquivo de Ajuda:\n" + path + "\n\nDeseja Localizar o Arquivo?",
      ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question);
  // Any answer but Yes stops here with nothing written.
  if (answer != ui::Answer::Yes) return;
  auto picked = ui::prompt().openFile("Localizando Arquivo de Ajuda...", QFileInfo(path).absolutePath(),
                                      "Arquivos de Ajuda (*.chm *.CHM *.pdf *.PDF *.html *.htm);;Todos (*)");
  if (!picked) return;
  // Stored before opening, so the new path stands even if opening it then fails. The open's result
  // is not checked here.
  config.writeString("HELP", help.key, *picked);
  WriteLog("Msg :: Alterado path do arquivo de help de: " + path + " para: " + *picked, true);
  shellOpen(*picked);
}

}  // namespace

void ExecHelpFile() {
  // Held across the whole call, including the locate boxes. QtPrompt shows those with an arrow
  // over the busy cursor.
  ui::BusyCursor busy;
  try {
    Config config(CreateIniFile());
    HelpKey help = helpKeyOf(currentProgram());
    QString path = config.readString("HELP", help.key, help.fallback);
    if (QFileInfo::exists(path)) shellOpen(path);
    else locateHelpFile(config, help, path);
  } catch (const std::exception& error) {
    // Any failure, the settings file included, ends in a log entry and a fixed box. The
    // exception's own text reaches only the log.
    WriteLog("Erro :: Falha na Execução do arquivo de Help (Procedure ExecHelpFile)", true);
    WriteLog("Causa:: " + ui::errorText(error).cause, false);
    ui::prompt().message("Atenção", "Erro no processo de execução do arquivo de Ajuda", ui::Icon::Error);
  }
}

// Example: 2 and 3 both give the not-found text with the path. 0 and 8 both speak of memory, and
// only 0 names the path. Any unlisted value gives an empty string.
QString shellResultMessage(int result, const QString& path) {
  switch (result) {
    case 0:
      return "Erro: Não há memória sufiente para executar o arquivo - " + path;
    case 2:
    case 3:
      return "Erro: Arquivo não encontrado em - " + path;
    case 5:
      return "Erro: O Sistema Operacional negou o acesso ao arquivo - " + path;
    case 8:
      return "Erro: Não há memória sufiente para completar a operação.";
    case 11:
      return "Erro: Arquivo .EXE inválido (non-Win32 .EXE or error in .EXE image).";
    case 26:
      return "Erro: Violação de Compartilhamento.";
    case 27:
      return "Erro: Associação de tipo de arquivo incompatível ou inválida.";
    case 28:
      return "Erro: Time de execução da transação DDE";
    case 29:
      return "Erro: A Transação DDE falhou.";
    case 30:
      return "Erro: Transação DDE não pode ser completada devido a execução de outras transações.";
    case 31:
      return "Erro: Não há aplicativo associado ao tipo de arquivo especificado.";
    case 32:
      return "Erro: Dll especificada não foi encontrada.";
    default:
      return {};
  }
}

int ExecFile(const QString& path) {
  // Stays as set here when the file is missing and the user declines or cancels, and when an
  // exception is caught.
  int result = os::kShellFileNotFound;
  try {
    if (QFileInfo::exists(path)) {
      result = shellOpen(path);
    } else {
      auto answer = ui::prompt().ask(
          "Atenção", "Não foi possível encontrar o arquivo - \n" + path + "\n\nDeseja Localizar o Arquivo?",
          ui::Buttons::YesNo, ui::Answer::No, ui::Icon::Question);
      if (answer == ui::Answer::Yes) {
        if (auto picked = ui::prompt().openFile("Localizando Arquivo...", programDirectoryText(), "Todos (*)"))
          result = shellOpen(*picked);
      }
    }
  } catch (const std::exception& error) {
    WriteErrorLog("Falha na Execução do arquivo (Procedure ExecFile)", "Arquivo: " + path, ui::errorText(error).cause);
    ui::prompt().message("Atenção", "Erro no processo de execução do arquivo de Ajuda", ui::Icon::Error);
  }
  // Checked after any error box above, so a caught exception can be followed by a second box.
  if (QString message = shellResultMessage(result, path); !message.isEmpty())
    ui::prompt().message("", message, ui::Icon::None);
  return result;
}

}  // namespace vexo
