/*
 * Runs write_fragments end to end. Each source is written to a scratch file and scanned through a
 * ByteReader into two TextWriter fragment files. The page list and outline bytes are then
 * compared, along with the page count and the plain page bar flag. Cases cover embed numbering,
 * the path as text, the first-byte probe, the 255-byte line cut, UTF-16 with and without a byte
 * order mark, marker rank on one line, and markers around the end of a read buffer.
 */
#include "document/page_list.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;
using test_support::utf16;

// Scans `source`; returns the outcome and the two fragments it writes.
struct Scanned {
  page_list::ScanResult result;
  std::string page_list;
  std::string outline;
};

Scanned scan(std::string_view source_bytes, std::string_view source_path) {
  ScratchDir dir;
  std::string source_file = dir.file("source.svg");
  test_support::write_bytes(source_file, source_bytes);
  std::string error;
  text_file::ByteReader source;
  text_file::TextWriter page_list;
  text_file::TextWriter outline;
  EXPECT_TRUE(source.open(source_file.c_str(), &error)) << error;
  EXPECT_TRUE(page_list.open(dir.file("tmp2.htm").c_str(), &error)) << error;
  EXPECT_TRUE(outline.open(dir.file("tmp3.htm").c_str(), &error)) << error;
  Scanned scanned{page_list::write_fragments(source, page_list, outline, source_path),
                  {}, {}};
  EXPECT_TRUE(page_list.close(&error)) << error;
  EXPECT_TRUE(outline.close(&error)) << error;
  scanned.page_list = test_support::read_bytes(dir.file("tmp2.htm"));
  scanned.outline = test_support::read_bytes(dir.file("tmp3.htm"));
  return scanned;
}

TEST(WriteFragments, WritesOneEmbedLinePerPageGroup) {
  // Four lines hold a page group. The second has no width and is not counted, so three embed lines
  // appear, numbered 1 to 3 by count rather than by id, and the first is named plain "svg". Sizes
  // lose their fraction: 595.28 becomes 595. The fourth line's outline entry is outranked by its
  // page group, so the outline stays empty.
  Scanned scanned = scan(
      "<?xml version=\"1.0\"?>\n"
      "<g id=\"page1\" width=\"595.28\" height=\"841.89\">\r\n"
      "<g id=\"page2\" height=\"300\">\n"
      "<rect width=\"5\" height=\"5\"/>\n"
      "<g id=\"page3\" width=\"100\" height=\"200\" title=\"x\">\n"
      "<g id=\"page4\" width=\"10\" height=\"20\"><page num=\"1\" title=\"T\"/>\n",
      "/d/a b%s.svg");
  EXPECT_EQ(scanned.result.page_count, 3);
  EXPECT_TRUE(scanned.result.plain_page_bar);
  EXPECT_EQ(scanned.page_list,
            "<NOBR><A name=\"page1\"><embed src=\"/d/a b%s.svg\" width=\"595px\" "
            "height=\"841px\" name=\"svg\"> 1</A></NOBR>\r\n"
            "<NOBR><A name=\"page2\"><embed src=\"/d/a b%s.svg\" width=\"100px\" "
            "height=\"200px\" name=\"svg2\"> 2</A></NOBR>\r\n"
            "<NOBR><A name=\"page3\"><embed src=\"/d/a b%s.svg\" width=\"10px\" "
            "height=\"20px\" name=\"svg3\"> 3</A></NOBR>\r\n");
  EXPECT_EQ(scanned.outline, "");
}

TEST(WriteFragments, EmbedSourceHoldsThePathAsText) {
  // The two leading line ends keep the page group off the first byte; the path's quote and angle
  // brackets come out as references.
  Scanned scanned = scan("\n\n<g id=\"page1\" width=\"1\" height=\"2\">\n", "/d/a\"><i>.svg");
  EXPECT_EQ(scanned.page_list,
            "<NOBR><A name=\"page1\"><embed src=\"/d/a&quot;&gt;&lt;i&gt;.svg\" width=\"1px\" "
            "height=\"2px\" name=\"svg\"> 1</A></NOBR>\r\n");
}

TEST(WriteFragments, PageGroupAtTheFirstByteIsLostToTheProbe) {
  // The other sources put bytes before their first marker for this reason: a page group at byte
  // zero yields no page.
  Scanned scanned = scan("<g id=\"page1\" width=\"1\" height=\"2\">\n", "s.svg");
  EXPECT_EQ(scanned.result.page_count, 0);
  EXPECT_EQ(scanned.page_list, "");
}

TEST(WriteFragments, SizeBeyondTheCutOfALongLineIsNotCounted) {
  // The 15 bytes of the tag plus 260 blanks put width past the 255-byte cut, so the line has no
  // size and gives no page.
  std::string filler(260, ' ');
  Scanned scanned = scan("xx<g id=\"page1\"" + filler + "width=\"1\" height=\"2\">\n", "s.svg");
  EXPECT_EQ(scanned.result.page_count, 0);
}

TEST(WriteFragments, Utf16SourceGivesTheSamePageListAsPlainBytes) {
  std::string text = "<g id=\"page1\" width=\"12\" height=\"34\">\n</page>\n";
  Scanned plain = scan("xx" + text, "p.svg");
  // The byte order mark stands where the plain source has "xx", keeping the page group off the
  // first byte.
  Scanned little = scan("\xFF\xFE" + utf16(text, true), "p.svg");
  Scanned big = scan("\xFE\xFF" + utf16(text, false), "p.svg");
  EXPECT_EQ(plain.result.page_count, 1);
  EXPECT_EQ(little.page_list, plain.page_list);
  EXPECT_EQ(big.page_list, plain.page_list);
  EXPECT_EQ(little.outline, "</UL>\r\n");
  EXPECT_EQ(big.outline, little.outline);
}

