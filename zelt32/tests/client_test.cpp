// The operations against the simulator: every reply form, the fields of the
// read commands and the log lines of the operations.
#include "zelt32/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/tests/support.h"
#include "zelt32/wire.h"

namespace vexo::zelt {
namespace {

using namespace testing;
using ::testing::Contains;
using ::testing::Not;
using vexo::sim::Fault;

const std::string ACK(1, wire::kAck), STX(1, wire::kStx), ETX(1, wire::kEtx);

class ClientTest : public ::testing::Test {
 protected:
  ClientTest() : port_(sim_.start()), client_(quickSettings(port_, logFile())) {}

  std::filesystem::path logFile() const { return dir_.path() / "zelt32dll.txt"; }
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
  std::pair<const char*, std::function<int()>> calls[] = {
      {"S01", [&] { return client_.autorizarBomba(1); }},
      {"P010100000100", [&] { return client_.presetDinheiro(1, 1, 100); }},
      {"B00", [&] { return client_.lerEstado(0, text); }},
      {"A01", [&] { return client_.lerVenda(1, &value, &value, &value, &value, &value); }},
      {"C0111", [&] { return client_.lerTotais(1, 1, 1, text, text, &value); }},
      {"Q011", [&] { return client_.lerPaginaTag(1, 1, text); }},
  };
  for (auto& [command, call] : calls) {
    sim_.inject(Fault::nak());
    EXPECT_EQ(call(), 1) << command;
    EXPECT_EQ(sim_.commands().back(), command);
  }
  EXPECT_EQ(value, -7) << "out values stay untouched on failure";
  EXPECT_STREQ(text, "untouched");
}

TEST_F(ClientTest, AckToAReadCommand) {
  int value = -7;
  char states[100] = "x", page[17] = "x", total[11] = "x";
  sim_.inject(Fault::ackOnly().times(5));
  EXPECT_EQ(client_.lerVenda(1, &value, &value, &value, &value, &value), 2);
  EXPECT_EQ(client_.lerRTM(1, &value), 2);
  EXPECT_EQ(client_.lerTotais(1, 1, 1, total, total, &value), 2);
  EXPECT_EQ(client_.lerEstado(0, states), 0);
  EXPECT_EQ(client_.lerPaginaTag(1, 1, page), 0);
  EXPECT_EQ(value, -7);
  EXPECT_STREQ(total, "x");
  EXPECT_STREQ(states, "") << "an ACK gives an empty state text";
  EXPECT_STREQ(page, "0000000000000000");
  EXPECT_EQ(countOf(log(), "BOMBA 1 - ZeltLerVenda - Cumprimento [0] da resposta [] esta errada."), 1);
}

TEST_F(ClientTest, ReadRepliesOfTheWrongLength) {
  int value = -7;
  char total[11];
  for (int change : {-1, +1}) {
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
  EXPECT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 0) << "27 characters without STX and ETX";
  EXPECT_EQ(ml, 20500);
  EXPECT_EQ(cents, 11870);

  sim_.inject(Fault::noStx());  // taken whole, its ETX makes 28 characters
  EXPECT_EQ(client_.lerVenda(1, &product, &level, &ml, &cents, &price), 2);
  EXPECT_THAT(log(), Contains(::testing::HasSubstr("Cumprimento [28] da resposta [A01110002050000011870157900<03>]")));
}

TEST_F(ClientTest, OddRepliesToAckCommands) {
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
  sim_.inject(Fault::reply(STX + "B00" + std::string(120, '1') + ETX));
  ASSERT_EQ(client_.lerEstado(0, states), 0);
  EXPECT_EQ(std::string(states), std::string(99, '1'));
  ASSERT_EQ(client_.lerEstado(3, states), 0);
  EXPECT_STREQ(states, "1") << "one pump's state";
}

TEST_F(ClientTest, TagPages) {
  sim_.forecourt().setTagPage(2, 3, "ABCDEF0123456789");
  char page[17];
  ASSERT_EQ(client_.lerPaginaTag(2, 3, page), 0);
  EXPECT_STREQ(page, "ABCDEF0123456789");
  std::pair<std::string, const char*> shortReplies[] = {
      {STX + "Q02" + ETX, "0000000000000000"},     // shorter than 5
      {STX + "Q023AB" + ETX, "AB00000000000000"},  // what is missing reads as '0'
  };
  for (auto& [reply, expected] : shortReplies) {
    sim_.inject(Fault::reply(reply));
    ASSERT_EQ(client_.lerPaginaTag(2, 3, page), 0);
    EXPECT_STREQ(page, expected);
  }
}

TEST_F(ClientTest, LogLinesOfRefusedArguments) {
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
  EXPECT_THAT(lines, Contains("SendSocketMessage - Discarded [1] stale bytes [<06>]"));
  EXPECT_THAT(lines, Contains("SendSocketMessage - Discarded [1] stale bytes [#]"));
}

TEST_F(ClientTest, OneCommandAtATimeFromManyThreads) {
  finishSaleOnPump1();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        char states[100];
        int cents = 0;
        if (t % 2 == 0) {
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
