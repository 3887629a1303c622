// The shared library as the forecourt monitor uses it: loaded by name, its C
// exports found by name, its settings taken from Zelt.ini and the station's
// folders (pointed at a scratch folder, with the simulator's port).
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>

#include "sim/concentrator/concentrator_sim.h"
#include "zelt32/tests/support.h"
#include "zelt32/zelt32.h"

namespace vexo::zelt {
namespace {

using namespace testing;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;

// The 19 exports, bound by name.
struct Exports {
  // Loads the built library with dlopen, as an outside program would, and binds each C export
  // through dlsym into a table of function pointers. It then drives the exports against a
  // concentrator simulator that the fixture starts. The fixture's constructor points the library
  // at a scratch folder and the simulator's port through environment variables, so every test
  // calls load() after construction, and may call unload() to watch the library's thread end.
  // Tests compare each export's return code, the command the simulator last received, the
  // simulator's forecourt state and the library's log file.
  decltype(&ZeltAutorizarBomba) AutorizarBomba;
  decltype(&ZeltAutorizarBico) AutorizarBico;
  decltype(&ZeltDesautorizarBomba) DesautorizarBomba;
  decltype(&ZeltContinuarAbastecimento) ContinuarAbastecimento;
  decltype(&ZeltAbrirBomba) AbrirBomba;
  decltype(&ZeltFecharBomba) FecharBomba;
  decltype(&ZeltSetarNivelDePreco) SetarNivelDePreco;
  decltype(&ZeltConfirmarLeituraVenda) ConfirmarLeituraVenda;
  decltype(&ZeltPresetDinheiro) PresetDinheiro;
  decltype(&ZeltPresetLitros) PresetLitros;
  decltype(&ZeltMapearProduto) MapearProduto;
  decltype(&ZeltProgramarPreco) ProgramarPreco;
  decltype(&ZeltLerEstado) LerEstado;
  decltype(&ZeltLerVenda) LerVenda;
  decltype(&ZeltLerRTM) LerRTM;
  decltype(&ZeltLerTotais) LerTotais;
  decltype(&ZeltLerPaginaTag) LerPaginaTag;
  decltype(&ZeltDescarregarDll) DescarregarDll;
  decltype(&ZeltShutdownDll) ShutdownDll;
};

// Each test gets a fresh scratch folder and simulator, and a library handle that only load() sets.
class ExportsTest : public ::testing::Test {
 protected:
  // These variables are set here, before any test calls load(), so the load sees the scratch
  // folders and the simulator's port; sim_.start() returns the port the simulator listens on, and
  // the 500 ms reply limit keeps failing calls short.
  ExportsTest() {
    // Tests write Zelt.ini into this folder, so it must exist before any test body runs.
    std::filesystem::create_directories(windowsDir());
    ::setenv("VEXO_WINDOWS_DIR", windowsDir().c_str(), 1);
    ::setenv("VEXO_C_ROOT", (dir_.path() / "c").c_str(), 1);
    ::setenv("VEXO_ZELT_PORT", std::to_string(sim_.start()).c_str(), 1);
    ::setenv("VEXO_ZELT_REPLY_LIMIT_MS", "500", 1);
  }
  // The destructor body runs before sim_ and dir_ are destroyed, so the library is unloaded while
  // its server and log folder still exist.
  ~ExportsTest() override {
    if (handle_) ::dlclose(handle_);
  }

  std::filesystem::path windowsDir() const { return dir_.path() / "windows"; }
  // Rolled-over copies sit beside this file with .1 and .2 appended, as
  // TheLogRollsOverAtTheSizeZeltIniSets checks.
  std::filesystem::path logFile() const { return dir_.path() / "c" / "zelt32dll.txt"; }
  // Messages with the 20-character date stamp and the CR removed, so whole lines can be compared.
  std::vector<std::string> log() const { return logMessages(logFile()); }

