#pragma once
// Faults of the emulated printer, set by hand or by tests in a small
// control file beside its fiscal memory ("falhas.ini"):
//
//   [Falhas]
//   Desligada=1                  the printer is off: nothing answers
//   Papel=pouco | fim            paper running low (reported only) or out
//                                (every printing command is refused)
//   Recusar=VendeItem,FechaCupom:nak,RetornoImpressora:0
//                                the next call of each named library
//                                function is refused, once: plainly
//                                ("command not executed"), with ":nak"
//                                (the printer did not understand it),
//                                with ":<code>" (the library's result code),
//                                or, for a library that answers with a
//                                text, with ":vazia" (no reply at all) or
//                                ":truncada" (a reply cut short)
//   Gaveta=presa                 the drawer stays open
//   LeiturasGavetaAberta=1       state reads an opened drawer shows open
//                                before it is shut (default 1)
//
//   [Impressora]
//   NumeroSerie=...              serial number of a printer not yet used
#include <QString>
#include <optional>

namespace vexo::ecf {

enum class Paper { Normal, Low, Out };

struct InjectedRefusal {
  enum class Kind { NotExecuted, Nak, ResultCode, EmptyReply, CutReply } kind = Kind::NotExecuted;
  int resultCode = 0;
};

class FaultControl {
 public:
  explicit FaultControl(QString path);
  const QString& path() const { return path_; }

  bool printerOff() const;
  Paper paper() const;
  bool drawerStuck() const;
  int drawerOpenReads() const;
  QString serialNumber() const;

  // The refusal set for the next call of `function`, taken out of the file.
  std::optional<InjectedRefusal> takeRefusal(const QString& function);

  // Setting faults (tests, the demo): one value of [Falhas] (empty clears it).
  void set(const QString& key, const QString& value);
  void clear();

 private:
  QString read(const QString& key) const;
  QString path_;
};

}  // namespace vexo::ecf
