#pragma once
// The web monitor's message boxes: a box raised while a session's request
// runs (the configuration file's failure box) becomes an alert on that
// session's next page; any other goes to the console.
#include "shared/ui/prompt.h"

namespace vexo::mirante {

class WebPrompt final : public ui::Prompt {
 public:
  void message(const QString& title, const QString& text, ui::Icon icon) override;
  ui::Answer ask(const QString& title, const QString& text, ui::Buttons buttons, ui::Answer defaultAnswer,
                 ui::Icon icon) override;
  std::optional<QString> openFile(const QString&, const QString&, const QString&) override { return {}; }
  void setBusy(bool) override {}
};

// Installs the web prompt for the whole program (once).
void installWebPrompt();

}  // namespace vexo::mirante
