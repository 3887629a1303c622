/*
 * Builds a page's addresses from its name, plus "/<control>" when a control is given, inside the
 * session's address.
 */
#include "mirante/web_form.h"

#include "mirante/user_session.h"

namespace vexo::mirante {

QString WebForm::address(const TUserSession& session, QStringView control) const {
  QString path = QString::fromLatin1(name());
  if (!control.isEmpty()) path += u'/' + control.toString();
  return session.url(path);
}

}  // namespace vexo::mirante
