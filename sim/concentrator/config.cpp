/*
 * Turns the simulator's INI file into a SimConfig. Keys absent from the file keep their defaults;
 * keys present must be non-negative decimal integers inside their range. Any bad value throws
 * ConfigError naming the section and key. Fuels come from each section whose name starts with
 * "fuel ", and pumps from "pump 1", "pump 2", … up to the first missing number.
 */
#include "sim/concentrator/config.h"

#include <charconv>
#include <vector>

#include "platform/os/ini_profile.h"

namespace vexo::sim {
namespace {

// Strips spaces and tabs only.
std::string trim(std::string text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  while (!text.empty() && blank(text.front())) text.erase(text.begin());
  return text;
}

std::int64_t number(const std::string& text, const std::string& where) {
  std::int64_t value = 0;
  auto t = trim(text);
  // The whole trimmed text must parse. " 42 " gives 42; "4x" and "+4" throw, and so does "-1",
  // after parsing. A value too large for int64 also throws.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size() || value < 0)
    throw ConfigError(where + ": \"" + text + "\" não é um número inteiro");
  return value;
}

std::int64_t bounded(const vexo::os::IniProfile& ini, const std::string& section, const std::string& key,
                     std::int64_t fallback, std::int64_t low, std::int64_t high) {
  auto text = ini.read(section, key);
  if (!text) return fallback;
  std::string where = "[" + section + "] " + key;
  auto value = number(*text, where);
  if (value < low || value > high)
    throw ConfigError(where + " vai de " + std::to_string(low) + " a " + std::to_string(high));
  return value;
}

std::vector<std::int64_t> numberList(const std::string& text, const std::string& where) {
  std::vector<std::int64_t> values;
  std::size_t start = 0;
  // Using <= lets the empty item after a trailing comma be read, so "1," or "1,,2" throws, as does
  // an empty text.
  while (start <= text.size()) {
    auto comma = text.find(',', start);
    auto item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    values.push_back(number(item, where));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return values;
}

std::vector<Nozzle> readPump(const vexo::os::IniProfile& ini, const std::string& section) {
  auto products = ini.read(section, "nozzles");
  if (!products) throw ConfigError("[" + section + "] precisa de nozzles (o combustível de cada bico)");
  std::vector<Nozzle> nozzles;
  for (auto product : numberList(*products, "[" + section + "] nozzles")) {
    if (product < 1 || product > 64) throw ConfigError("[" + section + "] nozzles: os combustíveis vão de 1 a 64");
    nozzles.push_back({static_cast<int>(product)});
  }
  // Counted after every product is parsed, so a bad fuel number is reported before too many
  // nozzles.
  if (nozzles.size() > 4) throw ConfigError("[" + section + "] tem mais de 4 bicos");
  // Member pointers let one loop fill either total.
  for (auto [key, total] :
       {std::pair{"volume_totals", &Nozzle::volumeTotal}, std::pair{"money_totals", &Nozzle::moneyTotal}}) {
    auto text = ini.read(section, key);
    if (!text) continue;
    auto values = numberList(*text, "[" + section + "] " + key);
    if (values.size() != nozzles.size())
      throw ConfigError("[" + section + "] " + key + " precisa de um valor por bico");
    for (std::size_t i = 0; i < values.size(); ++i) nozzles[i].*total = values[i];
  }
  return nozzles;
}

}  // namespace

SimConfig loadSimConfig(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) throw ConfigError(file.string() + " não existe");
  vexo::os::IniProfile ini(file);
  SimConfig config;
  const std::string main = "concentrator";
  config.address = ini.readString(main, "address", config.address);
  config.port = static_cast<std::uint16_t>(bounded(ini, main, "port", config.port, 1, 65535));
  // The fallback 2 is fixed here rather than taken from config.traffic.
  config.traffic.customersPerMinute = static_cast<double>(bounded(ini, main, "customers_per_minute", 2, 0, 600));
  config.traffic.flowMlPerSecond = bounded(ini, main, "flow_ml_per_second", config.traffic.flowMlPerSecond, 1, 10000);
  config.traffic.patience = std::chrono::seconds(bounded(ini, main, "patience_seconds", 60, 1, 3600));

  ForecourtSetup setup;
  for (const auto& section : ini.sections()) {
    if (section.rfind("fuel ", 0) != 0) continue;
    Fuel fuel;
    // "fuel 3" gives product 3; "fuel x" throws.
    fuel.product = static_cast<int>(number(section.substr(5), "[" + section + "]"));
    if (fuel.product < 1 || fuel.product > 64) throw ConfigError("[" + section + "]: os combustíveis vão de 1 a 64");
    fuel.name = ini.readString(section, "name", "Combustivel " + std::to_string(fuel.product));
    fuel.price[0] = static_cast<int>(bounded(ini, section, "price1", 0, 0, 9999));
    // Price level 2 defaults to level 1.
    fuel.price[1] = static_cast<int>(bounded(ini, section, "price2", fuel.price[0], 0, 9999));
    setup.fuels.push_back(fuel);
  }
  // Stops at the first gap, so "pump 3" is never read without "pump 2". A 100th section throws.
  for (int n = 1; ini.sectionExists("pump " + std::to_string(n)); ++n) {
    if (n > 99) throw ConfigError("no máximo 99 bombas");
    setup.pumps.push_back(readPump(ini, "pump " + std::to_string(n)));
  }
  // Without pumps or fuels of its own the file keeps the demo's.
  if (setup.pumps.empty()) setup.pumps = demoForecourt().pumps;
  if (setup.fuels.empty()) setup.fuels = demoForecourt().fuels;
  config.forecourt = std::move(setup);
  return config;
}

}  // namespace vexo::sim
