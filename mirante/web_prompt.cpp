/*
 * Turns the program's message boxes into web alerts: while a request holds a session, the text
 * joins that session's alerts; otherwise the title and text go to the console. A question shows
 * its text the same way and returns its default answer without waiting.
 */
#include "mirante/web_prompt.h"

#include "mirante/settings.h"
#include "mirante/user_session.h"

namespace vexo::mirante {

void WebPrompt::message(const QString& title, const QString& text, ui::Icon) {
  if (TUserSession* session = TUserSession::currentOrNull()) session->alert(text);
  else consoleLog(title + QStringLiteral(": ") + text);
}

ui::Answer WebPrompt::ask(const QString& title, const QString& text, ui::Buttons, ui::Answer defaultAnswer,
                          ui::Icon icon) {
  message(title, text, icon);
  return defaultAnswer;
}

void installWebPrompt() {
  // A function-local static lives until the program ends, so the pointer handed to setPrompt stays
  // valid.
  static WebPrompt prompt;
  ui::setPrompt(&prompt);
}

}  // namespace vexo::mirante
