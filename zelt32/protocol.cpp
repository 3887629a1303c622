/*
 * Reads concentrator replies as plain bytes. replyEnd decides when the bytes received so far form
 * a whole reply, and quietGapEnds decides when silence may end one. decodeReply turns a reply into
 * a result and its unframed content, and parseDigits reads its number fields.
 */
#include "zelt32/protocol.h"

#include "zelt32/wire.h"

namespace vexo::zelt {

std::optional<std::size_t> replyEnd(std::string_view received, std::size_t expectedContent, std::size_t capacity) {
  if (received.empty()) return std::nullopt;
  const char first = received.front();
  if (first == wire::kAck || first == wire::kNak) return 1;
  if (first == wire::kStx) {
    // For example, STX "B001111" ETX has its ETX at index 8, so the reply ends at 9. Bytes after
    // it are not part of this reply.
    if (auto etx = received.find(wire::kEtx, 1); etx != std::string_view::npos) return etx + 1;
  } else if (expectedContent > 0 && received.size() >= expectedContent) {
    // All bytes received count as the reply here, even past expectedContent.
    return received.size();
  }
  if (received.size() >= capacity) return received.size();
  return std::nullopt;
}

bool quietGapEnds(std::string_view received, std::size_t expectedContent) {
  if (received.empty()) return false;
  // A frame of expected length is STX, the content and one final byte: 26 content bytes make 28.
  if (received.front() == wire::kStx) return expectedContent > 0 && received.size() >= expectedContent + 2;
  return expectedContent == 0;
}

Decoded decodeReply(std::string_view reply) {
  if (reply.empty()) return {kNoConnection, {}};
  if (reply.size() == 1) {
    if (reply.front() == wire::kAck) return {kDone, {}};
    if (reply.front() == wire::kNak) return {kRefused, {}};
    return {kNoConnection, {}};
  }
  // Here the reply has at least two bytes, so both the first and the final byte can be dropped.
  std::string_view content = reply.front() == wire::kStx ? reply.substr(1, reply.size() - 2) : reply;
  content = content.substr(0, content.find('\0'));
  return {kDone, std::string(content)};
}

// Example: " -12a" gives -12 and "abc" gives 0. The width check counts the blanks too.
std::int64_t parseDigits(std::string_view field, std::size_t maxWidth) {
  if (field.size() > maxWidth) return 0;
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  std::int64_t value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

}  // namespace vexo::zelt
