#pragma once
// What the monitor offers for a pump in each state: the double-click command
// of the main window (and F1 of the pump information window), the caption
// and enabling of the information window's buttons, and the states that
// take a preset.
#include <QString>
#include <optional>

namespace vexo::monitoria {

enum class PumpAction { None, Notice, Authorise, Pause, Open, Resume, Deauthorise };

// The double click on a pump shown as number `shown`: a notice, a question
// whose Yes runs the command, or nothing.
struct PumpCommand {
  PumpAction action = PumpAction::None;
  QString text;  // the notice or the question
};
PumpCommand doubleClickCommand(char state, int shown);

// The question before closing a pump.
QString closePumpQuestion(int pump);

// A preset (money or volume) may be sent in '1', '5' and '9'.
bool presetAllowed(char state);

// The pump information window's F1 and F2 in a state; none: they stay as
// they were.
struct InfoButtons {
  bool commandEnabled = false;
  std::optional<QString> commandCaption;  // none: the caption stays
  bool closeEnabled = false;
};
std::optional<InfoButtons> infoButtons(char state);

}  // namespace vexo::monitoria
