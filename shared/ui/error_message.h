#pragma once
// What a caught error tells the user and what it leaves in the audit log.
//
// In a handler that cannot go on:
//
//   } catch (const std::exception& error) {
//     ui::reportError("Falha ao gravar a venda", error);  // box + "Erro ::"/"Msg  ::" lines
//   }
//
// or, where the box or the log line is the caller's own, take the two texts
// apart: errorText(error).message for the box, .cause for the log.
//
// The box gets a Portuguese sentence that says what happened and what to do:
// a database error by its kind (row in use, connection lost, duplicate key,
// text too long, ...; a db::LinkDown says the program reconnects by itself), a UserError or one of our own database errors by its
// own text, anything else as an unexpected failure. The log keeps the cause:
// the database's own text with its SQL code, or the exception's text.
#include <QString>
#include <stdexcept>

namespace vexo {

// An error whose text is written for the user (Portuguese, saying what to
// do); the box shows it as it stands.
class UserError : public std::runtime_error {
 public:
  explicit UserError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

namespace ui {

struct ErrorText {
  QString message;  // for the user's box
  QString cause;    // for the audit log, on one line
};

ErrorText errorText(const std::exception& error);

// The box title of failures ("Atenção :: Erro").
extern const QString kErrorTitle;

// Writes "Erro :: <what>" and "Msg  :: <cause>" to the audit log, then shows
// the box (title kErrorTitle, error icon). `what` names the failed work.
void reportError(const QString& what, const std::exception& error);

}  // namespace ui
}  // namespace vexo
