// The entry point on Linux and macOS. Options come first; Windows hands
// riruride the rest of its command line as one path, and here the arguments
// after the options are joined with single blanks to give the same command
// argument.

#include <csignal>
#include <cstdio>
#include <span>

#include "app/command_options.h"
#include "app/run_sequence.h"

int main(int argc, char** argv) {
  // Past a file size limit (ulimit -f) the system would kill riruride with
  // SIGXFSZ and leave its fragments behind; ignored, the write fails instead
  // and the run cleans up and reports it like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
  command_options::Command command =
      command_options::parse(arguments.empty() ? arguments : arguments.subspan(1));
  switch (command.action) {
    case command_options::Action::kHelp:
      return run_sequence::print(command_options::help_text());
    case command_options::Action::kVersion:
      return run_sequence::print(command_options::version_text());
    case command_options::Action::kUnknownOption:
    case command_options::Action::kUsageError: {
      std::string text = command.action == command_options::Action::kUnknownOption
                             ? command_options::unknown_option_text(command.unknown_option)
                             : command_options::usage_error_text(command.usage_error);
      std::fwrite(text.data(), 1, text.size(), stderr);
      return kExitUsage;
    }
    case command_options::Action::kRun:
      break;
  }
  return run_sequence::run(std::move(command.command_argument), command.options);
}
