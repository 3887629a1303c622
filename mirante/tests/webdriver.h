#pragma once
// A headless Chromium driven through chromedriver's WebDriver protocol on a
// local socket: enough to open pages, click, type, read texts and alerts.
// The browser starts with a new empty profile and no background network
// traffic, and is stopped (with chromedriver) when the driver goes.
#include <sys/types.h>

#include <QJsonObject>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

namespace httplib {
class Client;
}

namespace vexo::mirante::testing {

class WebDriver {
 public:
  // Why the browser cannot run here (not installed), or nothing.
  static std::optional<QString> unavailable();

  // Starts chromedriver and a browser session; throws std::runtime_error.
  WebDriver();
  ~WebDriver();
  WebDriver(const WebDriver&) = delete;
  WebDriver& operator=(const WebDriver&) = delete;

  void navigate(const QString& url);
  QString url();
  QString title();
  // The element matching a CSS selector, waiting a few seconds for it.
  QString find(const QString& css);
  void click(const QString& element);
  void clear(const QString& element);
  void type(const QString& element, const QString& text);
  QString text(const QString& element);
  // The text of the open alert, waiting a few seconds for one; nothing when
  // none opened.
  std::optional<QString> waitForAlert();
  void acceptAlert();
  // The page as the browser shows it, as PNG, into `file`.
  void screenshot(const std::filesystem::path& file);
  // chromedriver's log, for failure messages.
  QString log() const;

 private:
  QJsonObject command(const char* method, const QString& path, const QJsonObject& body = {});
  QJsonObject sessionCommand(const char* method, const QString& path, const QJsonObject& body = {});

  std::filesystem::path folder_;  // profile and log
  pid_t driver_ = -1;
  pid_t browser_ = -1;
  std::unique_ptr<httplib::Client> client_;
  QString session_;
};

}  // namespace vexo::mirante::testing
