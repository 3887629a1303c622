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
// text too long, ...; a db::LinkDown says the program reconnects by itself),
// a file error by what stands in the way, a UserError or one of our own
// database errors by its own text, anything else as an unexpected failure.
// The log keeps the cause:
// the database's own text with its SQL code, or the exception's text.
#include <QFileDevice>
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

// A file that could not be read or written. Its text for the box names the
// file and says in Portuguese what stands in the way (a folder that does
// not exist, no permission, a full disk, ...); Qt's own text ("Permission
// denied") goes only to the audit log.
//
//   QSaveFile file(path);
//   if (!file.open(QIODevice::WriteOnly)) throw FileError(FileError::Write, file);
class FileError : public std::runtime_error {
 public:
  enum Action { Read, Write };
  FileError(Action action, const QFileDevice& file);
  const QString& text() const { return text_; }    // for the box
  const QString& cause() const { return cause_; }  // for the log

 private:
  QString text_, cause_;
};

// The settings or layout file of a program that could not be written
// (os::IniError) says so in Portuguese as well; a lock held by another
// program (os::IniLockTimeout) by its own text.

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

// The same for a failure that a lower layer described in its own words (a
// print spool's answer): the box gets Message, the log gets Cause.
void reportFailure(const QString& what, const QString& message, const QString& cause);

}  // namespace ui
}  // namespace vexo
