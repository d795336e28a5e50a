/*
 * Tests the run sequence's helpers: quote removal, document path forming and its length limit,
 * viewer choice, and the several-files message. Tables of cases run through gtest's parameterized
 * suites, and the PrintTo overloads name each case in listings. The viewer cases check the order
 * command line, then RIRURIDE_VIEWER, then system default. They also check that an unknown
 * variable value fails even when the command line chose. The several-files test writes real files
 * into a scratch folder, because the message depends on each word naming an existing file.
 */
#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

struct QuoteCase {
  const char* argument;
  const char* path;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.argument; }

class QuoteRemovalTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteRemovalTest, RemovesOneQuoteAtEachEnd) {
  std::string argument = GetParam().argument;
  run_sequence::remove_enclosing_quotes(argument);
  EXPECT_EQ(argument, GetParam().path);
}

// Only the outermost quotes go: two quoted paths keep their inner quotes, and three quotes leave
// one. A lone quote is taken as the start quote, so nothing is left for the end check.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuoteRemovalTest,
    testing::Values(QuoteCase{"\"C:\\My Files\\plan.svg\"", "C:\\My Files\\plan.svg"},
                    QuoteCase{"C:\\My Files\\plan.svg\"", "C:\\My Files\\plan.svg"},
                    QuoteCase{"\"C:\\My Files\\plan.svg", "C:\\My Files\\plan.svg"},
                    QuoteCase{"\"C:\\a.svg\" \"C:\\b.svg\"", "C:\\a.svg\" \"C:\\b.svg"},
                    QuoteCase{"C:\\a \"b\" c.svg", "C:\\a \"b\" c.svg"},
                    QuoteCase{" plan.svg ", " plan.svg "},
                    QuoteCase{"\"\"\"", "\""},
                    QuoteCase{"\"\"", ""},
                    QuoteCase{"\"", ""},
                    QuoteCase{"", ""}));

TEST(DocumentPath, JoinsFolderSeparatorAndName) {
  std::string path;
  ASSERT_TRUE(run_sequence::format_document_path("C:\\Temp\\", '\\', path));
  // The separator is added even when the folder already ends in one, so the result holds a doubled
  // backslash.
  EXPECT_EQ(path, "C:\\Temp\\\\zuvaduv_multiview.htm");
}

TEST(DocumentPath, FitsUpTo255BytesAndIsNeverCut) {
  // The separator plus the 21-byte name make 22 bytes, so a 233-byte folder gives exactly 255
  // bytes; one byte more must fail rather than be cut.
  const std::size_t name_and_separator = 1 + std::string("zuvaduv_multiview.htm").size();
  std::string longest(255 - name_and_separator, 'd');
  std::string path;
  ASSERT_TRUE(run_sequence::format_document_path(longest, '/', path));
  EXPECT_EQ(path, longest + "/zuvaduv_multiview.htm");

  std::string too_long = longest + "d";
  EXPECT_FALSE(run_sequence::format_document_path(too_long, '/', path));
  EXPECT_EQ(path, "");
}

struct ViewerCase {
  const char* name;
  std::optional<run_sequence::ViewerKind> chosen;  // on the command line
  const char* value;                               // RIRURIDE_VIEWER; nullptr: unset
  const char* system_default;
  bool known;
  run_sequence::ViewerKind viewer;  // when known
};

void PrintTo(const ViewerCase& c, std::ostream* out) { *out << c.name; }

class ChooseViewerTest : public testing::TestWithParam<ViewerCase> {};

TEST_P(ChooseViewerTest, CommandLineThenVariableThenSystem) {
  const ViewerCase& c = GetParam();
  // Starts as kClassic; the failing cases check only the error text, never this value.
  run_sequence::ViewerKind viewer = run_sequence::ViewerKind::kClassic;
  std::string error;
  ASSERT_EQ(run_sequence::choose_viewer(c.chosen, c.value, c.system_default, viewer, &error),
            c.known);
  if (c.known) {
    EXPECT_EQ(viewer, c.viewer);
  } else {
    // The message must quote the variable's value as it was given.
    EXPECT_NE(error.find(std::string("RIRURIDE_VIEWER is \"") + c.value + "\""),
              std::string::npos)
        << error;
  }
}

constexpr auto kClassic = run_sequence::ViewerKind::kClassic;
constexpr auto kStandalone = run_sequence::ViewerKind::kStandalone;
// An empty optional means the command line chose no viewer.
constexpr std::optional<run_sequence::ViewerKind> kNone;

// The last case passes only if the variable is checked even when the option already decided; the
// lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Choices, ChooseViewerTest,
    testing::Values(
        ViewerCase{"unset_posix", kNone, nullptr, "standalone", true, kStandalone},
        ViewerCase{"unset_windows", kNone, nullptr, "classic", true, kClassic},
        ViewerCase{"empty_is_unset", kNone, "", "standalone", true, kStandalone},
        ViewerCase{"variable_classic", kNone, "classic", "standalone", true, kClassic},
        ViewerCase{"variable_standalone", kNone, "standalone", "classic", true, kStandalone},
        ViewerCase{"option_beats_variable", kClassic, "standalone", "standalone", true,
                   kClassic},
        ViewerCase{"option_beats_system", kStandalone, nullptr, "classic", true,
                   kStandalone},
        ViewerCase{"letter_case_counts", kNone, "Standalone", "classic", false, kClassic},
        ViewerCase{"blank_counts", kNone, "classic ", "classic", false, kClassic},
        ViewerCase{"old_word_default", kNone, "default", "classic", false, kClassic},
        ViewerCase{"unknown_even_with_option", kStandalone, "%s %n", "classic", false,
                   kClassic}),
    [](const auto& info) { return std::string(info.param.name); });

// The platform's default must be a name choose_viewer accepts, or every run with no choice would
// fail.
TEST(ChooseViewer, ThisSystemsDefaultIsAKnownViewer) {
  run_sequence::ViewerKind viewer = run_sequence::ViewerKind::kClassic;
  std::string error;
  EXPECT_TRUE(run_sequence::choose_viewer(kNone, nullptr, platform::default_viewer(), viewer,
                                          &error))
      << error;
}

// Several files given where one path was meant: said only when each word
// names a file and there are two or more.
TEST(SeveralFiles, NamedOnlyWhenEveryWordIsAFile) {
  test_support::ScratchDir dir;
  std::string a = dir.file("a.svg");
  std::string b = dir.file("b.svg");
  std::string c = dir.file("c d.svg");
  // The files must exist on disk, since the message is given only when each word names a file.
  for (const std::string& file : {a, b, c}) test_support::write_bytes(file, "<svg/>");
  EXPECT_EQ(run_sequence::several_files_message({a, b}),
            "one drawing per run: " + a + " and " + b + " are 2 files; run riruride once for each");
  EXPECT_EQ(run_sequence::several_files_message({a, b, c}),
            "one drawing per run: " + a + ", " + b + " and " + c +
                " are 3 files; run riruride once for each");
  // A single file, an absent file or an empty name each give an empty message: it needs two or
  // more words that all name files.
  EXPECT_EQ(run_sequence::several_files_message({a}), "");
  EXPECT_EQ(run_sequence::several_files_message({a, dir.file("absent.svg")}), "");
  EXPECT_EQ(run_sequence::several_files_message({a, dir.file("")}), "");
}

}  // namespace
