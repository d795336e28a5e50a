/*
 * Tests parse through table-driven cases for the action, the options and the joined command
 * argument, and separate cases for -o and --output. Further tests check that unknown options are
 * named exactly wherever they stand, that the help text names every option in kOptionNames and
 * every environment variable, and that the version and usage texts have their two-line or one-line
 * form.
 */
#include "app/command_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using command_options::Action;
using run_sequence::ViewerKind;

// Takes a vector so that cases can write brace lists; the vector converts to the span that parse
// expects.
command_options::Command parse(std::vector<const char*> arguments) {
  return command_options::parse(arguments);
}

// No option chose the viewer; run then picks it from RIRURIDE_VIEWER or the platform default.
constexpr std::optional<ViewerKind> kUnchosen;
constexpr std::optional<ViewerKind> kClassic = ViewerKind::kClassic;
constexpr std::optional<ViewerKind> kStandalone = ViewerKind::kStandalone;

struct ParseCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  bool open_viewer;
  std::optional<ViewerKind> viewer;
  // Checked only when action is kRun.
  const char* command_argument;
};

// "empty_arguments_are_joined" gives " ": two empty words and one blank between them. In
// "second_double_dash_is_part_of_the_file" the first "--" ends the options and the second is a
// word. In "help_after_an_option", --no-open is applied before --help stops the reading, so
// open_viewer is false.
const ParseCase kParseCases[] = {
    {"no_argument", {}, Action::kRun, true, kUnchosen, ""},
    {"file_alone", {"plan.svg"}, Action::kRun, true, kUnchosen, "plan.svg"},
    {"arguments_joined_with_blanks", {"my", "plan", "2.svg"}, Action::kRun, true, kUnchosen,
     "my plan 2.svg"},
    {"blanks_kept_inside_arguments", {"a  b", " c"}, Action::kRun, true, kUnchosen,
     "a  b  c"},
    {"no_open", {"--no-open", "plan.svg"}, Action::kRun, false, kUnchosen, "plan.svg"},
    {"standalone", {"--standalone", "plan.svg"}, Action::kRun, true, kStandalone,
     "plan.svg"},
    {"classic", {"--classic", "plan.svg"}, Action::kRun, true, kClassic, "plan.svg"},
    {"last_viewer_option_counts", {"--classic", "plan.svg", "--standalone"}, Action::kRun,
     true, kStandalone, "plan.svg"},
    {"both_in_either_order", {"--standalone", "--no-open", "plan.svg"}, Action::kRun, false,
     kStandalone, "plan.svg"},
    {"options_after_the_file", {"plan.svg", "--no-open", "--classic"}, Action::kRun, false,
     kClassic, "plan.svg"},
    {"options_between_the_words", {"my", "--no-open", "plan.svg"}, Action::kRun, false,
     kUnchosen, "my plan.svg"},
    {"help_after_the_file", {"plan.svg", "--help"}, Action::kHelp, true, kUnchosen, ""},
    {"double_dash_ends_the_options", {"--no-open", "--", "--help", "-x"}, Action::kRun, false,
     kUnchosen, "--help -x"},
    {"double_dash_after_the_file", {"my", "--", "--no-open"}, Action::kRun, true, kUnchosen,
     "my --no-open"},
    {"second_double_dash_is_part_of_the_file", {"--", "--", "a"}, Action::kRun, true,
     kUnchosen, "-- a"},
    {"double_dash_alone", {"--"}, Action::kRun, true, kUnchosen, ""},
    {"options_alone", {"--no-open"}, Action::kRun, false, kUnchosen, ""},
    {"single_dash_is_a_file", {"-", "--no-open"}, Action::kRun, false, kUnchosen, "-"},
    {"empty_arguments_are_joined", {"", "--no-open", ""}, Action::kRun, false, kUnchosen,
     " "},
    {"help", {"--help"}, Action::kHelp, true, kUnchosen, ""},
    {"short_help", {"-h", "plan.svg"}, Action::kHelp, true, kUnchosen, ""},
    {"help_after_an_option", {"--no-open", "--help", "plan.svg"}, Action::kHelp, false,
     kUnchosen, ""},
    {"version", {"--version"}, Action::kVersion, true, kUnchosen, ""},
    {"first_of_help_and_version", {"--version", "--help"}, Action::kVersion, true, kUnchosen,
     ""},
    {"unknown_before_help", {"--x", "--help"}, Action::kUnknownOption, true, kUnchosen, ""},
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesTheActionOptionsAndCommandArgument) {
  const ParseCase& c = GetParam();
  command_options::Command command = parse(c.arguments);
  EXPECT_EQ(command.action, c.action);
  EXPECT_EQ(command.options.open_viewer, c.open_viewer);
  EXPECT_EQ(command.options.viewer, c.viewer);
  // Other actions stop the reading partway, so what command_argument holds then is not checked.
  if (c.action == Action::kRun) EXPECT_EQ(command.command_argument, c.command_argument);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ParseTest, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandOptionsTest, NamesTheUnknownOptionExactly) {
  // Each fails the exact lookup for its own reason: no bundling of short options, no '=' form
  // besides --output, a trailing blank, a different case, an abbreviation.
  const char* const kUnknown[] = {"--x", "-x", "-hx", "--help=1", "--no-open ", "---",
                                  "--HELP", "--vers"};
  for (const char* option : kUnknown) {
    command_options::Command command = parse({"--no-open", option, "plan.svg"});
    EXPECT_EQ(command.action, Action::kUnknownOption) << option;
    EXPECT_EQ(command.unknown_option, option);
    // Repeated after the file: an option's place does not change how it is read.
    command = parse({"plan.svg", option});
    EXPECT_EQ(command.action, Action::kUnknownOption) << "after the file: " << option;
    EXPECT_EQ(command.unknown_option, option);
  }
  EXPECT_EQ(command_options::unknown_option_text("--x"),
            "riruride: unknown option '--x'\n"
            "Try 'riruride --help' for more information.\n");
}

