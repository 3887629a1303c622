#pragma once
// A page of the web application, as a session shows it: the main page or a
// list page. The server sends a page's links and buttons to the page the
// session shows, and renders that page after every event.
#include <QString>
#include <map>
#include <string>
#include <string_view>

namespace vexo::mirante {

class TUserSession;

// The fields a page's form sent, by name.
using FormFields = std::map<std::string, QString, std::less<>>;

class WebForm {
 public:
  virtual ~WebForm() = default;
  // The page's name in its addresses: /s/<session>/<name>/<control>.
  virtual std::string_view name() const = 0;
  virtual QString title() const = 0;
  // The body of the page.
  virtual QString render(const TUserSession& session) const = 0;
  // A click on one of its links (no fields) or buttons (the form's fields).
  // Unknown controls are ignored.
  virtual void click(std::string_view control, const FormFields& fields, TUserSession& session) = 0;
  // The fields the page shows as typed (none on a page without fields),
  // and the same typed again on a new page: a session that ended carries
  // its period on in the next.
  virtual FormFields typedFields() const { return {}; }
  virtual void retype(const FormFields&) {}

 protected:
  // The address of this page's form, or of one of its links.
  QString address(const TUserSession& session, QStringView control = {}) const;
};

}  // namespace vexo::mirante
