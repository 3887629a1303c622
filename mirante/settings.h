#pragma once
// The web monitor's own deployment values, read from the section [MIRANTE]
// of the configuration file, which no CreateIniFile writes (each reader
// passes its default):
//   NomePosto    the station's name on every page
//   EnderecoWeb  the web address in the main page's footer
//   MaxSessoes   how many browser sessions (database connections) at once
//   MaxSessoesPorEndereco  how many of them one client address may hold
//   TempoLimitePesquisa    seconds a search may take before it is ended
//   TempoOciosoCedeLugar   seconds a session that searched must have been
//                          idle to give way, at a ceiling, to a new user
//   TempoCarenciaSessaoNova  the same for a session that never searched:
//                          its user's time to type the first period
//   ConexoesProntas        database connections the server keeps opened
//                          ahead for the sessions' first searches (with
//                          the sessions' own, never more than MaxSessoes)
//   MaxPesquisas           how many searches the server runs at once (the
//                          machine's processors by default), taken in turn
//                          by the client addresses
#include <QString>

#include "shared/config/config_file.h"
#include "shared/log/console_log.h"

namespace vexo::mirante {

struct MiranteSettings {
  QString stationName;
  QString webAddress;
  int maxSessions = 0;
  int maxSessionsPerAddress = 0;  // at most maxSessions
  int searchTimeLimitSeconds = 0;
  int idleGiveWaySeconds = 0;
  int freshGiveWaySeconds = 0;
  int maxSearches = 0;
  int readyConnections = 0;  // at most maxSessions
};

inline constexpr int kDefaultMaxSessions = 50;
inline constexpr int kDefaultMaxSessionsPerAddress = 10;
inline constexpr int kDefaultSearchTimeLimitSeconds = 10;
inline constexpr int kDefaultIdleGiveWaySeconds = 60;
inline constexpr int kDefaultFreshGiveWaySeconds = 30;
inline constexpr int kDefaultReadyConnections = 20;
// The machine's processors (at least 1).
int defaultMaxSearches();

MiranteSettings readMiranteSettings(const Config& config);

// The configuration file beside the program.
QString configurationPath();

// The server's console lines for the operator: session starts and ends,
// failures with their detail.
using vexo::consoleLog;

}  // namespace vexo::mirante
