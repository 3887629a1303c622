// The dialer: what of a stored number reaches the modem, the [Discador]
// settings, and the exchange with a modem on a real pseudo-terminal.
#include "retaguarda/core/back_office_profile.h"
#include "retaguarda/core/registration/dialer.h"

#include <gtest/gtest.h>

#include "retaguarda/core/registration/tests/pty_modem.h"
#include "shared/config/config_file.h"
#include "shared/testing/recording_prompt.h"
#include "shared/testing/wait_for.h"

namespace vexo::retaguarda::testing {
namespace {

// dialDigits keeps the digits and the dial characters "*", "#" and "," and drops spaces, brackets,
// dashes, dots and "+". In "3333-4444\rATH;ATZ" the carriage return, letters and ";" are all
// dropped, so the stored text cannot add a command of its own and only "33334444" is dialled.
TEST(DialerTest, OnlyDialCharactersReachTheModem) {
  const struct {
    const char* number;
    const char* dialled;
  } cases[] = {{"(62) 3333-4444", "6233334444"},
               {"+55 62 9.8888-7777", "5562988887777"},
               {"3333-4444\rATH;ATZ", "33334444"},  // no command of its own
               {"*21#, 123", "*21#,123"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(dialDigits(c.number), c.dialled) << c.number;
  // With tone off the command starts ATDP instead of ATDT, and outsideLine goes between that
  // prefix and the digits. Every command ends in ";". Default settings give ATDT with no prefix.
  DialerSettings pulse{.tone = false, .outsideLine = "0,"};
  EXPECT_EQ(dialCommand(pulse, "(62) 3333-4444"), "ATDP0,6233334444;");
  EXPECT_EQ(dialCommand({}, "3333-4444"), "ATDT33334444;");
}

// -1 and 0 both give an empty port, which means no modem. A bare number n becomes "COMn", and any
// other value is kept exactly as written.
TEST(DialerTest, TheSettingsNameThePortOrNone) {
  vexo::testing::ScratchProgramDir dir;
  setCurrentProgram(retaguarda::program());
  Config config(CreateIniFile(retaguarda::program()));
  EXPECT_FALSE(DialerSettings::read(config).hasModem()) << "COM -1 by default";
  const struct {
    const char* value;
    const char* port;
  } ports[] = {{"-1", ""}, {"0", ""}, {"2", "COM2"}, {"COM3", "COM3"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}};
  for (const auto& p : ports) {
    config.writeString("Discador", "COM", p.value);
    EXPECT_EQ(DialerSettings::read(config).port, p.port) << p.value;
  }
  // Only the second start string is written, and the list holds just "ATZ". The outside line is
  // read with EnableLinhaExterna set, and tone comes out true although no tone key was written.
  config.writeString("Discador", "ModemStartString2", "ATZ");
  config.writeBool("Discador", "EnableLinhaExterna", true);
  config.writeString("Discador", "LinhaExterna", "0,");
  const DialerSettings s = DialerSettings::read(config);
  EXPECT_EQ(s.startStrings, QStringList{"ATZ"});
  EXPECT_EQ(s.outsideLine, "0,");
  EXPECT_TRUE(s.tone);
}

// PtyModem answers on a real pseudo-terminal. dial returns std::nullopt when every command was
// answered. The modem receives the start strings in their order, then the dial command built from
// outsideLine and the digits, then ATH from hangUp.
TEST(DialerTest, SendsTheStartStringsAndTheNumberThenHangsUp) {
  PtyModem modem;
  QStringList status;
  Dialer dialer({.port = QString::fromStdString(modem.path()), .startStrings = {"ATZ", "ATX3"}, .outsideLine = "0,"},
                [&](const QString& line) { status << line; });
  EXPECT_EQ(dialer.dial("(62) 3333-4444"), std::nullopt);
  dialer.hangUp();
  // hangUp does not wait for the modem, so the test polls until the fourth command has arrived
  // before comparing the whole list.
  ASSERT_TRUE(vexo::testing::waitFor([&] { return modem.commands().size() >= 4; })) << "the hang-up";
  EXPECT_EQ(modem.commands(), (QStringList{"ATZ", "ATX3", "ATDT0,6233334444;", "ATH"}));
  EXPECT_TRUE(status.contains("Discando 6233334444...")) << status.join("|").toStdString();
  // Each of the four commands gets one "OK", and each "OK" reaches the status callback. The
  // modem's echo of the command does not.
  EXPECT_EQ(status.count("OK"), 4) << "the echoes are not reported";
}

// Each failure comes back from dial as a sentence rather than an exception. A reply other than OK
// names that reply and the command. Silence longer than dialWait names the port. A port that
// cannot be opened is followed by the system's reason after the colon. A number with no digits is
// refused by its own text.
TEST(DialerTest, ARefusalOrSilenceIsReportedInWords) {
  {
    PtyModem busy("BUSY");
    Dialer dialer({.port = QString::fromStdString(busy.path())});
    EXPECT_EQ(dialer.dial("3333-4444"), "O modem respondeu \"BUSY\" ao comando ATDT33334444;.");
  }
  {
    PtyModem silent("");
    Dialer dialer({.port = QString::fromStdString(silent.path())});
    // dialWait is cut to 100 ms so the silent modem fails quickly.
    dialer.dialWait = std::chrono::milliseconds(100);
    EXPECT_EQ(dialer.dial("3333-4444"),
              "O modem não respondeu na porta " + QString::fromStdString(silent.path()) + ".");
  }
  Dialer missing({.port = "/dev/no-such-modem"});
  EXPECT_TRUE(
      missing.dial("3333").value_or("").startsWith("Não foi possível abrir a porta do modem /dev/no-such-modem: "));
  // /dev/null opens, so the returned text can only come from the number having nothing left to
  // dial.
  Dialer nothing({.port = "/dev/null"});
  EXPECT_EQ(nothing.dial("abc"), "O número \"abc\" não tem dígitos a discar.");
}

}  // namespace
}  // namespace vexo::retaguarda::testing
