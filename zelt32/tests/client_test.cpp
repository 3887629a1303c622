// The operations against the simulator: every reply form, the fields of the
// read commands and the log lines of the operations.
#include "zelt32/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/tests/support.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

using namespace testing;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using vexo::sim::Fault;

// Single-byte strings for building replies by concatenation.
const std::string ACK(1, wire::kAck), STX(1, wire::kStx), ETX(1, wire::kEtx), NUL(1, '\0');

class ClientTest : public ::testing::Test {
 protected:
  // Members start in declaration order: the scratch directory, the simulator, its port, and then
  // the client that connects to that port. They are torn down in reverse order, so the client goes
  // first.
  ClientTest() : port_(sim_.start()), client_(quickSettings(port_, logFile())) {}

  std::filesystem::path logFile() const { return dir_.path() / "zelt32dll.txt"; }
  // The messages of the client's log file, as the logMessages helper reads them.
  std::vector<std::string> log() const { return logMessages(logFile()); }

  // A finished sale on pump 1: 20.5 L of fuel 1 at 5.790 (11870 cents).
  void finishSaleOnPump1() { customerFuels(sim_.forecourt(), 1, 1, 20500, true); }

  ScratchDir dir_;
  vexo::sim::ConcentratorSim sim_;
  std::uint16_t port_;
  Client client_;
};

TEST_F(ClientTest, NakRefusesEveryKindOfCommand) {
  int value = -7;
  char text[100] = "untouched";
  // Each entry pairs a call with the exact command text it must send. For example,
  // presetDinheiro(1, 1, 100) sends "P010100000100".
  std::pair<const char*, std::function<int()>> calls[] = {
      {"S01", [&] { return client_.autorizarBomba(1); }},
      {"P010100000100", [&] { return client_.presetDinheiro(1, 1, 100); }},
      {"B00", [&] { return client_.lerEstado(0, text); }},
      {"A01", [&] { return client_.lerVenda(1, &value, &value, &value, &value, &value); }},
      {"C0111", [&] { return client_.lerTotais(1, 1, 1, text, text, &value); }},
      {"Q011", [&] { return client_.lerPaginaTag(1, 1, text); }},
  };
  for (auto& [command, call] : calls) {
    // One NAK is injected per call, so each command meets exactly one refusal.
    sim_.inject(Fault::nak());
    EXPECT_EQ(call(), 1) << command;
    EXPECT_EQ(sim_.commands().back(), command);
  }
  // One int and one buffer serve every call, so a single write by any refused call would show
  // here.
  EXPECT_EQ(value, -7) << "out values stay untouched on failure";
  EXPECT_STREQ(text, "untouched");
}

TEST_F(ClientTest, AckToAReadCommand) {
  int value = -7;
  char states[100] = "x", page[17] = "x", total[11] = "x";
  // Five ACK replies, one for each read below. A read that needs data treats an ACK as no answer,
  // but a tag page reads it as a pump with no pages.
  sim_.inject(Fault::ackOnly().times(5));
  EXPECT_EQ(client_.lerVenda(1, &value, &value, &value, &value, &value), 2);
  EXPECT_EQ(client_.lerRTM(1, &value), 2);
  EXPECT_EQ(client_.lerTotais(1, 1, 1, total, total, &value), 2);
  EXPECT_EQ(client_.lerEstado(0, states), 2) << "an ACK holds no states";
  EXPECT_EQ(client_.lerPaginaTag(1, 1, page), 0);
  EXPECT_EQ(value, -7);
  EXPECT_STREQ(total, "x");
  EXPECT_STREQ(states, "x");
  EXPECT_STREQ(page, "0000000000000000") << "a pump without tag pages";
  // The ACK gives no content, so the length logged is 0 and the reply shown is empty.
  EXPECT_EQ(countOf(log(), "BOMBA 1 - ZeltLerVenda - Cumprimento [0] da resposta [] esta errada."), 1);
}

