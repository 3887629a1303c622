#pragma once
// What a contact channel does, by its kind's action code (TIPOFRM.CODACAO,
// answered by SP_PROC_ACAO): nothing, dial the number, write an e-mail to
// the address, or open the page or document. The customer and the contact
// windows run their channels' actions here.
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace vexo::retaguarda {

enum class ChannelAction { None = 0, Dial = 1, Mail = 2, Open = 3 };

// The caption of the channel's action link; empty for no action.
QString actionCaption(int action);

// The "mailto:" address of an e-mail to the channel's address, its subject
// and body percent-encoded (accents, "&" and "?" stay inside their part).
QUrl mailAddress(const QString& address, const QString& makerAddress);

// What "open" may hand to the desktop: an http, https or mailto address, or
// a local document that exists and is not a program. Anything else is
// refused with the reason (Refusal).
std::optional<QUrl> openableAddress(const QString& value, QString* refusal);

// Runs the action for the channel's value, telling the operator what went
// wrong (no kind, no action, a refused or failed open). NoActionText is the
// window's own text for action 0; the dialer opens over Window.
void runChannelAction(std::optional<int> action, const QString& value, const QString& noActionText,
                      QWidget* window = nullptr);

}  // namespace vexo::retaguarda
