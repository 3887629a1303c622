#pragma once
// A Bematech FI II driver on a fresh emulated printer, with the calls it
// makes into the library, its boxes and its audit-log lines observed.
#include <QFile>

#include "ilha/printer/bematech_fi2_driver.h"
#include "platform/ecf/bemafi32.h"
#include "shared/log/audit_log.h"
#include "shared/testing/recording_prompt.h"

namespace vexo::ilha::testing {

struct Fi2Bench {
  vexo::testing::ScratchProgramDir dir;
  vexo::testing::RecordingPrompt prompt;
  vexo::testing::ManualClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
  QStringList calls;
  LinkedBematechFi2Library library{[this](const QString& function) { calls << function; }};
  BematechFi2Driver driver{library};
  ecf::FaultControl faults = ecf::bemafi::printer().faults();

  Fi2Bench() {
    setCurrentProgram(Program::Ilha);
    driver.Inicializa_Bematech_Fi2();
  }
  ~Fi2Bench() { setCurrentProgram(Program::Retaguarda); }

  // Forgets what was observed while the case was arranged.
  void observeFromHere() {
    calls.clear();
    prompt.boxes.clear();
    QFile::remove(auditLogPath(Program::Ilha));
  }

  // "title: text" of each box shown.
  QStringList boxes() const {
    QStringList out;
    for (const auto& b : prompt.boxes) out << b.title + ": " + b.text;
    return out;
  }

  // The audit-log lines after the file's header, without their stamps.
  QStringList logLines() const {
    QFile file(auditLogPath(Program::Ilha));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& line : lines.mid(7)) out << line.mid(QStringLiteral("15/03/2024 09:00:00 - ").size());
    return out;
  }

  ecf::FiscalMemory memory() const { return ecf::bemafi::printer().memory().value(); }

  // A coupon sold and closed straight through the library (no driver).
  static void sellCouponDirectly() {
    Bematech_FI_AbreCupom("");
    Bematech_FI_VendeItem("1", "Gasolina", "T01", "f", "0010000", 3, "5,799", "$", "0");
    Bematech_FI_FechaCupom("Dinheiro", "D", "$", "0000", "0579", "");
  }
};

}  // namespace vexo::ilha::testing
