#include "app/command_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using command_options::Action;
using run_sequence::ViewerKind;

command_options::Command parse(std::vector<const char*> arguments) {
  return command_options::parse(arguments);
}

struct ParseCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  bool open_viewer;
  ViewerKind viewer;
  const char* command_argument;
};

const ParseCase kParseCases[] = {
    {"no_argument", {}, Action::kRun, true, ViewerKind::kDefault, ""},
    {"file_alone", {"plan.svg"}, Action::kRun, true, ViewerKind::kDefault, "plan.svg"},
    {"arguments_joined_with_blanks", {"my", "plan", "2.svg"}, Action::kRun, true,
     ViewerKind::kDefault, "my plan 2.svg"},
    {"blanks_kept_inside_arguments", {"a  b", " c"}, Action::kRun, true,
     ViewerKind::kDefault, "a  b  c"},
    {"no_open", {"--no-open", "plan.svg"}, Action::kRun, false, ViewerKind::kDefault,
     "plan.svg"},
    {"standalone", {"--standalone", "plan.svg"}, Action::kRun, true,
     ViewerKind::kStandalone, "plan.svg"},
    {"both_in_either_order", {"--standalone", "--no-open", "plan.svg"}, Action::kRun, false,
     ViewerKind::kStandalone, "plan.svg"},
    {"options_after_the_file_are_part_of_it", {"plan.svg", "--no-open", "--help"},
     Action::kRun, true, ViewerKind::kDefault, "plan.svg --no-open --help"},
    {"double_dash_ends_the_options", {"--no-open", "--", "--help", "-x"}, Action::kRun, false,
     ViewerKind::kDefault, "--help -x"},
    {"second_double_dash_is_part_of_the_file", {"--", "--", "a"}, Action::kRun, true,
     ViewerKind::kDefault, "-- a"},
    {"double_dash_alone", {"--"}, Action::kRun, true, ViewerKind::kDefault, ""},
    {"options_alone", {"--no-open"}, Action::kRun, false, ViewerKind::kDefault, ""},
    {"single_dash_is_a_file", {"-", "--no-open"}, Action::kRun, true, ViewerKind::kDefault,
     "- --no-open"},
    {"empty_argument_is_a_file", {"", "--no-open"}, Action::kRun, true,
     ViewerKind::kDefault, " --no-open"},
    {"help", {"--help"}, Action::kHelp, true, ViewerKind::kDefault, ""},
    {"short_help", {"-h", "plan.svg"}, Action::kHelp, true, ViewerKind::kDefault, ""},
    {"help_after_an_option", {"--no-open", "--help", "plan.svg"}, Action::kHelp, false,
     ViewerKind::kDefault, ""},
    {"version", {"--version"}, Action::kVersion, true, ViewerKind::kDefault, ""},
    {"first_of_help_and_version", {"--version", "--help"}, Action::kVersion, true,
     ViewerKind::kDefault, ""},
    {"unknown_before_help", {"--x", "--help"}, Action::kUnknownOption, true,
     ViewerKind::kDefault, ""},
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheActionOptionsAndCommandArgument) {
  const ParseCase& c = GetParam();
  command_options::Command command = parse(c.arguments);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.options.open_viewer, c.open_viewer);
  EXPECT_EQ(command.options.viewer, c.viewer);
  EXPECT_EQ(command.command_argument, c.command_argument);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ParseTest, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandOptionsTest, NamesTheUnknownOptionExactly) {
  const char* const kUnknown[] = {"--x", "-x", "-hx", "--help=1", "--no-open ", "---",
                                  "--HELP", "--vers"};
  for (const char* option : kUnknown) {
    command_options::Command command = parse({"--no-open", option, "plan.svg"});
    EXPECT_EQ(command.action, Action::kUnknownOption) << option;
    EXPECT_EQ(command.unknown_option, option);
  }
  EXPECT_EQ(command_options::unknown_option_text("--x"),
            "riruride: unknown option '--x'\n"
            "Try 'riruride --help' for more information.\n");
}

// True when `name` stands in `text` as a word of its own: after the start of
// a line or a blank, and before a blank, a comma or the end of the line.
bool names_as_word(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    char before = at == 0 ? '\n' : text[at - 1];
    char after = at + name.size() < text.size() ? text[at + name.size()] : '\n';
    if ((before == '\n' || before == ' ') &&
        (after == '\n' || after == ' ' || after == ',')) {
      return true;
    }
  }
  return false;
}

TEST(CommandOptionsTest, HelpNamesEveryAcceptedOption) {
  for (const command_options::OptionName& option : command_options::kOptionNames) {
    EXPECT_TRUE(names_as_word(command_options::help_text(), option.name)) << option.name;
    std::string name(option.name);
    EXPECT_NE(parse({name.c_str(), "plan.svg"}).action, Action::kUnknownOption) << name;
  }
}

TEST(CommandOptionsTest, HelpStartsWithTheSynopsisAndNamesTheEnvironment) {
  std::string_view help = command_options::help_text();
  EXPECT_EQ(help.substr(0, help.find('\n') + 1), "Usage: riruride [OPTION]... FILE.svg\n");
  for (const char* variable : {"TEMP", "TMPDIR", "BROWSER", "RIRURIDE_VIEWER"}) {
    EXPECT_TRUE(names_as_word(help, variable)) << variable;
  }
}

TEST(CommandOptionsTest, VersionIsOneLine) {
  std::string version = command_options::version_text();
  EXPECT_EQ(version.rfind("riruride ", 0), 0u);
  EXPECT_EQ(version.find('\n'), version.size() - 1);
  EXPECT_GT(version.size(), std::string("riruride \n").size());
}

}  // namespace
