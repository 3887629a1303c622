#pragma once
// What travels between the library and the concentrator server: bare ASCII
// commands, and replies that are one ACK or NAK byte or a data frame
// STX ... final byte (normally ETX). Shared by the library and the simulator.
#include <string>
#include <string_view>

namespace vexo::zelt::wire {

constexpr char kAck = 0x06;
constexpr char kNak = 0x15;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// The concentrator knows fuels 1 to 64; each travels as one character.
constexpr int kFirstProduct = 1;
constexpr int kLastProduct = 64;

// The character of a product: code (product mod 65) + 48, so 1 is '1',
// 10 is ':', 17 is 'A' and 64 is 'p'.
constexpr char productCharacter(int product) { return static_cast<char>(product % 65 + 48); }

// A product character read back: its code minus 48.
constexpr int productFromCharacter(char c) { return static_cast<unsigned char>(c) - 48; }

// Readable form of raw bytes for log lines: control bytes become <02>.
inline std::string printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      out += '<';
      out += kHex[c >> 4];
      out += kHex[c & 15];
      out += '>';
    }
  }
  return out;
}

// The same, bounded for a log line: the first `limit` bytes (a whole reply
// fits), then how many more there were.
inline std::string shown(std::string_view bytes, std::size_t limit = 160) {
  if (bytes.size() <= limit) return printable(bytes);
  return printable(bytes.substr(0, limit)) + "...(+" + std::to_string(bytes.size() - limit) + " bytes)";
}

}  // namespace vexo::zelt::wire
