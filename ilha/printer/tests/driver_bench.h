#pragma once
// What every driver's tests observe: a scratch program directory with a
// fresh emulated printer, the boxes shown, the audit-log lines written, the
// waits taken, and a fixed date.
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include "ilha/island_profile.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vexo::ilha::testing {

struct DriverBench {
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::RecordingSleeper sleeper;
  vexo::testing::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  QStringList calls;  // into the printer library

  const ProgramProfile& before = currentProgram();

  DriverBench() { setCurrentProgram(ilha::program()); }
  ~DriverBench() { setCurrentProgram(before); }

  // Forgets what was observed while the case was arranged.
  void observeFromHere() {
    calls.clear();
    prompt.boxes.clear();
    sleeper.waits.clear();
    QFile::remove(auditLogPath(ilha::program()));
  }

  // "title: text" of each box shown.
  QStringList boxes() const {
    QStringList out;
    for (const auto& b : prompt.boxes) out << b.title + ": " + b.text;
    return out;
  }

  // The audit-log lines after the file's header, without their stamps.
  QStringList logLines() const {
    QFile file(auditLogPath(ilha::program()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& line : lines.mid(7)) out << line.mid(QStringLiteral("15/03/2024 09:00:00 - ").size());
    return out;
  }

  // The printout so far.
  QString printout() const { return dir.read("ECF/bobina.txt"); }
  // The printout without the lines that name the printer's model (each
  // library names its own).
  std::string printoutOfAnyModel() const {
    QStringList lines = printout().split(u'\n');
    lines.removeIf([](const QString& line) { return line.endsWith("(emulada)"); });
    return lines.join(u'\n').toStdString();
  }
};

// One routine run on a fresh bench: what is arranged first, what the driver
// then calls, shows, logs and waits, and whether it answers true.
template <class Bench>
struct RoutineCase {
  using Driver = decltype(Bench::driver);
  const char* name;
  std::function<void(Bench&)> arrange;
  std::function<bool(Driver&)> act;
  bool result;
  QStringList calls, boxes, logs;
  std::vector<int> waits = {};
};

template <class Bench>
void run(const std::vector<RoutineCase<Bench>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench bench;
    if (c.arrange) c.arrange(bench);
    bench.observeFromHere();
    EXPECT_EQ(c.act(bench.driver), c.result);
    EXPECT_EQ(bench.calls, c.calls);
    EXPECT_EQ(bench.boxes(), c.boxes);
    EXPECT_EQ(bench.logLines(), c.logs);
    EXPECT_EQ(bench.sleeper.waits, c.waits);
  }
}

// A command as the tests write it: ESC shown as "<ESC>".
inline QString visible(QString command) { return command.replace(QChar(0x1b), "<ESC>"); }

}  // namespace vexo::ilha::testing
