/*
 * Holds the process-wide Prompt. prompt() returns the installed one or, while none is installed, a
 * console prompt that prints title and text to standard error and answers each question with its
 * default. The base askUntil is also here.
 */
#include "shared/ui/prompt.h"

#include <cstdio>

namespace vexo::ui {
namespace {

class ConsolePrompt final : public Prompt {
 public:
  void message(const QString& title, const QString& text, Icon) override {
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
  }
  Answer ask(const QString& title, const QString& text, Buttons, Answer defaultAnswer, Icon icon) override {
    message(title, text, icon);
    return defaultAnswer;
  }
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
  void setBusy(bool) override {}
};

ConsolePrompt console;
Prompt* installed = nullptr;

}  // namespace

std::optional<Answer> Prompt::askUntil(const QString& title, const QString& text, Buttons buttons, Answer defaultAnswer,
                                       Icon icon, const std::function<bool()>&) {
  // With no window loop nothing polls `settled`. A box with more than Ok is asked plainly, and an
  // Ok box is shown and answered Ok.
  if (buttons != Buttons::Ok) return ask(title, text, buttons, defaultAnswer, icon);
  message(title, text, icon);
  return Answer::Ok;
}

Prompt& prompt() { return installed ? *installed : console; }
void setPrompt(Prompt* p) { installed = p; }

}  // namespace vexo::ui
