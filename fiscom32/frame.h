#pragma once
// The GP-2000 printer's frame. A command goes out as STX, its text, ETX and
// a two-byte checksum (high byte first): the sum of the bytes from STX to
// ETX, each unsigned, modulo 65536. The printer answers ACK (NAK when the
// frame was spoiled), status byte 1, status byte 2 and, for the commands
// that ask for data, a data frame of the same shape whose checksum adds the
// absolute values of the bytes taken as signed 8-bit numbers, over STX, the
// text up to its first NUL and ETX (a byte 0xC1 adds 63, not 193).
#include <cstdint>
#include <string>
#include <string_view>

namespace vexo::fiscom {

inline constexpr unsigned char STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15;

// The frame is built in 512 bytes, so a command has at most 508 characters.
inline constexpr std::size_t kFrameBufferSize = 512;
inline constexpr std::size_t kMaxCommandLength = kFrameBufferSize - 4;
// A data frame is read in at most 256 bytes after its STX.
inline constexpr std::size_t kReplyBufferSize = 256;

std::uint16_t commandChecksum(std::string_view command);
std::uint16_t dataChecksum(std::string_view text);

// The bytes of a command's frame; empty when the command is too long.
std::string commandFrame(std::string_view command);
// The bytes of a data frame (the printer's side).
std::string dataFrame(std::string_view text);

// A command asks for a data frame when its first two characters are the
// digits of 60 to 67.
bool expectsData(std::string_view command);

// The eight bits of a status byte, from 0x80 down to 0x01, as "1" and "0".
std::string statusBits(unsigned char status);

}  // namespace vexo::fiscom
