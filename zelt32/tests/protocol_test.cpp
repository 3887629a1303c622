#include "zelt32/protocol.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "zelt32/socket_errors.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

const std::string ACK(1, wire::kAck), NAK(1, wire::kNak), STX(1, wire::kStx), ETX(1, wire::kEtx);

TEST(DecodeReply, EveryReplyForm) {
  struct Case {
    std::string reply;
    int result;
    std::string content;
  } cases[] = {
      {"", 2, ""},
      {ACK, 0, ""},
      {NAK, 1, ""},
      {"x", 2, ""},
      {STX + "B0012" + ETX, 0, "B0012"},
      {STX + "B0012" + "#", 0, "B0012"},  // the final byte is not looked at
      {STX + ETX, 0, ""},
      {"A01" + std::string(24, '0'), 0, "A01" + std::string(24, '0')},  // no STX: taken whole
      {ACK + ACK, 0, ACK + ACK},
      {STX + std::string("AB\0CD", 5) + ETX, 0, "AB"},  // the content ends at a NUL
  };
  for (const auto& c : cases) {
    auto decoded = decodeReply(c.reply);
    EXPECT_EQ(decoded.result, c.result) << wire::printable(c.reply);
    EXPECT_EQ(decoded.content, c.content) << wire::printable(c.reply);
  }
}

TEST(ReplyEnd, CompleteOnlyWhenTheFramingOrLengthSaysSo) {
  const std::string sale(27, '0');
  struct Case {
    std::string received;
    std::size_t expected;
    std::optional<std::size_t> end;
    bool quietGapEnds;  // looked at when it has no end yet
  } cases[] = {
      {"", 27, std::nullopt, false},
      {ACK, 0, 1, false},
      {NAK + "stale", 0, 1, false},                         // one byte; the rest is left over
      {STX + "B00", 0, std::nullopt, false},                // a frame waits for its ETX
      {STX + "B0011" + ETX + "#", 0, 7, false},             // up to its ETX
      {STX + sale.substr(0, 20), 27, std::nullopt, false},  // a frame in pieces
      {STX + sale + "#", 27, std::nullopt, true},           // full length, odd final byte
      {sale.substr(0, 26), 27, std::nullopt, false},        // unframed: waits for the expected length
      {sale, 27, 27, false},
      {sale + "0", 27, 28, false},           // what came together stays together
      {"B001111", 0, std::nullopt, true},    // unframed, length unknown
      {std::string(99, '1'), 0, 99, false},  // the buffer is full
  };
  for (const auto& c : cases) {
    EXPECT_EQ(replyEnd(c.received, c.expected, 99), c.end) << wire::printable(c.received);
    if (!c.end) {
      EXPECT_EQ(quietGapEnds(c.received, c.expected), c.quietGapEnds) << wire::printable(c.received);
    }
  }
}

TEST(ParseDigits, FieldsOfTheReplies) {
  struct Case {
    std::string field;
    std::size_t width;
    std::int64_t value;
  } cases[] = {
      {"00020500", 9, 20500},
      {"  12", 9, 12},
      {"-5", 9, -5},
      {"+7", 9, 7},
      {"12a4", 9, 12},
      {"", 9, 0},
      {"abc", 9, 0},
      {"1234567890", 9, 0},  // wider than 9: 0
      {"9876543210", 18, 9876543210LL},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDigits(c.field, c.width), c.value) << c.field;
}

TEST(ProductCharacter, OneCharacterPerFuel) {
  std::pair<int, char> cases[] = {{1, '1'}, {9, '9'}, {10, ':'}, {17, 'A'}, {42, 'Z'}, {49, 'a'}, {64, 'p'}};
  for (auto [product, c] : cases) EXPECT_EQ(wire::productCharacter(product), c) << product;
  for (int product = wire::kFirstProduct; product <= wire::kLastProduct; ++product)
    EXPECT_EQ(wire::productFromCharacter(wire::productCharacter(product)), product);
}

TEST(SocketErrors, WindowsNumbersThatNeverReadAsResults) {
  EXPECT_EQ(windowsSocketError(EAGAIN), 10035);
  EXPECT_EQ(windowsSocketError(ECONNRESET), 10054);
  EXPECT_EQ(windowsSocketError(ECONNREFUSED), 10061);
  EXPECT_EQ(windowsSocketError(ETIMEDOUT), 10060);
  EXPECT_EQ(windowsSocketError(EPIPE), 10058);
  EXPECT_EQ(windowsSocketError(EHOSTUNREACH), 10065);
  for (int e = 0; e < 200; ++e) EXPECT_GE(windowsSocketError(e), 10000) << e;
}

}  // namespace
}  // namespace vexo::zelt
