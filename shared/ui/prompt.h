#pragma once
// Message boxes, questions, file pickers and the busy cursor go through this
// interface, so logic runs without windows and tests answer the boxes.
// Window programs install the Qt prompt at start-up; until then a console
// prompt writes to standard error and takes each question's default.
#include <QString>
#include <functional>
#include <optional>

namespace vexo::ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };

class Prompt {
 public:
  virtual ~Prompt() = default;
  virtual void message(const QString& title, const QString& text, Icon icon) = 0;
  virtual Answer ask(const QString& title, const QString& text, Buttons buttons, Answer defaultAnswer, Icon icon) = 0;
  // A box that also closes by itself once `settled` holds (what it warns of
  // is over), asked about every second while the box is shown; nothing is
  // answered then. Prompts without a window loop show it as message() or
  // ask() do.
  virtual std::optional<Answer> askUntil(const QString& title, const QString& text, Buttons buttons,
                                         Answer defaultAnswer, Icon icon, const std::function<bool()>& settled);
  // A file-open dialog; nothing when the user cancels.
  virtual std::optional<QString> openFile(const QString& title, const QString& startDirectory,
                                          const QString& filter) = 0;
  virtual void setBusy(bool busy) = 0;
};

Prompt& prompt();
// Installs the program's prompt (not owned); nullptr restores the console one.
void setPrompt(Prompt* prompt);

// Shows the hourglass while alive, and restores the cursor however the
// scope is left.
class BusyCursor {
 public:
  BusyCursor() { prompt().setBusy(true); }
  ~BusyCursor() { prompt().setBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace vexo::ui