// True when `name` stands in `text` as a word of its own: after the start of
// a line or a blank, and before a blank, a comma or the end of the line.
bool names_as_word(std::string_view text, std::string_view name) {
  // Every occurrence is tried, since the first may sit inside a longer word: "-o" first appears
  // inside "--output", after a '-', and only the later "  -o," passes.
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    // The start and the end of the text count as line ends, so a name at either end still counts
    // as a word.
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
    // Guards the table and the help text together: every name listed in the help also has to parse
    // as a known option.
    EXPECT_NE(parse({name.c_str(), "plan.svg"}).action, Action::kUnknownOption) << name;
  }
}

TEST(CommandOptionsTest, HelpStartsWithTheSynopsisAndNamesTheEnvironment) {
  std::string_view help = command_options::help_text();
  // If the text had no newline, find would give npos and npos + 1 wraps to 0, so the compared
  // prefix would be empty and the test fails.
  EXPECT_EQ(help.substr(0, help.find('\n') + 1), "Usage: riruride [OPTION]... FILE.svg\n");
  for (const char* variable : {"TEMP", "TMPDIR", "BROWSER", "RIRURIDE_VIEWER"}) {
    EXPECT_TRUE(names_as_word(help, variable)) << variable;
  }
}

TEST(CommandOptionsTest, VersionIsOneLine) {
  std::string version = command_options::version_text();
  // rfind with position 0 only checks for a prefix.
  EXPECT_EQ(version.rfind("riruride ", 0), 0u);
  // The first newline is the last byte, so the text is exactly one line.
  EXPECT_EQ(version.find('\n'), version.size() - 1);
  // Something follows "riruride ", so the version is not empty.
  EXPECT_GT(version.size(), std::string("riruride \n").size());
}

struct OutputCase {
  const char* name;
  std::vector<const char*> arguments;
  Action action;
  const char* output;     // kRun
  const char* argument;   // kRun
  const char* error;      // kUsageError
};

// "after_double_dash_part_of_the_file" makes "-o x" a path; "with_empty_path_after_equals" names
// "--output", not the text with '='; "with_standalone_last" shows that a later --standalone lifts
// the conflict with -o.
const OutputCase kOutputCases[] = {
    {"short", {"-o", "out.htm", "plan.svg"}, Action::kRun, "out.htm", "plan.svg", ""},
    {"long_after_the_file_takes_what_follows", {"plan.svg", "--output", "-x.htm"}, Action::kRun,
     "-x.htm", "plan.svg", ""},
    {"long_with_equals", {"--output=a b.htm", "plan.svg"}, Action::kRun, "a b.htm", "plan.svg",
     ""},
    {"the_last_counts", {"-o", "a.htm", "plan.svg", "--output", "b.htm"}, Action::kRun, "b.htm",
     "plan.svg", ""},
    {"after_double_dash_part_of_the_file", {"--", "-o", "x"}, Action::kRun, "", "-o x", ""},
    {"with_standalone_last", {"--classic", "-o", "x.htm", "p.svg", "--standalone"}, Action::kRun,
     "x.htm", "p.svg", ""},
    {"without_path", {"plan.svg", "-o"}, Action::kUsageError, "", "",
     "option '-o' needs the path of the file to write"},
    {"with_empty_path", {"--output", "", "plan.svg"}, Action::kUsageError, "", "",
     "option '--output' needs the path of the file to write"},
    {"with_empty_path_after_equals", {"--output=", "plan.svg"}, Action::kUsageError, "", "",
     "option '--output' needs the path of the file to write"},
    {"with_classic", {"-o", "x.htm", "plan.svg", "--classic"}, Action::kUsageError, "", "",
     "--classic and -o do not go together: -o writes the standalone viewer"},
};

class OutputTest : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, TakesThePathOfTheFileToWrite) {
  const OutputCase& c = GetParam();
  command_options::Command command = parse(c.arguments);
  EXPECT_EQ(command.action, c.action);
  if (c.action == Action::kRun) {
    EXPECT_EQ(command.options.output, c.output);
    EXPECT_EQ(command.command_argument, c.argument);
  } else {
    // On a usage error only the message is checked; output and argument are left as the reading
    // stopped.
    EXPECT_EQ(command.usage_error, c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, OutputTest, testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandOptionsTest, KeepsTheWordsOfTheCommandArgument) {
  command_options::Command command =
      parse({"a.svg", "--no-open", "b c.svg", "-o", "x.htm", "--", "-d.svg"});
  EXPECT_EQ(command.options.words, (std::vector<std::string>{"a.svg", "b c.svg", "-d.svg"}));
  EXPECT_EQ(command.command_argument, "a.svg b c.svg -d.svg");
}

TEST(CommandOptionsTest, UsageErrorSaysWhatAndWhereToLearnMore) {
  EXPECT_EQ(command_options::usage_error_text("option '-o' needs the path of the file to write"),
            "riruride: option '-o' needs the path of the file to write\n"
            "Try 'riruride --help' for more information.\n");
}

}  // namespace
