/*
 * Reads the web monitor's [MIRANTE] values from the configuration into a MiranteSettings. Each
 * integer is checked against a range, and a value outside it falls back to its default instead of
 * being clamped. The two values bounded by the session ceiling are capped only after that ceiling
 * is settled.
 */
#include "mirante/settings.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "mirante/search_queue.h"
#include "shared/config/maker.h"

namespace vexo::mirante {

MiranteSettings readMiranteSettings(const Config& config) {
  MiranteSettings s;
  s.stationName = config.readString("MIRANTE", "NomePosto", QStringLiteral("Vexo-Posto"));
  s.webAddress = config.readString("MIRANTE", "EnderecoWeb", maker::kSite);
  const long long max = config.readInteger("MIRANTE", "MaxSessoes", kDefaultMaxSessions);
  // MaxSessoes=0 or 20000 both give 50, not 1 or 10000.
  s.maxSessions = max >= 1 && max <= 10000 ? int(max) : kDefaultMaxSessions;
  const long long perAddress = config.readInteger("MIRANTE", "MaxSessoesPorEndereco", kDefaultMaxSessionsPerAddress);
  // This relies on maxSessions being set above. With MaxSessoes=5 and MaxSessoesPorEndereco=10,
  // the result is 5.
  s.maxSessionsPerAddress =
      std::min(s.maxSessions, perAddress >= 1 && perAddress <= 10000 ? int(perAddress) : kDefaultMaxSessionsPerAddress);
  const long long limit = config.readInteger("MIRANTE", "TempoLimitePesquisa", kDefaultSearchTimeLimitSeconds);
  s.searchTimeLimitSeconds = limit >= 1 && limit <= 3600 ? int(limit) : kDefaultSearchTimeLimitSeconds;
  const long long idle = config.readInteger("MIRANTE", "TempoOciosoCedeLugar", kDefaultIdleGiveWaySeconds);
  s.idleGiveWaySeconds = idle >= 1 && idle <= 3600 ? int(idle) : kDefaultIdleGiveWaySeconds;
  const long long grace = config.readInteger("MIRANTE", "TempoCarenciaSessaoNova", kDefaultFreshGiveWaySeconds);
  s.freshGiveWaySeconds = grace >= 1 && grace <= 3600 ? int(grace) : kDefaultFreshGiveWaySeconds;
  const long long searches = config.readInteger("MIRANTE", "MaxPesquisas", defaultMaxSearches());
  s.maxSearches = searches >= 1 && searches <= 1000 ? int(searches) : defaultMaxSearches();
  const long long ready = config.readInteger("MIRANTE", "ConexoesProntas", kDefaultReadyConnections);
  // Unlike the others, 0 is accepted here (no connections opened ahead). The result is also capped
  // by maxSessions, e.g. 20 becomes 5 under MaxSessoes=5.
  s.readyConnections = std::min(s.maxSessions, ready >= 0 && ready <= 10000 ? int(ready) : kDefaultReadyConnections);
  return s;
}

int defaultMaxSearches() { return SearchLimits().threads; }

QString configurationPath() { return programDirectoryText() + QStringLiteral("/VexoPostoConfig.ini"); }

}  // namespace vexo::mirante