  void load() {
    // RTLD_NOW resolves every symbol at once, so a library with an unresolved reference fails
    // here, with dlerror's text, instead of on its first call.
    handle_ = ::dlopen(ZELT32_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
    // A failed ASSERT inside the lambda returns only from the lambda, so every remaining name is
    // still tried and each missing one is reported by name.
    auto bind = [&](auto& function, const char* name) {
      // The cast target is the member's own pointer type, taken from the reference, so each
      // pointer carries the signature that zelt32.h declares for that export.
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle_, name));
      ASSERT_NE(function, nullptr) << name;
    };
    bind(zelt_.AutorizarBomba, "ZeltAutorizarBomba");
    bind(zelt_.AutorizarBico, "ZeltAutorizarBico");
    bind(zelt_.DesautorizarBomba, "ZeltDesautorizarBomba");
    bind(zelt_.ContinuarAbastecimento, "ZeltContinuarAbastecimento");
    bind(zelt_.AbrirBomba, "ZeltAbrirBomba");
    bind(zelt_.FecharBomba, "ZeltFecharBomba");
    bind(zelt_.SetarNivelDePreco, "ZeltSetarNivelDePreco");
    bind(zelt_.ConfirmarLeituraVenda, "ZeltConfirmarLeituraVenda");
    bind(zelt_.PresetDinheiro, "ZeltPresetDinheiro");
    bind(zelt_.PresetLitros, "ZeltPresetLitros");
    bind(zelt_.MapearProduto, "ZeltMapearProduto");
    bind(zelt_.ProgramarPreco, "ZeltProgramarPreco");
    bind(zelt_.LerEstado, "ZeltLerEstado");
    bind(zelt_.LerVenda, "ZeltLerVenda");
    bind(zelt_.LerRTM, "ZeltLerRTM");
    bind(zelt_.LerTotais, "ZeltLerTotais");
    bind(zelt_.LerPaginaTag, "ZeltLerPaginaTag");
    bind(zelt_.DescarregarDll, "ZeltDescarregarDll");
    bind(zelt_.ShutdownDll, "ZeltShutdownDll");
  }

  // dlclose returns 0 on success, and clearing handle_ keeps the destructor from closing the same
  // handle again; after this close the log holds the detach lines that
  // LoadConnectsAndUnloadJoinsTheThread checks.
  void unload() {
    ASSERT_EQ(::dlclose(handle_), 0);
    handle_ = nullptr;
  }

  // Pump 0 asks for every pump at once, one digit each, e.g. "1111" for the simulator's four idle
  // pumps; the buffer starts empty, so if the call writes nothing the result is "".
  std::string states() {
    char text[100] = "";
    EXPECT_EQ(zelt_.LerEstado(0, text), 0);
    return text;
  }

