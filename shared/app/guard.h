#pragma once
// The guard at the edge of a slot or event handler that can fail. Qt's event
// dispatch cannot pass an exception on, so none may leave a handler: the
// guard stops it there, writes the failed work and its cause to the audit
// log ("Erro :: <what>", "Msg  :: <cause>") and shows the Portuguese box of
// ui::errorText, which says what happened and what to do. The window goes on
// as it was.
//
// Around a handler's body, where it is called (an event filter, a key
// handler, a call from another window):
//
//   if (event->type() == QEvent::FocusOut && watched == cfopBox())
//     app::guarded("Falha ao ler a natureza da operação", [this] { cfopLeft(); });
//
// or as the slot itself, when connecting:
//
//   connect(button, &QPushButton::clicked, this, app::guard("Falha ao abrir a nota", [this] { open(); }));
//
// Errors a handler can foresee (a text too long for the field, nothing to
// pick) it tells the user itself, without throwing.
#include <QString>
#include <exception>
#include <type_traits>
#include <utility>

namespace vexo::app {

// Logs the failed work with its cause and shows the box (null `error`: an
// exception that is no std::exception). A failure while the box of another
// is open is only logged: a nested event loop does not stack boxes. Never
// throws.
void reportHandlerError(const QString& what, const std::exception* error) noexcept;

// Runs `work`; true when it ended without an exception, else the failure is
// reported as above.
template <typename Work>
bool guarded(const QString& what, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& error) {
    reportHandlerError(what, &error);
  } catch (...) {
    reportHandlerError(what, nullptr);
  }
  return false;
}

// A slot that runs `work` guarded: with the signal's arguments when it takes
// them, else without.
template <typename Work>
auto guard(QString what, Work work) {
  return [what = std::move(what), work = std::move(work)](auto&&... args) mutable {
    guarded(what, [&] {
      if constexpr (std::is_invocable_v<Work&, decltype(args)...>) work(std::forward<decltype(args)>(args)...);
      else work();
    });
  };
}

}  // namespace vexo::app
