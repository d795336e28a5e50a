/*
 * Reads the arguments after the program's name in one pass, filling a Command that tells main what
 * to do. Each argument is an option, the path that -o or --output takes, or a word of the command
 * argument; after "--" all are words. Options change command.options as they come, so the last
 * --classic or --standalone and the last -o win. Help, version, an unknown option or a missing
 * path end the pass at once; the conflict of -o and --classic is checked only at the end. The text
 * helpers format what main prints.
 */
#include "app/command_options.h"

namespace command_options {
namespace {

// The tests require every name in kOptionNames to stand here as a word of its own, so a new option
// needs its line in this text.
constexpr std::string_view kHelpText =
    "Usage: riruride [OPTION]... FILE.svg\n"
    "Writes the viewer of FILE.svg, a multi-page SVG drawing made with ZUV Aduv:\n"
    "one HTML document that shows every page, with page links or a table of\n"
    "contents. Then opens it in the browser and ends.\n"
    "\n"
    "Options (before or after the file):\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "  --no-open         write the viewer and print its path; open no browser\n"
    "  --standalone      write the standalone viewer (the default): it carries\n"
    "                    the drawing and shows every page in today's browsers\n"
    "  --classic         write the classic viewer, which embeds the file once\n"
    "                    per page; today's browsers show page 1 in every copy\n"
    "  -o, --output FILE write the standalone viewer to FILE (replaced when it\n"
    "                    is a file already) instead of the folder in TEMP\n"
    "  --                end the options: what follows is the file, even when it\n"
    "                    begins with -\n"
    "The arguments that are not options are joined with blanks into one path.\n"
    "\n"
    "Environment:\n"
    "  TEMP              the folder of the viewer, zuvaduv_multiview.htm\n"
    "  TMPDIR            the folder when TEMP is unset or empty (when both are:\n"
    "                    /tmp/riruride-UID, made for you alone)\n"
    "  BROWSER           commands that open the viewer, separated by colons and\n"
    "                    tried in order; %s in one stands for the viewer's path,\n"
    "                    which is added at the end otherwise. Then xdg-open\n"
    "                    (macOS: open)\n"
    "  RIRURIDE_VIEWER   'standalone' or 'classic': the viewer when no option\n"
    "                    chooses\n"
    "\n"
    "Exit status:\n"
    "  0  the viewer was written (or the help or the version was printed); when\n"
    "     nothing could open it, riruride says so and prints its path\n"
    "  1  a file could not be read or written; nothing was opened\n"
    "  2  no file was given, an option or RIRURIDE_VIEWER is unknown\n"
    "\n"
    "See riruride(1) for more.\n";

bool looks_like_option(std::string_view argument) {
  // "-" alone and "" are one byte or less, so they are words of the argument, not options.
  return argument.size() > 1 && argument.front() == '-';
}

const OptionName* find_option(std::string_view argument) {
  // Exact comparison only: "--HELP", "--vers", "-hx" and "--help=1" all return nullptr.
  for (const OptionName& known : kOptionNames) {
    if (known.name == argument) return &known;
  }
  return nullptr;
}

// Gives the output's path, or says that it is missing.
bool set_output(std::string_view path, std::string_view option, Command& command) {
  // Empty when "--output=" has nothing after '=', when -o is the last argument (parse hands in "")
  // or when the next argument is itself empty.
  if (path.empty()) {
    command.action = Action::kUsageError;
    command.usage_error =
        "option '" + std::string(option) + "' needs the path of the file to write";
    return false;
  }
  // A later -o replaces an earlier one; nothing is appended.
  command.options.output = path;
  return true;
}

// Applies `option` to `command`. Returns whether the reading goes on.
bool apply(Option option, Command& command) {
  switch (option) {
    case Option::kHelp:
      command.action = Action::kHelp;
      return false;
    case Option::kVersion:
      command.action = Action::kVersion;
      return false;
    case Option::kNoOpen:
      command.options.open_viewer = false;
      return true;
    case Option::kClassic:
      command.options.viewer = run_sequence::ViewerKind::kClassic;
      return true;
    case Option::kStandalone:
      command.options.viewer = run_sequence::ViewerKind::kStandalone;
      return true;
    case Option::kOutput:
    // Handled in parse before apply is called; they fall through to go on reading.
    case Option::kEndOfOptions:
      break;
  }
  return true;
}

void add_to_argument(std::string_view argument, bool& first, Command& command) {
  // Single blanks join the words, and empty words count: {"", ""} gives " ".
  if (!first) command.command_argument += ' ';
  command.command_argument += argument;
  // The words stay apart as well, so that several file names can be told from one path with
  // blanks.
  command.options.words.emplace_back(argument);
  first = false;
}

// The classic document is made for the place of the default one: -o writes
// the standalone viewer alone.
bool check_output_with_viewer(Command& command) {
  // Runs after the loop, so the order of the options does not matter; "--classic -o x
  // --standalone" passes because the viewer ends as standalone.
  if (command.options.output.empty() ||
      command.options.viewer != run_sequence::ViewerKind::kClassic) {
    return true;
  }
  command.action = Action::kUsageError;
  command.usage_error = "--classic and -o do not go together: -o writes the standalone viewer";
  return false;
}

}  // namespace

Command parse(std::span<const char* const> arguments) {
  Command command;
  bool options_go_on = true;
  bool first = true;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Once "--" is seen, every argument is a word, a second "--" included.
    if (!options_go_on || !looks_like_option(argument)) {
      add_to_argument(argument, first, command);
      continue;
    }
    // The '=' form is matched by prefix before the table lookup; "--output" without '=' is shorter
    // than the prefix and goes on to the table.
    if (argument.substr(0, kOutputWithValue.size()) == kOutputWithValue) {
      std::string_view path = argument.substr(kOutputWithValue.size());
      if (!set_output(path, "--output", command)) return command;
      continue;
    }
    const OptionName* known = find_option(argument);
    if (known == nullptr) {
      command.action = Action::kUnknownOption;
      // Options before the unknown one are already applied; those after it, --help included, are
      // never read.
      command.unknown_option = argument;
      return command;
    }
    if (known->option == Option::kEndOfOptions) {
      options_go_on = false;
    } else if (known->option == Option::kOutput) {
      // The next argument is the path even when it begins with '-'; i is advanced so that the loop
      // skips it. The option is named in the error as it was written.
      std::string_view path = i + 1 < arguments.size() ? arguments[++i] : "";
      if (!set_output(path, argument, command)) return command;
    } else if (!apply(known->option, command)) {
      return command;
    }
  }
  // The result is not needed: on a conflict the action and message are already set in command.
  check_output_with_viewer(command);
  return command;
}

std::string_view help_text() { return kHelpText; }

std::string version_text() { return std::string("riruride ") + RIRURIDE_VERSION + "\n"; }

std::string usage_error_text(std::string_view error) {
  std::string text = "riruride: ";
  text += error;
  text += '\n';
  // The second line points to --help, as the tests expect: "Try 'riruride --help' for more
  // information."
  text += run_sequence::kHelpHint;
  text += '\n';
  return text;
}

std::string unknown_option_text(std::string_view option) {
  return usage_error_text("unknown option '" + std::string(option) + "'");
}

}  // namespace command_options
