/*
 * Keeps one browser session's state: its id, the main form, the page currently shown and pending
 * alerts. start must run before activeForm, which falls back to the main form when no page is
 * shown. Serving is a scope guard that holds the session's mutex and makes the session the
 * thread's current one, restoring the previous one on exit so servings can nest.
 */
#include "mirante/user_session.h"

#include <stdexcept>

#include "mirante/main_page.h"

namespace vexo::mirante {
namespace {
thread_local TUserSession* serving = nullptr;
}

TUserSession::TUserSession(std::string id) : id_(std::move(id)) {}

// The pages go before the data module whose connection they used.
TUserSession::~TUserSession() {
  page_.reset();
  formMain_.reset();
}

// With id "ab" and path "x" this gives "/s/ab/x".
QString TUserSession::url(QStringView path) const {
  return QStringLiteral("/s/") + QString::fromStdString(id_) + u'/' + path.toString();
}

void TUserSession::start() {
  formMain_ = std::make_unique<TformMain>();
  formMain_->IWAppFormCreate(*this);
}

WebForm& TUserSession::activeForm() {
  if (page_) return *page_;
  return *formMain_;
}

void TUserSession::show(std::shared_ptr<WebForm> page) { page_ = std::move(page); }

// Without a shown page the result is default-built, holding no page name and no fields.
TUserSession::Resume TUserSession::resume() const {
  if (!page_) return {};
  return {std::string(page_->name()), page_->typedFields()};
}

void TUserSession::carryOn(const Resume& resume, const FormFields& typed) {
  // The page is rebuilt by name from the main form; nothing is shown if it has no such page or
  // start never ran.
  std::shared_ptr<WebForm> page = formMain_ ? formMain_->listPage(resume.page) : nullptr;
  if (!page) return;
  page->retype(resume.fields);
  // The fields typed now are applied after the saved ones.
  page->retype(typed);
  show(std::move(page));
}

void TUserSession::beginSearch() {
  searching_ = true;
  searched_ = true;
}

void TUserSession::closePage() { page_.reset(); }

// Swapping leaves alerts_ empty, so each alert is handed out once.
QStringList TUserSession::takeAlerts() {
  QStringList taken;
  taken.swap(alerts_);
  return taken;
}

TUserSession& TUserSession::current() {
  if (!serving) throw std::logic_error("no browser session is being served on this thread");
  return *serving;
}

TUserSession* TUserSession::currentOrNull() { return serving; }

// The mutex stays locked for the guard's lifetime, so only one thread at a time serves this
// session.
TUserSession::Serving::Serving(TUserSession& session) : lock_(session.mutex_), previous_(serving) {
  serving = &session;
}

TUserSession::Serving::~Serving() { serving = previous_; }

}  // namespace vexo::mirante
