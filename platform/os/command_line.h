#pragma once
// The command line of the station's tools and programs, read the way Linux
// tools read theirs: "--help" (or "-h") prints the usage and ends with
// status 0; an unknown option, an option without its value, a word too many,
// or a path that starts with "-" (a mistyped option, never a file to make)
// is refused with a message in Portuguese and status 2 before anything is
// done. "--" ends the options, and "--name=value" is "--name value".
//
//   const os::CommandLineRules rules{.program = "vexo-createdb", .usage = "...",
//                                    .flags = {"--force"}, .values = {"--server"},
//                                    .pathValues = {"--config"}, .maxOperands = 1};
//   const os::CommandLine line = os::parseCommandLine(rules, argc, argv);
//   if (line.has("--force")) ...
#include <map>
#include <string>
#include <vector>

namespace vexo::os {

struct CommandLineRules {
  std::string program = {};                  // its name in the messages
  std::string usage = {};                    // what --help prints after "uso: "
  std::vector<std::string> flags = {};       // options without a value
  std::vector<std::string> values = {};      // options with a value that is not a path
  std::vector<std::string> pathValues = {};  // options whose value is a path
  int maxOperands = 0;                       // the words after the options: paths...
  std::vector<std::string> words = {};       // ...or, when given, only these words (the programs' "ns")
};

class CommandLine {
 public:
  bool has(const std::string& option) const { return given_.count(option) > 0; }
  // The option's last value, or Fallback when it was not given.
  std::string value(const std::string& option, const std::string& fallback = {}) const;
  // Every value of an option given more than once, in order.
  std::vector<std::string> all(const std::string& option) const;
  const std::vector<std::string>& operands() const { return operands_; }

 private:
  friend struct CommandLineReader;
  std::map<std::string, std::vector<std::string>> given_;
  std::vector<std::string> operands_;
};

struct CommandLineOutcome {
  enum class Kind { Parsed, Help, Refused };
  Kind kind = Kind::Parsed;
  CommandLine line;
  std::string message;  // of a refusal
};

// Reads the arguments that follow the program's name.
CommandLineOutcome readCommandLine(const CommandLineRules& rules, const std::vector<std::string>& arguments);

// For main(): the usage on stdout and exit 0 on --help, a refusal on stderr
// and exit 2; the line read otherwise. Arguments holds the program's name first.
CommandLine parseCommandLine(const CommandLineRules& rules, const std::vector<std::string>& arguments);
CommandLine parseCommandLine(const CommandLineRules& rules, int argc, char** argv);

// Refuses the command line for what the tool found wrong in a value
// ("--port" given a word): the message and the hint on stderr, exit 2.
[[noreturn]] void refuseCommandLine(const CommandLineRules& rules, const std::string& message);

}  // namespace vexo::os
