#pragma once
// PollNotices: what the poll tells the user without holding itself. The
// failures of one pass are gathered and weighed when it ends: one notice per
// pump and kind of failure, its text replaced while the failure repeats,
// and taken away once the pump answers a pass without it. The concentrator
// out of reach (pump 0) is one notice for all pumps, taken away once it
// answers the state read again.
//
//   notices.beginPass();
//   notices.failed(2, kLerVenda, "Bomba 02: ZeltLerVenda - ...");
//   notices.answered(3);
//   for (const auto& change : notices.endPass()) ...   // open, replace, clear
#include <QString>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vexo::monitoria {

// What a notice is about, beside the pump: the concentrator operation that
// failed (FunctionCode, kLerEstado for the concentrator as a whole), or one
// of these.
enum NoticeKind : int {
  kSaleFailure = 100,      // a pump's sale could not be done with (a bad reply, the recorder refused it)
  kRecording = 101,        // the recorder could not record a pump's sale yet
  kDatabase = 102,         // the database out of reach (pump 0)
  kPassFailure = 103,      // a pass ended by an unforeseen error (pump 0)
  kUnmappedProduct = 104,  // a pump's sale of a fuel none of its nozzles sells
};

struct NoticeChange {
  int pump = 0;
  int kind = 0;
  QString text;           // the notice's text (the one taken away, when cleared)
  QString detail;         // the cause, for the logs only
  bool replaces = false;  // a new text for a notice already shown
  bool cleared = false;   // taken away: the pump answers again
};

class PollNotices {
 public:
  void beginPass();
  // A step of the pump failed in this pass; the last text of a kind holds.
  void failed(int pump, int kind, const QString& text, const QString& detail = {});
  // The pump (0: the concentrator's state read) answered a step.
  void answered(int pump);
  // The notices opened, replaced (another text) or taken away by the pass.
  std::vector<NoticeChange> endPass();

  // A notice the user closed stays closed while its failure repeats as it
  // was; it comes again with another text, or once the failure ends and
  // comes back.
  bool isOpen(int pump, int kind) const { return open_.count({pump, kind}) != 0; }

 private:
  using Key = std::pair<int, int>;
  std::map<Key, QString> open_;
  std::map<Key, NoticeChange> failures_;  // of the pass under way
  std::set<int> answered_;
};

}  // namespace vexo::monitoria
