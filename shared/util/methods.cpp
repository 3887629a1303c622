#include "shared/util/methods.h"

#include <QMetaMethod>

namespace vexo {
namespace {

// The most derived class's method wins, as the look-up walks from the
// object's own class towards its ancestors.
int findMethod(const QObject* form, const QString& name) {
  if (!form || name.isEmpty() || name.size() > 255) return -1;
  const QMetaObject* meta = form->metaObject();
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    QMetaMethod m = meta->method(i);
    bool published = m.access() == QMetaMethod::Public &&
                     (m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method);
    if (published && m.parameterCount() == 0 &&
        QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
      return i;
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
