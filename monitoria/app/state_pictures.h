#pragma once
// The pictures of the pump states, drawn here rather than loaded: each state
// has a colour of its own and a white sign on it, so the forecourt reads at
// a glance and the pictures stay sharp at any size.
#include <QColor>
#include <QPixmap>
#include <QString>
#include <optional>

namespace vexo::monitoria {

enum class StatePicture { ForaDoAr, NaoAutorizada, Abastecendo, FimDeVenda, BicoFora, Fechada, Pausa, Autorizada };

// The picture a state character shows; none for a character whose picture
// stays as it was ('4' and any non-state character).
std::optional<StatePicture> pictureForState(char state);

// The colour of the picture, also used behind the state's text.
QColor pictureColour(StatePicture picture);

// The picture in a square of `size` pixels (device-independent).
QPixmap drawStatePicture(StatePicture picture, int size);

}  // namespace vexo::monitoria
