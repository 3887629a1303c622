#pragma once
// Test doubles for the prompt, the clock and the sleeper: boxes are
// recorded, questions answered from a queue (or with their default), the
// date is set, and waits are noted instead of slept.
#include <QStringList>
#include <deque>
#include <filesystem>

#include "shared/ui/prompt.h"
#include "shared/util/clock.h"
#include "shared/util/sleeper.h"

namespace vexo::testing {

struct RecordedBox {
  QString title;
  QString text;
  ui::Icon icon;
  bool question;
};

class RecordingPrompt final : public ui::Prompt {
 public:
  RecordingPrompt() { ui::setPrompt(this); }
  ~RecordingPrompt() override { ui::setPrompt(nullptr); }

  std::vector<RecordedBox> boxes;
  std::deque<ui::Answer> answers;            // next answers; empty: the default
  std::deque<std::optional<QString>> files;  // next picked files; empty: cancelled
  int busyDepth = 0;

  void message(const QString& title, const QString& text, ui::Icon icon) override {
    boxes.push_back({title, text, icon, false});
  }
  ui::Answer ask(const QString& title, const QString& text, ui::Buttons, ui::Answer defaultAnswer,
                 ui::Icon icon) override {
    boxes.push_back({title, text, icon, true});
    if (answers.empty()) return defaultAnswer;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override {
    if (files.empty() || !files.front()) {
      if (!files.empty()) files.pop_front();
      return std::nullopt;
    }
    QString picked = *files.front();
    files.pop_front();
    return picked;
  }
  void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }

  QStringList texts() const {
    QStringList out;
    for (const auto& b : boxes) out << b.text;
    return out;
  }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(QDateTime start) : moment(std::move(start)) { setClock(this); }
  ~ManualClock() override { setClock(nullptr); }
  QDateTime now() const override { return moment; }
  QDateTime moment;
};

class RecordingSleeper final : public Sleeper {
 public:
  RecordingSleeper() { setSleeper(this); }
  ~RecordingSleeper() override { setSleeper(nullptr); }
  void sleep(std::chrono::milliseconds duration) override { waits.push_back(int(duration.count())); }
  std::vector<int> waits;  // in milliseconds
};

// A scratch program directory (VEXO_PROGRAM_DIR) for one test.
class ScratchProgramDir {
 public:
  ScratchProgramDir();
  ~ScratchProgramDir();
  const std::filesystem::path& path() const { return path_; }
  QString text() const { return QString::fromStdString(path_.string()); }
  QString read(const QString& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vexo::testing
