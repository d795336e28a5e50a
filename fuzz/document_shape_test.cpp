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
  for (std::size_t at = document.find(placeholder); at != std::string::npos;
       at = document.find(placeholder, at)) {
    document.replace(at, placeholder.size(), kSource);
  }
  return document;
}

// Returns `document` with the first `from` replaced by `to`.
std::string broken(std::string document, const std::string& from, const std::string& to) {
  std::size_t at = document.find(from);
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
  std::string document = broken(expected_document(breakage.document), breakage.from, breakage.to);
  document_shape::Shape shape = document_shape::check(document, kSource);
  EXPECT_FALSE(shape.kept);
  EXPECT_FALSE(shape.broken.empty());
}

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

}  // namespace
