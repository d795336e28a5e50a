/*
 * Tests document_shape against the hand-written expected documents of the end-to-end tests, with
 * their source placeholder filled in. Both expected documents must be kept with the right page
 * count and outline flag. Each parameterised breakage changes one spot and must be found. The
 * viewer-data cases give JSON between the element's tags and state whether it is kept and with how
 * many pages.
 */
#include "fuzz/document_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

constexpr const char* kSource = "/w/plan.svg";

// An expected document of the end-to-end tests, written by hand, for kSource.
std::string expected_document(const std::string& name) {
  std::string document = test_support::read_bytes(std::string(RIRURIDE_E2E_EXPECTED) + "/" + name);
  const std::string placeholder = "@SOURCE@";
  // The search restarts at the spot just replaced; this ends only because kSource holds no
  // "@SOURCE@" itself, else the loop would never stop.
  for (std::size_t at = document.find(placeholder); at != std::string::npos;
       at = document.find(placeholder, at)) {
    document.replace(at, placeholder.size(), kSource);
  }
  return document;
}

// Returns `document` with the first `from` replaced by `to`.
std::string broken(std::string document, const std::string& from, const std::string& to) {
  std::size_t at = document.find(from);
  // Fails the test when `from` is absent from the expected file, since the document would then
  // come back unchanged and the case would test nothing.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) document.replace(at, from.size(), to);
  return document;
}

TEST(DocumentShape, KeepsAPageBarDocument) {
  document_shape::Shape shape = document_shape::check(expected_document("three_pages.htm"), kSource);
  EXPECT_TRUE(shape.kept) << shape.broken;
  EXPECT_EQ(shape.page_count, 3);
  EXPECT_FALSE(shape.outline);
}

TEST(DocumentShape, KeepsAnOutlineDocument) {
  document_shape::Shape shape =
      document_shape::check(expected_document("outline_two_nested.htm"), kSource);
  EXPECT_TRUE(shape.kept) << shape.broken;
  EXPECT_EQ(shape.page_count, 4);
  EXPECT_TRUE(shape.outline);
}

// The expected document names kSource in its title, so checking it against another path must fail,
// and the reason must name that rule.
TEST(DocumentShape, NamesTheSourceItIsGiven) {
  document_shape::Shape shape =
      document_shape::check(expected_document("three_pages.htm"), "/w/other.svg");
  EXPECT_FALSE(shape.kept);
  EXPECT_NE(shape.broken.find("the source path in the title"), std::string::npos)
      << shape.broken;
}

struct Breakage {
  const char* name;
  const char* document;
  const char* from;
  const char* to;
};

class DocumentShapeBreakage : public testing::TestWithParam<Breakage> {};

TEST_P(DocumentShapeBreakage, IsFound) {
  const Breakage& breakage = GetParam();
  // Each case changes one spot; e.g. "mPage=3;" to "mPage=4;" claims a fourth page for which there
  // is no embed line.
  std::string document = broken(expected_document(breakage.document), breakage.from, breakage.to);
  document_shape::Shape shape = document_shape::check(document, kSource);
  EXPECT_FALSE(shape.kept);
  EXPECT_FALSE(shape.broken.empty());
}

