#include "shared/util/methods.h"

#include <QMetaMethod>

namespace vexo {
namespace {

// The most derived class's method wins, as the look-up walks from the
// object's own class towards its ancestors; a class that declares the
// operation as a private or protected slot withdraws the one it inherits.
int findMethod(const QObject* form, const QString& name) {
  if (!form || name.isEmpty() || name.size() > 255) return -1;
  const QMetaObject* meta = form->metaObject();
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    QMetaMethod m = meta->method(i);
    const bool callable = m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method;
    if (!callable || m.parameterCount() != 0 || QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) != 0)
      continue;
    return m.access() == QMetaMethod::Public ? i : -1;
  }
  return -1;
}

}  // namespace

void ExecMethod(QObject* form, const QString& name) {
  int index = findMethod(form, name);
  if (index >= 0) form->metaObject()->method(index).invoke(form, Qt::DirectConnection);
}

bool MethodExists(const QObject* form, const QString& name) {
  try {
    return findMethod(form, name) >= 0;
  } catch (...) {
    return false;
  }
}

}  // namespace vexo