  ScratchDir dir_;
  vexo::sim::ConcentratorSim sim_;
  // Null until load(); the destructor closes it only when it is set.
  void* handle_ = nullptr;
  // Value-initialised, so every pointer stays null until load() binds it.
  Exports zelt_{};
};

// Each case runs one export and checks its return code, the exact command the simulator last
// received and the states that follow; the cases run in order on one forecourt, so each case's
// states build on the one before.
TEST_F(ExportsTest, EveryCommandOnTheWire) {
  load();
  auto& f = sim_.forecourt();
  struct Case {
    const char* call;
    std::function<int()> run;
    const char* command;  // as the simulator received it
    int result;
    // One digit per pump, in pump order, read from the simulator's forecourt, e.g. "9111" after
    // pump 1 is authorised.
    const char* statesAfter;
  } cases[] = {
      {"AutorizarBomba(1)", [&] { return zelt_.AutorizarBomba(1); }, "S01", 0, "9111"},
      {"DesautorizarBomba(1)", [&] { return zelt_.DesautorizarBomba(1); }, "E01", 0, "1111"},
      {"AutorizarBico(2, 2, 1)", [&] { return zelt_.AutorizarBico(2, 2, 1); }, "S0221", 0, "1911"},
      {"DesautorizarBomba(0)", [&] { return zelt_.DesautorizarBomba(0); }, "E00", 0, "1111"},
      {"FecharBomba(3)", [&] { return zelt_.FecharBomba(3); }, "U03", 0, "1161"},
      {"AbrirBomba(3)", [&] { return zelt_.AbrirBomba(3); }, "L03", 0, "1111"},
      {"SetarNivelDePreco(4, 2)", [&] { return zelt_.SetarNivelDePreco(4, 2); }, "T042", 0, "1111"},
      {"ContinuarAbastecimento(4)", [&] { return zelt_.ContinuarAbastecimento(4); }, "G04", 1, "1111"},  // NAK
      {"ConfirmarLeituraVenda(4)", [&] { return zelt_.ConfirmarLeituraVenda(4); }, "R04", 1, "1111"},    // NAK
      {"PresetDinheiro(4, 1, 5000)", [&] { return zelt_.PresetDinheiro(4, 1, 5000); }, "P040100005000", 0, "1119"},
      {"PresetLitros(3, 1, 1, 2000)", [&] { return zelt_.PresetLitros(3, 1, 1, 2000); }, "P0311000200001", 0, "1199"},
      {"MapearProduto(3, 2, 17)", [&] { return zelt_.MapearProduto(3, 2, 17); }, "X03A2000000", 0, "1199"},
      {"ProgramarPreco(1, 1, 2459)", [&] { return zelt_.ProgramarPreco(1, 1, 2459); }, "X0011002459", 0, "1199"},
  };
  // A NAK reply decodes to 1, as DecodeReply in the protocol tests shows, so the two cases marked
  // NAK still reach the wire and their commands are checked too.
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), c.result) << c.call;
    EXPECT_EQ(sim_.commands().back(), c.command) << c.call;
    EXPECT_EQ(f.states(), c.statesAfter) << c.call;
  }
  // The states do not show stored values, so these read them back from the simulator; pump 3's
  // litre preset is held in millilitres, 2000 × 10 = 20000.
  EXPECT_EQ(f.pump(2).priceLevel, 2);
  EXPECT_EQ(f.pump(4).preset.limit, 5000);
  EXPECT_EQ(f.pump(3).preset.limit, 20000) << "2000 hundredths of a litre";
  // Nozzle 2 is index 1; product 17 went out as the character 'A' in X03A2000000, the mapping that
  // ProductCharacter in the protocol tests checks.
  EXPECT_EQ(f.pump(3).nozzles[1].product, 17);
  EXPECT_EQ(f.price(1, 1), 2459);

  // The reads.
  char text[100];
  // Pump 0 returns the whole forecourt, while a single pump returns only its own digit, "9" for
  // pump 3.
  EXPECT_EQ(zelt_.LerEstado(0, text), 0);
  EXPECT_EQ(sim_.commands().back(), "B00");
  EXPECT_STREQ(text, "1199");
  EXPECT_EQ(zelt_.LerEstado(3, text), 0);
  EXPECT_EQ(sim_.commands().back(), "B03");
  EXPECT_STREQ(text, "9");

  // customerFuels authorises pump 1 by sending an S command straight to the simulator, lifts
  // nozzle 1, pours 20500 ml and hangs up, so the sale is finished.
  customerFuels(f, 1, 1, 20500, true);
  int product = 0, level = 0, ml = 0, cents = 0, price = 0, running = 0;
  // The expected amount fits millilitres × price / 10000, rounded: 20500 × 2459 / 10000 = 5040.95,
  // which is read back as 5041 cents; 2459 is the price that ProgramarPreco set above.
  EXPECT_EQ(zelt_.LerVenda(1, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(sim_.commands().back(), "A01");
  EXPECT_EQ(std::vector<int>({product, level, ml, cents, price}), std::vector<int>({1, 1, 20500, 5041, 2459}));
  // LerRTM reads the running amount of the same sale, which is already final at 5041.
  EXPECT_EQ(zelt_.LerRTM(1, &running), 0);
  EXPECT_EQ(running, 5041);

  // Ten digits plus the terminating NUL, as the zero-padded totals below show.
  char volumeTotal[11], moneyTotal[11];
  // The two-digit pump 01 is followed by one character for each of the two next arguments, giving
  // C0111.
  EXPECT_EQ(zelt_.LerTotais(1, 1, 1, volumeTotal, moneyTotal, &price), 0);
  EXPECT_EQ(sim_.commands().back(), "C0111");
  EXPECT_STREQ(volumeTotal, "0001255067") << "1234567 + 20500";
  EXPECT_STREQ(moneyTotal, "0000719861") << "714820 + 5041";
  EXPECT_EQ(price, 2459);
  // Pump 1 now has a finished sale, so the R command that was NAKed for pump 4 now returns 0.
  EXPECT_EQ(zelt_.ConfirmarLeituraVenda(1), 0);
  EXPECT_EQ(sim_.commands().back(), "R01");

  // The tag page is 16 characters, so page needs 17 bytes to hold the NUL.
  f.setTagPage(2, 3, "ABCDEF0123456789");
  char page[17];
  EXPECT_EQ(zelt_.LerPaginaTag(2, 3, page), 0);
  EXPECT_EQ(sim_.commands().back(), "Q023");
  EXPECT_STREQ(page, "ABCDEF0123456789");
}

// Every call has an argument just outside what the export accepts (pump 0 or 100, nozzle 0 or 3,
// price level -1 or 3, product 0 or 65, price 0 or 10000, page 0 or 10). Each must return 1
// without sending anything or writing to its outputs.
TEST_F(ExportsTest, ArgumentsOutOfRangeSendNothing) {
  load();
  // Sentinel values: -7 and "untouched" show that no rejected call wrote to its outputs.
  int value = -7;
  char text[100] = "untouched", total[11] = "untouched";
  std::pair<const char*, std::function<int()>> calls[] = {
      {"AutorizarBomba(0)", [&] { return zelt_.AutorizarBomba(0); }},
      {"AutorizarBomba(100)", [&] { return zelt_.AutorizarBomba(100); }},
      {"AutorizarBico(1, 0, 1)", [&] { return zelt_.AutorizarBico(1, 0, 1); }},
      {"AutorizarBico(1, 3, 1)", [&] { return zelt_.AutorizarBico(1, 3, 1); }},
      {"AutorizarBico(1, 1, 5)", [&] { return zelt_.AutorizarBico(1, 1, 5); }},
      {"DesautorizarBomba(-1)", [&] { return zelt_.DesautorizarBomba(-1); }},
      {"DesautorizarBomba(100)", [&] { return zelt_.DesautorizarBomba(100); }},
      {"ContinuarAbastecimento(0)", [&] { return zelt_.ContinuarAbastecimento(0); }},
      {"AbrirBomba(100)", [&] { return zelt_.AbrirBomba(100); }},
      {"FecharBomba(0)", [&] { return zelt_.FecharBomba(0); }},
      {"SetarNivelDePreco(1, -1)", [&] { return zelt_.SetarNivelDePreco(1, -1); }},
      {"SetarNivelDePreco(1, 3)", [&] { return zelt_.SetarNivelDePreco(1, 3); }},
      {"ConfirmarLeituraVenda(0)", [&] { return zelt_.ConfirmarLeituraVenda(0); }},
      {"PresetDinheiro(1, 0, 10)", [&] { return zelt_.PresetDinheiro(1, 0, 10); }},
      {"PresetDinheiro(1, 1, -1)", [&] { return zelt_.PresetDinheiro(1, 1, -1); }},
      {"PresetDinheiro(1, 1, 100000)", [&] { return zelt_.PresetDinheiro(1, 1, 100000); }},
      {"PresetLitros(1, 1, 0, 10)", [&] { return zelt_.PresetLitros(1, 1, 0, 10); }},
      {"PresetLitros(1, 1, 1, 100000)", [&] { return zelt_.PresetLitros(1, 1, 1, 100000); }},
      {"MapearProduto(0, 1, 1)", [&] { return zelt_.MapearProduto(0, 1, 1); }},
      {"MapearProduto(1, 0, 1)", [&] { return zelt_.MapearProduto(1, 0, 1); }},
      {"MapearProduto(1, 1, 0)", [&] { return zelt_.MapearProduto(1, 1, 0); }},
      {"MapearProduto(1, 1, 65)", [&] { return zelt_.MapearProduto(1, 1, 65); }},
      {"MapearProduto(3, 2, 82)", [&] { return zelt_.MapearProduto(3, 2, 82); }},  // would land on fuel 17
      {"MapearProduto(1, 1, 254)", [&] { return zelt_.MapearProduto(1, 1, 254); }},
      {"ProgramarPreco(1, 1, 0)", [&] { return zelt_.ProgramarPreco(1, 1, 0); }},
      {"ProgramarPreco(1, 1, 10000)", [&] { return zelt_.ProgramarPreco(1, 1, 10000); }},
      {"ProgramarPreco(1, 0, 10)", [&] { return zelt_.ProgramarPreco(1, 0, 10); }},
      {"ProgramarPreco(82, 1, 10)", [&] { return zelt_.ProgramarPreco(82, 1, 10); }},
      {"LerEstado(-1)", [&] { return zelt_.LerEstado(-1, text); }},
      {"LerEstado(100)", [&] { return zelt_.LerEstado(100, text); }},
      {"LerVenda(0)", [&] { return zelt_.LerVenda(0, &value, &value, &value, &value, &value); }},
      {"LerRTM(100)", [&] { return zelt_.LerRTM(100, &value); }},
      {"LerTotais(1, 65, 1)", [&] { return zelt_.LerTotais(1, 65, 1, total, total, &value); }},
      {"LerTotais(1, 1, 0)", [&] { return zelt_.LerTotais(1, 1, 0, total, total, &value); }},
      {"LerPaginaTag(1, 0)", [&] { return zelt_.LerPaginaTag(1, 0, text); }},
      {"LerPaginaTag(1, 10)", [&] { return zelt_.LerPaginaTag(1, 10, text); }},
  };
  // Rejection happens before any sending, so the simulator's command list stays empty across all
  // of the calls.
  for (auto& [call, run] : calls) EXPECT_EQ(run(), 1) << call;
  EXPECT_TRUE(sim_.commands().empty());
  EXPECT_EQ(value, -7);
  EXPECT_STREQ(text, "untouched");
  EXPECT_STREQ(total, "untouched");
}

// The pump's digit goes 1, 5, 2, 8, 3 and back to 1 as the nozzle is lifted and the pump is
// authorised, paused, hung up and its sale confirmed.
TEST_F(ExportsTest, OneFullFuelingCycle) {
  load();
  auto& customer = sim_.forecourt();
  EXPECT_EQ(states(), "1111");
  customer.liftNozzle(1, 2);
  EXPECT_EQ(states(), "5111");
  EXPECT_EQ(zelt_.AutorizarBomba(1), 0);
  EXPECT_EQ(states(), "2111");
  customer.dispense(1, 10000);
  int running = 0;
  EXPECT_EQ(zelt_.LerRTM(1, &running), 0);
  EXPECT_EQ(running, 3990) << "10 L at 3.990";
  EXPECT_EQ(zelt_.DesautorizarBomba(1), 0);
  EXPECT_EQ(states(), "8111") << "paused";
  // While paused, the simulator's dispense returns 0, so those 500 ml never count; the sale is
  // 10000 + 2500 = 12500 ml.
  EXPECT_EQ(customer.dispense(1, 500), 0);
  EXPECT_EQ(zelt_.ContinuarAbastecimento(1), 0);
  customer.dispense(1, 2500);
  customer.hangUp(1);
  EXPECT_EQ(states(), "3111");

  int product = 0, level = 0, ml = 0, cents = 0, price = 0;
  ASSERT_EQ(zelt_.LerVenda(1, &product, &level, &ml, &cents, &price), 0);
  // 12500 × 3990 / 10000 = 4987.5, which is read back as 4988 cents; the earlier running amount
  // was 10000 × 3990 / 10000 = 3990.
  EXPECT_EQ(std::vector<int>({product, level, ml, cents, price}), std::vector<int>({2, 1, 12500, 4988, 3990}));
  char volumeTotal[11], moneyTotal[11];
  // The product that LerVenda returned feeds LerTotais, so the totals are those of the fuel just
  // sold.
  ASSERT_EQ(zelt_.LerTotais(1, product, 1, volumeTotal, moneyTotal, &price), 0);
  EXPECT_STREQ(volumeTotal, "0000857500") << "845000 + 12500";
  EXPECT_STREQ(moneyTotal, "0000342143") << "337155 + 4988";
  EXPECT_EQ(zelt_.ConfirmarLeituraVenda(1), 0);
  EXPECT_EQ(states(), "1111");

  // A money preset stops the pump at its amount.
  EXPECT_EQ(zelt_.PresetDinheiro(2, 1, 5000), 0);
  // The money preset alone turns pump 2's digit to 9 before any nozzle is lifted.
  EXPECT_EQ(states(), "1911");
  customer.liftNozzle(2, 1);
  // Far more than 5000 cents' worth is offered; the pump stops at the preset, and the sale reaches
  // state 3 without any hangUp.
  customer.dispense(2, 100000);
  EXPECT_EQ(states(), "1311");
  ASSERT_EQ(zelt_.LerVenda(2, &product, &level, &ml, &cents, &price), 0);
  EXPECT_EQ(cents, 5000);
  // 8635 ml is what 5000 cents buys at the price of pump 2, nozzle 1.
  EXPECT_EQ(ml, 8635);
  EXPECT_EQ(zelt_.ConfirmarLeituraVenda(2), 0);
}

TEST_F(ExportsTest, LoadConnectsAndUnloadJoinsTheThread) {
  load();  // no Zelt.ini: 127.0.0.1
  EXPECT_EQ(states(), "1111");
  unload();
  // RTLD_NOLOAD only finds a library already in the process, so null here means that the close
  // unloaded it.
  EXPECT_EQ(::dlopen(ZELT32_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is gone";
  auto lines = log();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "ResolveHostName - Orvan address is [127.0.0.1]");
  EXPECT_EQ(lines[1], "KeepSocketAlive - Connection successful");
  EXPECT_EQ(
      std::vector<std::string>(lines.end() - 3, lines.end()),
      std::vector<std::string>({"Dll Detach message received.", "KeepSocketAlive - Event detected due to Dll Exit",
                                "KeepSocketAlive - Exit requested."}));

  // Loaded again, with the address from Zelt.ini.
  std::ofstream(windowsDir() / "Zelt.ini") << "[DLL]\r\nIP=localhost\r\n";
  // The second load reads the new Zelt.ini and reaches the simulator through localhost; two
  // accepted connections show that both loads connected.
  load();
  EXPECT_EQ(states(), "1111");
  EXPECT_EQ(sim_.connectionsAccepted(), 2);
}

// The log's size and the files it keeps come from Zelt.ini, as the
// station sets them.
TEST_F(ExportsTest, TheLogRollsOverAtTheSizeZeltIniSets) {
  // A 1 KB limit with two old files kept is small enough for the lines of 100 rejected calls to
  // roll the log over several times.
  std::ofstream(windowsDir() / "Zelt.ini") << "[DLL]\r\nTamanhoMaximoLogKB=1\r\nArquivosDeLog=2\r\n";
  load();
  EXPECT_EQ(states(), "1111");  // connected: the unload below ends a connected thread
  char text[100];
  // Pumps 100 to 199 are all out of range, so each call returns 1 and only writes a Parametro
  // incorreto line, which fills the log without any traffic.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zelt_.LerEstado(100 + i, text), 1);
  unload();
  auto numbered = [&](int n) { return std::filesystem::path(logFile().string() + "." + std::to_string(n)); };
  EXPECT_TRUE(std::filesystem::exists(numbered(2)));
  EXPECT_FALSE(std::filesystem::exists(numbered(3))) << "two files kept";
  // Each kept file stays within 1024 bytes plus a margin of 100.
  for (const auto& file : {logFile(), numbered(1), numbered(2)})
    EXPECT_LT(std::filesystem::file_size(file), 1024u + 100u) << file;
  // The unload's lines come last, so they are in the current file, while .2 holds only the oldest
  // rejection lines.
  EXPECT_THAT(log(), Contains("KeepSocketAlive - Exit requested.")) << "the newest lines in the file itself";
  EXPECT_THAT(logMessages(numbered(2)), Each(HasSubstr("ZeltLerEstado - Parametro incorreto. Nro de Bomba 1")));
}

// Both shutdown exports close the connection without unloading: afterwards a command returns 2 and
// sends nothing, and the log names each shutdown.
TEST_F(ExportsTest, ShutdownExports) {
  load();
  EXPECT_EQ(states(), "1111");
  // Clearing here leaves the list to show only what the shutdown and the later calls sent.
  sim_.clearCommands();
  EXPECT_EQ(zelt_.ShutdownDll(), 0);
  char text[100];
  EXPECT_EQ(zelt_.LerEstado(0, text), 2);
  EXPECT_EQ(zelt_.DescarregarDll(), 0);
  EXPECT_TRUE(sim_.commands().empty());
  unload();
  auto lines = log();
  EXPECT_THAT(lines, Contains("ZeltShutdownDll - Fechamento de conexões solicitado."));
  EXPECT_THAT(lines, Contains("ZeltDescarregarDll - Fechamento de conexões solicitado."));
  // With the connection already closed by a shutdown, unloading adds only the detach line, with no
  // thread lines after it.
  EXPECT_EQ(lines.back(), "Dll Detach message received.");
}

// The load takes its port from the environment, so this load finds no server and commands return 2
// until configureExports gives the library new settings.
TEST_F(ExportsTest, TestsCanPointTheExportsElsewhere) {
  ::setenv("VEXO_ZELT_PORT", std::to_string(unusedPort()).c_str(), 1);  // no server where the load looks
  load();
  char text[100];
  EXPECT_EQ(zelt_.LerEstado(0, text), 2);
  // vexo::zelt::configureExports (zelt32/library.h), as a program linked with the library calls it.
  auto configure =
      reinterpret_cast<void (*)(const Settings&)>(::dlsym(handle_, "_ZN4vexo4zelt16configureExportsERKNS0_8SettingsE"));
  ASSERT_NE(configure, nullptr);
  // quickSettings points at the simulator's real port and at another log file, and the
  // reconnection then writes there.
  configure(quickSettings(sim_.port(), dir_.path() / "other-log.txt"));
  EXPECT_EQ(states(), "1111");
  EXPECT_THAT(logMessages(dir_.path() / "other-log.txt"), Contains("KeepSocketAlive - Connection successful"));
}

}  // namespace
}  // namespace vexo::zelt
