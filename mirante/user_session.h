#pragma once
// TUserSession: one browser session. It owns the session's data module
// (and with it the database connection), its main page and the list page
// the user opened, and the alerts waiting for the next page.
//
// The session's lock serialises its requests: while a request holds it, the
// session is the calling thread's current session (DataModule1()).
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "mirante/datamodule_unit.h"
#include "mirante/web_form.h"

namespace vexo::mirante {

class TformMain;

class TUserSession {
 public:
  explicit TUserSession(std::string id);
  ~TUserSession();
  TUserSession(const TUserSession&) = delete;
  TUserSession& operator=(const TUserSession&) = delete;

  const std::string& id() const { return id_; }
  // The address of a path inside the session: "/s/<id>/<path>".
  QString url(QStringView path = {}) const;

  TDataModule1& dataModule() { return dataModule_; }

  // Creates the main page, which connects the session (once per session).
  void start();
  TformMain& formMain() { return *formMain_; }
  // The page the session shows: the list page opened last, else the main page.
  WebForm& activeForm();
  // The same, shared with a search under way.
  std::shared_ptr<WebForm> activePage() const { return page_; }
  // A list page opened from the main page (a new one on every click).
  void show(std::shared_ptr<WebForm> page);
  // Frees the list page; the main page shows again.
  void closePage();

  // One search at a time (under the session's lock). A session that
  // searched once keeps its place longer.
  bool searching() const { return searching_; }
  void beginSearch();
  void endSearch() { searching_ = false; }
  bool hasSearched() const { return searched_; }

  // Alerts for the next page shown (errors, refused input).
  void alert(const QString& text) { alerts_ << text; }
  QStringList takeAlerts();
  const QStringList& alerts() const { return alerts_; }

  // What the session shows, enough to show it again in another session: the
  // list page's name (empty for the main page) and its typed fields.
  struct Resume {
    std::string page;
    FormFields fields;
  };
  Resume resume() const;
  // Shows in this started session what another one showed, with `typed`
  // (the fields its last click sent) over the fields it had.
  void carryOn(const Resume& resume, const FormFields& typed = {});

  // The session whose request runs on this thread; std::logic_error when none.
  static TUserSession& current();
  static TUserSession* currentOrNull();

  // Holds the session for one request: waits for the session's earlier
  // requests and makes it the thread's current session.
  class Serving {
   public:
    explicit Serving(TUserSession& session);
    ~Serving();
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

   private:
    std::lock_guard<std::mutex> lock_;
    TUserSession* previous_;
  };

 private:
  std::string id_;
  std::mutex mutex_;
  TDataModule1 dataModule_;
  std::unique_ptr<TformMain> formMain_;
  std::shared_ptr<WebForm> page_;
  QStringList alerts_;
  bool searching_ = false;
  std::atomic<bool> searched_{false};  // the registry reads it under its own lock
};

}  // namespace vexo::mirante
