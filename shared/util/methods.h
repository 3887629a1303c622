#pragma once
// Calling a window's operation by name. A window publishes its parameterless
// operations as public slots (or Q_INVOKABLE methods); the main window's
// buttons look them up by name, ignoring case, base classes included. A
// class that redeclares an inherited operation as a private or protected
// slot withdraws it (a window without the delete command of its base).
#include <QObject>
#include <QString>

namespace vexo {

// Calls the published method Name of Form, if it has one; otherwise does
// nothing. Whatever the method throws passes on.
void ExecMethod(QObject* form, const QString& name);
// True when Form has such a method; any failure of the look-up gives false.
bool MethodExists(const QObject* form, const QString& name);

}  // namespace vexo