// Replies that are not the answer to the command sent: each is 2, leaves
// the out values as they were and is logged, whatever it holds.
TEST_F(ClientTest, MalformedRepliesAreNeverReadings) {
  // A good reply of each read, with `text` put at `at`.
  const std::string sale =
      "A011100020500000118701579"
      "00";  // 20.5 L, 118.70, at 5.790
  const std::string totals =
      "C0111"
      "0000012345"
      "0000050000"
      "1"
      "5790";
  // Overwrites text.size() bytes of the content at `at`, then frames it. For example, framed(sale,
  // 1, "02") makes the sale claim pump 2.
  auto framed = [](std::string content, std::size_t at = 0, std::string text = {}) {
    return STX + content.replace(at, text.size(), text) + ETX;
  };
  struct Case {
    const char* what;
    std::string reply;
  };
  const std::vector<std::pair<char, std::vector<Case>>> reads = {
      {'A',
       {{"another pump's sale", framed(sale, 1, "02")},
        {"another command's reply", framed(sale, 0, "C")},
        {"product 144", framed(sale, 3, std::string(1, char(144 + 48)))},
        {"product beyond 64", framed(sale, 3, "q")},
        {"level 5", framed(sale, 4, "5")},
        {"a sign for the level", framed(sale, 4, "-")},
        {"negative millilitres", framed(sale, 5, "-0020500")},
        {"cents with a letter", framed(sale, 13, "57x41026")},
        {"blank fields", framed(sale, 5, std::string(16, ' '))},
        {"a negative price", framed(sale, 22, "-579")},
        {"a NUL inside", framed(sale, 10, NUL)},
        {"non-ASCII", framed(sale, 10, std::string(1, char(0xe9)))},
        {"no frame", sale},
        {"no ETX", STX + sale + "X"},
        {"cut short", STX + sale.substr(0, 20) + ETX}}},
      {'R',
       {{"another pump's running amount", framed(sale, 1, "02")},
        {"a running amount with a letter", framed(sale, 13, "0001187O")}}},
      {'C',
       {{"another pump's totals", framed(totals, 1, "02")},
        {"another product's totals", framed(totals, 3, "2")},
        {"another level's totals", framed(totals, 4, "2")},
        {"a volume total with letters", framed(totals, 5, "12345ABCDE")},
        {"a blank money total", framed(totals, 15, std::string(10, ' '))},
        {"a negative price", framed(totals, 26, "-579")},
        {"a sale's reply", framed(sale)}}},
      {'B',
       {{"no states", framed("B00")},
        {"a letter for a state", framed("B0011x1")},
        {"a NUL for a state", framed("B0011" + NUL + "1")},
        {"another command's reply", framed("A00111")},
        {"no frame", "B001111"}}},
      {'Q',
       {{"a page cut short", framed("Q011AB")},
        {"another page", framed("Q012ABCDEF0123456789")},
        {"a control byte", framed("Q011ABCDEF012345678" + std::string(1, char(0x1b)))}}},
  };
  for (const auto& [read, cases] : reads) {
    for (const Case& c : cases) {
      sim_.inject(Fault::reply(c.reply));
      // Fresh sentinels for each case, so any write by that case is seen.
      int value = -7;
      char text[100] = "x", money[11] = "x";
      int result = -1;
      switch (read) {
        case 'A':
          result = client_.lerVenda(1, &value, &value, &value, &value, &value);
          break;
        case 'R':
          result = client_.lerRTM(1, &value);
          break;
        case 'C':
          result = client_.lerTotais(1, 1, 1, text, money, &value);
          break;
        case 'B':
          result = client_.lerEstado(0, text);
          break;
        case 'Q':
          result = client_.lerPaginaTag(1, 1, text);
          break;
      }
      EXPECT_EQ(result, 2) << read << ": " << c.what;
      EXPECT_EQ(value, -7) << read << ": " << c.what;
      EXPECT_STREQ(text, "x") << read << ": " << c.what;
      EXPECT_STREQ(money, "x") << read << ": " << c.what;
      auto lines = log();
      ASSERT_FALSE(lines.empty());
      // The last log line must name the fault, either as an invalid reply or as a wrong length.
      EXPECT_THAT(lines.back(), AnyOf(HasSubstr("invalida"), HasSubstr("esta errada"))) << read << ": " << c.what;
      // lerEstado is called with pump 0, so its line names BOMBA 0; every other read uses pump 1.
      EXPECT_THAT(lines.back(), HasSubstr(read == 'B' ? "BOMBA 0 - ZeltLerEstado" : "BOMBA 1 - Zelt"))
          << read << ": " << c.what;
    }
  }
  // A good reply after all of them reads as it should.
  finishSaleOnPump1();
  // After every rejected reply, a good one still reads correctly, so no faulty reply left anything
  // behind.
  int product = 0, level = 0, ml = 0, cents = 0, price = 0;
  ASSERT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(ml, 20500);
  EXPECT_EQ(cents, 11870);
}