TEST(WriteFragments, Utf16WithoutMarkFindsNoPage) {
  // Without a mark each ASCII character is followed by a zero byte, and no marker after a NUL
  // counts, so none is found.
  Scanned scanned = scan(utf16("xx<g id=\"page1\" width=\"1\" height=\"2\">\n", true), "p.svg");
  EXPECT_EQ(scanned.result.page_count, 0);
}

TEST(WriteFragments, OutlineLinesGoToTheOutline) {
  // The first entry closes itself; the second opens a list at depth 1, so the end line's "</UL>"
  // is indented by two blanks.
  Scanned scanned = scan(
      "xx<page num=\"1\" title=\"Intro\"/>\n"
      "<page num=\"2\" title=\"Body\">\n"
      "</page>\n",
      "p.svg");
  EXPECT_FALSE(scanned.result.plain_page_bar);
  EXPECT_EQ(scanned.outline,
            "<LI><A href=\"#page1\">[1] Intro</A>\r\n"
            "<LI><A href=\"#page2\">[2] Body</A>\r\n"
            "  <UL>\r\n"
            "  </UL>\r\n");
}

// A line's markers rank page group over outline entry over outline end,
// wherever they stand on the line, and none after a NUL counts.
struct MarkerCase {
  const char* name;
  std::string source;
  int page_count;
  std::string outline;
};

class MarkerRankTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerRankTest, ActsOnTheStrongestMarkerBeforeANul) {
  const MarkerCase& c = GetParam();
  Scanned scanned = scan(c.source, "s.svg");
  EXPECT_EQ(scanned.result.page_count, c.page_count);
  EXPECT_EQ(scanned.outline, c.outline);
}

// In EntryBeforeAnEndWins the slash of the trailing "</page>" lies after the title's closing
// quote, so the entry opens no list. In EntryAfterAnEndWins that slash comes before the title, and
// a list opens.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarkerRankTest,
    testing::Values(
        MarkerCase{"PageGroupAfterAnEndStillWins",
                   "xx</page><g id=\"page1\" width=\"1\" height=\"2\">\n", 1, ""},
        MarkerCase{"EntryBeforeAnEndWins", "xx<page num=\"1\" title=\"T\"></page>\n", 0,
                   "<LI><A href=\"#page1\">[1] T</A>\r\n"},
        MarkerCase{"EntryAfterAnEndWins", "xx</page> <page num=\"1\" title=\"T\">\n", 0,
                   "<LI><A href=\"#page1\">[1] T</A>\r\n  <UL>\r\n"},
        MarkerCase{"PageGroupAfterANulIsNotSeen",
                   std::string("xxa") + '\0' + "<g id=\"page1\" width=\"1\" height=\"2\">\n", 0,
                   ""},
        MarkerCase{"EntryBeforeANulStandsAlone",
                   std::string("xx<page num=\"1\" title=\"T\"/>") + '\0' + "<g id=\"page2\">\n", 0,
                   "<LI><A href=\"#page1\">[1] T</A>\r\n"}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

// Lines without markers are passed over in the read buffer; a marker at any
// place around the end of one read, after a line end of any kind, at a cut
// of a long line or behind another tag, must still be found, and one that
// straddles a cut must still be missed.
TEST(WriteFragments, MarkersAroundTheEndOfAReadKeepTheLineRules) {
  struct Marker {
    std::string line;
    int page_count;
    std::string outline;
  };
  const Marker markers[] = {
      {"<g id=\"page1\" width=\"1\" height=\"2\">\n", 1, ""},
      {"<page num=\"1\" title=\"T\"/>\n", 0, "<LI><A href=\"#page1\">[1] T</A>\r\n"},
      {"</page>\n", 0, "</UL>\r\n"},
  };
  struct Before {
    std::string bytes;  // on the marker's line, before it
    bool seen;
  };
  // A marker right after 255 bytes starts a new cut of the line and is seen. After 250 bytes even
  // the 7-byte "</page>" crosses the cut at 255 and is missed.
  const Before before_marker[] = {
      {"", true}, {std::string(255, 'y'), true}, {"<rect/> ", true}, {std::string(250, 'y'), false}};
  const std::string line_ends[] = {"\n", "\r\n", "\r"};
  const std::size_t read_end = text_file::ByteReader::kBufferSize;
  for (const Marker& marker : markers) {
    for (const Before& before : before_marker) {
      for (int shift = -12; shift <= 40; ++shift) {
        // (shift + 12) % 3 cycles LF, CR LF and CR, so each kind of line end meets the read end at
        // several nearby offsets.
        const std::string& line_end = line_ends[static_cast<std::size_t>(shift + 12) % 3];
        std::string filler = "<rect width=\"5\"/>" + line_end;
        // Shift runs from -12 to 40, so the marker starts anywhere from 12 bytes after kBufferSize
        // to 40 bytes before it.
        std::size_t marker_at = read_end - static_cast<std::size_t>(shift);
        std::size_t line_start = marker_at - before.bytes.size();
        std::string source = "xx";
        while (source.size() + filler.size() + line_end.size() <= line_start) source += filler;
        source += std::string(line_start - source.size() - line_end.size(), ' ') + line_end;
        source += before.bytes + marker.line + filler;
        Scanned scanned = scan(source, "s.svg");
        EXPECT_EQ(scanned.result.page_count, before.seen ? marker.page_count : 0)
            << marker.line << " at " << marker_at << " after " << before.bytes.size();
        EXPECT_EQ(scanned.outline, before.seen ? marker.outline : "")
            << marker.line << " at " << marker_at << " after " << before.bytes.size();
      }
    }
  }
}

}  // namespace
