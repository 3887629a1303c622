#pragma once
// Test doubles for the prompt and the sleeper: boxes are recorded,
// questions answered from a queue (or with their default), and waits are
// noted instead of slept. With them come the manual clock and the scratch
// program directory, which tests of every program use beside them.
#include <QStringList>
#include <deque>

#include "base/testing/manual_clock.h"
#include "platform/os/testing/scratch_program_dir.h"
#include "shared/ui/prompt.h"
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

class RecordingSleeper final : public Sleeper {
 public:
  RecordingSleeper() { setSleeper(this); }
  ~RecordingSleeper() override { setSleeper(nullptr); }
  void sleep(std::chrono::milliseconds duration) override { waits.push_back(int(duration.count())); }
  std::vector<int> waits;  // in milliseconds
};

}  // namespace vexo::testing
