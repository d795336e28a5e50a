#ifndef RIRURIDE_APP_COMMAND_OPTIONS_H_
#define RIRURIDE_APP_COMMAND_OPTIONS_H_

// The options of riruride on Linux and macOS, before or after the file.
// Windows takes its command line whole (see command_line.h).

#include <span>
#include <string>
#include <string_view>

#include "app/run_sequence.h"

namespace command_options {

enum class Option { kHelp, kVersion, kNoOpen, kClassic, kStandalone, kOutput, kEndOfOptions };

struct OptionName {
  std::string_view name;
  Option option;
};

// Every option riruride accepts, by name.
inline constexpr OptionName kOptionNames[] = {
    {"-h", Option::kHelp},           {"--help", Option::kHelp},
    {"--version", Option::kVersion}, {"--no-open", Option::kNoOpen},
    {"--classic", Option::kClassic}, {"--standalone", Option::kStandalone},
    {"-o", Option::kOutput},         {"--output", Option::kOutput},
    {"--", Option::kEndOfOptions},
};

// The long option that takes its value after '=' as well: --output=FILE.
inline constexpr std::string_view kOutputWithValue = "--output=";

enum class Action { kRun, kHelp, kVersion, kUnknownOption, kUsageError };

struct Command {
  Action action = Action::kRun;
  run_sequence::RunOptions options;  // the words of the command argument too
  std::string command_argument;  // kRun: the arguments that are no options
  std::string unknown_option;    // kUnknownOption: the argument not understood
  std::string usage_error;       // kUsageError: what is wrong
};

// Reads the arguments that follow the program's name. Up to "--", every
// argument that begins with '-' (but "-" alone) is an option, wherever it
// stands; the other arguments, and all after "--", joined with single blanks,
// are the command argument, and each is one of its words. Of --classic and
// --standalone the last counts. -o and --output take the next argument,
// whatever it is, as the output's path (--output=FILE too); the last of them
// counts. -h, --help, --version and an unknown option end the reading at
// once. -o without a path, or with --classic, is a usage error.
Command parse(std::span<const char* const> arguments);

// Returns the help text for standard output.
std::string_view help_text();

// Returns "riruride <version>" and a newline.
std::string version_text();

// Returns the two lines for standard error about an unknown `option`.
std::string unknown_option_text(std::string_view option);

// Returns the two lines for standard error about the usage error `error`.
std::string usage_error_text(std::string_view error);

}  // namespace command_options

#endif  // RIRURIDE_APP_COMMAND_OPTIONS_H_
