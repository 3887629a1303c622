/*
 * Declares the Prompt that windowed programs install. Every box and dialog it opens is modal over
 * the active window, and askUntil polls its condition about once a second.
 */
#pragma once
#include "shared/ui/prompt.h"

namespace vexo::ui {

// Qt message boxes and file dialogs, owned by the active window.
class QtPrompt final : public Prompt {
 public:
  void message(const QString& title, const QString& text, Icon icon) override;
  Answer ask(const QString& title, const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon) override;
  std::optional<Answer> askUntil(const QString& title, const QString& text, Buttons buttons, Answer defaultAnswer,
                                 Icon icon, const std::function<bool()>& settled) override;
  std::optional<QString> openFile(const QString& title, const QString& startDirectory, const QString& filter) override;
  void setBusy(bool busy) override;
};

}  // namespace vexo::ui
