#pragma once
// Fresh station databases for tests of any module.
//
//   vexo::db::testing::FreshDatabase fresh;          // a new copy in a temporary folder
//   auto db = vexo::db::Attachment::connect(fresh.embedded());
//   ...
//   if (auto server = fresh.server()) { ... }        // the same file through the local server
//
// The first FreshDatabase ever made from the current creation script builds
// a template database (a second or so) beside the test programs; every
// FreshDatabase is a copy of that file in a temporary folder of its own,
// which goes when the FreshDatabase goes (close its attachments first).
//
// Tests that need the server (two programs at once, TCP) call
// VEXO_REQUIRE_SERVER(): scripts/test starts the server and exports its
// login in VEXO_FB_USER and VEXO_FB_PASSWORD; run by hand without them, the
// test is skipped with a note (scripts/test sets VEXO_FB_REQUIRED, and
// then a missing server fails the test instead).
#include <filesystem>
#include <optional>

#include "db/testing/gtest_qt.h"
#include "shared/db/connection.h"

namespace vexo::db::testing {

struct ServerLogin {
  QString user;
  QString password;
};

// The local server's login from VEXO_FB_USER / VEXO_FB_PASSWORD.
std::optional<ServerLogin> serverLogin();
// Whether a missing server must fail the test run (VEXO_FB_REQUIRED set).
bool serverRequired();

class FreshDatabase {
 public:
  FreshDatabase();
  ~FreshDatabase();
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;

  const std::filesystem::path& file() const { return file_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The file through the embedded engine, as SYSDBA.
  ConnectionParams embedded() const;
  // The file through the server on 127.0.0.1, when its login is known.
  std::optional<ConnectionParams> server() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
};

// Takes the daily summaries (db/summaries.sql) out of a fresh database, so
// it stands for a station database made before them.
void removeSummaries(const Attachment& attachment);

}  // namespace vexo::db::testing

// Skips the current test when no server login is known, or fails it when
// the run requires the server.
#define VEXO_REQUIRE_SERVER()                                                                        \
  do {                                                                                               \
    if (!::vexo::db::testing::serverLogin()) {                                                       \
      if (::vexo::db::testing::serverRequired()) FAIL() << "VEXO_FB_USER/VEXO_FB_PASSWORD not set";  \
      GTEST_SKIP() << "no Firebird server login (run through scripts/test, or set VEXO_FB_USER and " \
                      "VEXO_FB_PASSWORD)";                                                           \
    }                                                                                                \
  } while (false)