// Seeded hostile sale replies: a byte or two of a good reply changed. A
// reply still well formed is read exactly as its digits say; any other
// leaves the out values as they were.
TEST_F(ClientTest, SeededHostileSalesAreReadExactlyOrNotAtAll) {
  // A fixed seed makes the same 300 replies on every run.
  std::mt19937 random(61);
  // Digits keep some changed replies well formed, while blanks, signs, letters, NUL, framing bytes
  // and non-ASCII bytes break others.
  const std::string bytes = std::string("0123456789 +-xAZ:p~") + NUL + STX + ETX + ACK + char(0x7f) + char(0xc3);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  int taken = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    // 27 characters: "A01", the product as '0'+0..64, the level 1..2, two 8-digit figures, one
    // digit from 1 to 4, a 4-digit price and a final '0'. Positions 5, 13 and 22 start the figures
    // checked below.
    std::string content = format("A01%c%d%08d%08d%d%04d0", char('0' + pick(65)), 1 + pick(2), pick(99999999),
                                 pick(99999999), 1 + pick(4), pick(9999));
    for (int changes = 1 + pick(2); changes > 0; --changes)
      content[std::size_t(1 + pick(26))] = bytes[std::size_t(pick(int(bytes.size())))];
    // What a careful reader makes of it: the content up to the first ETX
    // must be 27 printable characters, "A01", a product 0-64, a level 1-2
    // and digits where the figures are.
    const std::string seen = content.substr(0, content.find(ETX));
    auto digits = [&](std::size_t at, std::size_t n) {
      return std::all_of(seen.begin() + long(at), seen.begin() + long(at + n),
                         [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only replies that meet every one of these conditions must be read; every other reply must be
    // refused.
    const bool good = seen.size() == 27 &&
                      std::all_of(seen.begin(), seen.end(), [](char c) { return c >= 0x20 && c < 0x7f; }) &&
                      seen.compare(0, 3, "A01") == 0 && seen[3] >= '0' && seen[3] <= 'p' &&
                      (seen[4] == '1' || seen[4] == '2') && digits(5, 8) && digits(13, 8) && digits(22, 4);
    sim_.inject(Fault::reply(STX + content + ETX));
    int product = -7, level = -7, ml = -7, cents = -7, price = -7;
    const int result = client_.lerVenda(1, &product, &level, &ml, &cents, &price);
    SCOPED_TRACE(wire::printable(content));
    if (good) {
      ++taken;
      ASSERT_EQ(result, 0);
      // For example, a product byte of 'p' reads as 64.
      EXPECT_EQ(product, seen[3] - '0');
      EXPECT_EQ(level, seen[4] - '0');
      EXPECT_EQ(ml, std::stoi(seen.substr(5, 8)));
      EXPECT_EQ(cents, std::stoi(seen.substr(13, 8)));
      EXPECT_EQ(price, std::stoi(seen.substr(22, 4)));
    } else {
      ++refused;
      EXPECT_EQ(result, 2);
      EXPECT_EQ(std::vector<int>({product, level, ml, cents, price}), std::vector<int>(5, -7));
    }
  }
  // Both counts are printed, and both must be above zero, so both branches were really tested.
  std::printf("seeded hostile sales: %d read, %d refused\n", taken, refused);
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// An idle pump's sale is product 0, the concentrator's "no sale".
TEST_F(ClientTest, TheSaleOfAPumpThatNeverSold) {
  int product = -1, level = 0, ml = -1, cents = -1, price = -1;
  ASSERT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(product, 0);
  EXPECT_EQ(ml, 0);
  EXPECT_EQ(cents, 0);
}

TEST_F(ClientTest, ReadRepliesOfTheWrongLength) {
  int value = -7;
  char total[11];
  for (int change : {-1, +1}) {
    // Three replies, one byte short or one byte long, for the three fixed-length reads. The log
    // then shows lengths 26 and 28 against the 27 expected.
    sim_.inject(Fault::resize(change).times(3));
    EXPECT_EQ(client_.lerVenda(1, &value, &value, &value, &value, &value), 2) << change;
    EXPECT_EQ(client_.lerRTM(1, &value), 2) << change;
    EXPECT_EQ(client_.lerTotais(1, 1, 1, total, total, &value), 2) << change;
  }
  EXPECT_EQ(value, -7);
  auto lines = log();
  // The sale of an idle pump: "A01", product '0', level 1, zeros.
  EXPECT_THAT(lines, Contains("BOMBA 1 - ZeltLerVenda - Cumprimento [26] da resposta [A0101" + std::string(21, '0') +
                              "] esta errada."));
  EXPECT_THAT(lines, Contains("BOMBA 1 - ZeltLerVenda - Cumprimento [28] da resposta [A0101" + std::string(23, '0') +
                              "] esta errada."));
}

TEST_F(ClientTest, RepliesWithoutFraming) {
  finishSaleOnPump1();
  int product = 0, level = 0, ml = 0, cents = 0, price = 0;
  sim_.inject(Fault::noFraming());
  // Without STX, the 27 bytes are complete as soon as the expected length arrives, but the client
  // rejects them for having no frame.
  EXPECT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 2) << "27 characters without STX and ETX";
  EXPECT_THAT(log(), Contains("BOMBA 1 - ZeltLerVenda - Resposta [A01110002050000011870157900] invalida (moldura)."));

  // With no STX, the ETX is read as content, which makes 28 characters, one more than a sale.
  sim_.inject(Fault::noStx());  // taken whole, its ETX makes 28 characters
  EXPECT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 2);
  EXPECT_THAT(log(), Contains(::testing::HasSubstr("Cumprimento [28] da resposta [A01110002050000011870157900<03>]")));
  EXPECT_EQ(ml, 0);
}

TEST_F(ClientTest, OddRepliesToAckCommands) {
  // A single byte other than ACK or NAK decodes as 2.
  sim_.inject(Fault::reply("x"));
  EXPECT_EQ(client_.autorizarBomba(1), 2) << "a single byte other than ACK and NAK";
  sim_.inject(Fault::reply(STX + "S01" + ETX));
  EXPECT_EQ(client_.autorizarBomba(1), 0) << "a data reply counts as done";
}

TEST_F(ClientTest, SaleFieldsAndLogLine) {
  finishSaleOnPump1();
  int product = 0, level = 0, ml = 0, cents = 0, price = 0, running = 0;
  ASSERT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(product, 1);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(ml, 20500);
  EXPECT_EQ(cents, 11870);
  EXPECT_EQ(price, 5790);
  ASSERT_EQ(client_.lerRTM(1, &running), 0);
  EXPECT_EQ(running, 11870);
  EXPECT_THAT(log(), Contains("BOMBA 1 - ZeltLerVenda - Venda reportada: Produto[1] NivelDePreco[1] "
                              "Mililitros[20500] Preco[5790] Dinheiro[11870]"));
}

TEST_F(ClientTest, TotalsBeyond32BitsAndLogLine) {
  // The totals are above 2^32, so they can reach the caller only as 10-digit text, not as int
  // values.
  sim_.forecourt().setTotals(2, 2, 9876543210LL, 5000000001LL);
  char volume[11], money[11];
  int price = 0;
  ASSERT_EQ(client_.lerTotais(2, 2, 2, volume, money, &price), 0);
  EXPECT_EQ(sim_.commands().back(), "C0222");
  EXPECT_STREQ(volume, "9876543210");
  EXPECT_STREQ(money, "5000000001");
  EXPECT_EQ(price, 3890);
  EXPECT_THAT(log(), Contains("BOMBA 2 - ZeltLerTotais - Produto[2] - NivelDePreco[2] - EncLitros[9876543210] "
                              "EncDinh[5000000001] Preço[3890]"));
}

TEST_F(ClientTest, StateTextAtMost99Characters) {
  char states[100];
  // 120 state characters reach the caller as 99 of them plus the NUL, which fills the 100-byte
  // buffer.
  sim_.inject(Fault::reply(STX + "B00" + std::string(120, '1') + ETX));
  ASSERT_EQ(client_.lerEstado(0, states), 0);
  EXPECT_EQ(std::string(states), std::string(99, '1'));
  // A single pump's query gives that pump's one state character.
  ASSERT_EQ(client_.lerEstado(3, states), 0);
  EXPECT_STREQ(states, "1") << "one pump's state";
}

TEST_F(ClientTest, TagPages) {
  sim_.forecourt().setTagPage(2, 3, "ABCDEF0123456789");
  char page[17];
  ASSERT_EQ(client_.lerPaginaTag(2, 3, page), 0);
  EXPECT_STREQ(page, "ABCDEF0123456789");
  // A short page answers 2 and leaves the page read before in place.
  sim_.inject(Fault::reply(STX + "Q023AB" + ETX));
  EXPECT_EQ(client_.lerPaginaTag(2, 3, page), 2) << "a page cut short";
  EXPECT_STREQ(page, "ABCDEF0123456789");
}

TEST_F(ClientTest, LogLinesOfRefusedArguments) {
  // Refused arguments answer 1 without sending anything. Only the valid mapping reaches the
  // simulator, as "X03A2000000", and lerEstado(100, nullptr) is refused before any use of the
  // buffer.
  EXPECT_EQ(client_.mapearProduto(3, 2, 82), 1);
  EXPECT_EQ(client_.programarPreco(65, 1, 100), 1);
  EXPECT_EQ(client_.lerEstado(100, nullptr), 1);
  EXPECT_EQ(client_.mapearProduto(3, 2, 17), 0);
  EXPECT_EQ(sim_.commands(), std::vector<std::string>{"X03A2000000"});
  auto lines = log();
  EXPECT_THAT(lines, Contains("ZeltMapearProduto - Bomba [3] BicoFisico[2] Produto [82]"));
  EXPECT_THAT(lines, Contains("ZeltMapearProduto - Bomba [3] BicoFisico[2] Produto [17]"));
  EXPECT_THAT(lines, Contains("ZeltProgramarPreco - Produto [65] NivelDePreco[1] NovoPreco[100]"));
  EXPECT_THAT(lines, Contains("ZeltLerEstado - Parametro incorreto. Nro de Bomba 100"));
}

TEST_F(ClientTest, StaleBytesNeverAnswerALaterCommand) {
  char states[100];
  ASSERT_EQ(client_.lerEstado(0, states), 0);
  // An ACK nobody asked for, then a command the pump refuses (pump 1 is not paused).
  sim_.sendUnsolicited(ACK);
  ASSERT_TRUE(sim_.waitForDelivery(10s)) << "the ACK waits at the client before the command goes";
  EXPECT_EQ(client_.continuarAbastecimento(1), 1);
  // A stray byte after a reply.
  sim_.inject(Fault::strayByte().on('B'));
  ASSERT_EQ(client_.lerEstado(0, states), 0);
  ASSERT_EQ(client_.lerEstado(0, states), 0);
  EXPECT_STREQ(states, "1111");
  auto lines = log();
  // Each discard is logged with its count and its bytes as printable text.
  EXPECT_THAT(lines, Contains("SendSocketMessage - Discarded [1] stale bytes [<06>]"));
  EXPECT_THAT(lines, Contains("SendSocketMessage - Discarded [1] stale bytes [#]"));
}

TEST_F(ClientTest, OneCommandAtATimeFromManyThreads) {
  finishSaleOnPump1();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  // Four threads make 40 calls each, mixing two kinds of reply. A reply read by the wrong caller
  // would show as a wrong state or a wrong amount, and the simulator must see exactly 160
  // commands.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        char states[100];
        int cents = 0;
        if (t % 2 == 0) {
          // After the finished sale, pump 1's state is '3' and the other pumps stay at '1'.
          wrong += client_.lerEstado(0, states) != 0 || std::string(states) != "3111";
        } else {
          wrong += client_.lerRTM(1, &cents) != 0 || cents != 11870;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(sim_.commands().size(), 160u);
}

}  // namespace
}  // namespace vexo::zelt
