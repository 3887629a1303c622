#pragma once
// Reply handling of the concentrator protocol, apart from any socket: when a
// reply is complete, how its frame is taken off, and how its number fields
// read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vexo::zelt {

// Results every operation answers with (0, 1, 2 or a socket error number).
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kNoConnection = 2;

// Where the reply held in `received` ends, once it is complete:
// - one ACK or NAK byte;
// - a frame from STX up to and including its ETX;
// - without STX, `expectedContent` bytes or more (0: length unknown);
// - `capacity` bytes (nothing more fits).
// Without an end the reader waits for more bytes, up to the time limit.
std::optional<std::size_t> replyEnd(std::string_view received, std::size_t expectedContent, std::size_t capacity);

// Whether a quiet gap after the last byte ends a reply that has no end yet:
// an unframed reply of unknown length, or a frame of a read command that has
// its full length but a final byte other than ETX.
bool quietGapEnds(std::string_view received, std::size_t expectedContent);

struct Decoded {
  int result = kNoConnection;
  std::string content;  // the reply without its frame, up to the first NUL
};

// The reply decoder: nothing is 2; ACK 0, NAK 1, another single byte 2; a
// longer reply is done, its content being the bytes between STX and the
// final byte, or the whole reply when it does not begin with STX.
Decoded decodeReply(std::string_view reply);

// A number field of a reply: leading blanks and a sign allowed, read up to
// the first non-digit; a field wider than `maxWidth` characters gives 0.
std::int64_t parseDigits(std::string_view field, std::size_t maxWidth = 9);

}  // namespace vexo::zelt
