#pragma once
// The quick dialer of a telephone channel: with a modem on a serial port
// ([Discador] COM) it sends the modem's start strings and the dial command
// through the project's serial port and, once the number is dialled, hangs
// the modem up so the operator's telephone keeps the line. Without a port
// there is nothing to send: the number is only shown.
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vexo {
class Config;
}

namespace vexo::retaguarda {

// [Discador] as the dialer reads it.
struct DialerSettings {
  // The modem's port: "COMn" or a device path; a number n from 1 is COMn.
  // Empty (the default -1, 0 or blank): no modem.
  QString port{};
  QStringList startStrings{};  // ModemStartString1 to 3 that are not blank
  bool tone = true;            // DiscagemTom: tone (ATDT) or pulse (ATDP)
  QString outsideLine{};       // LinhaExterna, when EnableLinhaExterna
  bool modemMissing = false;   // ModemNaoInstalado

  static DialerSettings read(const Config& config);
  bool hasModem() const { return !port.isEmpty() && !modemMissing; }
};

// The characters of a number a modem dials: digits, "*", "#" and "," (a
// pause). Spaces, brackets and dashes are dropped, and so is anything else,
// so a stored value can never become a modem command of its own.
QString dialDigits(const QString& number);

// The dial command for the number, ending in ";" so that the modem returns
// to command mode once it has dialled ("ATDT0,6233334444;").
QString dialCommand(const DialerSettings& settings, const QString& number);

// One exchange with the modem on its port.
class Dialer {
 public:
  using Report = std::function<void(const QString&)>;
  explicit Dialer(DialerSettings settings, Report report = {});

  // How long the modem may take to answer a start string, and to dial.
  std::chrono::milliseconds commandWait{3000};
  std::chrono::milliseconds dialWait{30000};

  // Opens the port, sends the start strings and the dial command, each
  // awaiting the modem's "OK". Nothing when the number was dialled,
  // otherwise what went wrong, in the operator's words. The port stays open
  // until hangUp (or the dialer's end).
  std::optional<QString> dial(const QString& number);
  // Hangs the modem up ("ATH", awaiting its answer) and closes the port.
  void hangUp();

  ~Dialer();
  Dialer(const Dialer&) = delete;
  Dialer& operator=(const Dialer&) = delete;

 private:
  struct Line;
  std::optional<QString> command(const QString& text, std::chrono::milliseconds wait);

  DialerSettings settings_;
  Report report_;
  std::unique_ptr<Line> line_;
};

}  // namespace vexo::retaguarda
