#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(path, "C:\\Temp\\\\zuvaduv_multiview.htm");
}

TEST(DocumentPath, FitsUpTo255BytesAndIsNeverCut) {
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
  const char* value;  // nullptr: unset
  run_sequence::ViewerKind before;
  bool known;
  run_sequence::ViewerKind after;
};

void PrintTo(const ViewerCase& c, std::ostream* out) { *out << (c.value ? c.value : "unset"); }

class ChooseViewerTest : public testing::TestWithParam<ViewerCase> {};

TEST_P(ChooseViewerTest, OnlyStandaloneIsKnown) {
  run_sequence::ViewerKind viewer = GetParam().before;
  std::string error;
  EXPECT_EQ(run_sequence::choose_viewer(GetParam().value, viewer, &error), GetParam().known);
  EXPECT_EQ(viewer, GetParam().after);
  if (!GetParam().known) {
    EXPECT_NE(error.find(std::string("RIRURIDE_VIEWER is \"") + GetParam().value + "\""),
              std::string::npos)
        << error;
  }
}

constexpr auto kDefault = run_sequence::ViewerKind::kDefault;
constexpr auto kStandalone = run_sequence::ViewerKind::kStandalone;

INSTANTIATE_TEST_SUITE_P(
    Values, ChooseViewerTest,
    testing::Values(ViewerCase{nullptr, kDefault, true, kDefault},
                    ViewerCase{"", kDefault, true, kDefault},
                    ViewerCase{nullptr, kStandalone, true, kStandalone},
                    ViewerCase{"standalone", kDefault, true, kStandalone},
                    ViewerCase{"Standalone", kDefault, false, kDefault},
                    ViewerCase{"standalone ", kDefault, false, kDefault},
                    ViewerCase{"default", kDefault, false, kDefault},
                    ViewerCase{"%s %n", kStandalone, false, kStandalone}));

}  // namespace
