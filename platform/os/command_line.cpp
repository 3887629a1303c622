/*
 * Checks a program's arguments against CommandLineRules: flag options, options taking a value or a
 * path, and operands limited in number and optionally to a fixed word list. readCommandLine runs
 * one CommandLineReader pass and returns an outcome that is a parsed line, a help request, or a
 * refusal with a Portuguese message, and it never exits. parseCommandLine drops the program name,
 * prints help and exits 0 or prints the refusal and exits 2, and otherwise returns the
 * CommandLine, whose value and all read back the options collected.
 */
#include "platform/os/command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vexo::os {
namespace {

bool listed(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string notAPath(const std::string& text) {
  return quoted(text) + " não é um caminho: começa com \"-\" (um arquivo com esse nome se escreve ./" + text + ")";
}

}  // namespace

// A repeated option keeps every value and value returns the last: "--out=a --out=b" gives "b". A
// flag is stored with no values, so it gets the fallback just like an absent option.
std::string CommandLine::value(const std::string& option, const std::string& fallback) const {
  auto found = given_.find(option);
  return found == given_.end() || found->second.empty() ? fallback : found->second.back();
}

// Every value in the order given, or an empty list when the option never appeared.
std::vector<std::string> CommandLine::all(const std::string& option) const {
  auto found = given_.find(option);
  return found == given_.end() ? std::vector<std::string>{} : found->second;
}

// One pass over the arguments; the first fault ends it.
struct CommandLineReader {
  const CommandLineRules& rules;
  CommandLineOutcome outcome;

  // Returns false, so a check can end with "return refuse(...)" and the read stops at this first
  // fault.
  bool refuse(const std::string& message) {
    outcome.kind = CommandLineOutcome::Kind::Refused;
    outcome.message = message;
    return false;
  }

  // Takes "--name=value" or "--name value"; in the second form i moves past the value, so the loop
  // does not read it again.
  bool option(const std::string& argument, const std::vector<std::string>& arguments, std::size_t& i) {
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool inline_value = equals != std::string::npos;
    if (listed(rules.flags, name)) {
      if (inline_value) return refuse("a opção " + name + " não leva valor");
      // Creates the entry with no values, so a flag is recorded as present without a value.
      outcome.line.given_[name];
      return true;
    }
    const bool path = listed(rules.pathValues, name);
    if (!path && !listed(rules.values, name)) return refuse("opção desconhecida: " + name);
    // A separate value is taken from the next argument whatever it looks like, but a path starting
    // with "-" is refused just below.
    if (!inline_value && i + 1 >= arguments.size()) return refuse("a opção " + name + " precisa de um valor");
    const std::string value = inline_value ? argument.substr(equals + 1) : arguments[++i];
    // "--name=" yields an empty value, which plain values accept and paths refuse.
    if (path && value.empty()) return refuse("a opção " + name + " precisa de um caminho");
    if (path && value.front() == '-') return refuse(notAPath(value));
    outcome.line.given_[name].push_back(value);
    return true;
  }

  // The checks run in order: the operand count first, then the word list, then, for free-form
  // paths only, an empty argument or a leading "-" not after "--".
  bool operand(const std::string& argument, bool afterOptions) {
    if (int(outcome.line.operands_.size()) >= rules.maxOperands) return refuse("argumento a mais: " + argument);
    if (!rules.words.empty() && !listed(rules.words, argument)) return refuse("argumento desconhecido: " + argument);
    if (rules.words.empty() && argument.empty()) return refuse("caminho vazio");
    if (rules.words.empty() && !afterOptions && argument.front() == '-') return refuse(notAPath(argument));
    outcome.line.operands_.push_back(argument);
    return true;
  }

  void read(const std::vector<std::string>& arguments) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      bool fine = true;
      // After "--" every argument is an operand, even "--help" or one starting with "-".
      if (optionsEnded) {
        fine = operand(argument, true);
      } else if (argument == "--") {
        optionsEnded = true;
      } else if (isHelp(argument)) {
        outcome.kind = CommandLineOutcome::Kind::Help;
        return;
      } else if (argument.rfind("--", 0) == 0) {
        fine = option(argument, arguments, i);
      } else if (argument.size() > 1 && argument.front() == '-') {
        fine = rules.words.empty() && rules.maxOperands > 0 ? operand(argument, false)
                                                            : refuse("opção desconhecida: " + argument);
      } else {
        fine = operand(argument, false);
      }
      if (!fine) return;
    }
  }
};

CommandLineOutcome readCommandLine(const CommandLineRules& rules, const std::vector<std::string>& arguments) {
  CommandLineReader reader{rules, {}};
  reader.read(arguments);
  return reader.outcome;
}

// Writes the program name and the message to stderr with a pointer to --help, then exits with
// status 2.
void refuseCommandLine(const CommandLineRules& rules, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nUse \"%s --help\" para ver o uso.\n", rules.program.c_str(), message.c_str(),
               rules.program.c_str());
  std::exit(2);
}

namespace {

// Adds a newline only when the usage text lacks one, and flushes before exit so the help is not
// lost.
[[noreturn]] void printHelp(const CommandLineRules& rules) {
  std::printf("uso: %s", rules.usage.c_str());
  if (rules.usage.empty() || rules.usage.back() != '\n') std::printf("\n");
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace

CommandLine parseCommandLine(const CommandLineRules& rules, const std::vector<std::string>& arguments) {
  // The first element is the program name and is skipped; an empty list is read as no arguments.
  CommandLineOutcome outcome = readCommandLine(
      rules, std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
  if (outcome.kind == CommandLineOutcome::Kind::Help) printHelp(rules);
  if (outcome.kind == CommandLineOutcome::Kind::Refused) refuseCommandLine(rules, outcome.message);
  return outcome.line;
}

CommandLine parseCommandLine(const CommandLineRules& rules, int argc, char** argv) {
  return parseCommandLine(rules, std::vector<std::string>(argv, argv + argc));
}

}  // namespace vexo::os
