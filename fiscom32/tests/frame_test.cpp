/*
 * Checks the GP-2000 frame helpers and the COM-name mapping against worked bytes: the command and
 * data checksums, the 508-character limit, which commands expect data, a status byte's bit string,
 * and how serialDevice reads a scratch Fiscom32.ini.
 */
#include "fiscom32/frame.h"

#include <gtest/gtest.h>

#include "fiscom32/port_names.h"
#include "shared/testing/recording_prompt.h"

#include <fstream>

using namespace vexo::fiscom;

namespace {

// Builds a byte string from int values, each cut to a char.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// For "2A" the sum is 0x02 + 0x32 + 0x41 + 0x03 = 0x78, giving checksum bytes 0x00, 0x78; for
// three 0xFF bytes it is 0x02 + 765 + 0x03 = 0x302.
TEST(Gp2000Frame, CommandFramesCarryTheUnsignedSum) {
  struct Case {
    std::string command, frame;
  } cases[] = {
      {"2A", bytes({0x02, 0x32, 0x41, 0x03, 0x00, 0x78})},
      {"", bytes({0x02, 0x03, 0x00, 0x05})},
      // a byte above 0x7F counts its unsigned value: 0x05 + 0xC1 = 0xC6
      {"\xC1", bytes({0x02, 0xC1, 0x03, 0x00, 0xC6})},
      // the sum passes 255 into the high byte
      {std::string(3, '\xFF'), bytes({0x02, 0xFF, 0xFF, 0xFF, 0x03, 0x03, 0x02})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(commandFrame(c.command), c.frame);
  }
  // 508 characters plus STX, ETX and two checksum bytes fill the 512-byte buffer exactly; one more
  // character gives an empty frame.
  EXPECT_EQ(commandFrame(std::string(508, 'A')).size(), 512u);
  EXPECT_TRUE(commandFrame(std::string(509, 'A')).empty());
}

TEST(Gp2000Frame, DataChecksumsAddAbsoluteSignedValuesUpToTheFirstNul) {
  struct Case {
    const char* name;
    std::string text;
    int sum;
  } cases[] = {
      {"ascii as the command sum", "2A", 0x78},
      {"0xC1 adds 63", "\xC1", 0x05 + 63},
      {"0x80 adds 128", "\x80", 0x05 + 128},
      {"0xFF adds 1", "\xFF", 0x05 + 1},
      {"nothing after a NUL", std::string("AB\0CD", 5), 0x05 + 'A' + 'B'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dataChecksum(c.text), c.sum);
  }
  // The data sum is 0x05 + 63 = 0x44, where the command sum of the same text would give 0xC6.
  EXPECT_EQ(dataFrame("\xC1"), bytes({0x02, 0xC1, 0x03, 0x00, 0x44}));
}

TEST(Gp2000Frame, OnlyCommandsSixtyToSixtySevenExpectData) {
  for (const char* yes : {"60", "67", "63", "6012", "67X"}) EXPECT_TRUE(expectsData(yes)) << yes;
  for (const char* no : {"68", "59", "6", "2A", " 6", " 60", "", "A0", "70"}) EXPECT_FALSE(expectsData(no)) << no;
}

TEST(Gp2000Frame, StatusBitsRunFromTheHighBit) {
  EXPECT_EQ(statusBits(0xA5), "10100101");
  EXPECT_EQ(statusBits(0x00), "00000000");
  EXPECT_EQ(statusBits(0x01), "00000001");
}

TEST(SerialPortNames, ComPortsMapToConfiguredDevices) {
  vexo::testing::ScratchProgramDir dir;
  ::setenv("VEXO_WINDOWS_DIR", dir.path().c_str(), 1);
  std::ofstream(dir.path() / "Fiscom32.ini") << "[Portas]\nCOM2=/dev/ttyUSB0\nCOM3=ttyUSB1\n";
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"com4", "/dev/ttyS3"},
      {"COM12", "/dev/ttyS11"},
      {"COM2", "/dev/ttyUSB0"},
      {"COM3", ""},  // a configured name that is not a path names nothing
      {"/dev/pts/3", "/dev/pts/3"},
      {"COM", ""},
      {"COM0", ""},
      {"COMX", ""},
      {"LPT1", ""},
      {"", ""},
      {"ttyS0", ""},
  };
  // COM1, COM4 and COM12 are absent from the file, so each falls back to /dev/ttyS<n-1>.
  for (const auto& c : cases) EXPECT_EQ(serialDevice(c.name), c.device) << c.name;
  ::unsetenv("VEXO_WINDOWS_DIR");
}

}  // namespace
