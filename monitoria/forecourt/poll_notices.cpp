/*
 * Weighs one poll pass's failures and answers against the notices still open. beginPass empties
 * the pass's record, failed and answered fill it, and endPass turns it into changes. Only open_
 * lasts from pass to pass, and the changes are emitted against it.
 */
#include "monitoria/forecourt/poll_notices.h"

namespace vexo::monitoria {

void PollNotices::beginPass() {
  failures_.clear();
  answered_.clear();
}

void PollNotices::failed(int pump, int kind, const QString& text, const QString& detail) {
  failures_[{pump, kind}] = NoticeChange{pump, kind, text, detail};
}

void PollNotices::answered(int pump) { answered_.insert(pump); }

std::vector<NoticeChange> PollNotices::endPass() {
  std::vector<NoticeChange> changes;
  for (auto it = open_.begin(); it != open_.end();) {
    // A notice goes only when its pump answered and this pass brought no failure of the same kind.
    // For example, if pump 2 answered but failed kind 16 again, that notice stays while its other
    // notices clear.
    const bool answeredWithout = answered_.count(it->first.first) && !failures_.count(it->first);
    if (!answeredWithout) {
      ++it;
      continue;
    }
    changes.push_back(NoticeChange{it->first.first, it->first.second, it->second, {}, false, true});
    it = open_.erase(it);
  }
  for (const auto& [key, failure] : failures_) {
    auto [shown, opened] = open_.try_emplace(key);
    if (shown->second == failure.text) continue;  // the same failure again: the notice stands as it is
    shown->second = failure.text;
    changes.push_back(failure);
    // opened is true for a key that was not open before, so that change opens a notice; otherwise
    // it gives a new text to one already shown.
    changes.back().replaces = !opened;
  }
  failures_.clear();
  answered_.clear();
  return changes;
}

}  // namespace vexo::monitoria
