#pragma once
// The running program as the shared code sees it. Each program defines its
// own profile in its own folder and hands it over at start-up
// (setCurrentProgram); the shared code reads what it needs from the profile
// and never asks which program it runs in.
#include <QString>

namespace vexo {

// Which keys of the configuration file a program writes. The file has one
// layout, in one order, for every program; each key names the key sets that
// write it (shared/config/config_file.cpp). A profile carries its set as
// data: nothing else looks at it.
enum class ConfigKeySet { BackOffice, Island, Forecourt, Web };

// Its fields start at what most of the programs share, so that a program's
// profile names only what is its own.
struct ProgramProfile {
  QString title{};         // the window titles' "Vexo-Posto :: Retaguarda" and the like
  QString instanceName{};  // of its single copy, and the application's name
  // Its single copy is the station's, whoever starts it (a lock in the
  // station's directory), rather than each user session's.
  bool oneCopyPerStation = false;
  // How its second-copy box and audit log name the product, and its log
  // line when a second copy is refused.
  QString productName = "Vexo-Posto";
  QString secondCopyLogLine = "Msg  :: O Aplicativo Vexo-Posto já está sendo executado.";
  QString firstStartupStep = "Carregando programa Frente de Loja...";  // the splash's first text
  // Its audit log: the file's name before the month (empty: no log file),
  // the indent of a line's continuation, and whether it writes at all.
  QString logStem{};
  int logIndent = 18;
  bool logEnabled = false;
  // Its help file: the [HELP] key, and the file in the program directory
  // when the key is missing.
  QString helpKey = "HelpFilePath";
  QString helpFileName = "AJUDA VEXOPosto.chm";
  // Its command line: the name in the usage and what the program is.
  QString commandName{};
  QString commandDescription{};
  // Its configuration file: the keys it writes; the printer's promotional
  // message names the maker's phone rather than its site; the database path
  // read when [IBDB] has none (below the program directory, or else a
  // Windows path); and the server name read when none is set.
  ConfigKeySet configKeys = ConfigKeySet::BackOffice;
  bool promotionWithPhone = false;
  QString databaseInProgramDir = "/Banco/VexoPosto.IB";
  QString databaseWindowsPath{};
  QString serverNameDefault = "Erro Lendo ServerName";
};

// The running program's profile; until a program hands its own, an empty
// profile that keeps no log.
void setCurrentProgram(const ProgramProfile& program);
const ProgramProfile& currentProgram();

// "Vexo-Posto :: Retaguarda" and the like.
inline QString applicationTitle(const ProgramProfile& program) { return program.title; }

}  // namespace vexo
