/*
 * Maps a pump's state character to what the monitor offers: the double-click command with its
 * notice or question, whether a preset may be sent, and how the information window's F1 and F2 are
 * set. Each function is a plain switch over the state.
 */
#include "monitoria/app/pump_actions.h"

namespace vexo::monitoria {

PumpCommand doubleClickCommand(char state, int shown) {
  // The shown number is zero-padded to two digits, so pump 3 reads "Bomba 03".
  const QString nn = QString("%1").arg(shown, 2, 10, QChar('0'));
  switch (state) {
    case '0':
    case '7':
      return {PumpAction::Notice,
              "Estado do Bico DESCONHECIDO ou Bomba FORA DO AR...\nVerifique suas configurações, e tente novamente."};
    case '1':
    case '5':
      return {PumpAction::Authorise, "Deseja AUTORIZAR Abastecimento na Bomba " + nn + "?"};
    case '2':
      return {PumpAction::Pause, "Deseja PAUSAR Abastecimento na Bomba " + nn + "?"};
    case '6':
      return {PumpAction::Open, "BOMBA FECHADA, tem certeza que deseja ABRIR a Bomba " + nn + "?"};
    case '8':
      return {PumpAction::Resume, "Deseja LIBERAR Abastecimento na Bomba " + nn + "?"};
    case '9':
      return {PumpAction::Deauthorise, "Deseja DESAUTORIZAR Abastecimento na Bomba " + nn + "?"};
  }
  // States '3', '4' and any other character give PumpAction::None with empty text.
  return {};
}

// Unpadded here: pump 3 reads "Bomba 3".
QString closePumpQuestion(int pump) { return "Tem certeza que deseja FECHAR a Bomba " + QString::number(pump) + "?"; }

bool presetAllowed(char state) { return state == '1' || state == '5' || state == '9'; }

std::optional<InfoButtons> infoButtons(char state) {
  switch (state) {
    case '1':
    case '5':
    case '8':
      return InfoButtons{true, QStringLiteral("F1 - Liberar"), true};
    case '2':
      return InfoButtons{true, QStringLiteral("F1 - Pausar"), true};
    case '6':
      // '6' enables F1 to open the pump but keeps F2 disabled.
      return InfoButtons{true, QStringLiteral("F1 - Abrir"), false};
    case '9':
      return InfoButtons{true, QStringLiteral("F1 - Desautorizar"), true};
    case '0':
    case '3':
    case '7':
      return InfoButtons{false, std::nullopt, false};
  }
  return std::nullopt;  // '4' and anything that is not a digit
}

}  // namespace vexo::monitoria