// Each case's `name` becomes its test name through the lambda at the end.
INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentShapeBreakage,
    testing::Values(
        Breakage{"LfWithoutCr", "three_pages.htm", "</body>\r\n", "</body>\n"},
        Breakage{"CountBeyondTheEmbeds", "three_pages.htm", "mPage=3;", "mPage=4;"},
        Breakage{"PageLinkMissing", "three_pages.htm", " <A href=\"#page3\">[3]</A>", ""},
        Breakage{"EmbedNumberedOutOfOrder", "three_pages.htm", "name=\"svg3\"> 3", "name=\"svg3\"> 4"},
        Breakage{"EmbedOfAnotherSource", "three_pages.htm",
                 "src=\"/w/plan.svg\" width=\"100px\"", "src=\"/w/plan.sv\" width=\"100px\""},
        Breakage{"WidthWithoutNumber", "three_pages.htm", "width=\"100px\"", "width=\"px\""},
        Breakage{"BytesAfterTheTail", "three_pages.htm", "</html>\r\n", "</html>\r\n\r\n"},
        Breakage{"OutlineItemOutOfOrder", "outline_two_nested.htm", "[3] Section B", "[2] Section B"},
        Breakage{"OuterListNotClosed", "outline_two_nested.htm", "</UL>\r\n\r\n", "\r\n"}),
    [](const testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

// The viewer's data of a standalone document, between its element's tags.
std::string with_data(std::string_view data) {
  // The CR LF after the start tag and before the end tag matches the line ends a standalone
  // document uses.
  return "<script type=\"application/json\" id=\"viewer-data\">\r\n" + std::string(data) +
         "</script>\r\n";
}

struct DataCase {
  const char* name;
  const char* data;
  bool kept;
  long long page_count;
};

// Makes gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const DataCase& c, std::ostream* out) { *out << c.name; }

class ViewerDataShape : public testing::TestWithParam<DataCase> {};

TEST_P(ViewerDataShape, IsJudged) {
  document_shape::Shape shape = document_shape::check_viewer_data(with_data(GetParam().data));
  EXPECT_EQ(shape.kept, GetParam().kept) << shape.broken;
  // Failing cases hold 0 as their page count, so it is compared only for kept data; e.g. "Whole"
  // lists pages 1 and 2 and expects 2.
  if (GetParam().kept) EXPECT_EQ(shape.page_count, GetParam().page_count);
}

// "PagesOutOfOrder" is rejected because its only page is numbered 2 rather than 1, and "TwoValues"
// because a second object follows the first.
INSTANTIATE_TEST_SUITE_P(
    Data, ViewerDataShape,
    testing::Values(
        DataCase{"Whole",
                 "{\"source\":\"/a\\u003cb\",\"url\":\"file:///a\",\"pages\":[\r\n"
                 "{\"number\":1,\"width\":595.28,\"height\":841},\r\n"
                 "{\"number\":2,\"width\":1,\"height\":2}\r\n"
                 "],\"outline\":[\r\n{\"page\":1,\"title\":\"\",\"children\":[\r\n]}\r\n]}\r\n",
                 true, 2},
        DataCase{"NoPagesNoOutline",
                 "{\"source\":\"\",\"url\":\"\",\"pages\":[\r\n\r\n],\"outline\":null}", true, 0},
        DataCase{"PagesOutOfOrder",
                 "{\"pages\":[{\"number\":2,\"width\":1,\"height\":1}]}", false, 0},
        DataCase{"CommaBeforeTheEnd", "{\"pages\":[{\"number\":1,\"width\":1,\"height\":1},]}",
                 false, 0},
        DataCase{"ListNotClosed", "{\"outline\":[{\"page\":1,\"title\":\"a\"}", false, 0},
        DataCase{"RawControlCharacterInAString", "{\"title\":\"a\x01\"}", false, 0},
        DataCase{"BadEscape", "{\"title\":\"\\x41\"}", false, 0},
        DataCase{"KeyNotQuoted", "{title:\"a\"}", false, 0},
        DataCase{"StringNotEnded", "{\"title\":\"a}", false, 0},
        DataCase{"NumberWithLeadingZero", "{\"width\":01}", false, 0},
        DataCase{"TwoValues", "{}{}", false, 0}),
    [](const testing::TestParamInfo<DataCase>& info) { return std::string(info.param.name); });

// Builds 100000 nested objects, each holding a "children" list, then closes them in reverse order;
// the data must be kept, so no nesting limit is reached at this depth.
TEST(ViewerDataShape, ReadsAnyDepth) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "{\"children\":[";
  for (int i = 0; i < 100000; ++i) deep += "]}";
  EXPECT_TRUE(document_shape::check_viewer_data(with_data(deep)).kept);
}

}  // namespace
