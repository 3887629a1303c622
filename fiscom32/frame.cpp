/*
 * Builds the printer's frames (STX, text, ETX and a two-byte checksum, high byte first) and picks
 * the commands that ask for data. Command checksums add the raw unsigned bytes, while data
 * checksums add absolute signed values up to the first NUL.
 */
#include "fiscom32/frame.h"

#include <cstdlib>

namespace vexo::fiscom {
namespace {

std::string framed(std::string_view text, std::uint16_t checksum) {
  std::string frame;
  frame.reserve(text.size() + 4);
  frame += char(STX);
  frame += text;
  frame += char(ETX);
  frame += char(checksum >> 8);
  frame += char(checksum & 0xFF);
  return frame;
}

}  // namespace

std::uint16_t commandChecksum(std::string_view command) {
  unsigned sum = STX + ETX;
  for (char c : command) sum += static_cast<unsigned char>(c);
  return std::uint16_t(sum);
}

std::uint16_t dataChecksum(std::string_view text) {
  unsigned sum = STX + ETX;
  for (char c : text) {
    if (c == '\0') break;
    // A byte 0xC8 reads as -56 and adds 56, where commandChecksum would add 200.
    sum += unsigned(std::abs(int(static_cast<signed char>(c))));
  }
  return std::uint16_t(sum);
}

std::string commandFrame(std::string_view command) {
  // An empty frame tells sendCommand to send nothing.
  if (command.size() > kMaxCommandLength) return {};
  return framed(command, commandChecksum(command));
}

std::string dataFrame(std::string_view text) { return framed(text, dataChecksum(text)); }

bool expectsData(std::string_view command) {
  return command.size() >= 2 && command[0] == '6' && command[1] >= '0' && command[1] <= '7';
}

std::string statusBits(unsigned char status) {
  std::string bits;
  for (int bit = 0x80; bit; bit >>= 1) bits += status & bit ? '1' : '0';
  return bits;
}

}  // namespace vexo::fiscom
