/*
 * Tests the viewer's data in two steps and the JSON escaping of text. The write helper puts the
 * source bytes in a scratch file, scans them with write_fragments into two writers, and reads the
 * fragments back. object_of puts the given fragment bytes in files, runs write_object on them, and
 * returns the document's bytes. The expected texts show each fragment as entries joined by
 * ",\r\n", with no line end after the last. The parameterized suite feeds UTF-8 texts to
 * json_text::utf8_as_json.
 */
#include "document/viewer_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/json_text.h"
#include "tests/test_support.h"

namespace {

// The scan's outcome together with the bytes of the pages fragment and the outline fragment, as
// they stand on disk.
struct Written {
  page_list::ScanResult result;
  std::string pages;
  std::string outline;
};

// Scans `source_bytes` into the two fragments; returns the outcome and them.
Written write(std::string_view source_bytes) {
  test_support::ScratchDir dir;
  std::string source_file = dir.file("source.svg");
  test_support::write_bytes(source_file, source_bytes);
  std::string error;
  text_file::ByteReader source;
  text_file::TextWriter pages;
  text_file::TextWriter outline;
  EXPECT_TRUE(source.open(source_file.c_str(), &error)) << error;
  EXPECT_TRUE(pages.open(dir.file("tmp2.htm").c_str(), &error)) << error;
  EXPECT_TRUE(outline.open(dir.file("tmp3.htm").c_str(), &error)) << error;
  // No References are passed, so these tests leave the collection of linked files out.
  Written written{viewer_data::write_fragments(source, pages, outline), {}, {}};
  EXPECT_TRUE(pages.close(&error)) << error;
  EXPECT_TRUE(outline.close(&error)) << error;
  // The fragments are read back only after close() has been called on both writers.
  written.pages = test_support::read_bytes(dir.file("tmp2.htm"));
  written.outline = test_support::read_bytes(dir.file("tmp3.htm"));
  return written;
}

TEST(ViewerData, PagesInSourceOrderWithTheirSizes) {
  Written written = write(
      "<svg>\n"
      "<g id=\"page1\" width=\"595.28\" height=\"841.890\">\n"
      "<g id=\"page2\" height=\"300\">\n"
      "<g id=\"page3\" width=\"100\" height=\"200.000\">\n");
  EXPECT_EQ(written.result.page_count, 2);
  EXPECT_TRUE(written.result.plain_page_bar);
  EXPECT_EQ(written.pages,
            "{\"number\":1,\"width\":595.28,\"height\":841.89},\r\n"
            "{\"number\":2,\"width\":100,\"height\":200}");
  EXPECT_EQ(written.outline, "");
}

// "Chapter" is not self-closed, so it opens a list and "Part a" and "Part b" are at depth 1. The
// first end closes the list of "Part b", the second closes that of "Chapter", and the third has
// nothing open and is passed over. "New Page" is written with an empty title, and page 5 stays
// open until the end of the source.
TEST(ViewerData, OutlineEntriesWithTheirDepth) {
  Written written = write(
      "<svg>\n"
      "<page num=\"1\" title=\"Chapter\">\n"
      "<page num=\"2\" title=\"Part a\"/>\n"
      "<page num=\"3\" title=\"Part b\">\n"
      "</page>\n"
      "</page>\n"
      "</page>\n"
      "<page num=\"4\" title=\"New Page\"/>\n"
      "<page num=\"5\" title=\"Left open\">\n");
  // Titles other than "New Page" are present, so the outline layout takes the place of the plain
  // page bar.
  EXPECT_FALSE(written.result.plain_page_bar);
  EXPECT_EQ(written.outline,
            "{\"page\":1,\"title\":\"Chapter\",\"depth\":0},\r\n"
            "{\"page\":2,\"title\":\"Part a\",\"depth\":1},\r\n"
            "{\"page\":3,\"title\":\"Part b\",\"depth\":1},\r\n"
            "{\"page\":4,\"title\":\"\",\"depth\":0},\r\n"
            "{\"page\":5,\"title\":\"Left open\",\"depth\":0}");
}

// Each entry opens a list that no end closes: the depth grows by one a line,
// and the outline stays one flat list however deep it goes.
TEST(ViewerData, DeepOutlineStaysFlat) {
  // With 100000 entries, a depth that grew by recursion or by nested arrays would show here,
  // either at the last depth of 99999 or as a '['.
  constexpr int kEntries = 100000;
  std::string source = "<svg>\n";
  for (int k = 1; k <= kEntries; ++k) source += "<page num=\"" + std::to_string(k) + "\" title=\"t\">\n";
  Written written = write(source);
  std::string first = "{\"page\":1,\"title\":\"t\",\"depth\":0},\r\n{\"page\":2,\"title\":\"t\",\"depth\":1},\r\n";
  EXPECT_EQ(written.outline.substr(0, first.size()), first);
  std::string last = "{\"page\":100000,\"title\":\"t\",\"depth\":99999}";
  ASSERT_GE(written.outline.size(), last.size());
  EXPECT_EQ(written.outline.substr(written.outline.size() - last.size()), last);
  EXPECT_EQ(written.outline.find('['), std::string::npos);
}

// Ends of lists never opened are passed over; the depth never goes below 0.
TEST(ViewerData, EndsWithoutAnOpenListArePassedOver) {
  // The two ends before any entry are passed over. "A" opens a list and the first end after it
  // closes that list; the second end is passed over, so "B" is at depth 0.
  Written written = write(
      "<svg>\n"
      "</page>\n"
      "</page>\n"
      "<page num=\"1\" title=\"A\">\n"
      "</page>\n"
      "</page>\n"
      "<page num=\"2\" title=\"B\"/>\n");
  EXPECT_EQ(written.outline,
            "{\"page\":1,\"title\":\"A\",\"depth\":0},\r\n"
            "{\"page\":2,\"title\":\"B\",\"depth\":0}");
}

// Because every title is "New Page", the plain page bar is kept, yet the outline entries are still
// written with empty titles and their own page numbers.
TEST(ViewerData, NewPageTitlesKeepThePageNumbers) {
  Written written = write(
      "<svg>\n"
      "<page num=\"1\" title=\"New Page\"/>\n"
      "<page num=\"2\" title=\"New Page\"/>\n");
  EXPECT_TRUE(written.result.plain_page_bar);
  EXPECT_EQ(written.outline,
            "{\"page\":1,\"title\":\"\",\"depth\":0},\r\n"
            "{\"page\":2,\"title\":\"\",\"depth\":0}");
}

TEST(ViewerData, TitlesAreTheSourceBytesAsCharacters) {
  Written written = write(
      "<svg>\n"
      "<page num=\"1\" title='a\"b\\c</script><img>&amp;\x01\x7F\xE5\x9B\xB3'/>\n");
  EXPECT_EQ(written.outline,
            "{\"page\":1,\"title\":\"a\\u0022b\\u005cc\\u003c/script>\\u003cimg>&amp;\\u0001\\u007f"
            "\\u00e5\\u009b\\u00b3\",\"depth\":0}");
}

// Writes the object of `inputs` (its fragments' names filled in) into a
// document, and returns the document's bytes.
std::string object_of(viewer_data::DataInputs inputs, std::string_view pages_fragment,
                      std::string_view outline_fragment) {
  test_support::ScratchDir dir;
  std::string pages = dir.file("tmp2.htm");
  std::string outline = dir.file("tmp3.htm");
  test_support::write_bytes(pages, pages_fragment);
  test_support::write_bytes(outline, outline_fragment);
  // The names point into the locals pages and outline, which outlive the write_object call below.
  inputs.pages_name = pages.c_str();
  inputs.outline_name = outline.c_str();
  std::string path = dir.file("document.htm");
  text_file::TextWriter document;
  std::string error;
  EXPECT_TRUE(document.open(path.c_str(), &error)) << error;
  EXPECT_TRUE(viewer_data::write_object(document, inputs, &error)) << error;
  EXPECT_TRUE(document.close(&error)) << error;
  return test_support::read_bytes(path);
}

// source_json is given already escaped and is copied as it stands. With no carried files,
// "networkPictures" is 0 and "files" is empty. Each fragment sits between "[\r\n" and "\r\n]".
TEST(ViewerData, ObjectHoldsTheFragments) {
  EXPECT_EQ(object_of({"a \\\"b\\\".svg", {1, false}}, "{\"number\":1,\"width\":1,\"height\":2}",
                      "{\"page\":1,\"title\":\"A\",\"depth\":0}"),
            "{\"source\":\"a \\\"b\\\".svg\",\"networkPictures\":0,\"files\":[],\"pages\":[\r\n"
            "{\"number\":1,\"width\":1,\"height\":2}\r\n"
            "],\"outline\":[\r\n"
            "{\"page\":1,\"title\":\"A\",\"depth\":0}\r\n"
            "]}\r\n");
}

TEST(ViewerData, FilesNameTheirSpellingsAndCarriers) {
  auto references = std::make_unique<link_scan::References>();
  for (std::string_view spelling : {std::string_view("a.png"), std::string_view("./a.png"),
                                    std::string_view("\"f\xE5\".woff")}) {
    std::memcpy(references->bytes.data() + references->used, spelling.data(), spelling.size());
    references->list[references->count++] = {references->used, spelling.size(), false};
    references->used += spelling.size();
  }
  carried_files::Outcome carried;
  carried.network_pictures = 2;
  carried.files.push_back({{0, 1}, "image/png", 10, false});
  carried.files.push_back({{2}, "font/woff", 20, true});
  // Since plain_page_bar is true, "outline" is written as null even though an outline fragment
  // exists.
  viewer_data::DataInputs inputs{"p.svg", {1, true}};
  inputs.carried = &carried;
  inputs.references = references.get();
  EXPECT_EQ(object_of(inputs, "{\"number\":1,\"width\":1,\"height\":2}", ""),
            "{\"source\":\"p.svg\",\"networkPictures\":2,\"files\":[\r\n"
            "{\"refs\":[\"a.png\",\"./a.png\"],\"type\":\"image/png\",\"carrier\":\"file-1\"},\r\n"
            "{\"refs\":[\"\\u0022f\\u00e5\\u0022.woff\"],\"type\":\"font/woff\","
            "\"carrier\":\"file-2\"}"
            "\r\n],\"pages\":[\r\n"
            "{\"number\":1,\"width\":1,\"height\":2}\r\n"
            "],\"outline\":null}\r\n");
}

struct JsonCase {
  const char* name;
  std::string utf8;
  std::string json;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }

class Utf8AsJsonTest : public testing::TestWithParam<JsonCase> {};

TEST_P(Utf8AsJsonTest, EscapesWhatJsonAndTheScriptElementNeed) {
  EXPECT_EQ(json_text::utf8_as_json(GetParam().utf8), GetParam().json);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8AsJsonTest,
    testing::Values(JsonCase{"Plain", "/home/a b/plan.svg", "/home/a b/plan.svg"},
                    JsonCase{"Markup", "/d/</script>\"\\'&.svg", "/d/\\u003c/script>\\u0022\\u005c'&.svg"},
                    JsonCase{"Japanese", "/\xE5\x9B\xB3.svg", "/\xE5\x9B\xB3.svg"},
                    JsonCase{"ControlCharacters", "a\nb\x7F", "a\\u000ab\\u007f"},
                    JsonCase{"NoValidUtf8", "/\xFF\xE5\x9B", "/\\ufffd\\ufffd\\ufffd"}),
    [](const testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

}  // namespace
