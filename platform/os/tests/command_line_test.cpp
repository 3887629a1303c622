/*
 * Checks readCommandLine against two rule sets: a tool with a flag, value options, a path option
 * and one operand, and a window program that takes only the word "ns". One table test compares
 * each outcome's kind and refusal message and names the case on failure. Another checks what a
 * parsed line answers for flags, defaults, repeated values and operands.
 */
#include "platform/os/command_line.h"

#include <gtest/gtest.h>

namespace {

using vexo::os::CommandLineOutcome;
using vexo::os::CommandLineRules;
using vexo::os::readCommandLine;
using Kind = CommandLineOutcome::Kind;

// A tool shaped like vexo-createdb, and a window program that takes "ns".
const CommandLineRules tool{.program = "tool",
                            .usage = "tool [--force] [--server HOST] [--config FILE] PATH",
                            .flags = {"--force"},
                            .values = {"--server", "--fault"},
                            .pathValues = {"--config"},
                            .maxOperands = 1};
// With no flags or values, any dash word is an unknown option, and a bare word must be one of
// `words`.
const CommandLineRules program{.program = "Ilha", .usage = "Ilha [ns]", .maxOperands = 1, .words = {"ns"}};

struct Case {
  const char* what;
  const CommandLineRules* rules;
  std::vector<std::string> arguments;
  Kind kind;
  // Empty for Parsed and Help, which the table expects to carry no message.
  std::string message;  // of a refusal
};

TEST(CommandLine, HelpRefusalsAndWhatIsRead) {
  // Help wins even after an operand, but a dash word where a path goes is refused as a path, so
  // "--config -h" never reaches help.
  const std::vector<Case> cases = {
      {"nothing", &tool, {}, Kind::Parsed, ""},
      {"a path and options", &tool, {"--force", "--server", "host", "a.fdb"}, Kind::Parsed, ""},
      {"--name=value", &tool, {"--config=/etc/x.ini", "a.fdb"}, Kind::Parsed, ""},
      {"a path after --", &tool, {"--", "-odd.fdb"}, Kind::Parsed, ""},
      {"--help", &tool, {"--help"}, Kind::Help, ""},
      {"-h", &tool, {"-h"}, Kind::Help, ""},
      {"--help after other words", &tool, {"a.fdb", "--help"}, Kind::Help, ""},
      {"an unknown option", &tool, {"--forse", "a.fdb"}, Kind::Refused, "opção desconhecida: --forse"},
      {"a dash where the path goes",
       &tool,
       {"-x"},
       Kind::Refused,
       "\"-x\" não é um caminho: começa com \"-\" (um arquivo com esse nome se escreve ./-x)"},
      {"a dash as a path value",
       &tool,
       {"--config", "-h"},
       Kind::Refused,
       "\"-h\" não é um caminho: começa com \"-\" (um arquivo com esse nome se escreve ./-h)"},
      {"a value missing", &tool, {"a.fdb", "--server"}, Kind::Refused, "a opção --server precisa de um valor"},
      {"a value to a flag", &tool, {"--force=yes"}, Kind::Refused, "a opção --force não leva valor"},
      {"two paths", &tool, {"a.fdb", "b.fdb"}, Kind::Refused, "argumento a mais: b.fdb"},
      {"an empty path", &tool, {""}, Kind::Refused, "caminho vazio"},
      {"the programs' ns", &program, {"ns"}, Kind::Parsed, ""},
      {"a program's unknown word", &program, {"nada"}, Kind::Refused, "argumento desconhecido: nada"},
      {"a program's unknown option", &program, {"-x"}, Kind::Refused, "opção desconhecida: -x"},
      {"a program's long option", &program, {"--splash"}, Kind::Refused, "opção desconhecida: --splash"},
  };
  for (const Case& c : cases) {
    const CommandLineOutcome outcome = readCommandLine(*c.rules, c.arguments);
    // Both checks run for every case, so one bad outcome does not hide the other, and `what` names
    // the case in the failure.
    EXPECT_EQ(outcome.kind, c.kind) << c.what;
    EXPECT_EQ(outcome.message, c.message) << c.what;
  }
}

TEST(CommandLine, ValuesOperandsAndRepeatedOptions) {
  // --fault is given twice and --config in the --name=value form, to see repeats kept and the
  // joined form split.
  const auto outcome =
      readCommandLine(tool, {"--fault", "silence", "--config=c.ini", "--fault", "late-ack", "--force", "a.fdb"});
  ASSERT_EQ(outcome.kind, Kind::Parsed);
  EXPECT_TRUE(outcome.line.has("--force"));
  EXPECT_FALSE(outcome.line.has("--server"));
  // An absent option answers the default passed in.
  EXPECT_EQ(outcome.line.value("--server", "localhost"), "localhost");
  EXPECT_EQ(outcome.line.value("--config"), "c.ini");
  // Repeated values come back in command-line order.
  EXPECT_EQ(outcome.line.all("--fault"), (std::vector<std::string>{"silence", "late-ack"}));
  EXPECT_EQ(outcome.line.operands(), std::vector<std::string>{"a.fdb"});
}

}  // namespace
