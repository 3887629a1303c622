#include "db/testing/fresh_database.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "db/island_reservations.h"
#include "db/sintegra_indexes.h"
#include "db/station_database.h"
#include "db/summaries.h"
#include "shared/db/transaction.h"

namespace vexo::db::testing {

namespace fs = std::filesystem;

namespace {

fs::path newFolder(const char* stem) {
  static std::atomic<int> counter{0};
  fs::path folder = fs::temp_directory_path() /
                    (std::string(stem) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The server runs as its own user: it must reach the folder and the file.
void shareWithServer(const fs::path& path) {
  fs::permissions(path, fs::is_directory(path)
                            ? fs::perms::all
                            : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  if (::geteuid() != 0) return;
  if (const passwd* firebird = ::getpwnam("firebird")) {
    if (::chown(path.c_str(), firebird->pw_uid, firebird->pw_gid) != 0) {
      // Permissions above already let the server in.
    }
  }
}

ConnectionParams embeddedParams(const fs::path& file) {
  ConnectionParams p;
  p.databasePath = QString::fromStdString(file.string());
  p.user = QStringLiteral("SYSDBA");
  p.embedded = true;
  p.cacheBuffers = 256;  // small test databases: a small cache starts faster
  return p;
}

// The template: built once from the creation script and kept beside the test
// programs, named after the script, so every test process (CTest runs each
// test in a process of its own) copies it instead of building its own.
fs::path buildTemplate() {
  // Bump the tag when the way the template is made changes.
  std::string made = "utf8-unicode-16k:" + stationScript().toStdString() + summariesScript().toStdString() +
                     islandReservationsScript().toStdString() + islandCouponsScript().toStdString() +
                     islandPrintersScript().toStdString() + noteUnitsScript().toStdString();
  for (const StationIndex& index : laterIndexes()) made += createStatement(index).toStdString();
  std::size_t version = std::hash<std::string>{}(made);
  fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
  fs::path file = dir / (".station-template-" + std::to_string(version) + ".fdb");
  if (fs::exists(file)) return file;
  fs::path building = dir / (".station-template-" + std::to_string(::getpid()) + ".building");
  fs::remove(building);
  CreateOptions options;
  options.forcedWrites = false;  // scratch data: no need to wait for the disk
  createStationDatabase(embeddedParams(building), options);
  fs::rename(building, file);  // atomic: a process that built it too just replaces it
  return file;
}

}  // namespace

std::optional<ServerLogin> serverLogin() {
  const char* user = std::getenv("VEXO_FB_USER");
  const char* password = std::getenv("VEXO_FB_PASSWORD");
  if (!user || !*user || !password) return std::nullopt;
  return ServerLogin{QString::fromUtf8(user), QString::fromUtf8(password)};
}

bool serverRequired() {
  const char* required = std::getenv("VEXO_FB_REQUIRED");
  return required && *required && std::string(required) != "0";
}

FreshDatabase::FreshDatabase() {
  static const fs::path source = buildTemplate();
  folder_ = newFolder("vexo-db");
  file_ = folder_ / "VexoPosto.IB";
  fs::copy_file(source, file_);
  shareWithServer(folder_);
  shareWithServer(file_);
}

FreshDatabase::~FreshDatabase() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ConnectionParams FreshDatabase::embedded() const { return embeddedParams(file_); }

std::optional<ConnectionParams> FreshDatabase::server() const {
  auto login = serverLogin();
  if (!login) return std::nullopt;
  ConnectionParams p;
  p.databasePath = QString::fromStdString(file_.string());
  p.user = login->user;
  p.password = login->password;
  return p;
}

void removeSummaries(const Attachment& attachment) { dropSummaries(attachment); }

}  // namespace vexo::db::testing
