#include "app/command_options.h"

namespace command_options {
namespace {

constexpr std::string_view kHelpText =
    "Usage: riruride [OPTION]... FILE.svg\n"
    "Writes the viewer of FILE.svg, a multi-page SVG drawing made with ZUV Aduv:\n"
    "one HTML document that shows every page, with page links or a table of\n"
    "contents. Then opens it in the browser and ends.\n"
    "\n"
    "Options (before the file):\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "  --no-open         write the viewer and print its path; open no browser\n"
    "  --standalone      write the standalone viewer, which carries the drawing\n"
    "                    and shows every page in today's browsers\n"
    "  --                end the options: the next argument is the file\n"
    "The arguments after the options are joined with blanks into one path.\n"
    "\n"
    "Environment:\n"
    "  TEMP              the folder of the viewer, zuvaduv_multiview.htm\n"
    "  TMPDIR            the folder when TEMP is unset or empty (when both are:\n"
    "                    /tmp/riruride-UID, made for you alone)\n"
    "  BROWSER           commands that open the viewer, separated by colons and\n"
    "                    tried in order; %s in one stands for the viewer's path,\n"
    "                    which is added at the end otherwise. Then xdg-open\n"
    "                    (macOS: open)\n"
    "  RIRURIDE_VIEWER   'standalone' does what --standalone does\n"
    "\n"
    "Exit status:\n"
    "  0  the viewer was written (or the help or the version was printed)\n"
    "  1  a file could not be read or written; nothing was opened\n"
    "  2  no file was given, an option or RIRURIDE_VIEWER is unknown\n"
    "\n"
    "See riruride(1) for more.\n";

bool looks_like_option(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

const OptionName* find_option(std::string_view argument) {
  for (const OptionName& known : kOptionNames) {
    if (known.name == argument) return &known;
  }
  return nullptr;
}

// Applies `option` to `command`. Returns whether the next argument may be an
// option.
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
    case Option::kStandalone:
      command.options.viewer = run_sequence::ViewerKind::kStandalone;
      return true;
    case Option::kEndOfOptions:
      return false;
  }
  return false;
}

}  // namespace

Command parse(std::span<const char* const> arguments) {
  Command command;
  std::size_t next = 0;
  bool options_go_on = true;
  while (options_go_on && next < arguments.size() && looks_like_option(arguments[next])) {
    const OptionName* known = find_option(arguments[next]);
    if (known == nullptr) {
      command.action = Action::kUnknownOption;
      command.unknown_option = arguments[next];
      return command;
    }
    options_go_on = apply(known->option, command);
    ++next;
  }
  if (command.action != Action::kRun) return command;
  for (std::size_t i = next; i < arguments.size(); ++i) {
    if (i > next) command.command_argument += ' ';
    command.command_argument += arguments[i];
  }
  return command;
}

std::string_view help_text() { return kHelpText; }

std::string version_text() { return std::string("riruride ") + RIRURIDE_VERSION + "\n"; }

std::string unknown_option_text(std::string_view option) {
  std::string text = "riruride: unknown option '";
  text += option;
  text += "'\nTry 'riruride --help' for more information.\n";
  return text;
}

}  // namespace command_options
