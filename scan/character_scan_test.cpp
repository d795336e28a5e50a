/*
 * Checks the character scan by writing bytes to a scratch file, running start_scan and next_event
 * over it, and turning the events into short lines of text that are compared with the findings
 * expected. A parameterised suite covers plain-byte and UTF-16 sources, title attributes, page
 * sizes and line ends. Two further tests move the marked lines across a read's end at every offset
 * and stream a 16 MiB title in pieces. Along the way scan() checks event order: every piece and
 * entry end falls inside an entry start, and no entry is left open.
 */
#include "scan/character_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using character_scan::EventKind;

// The bytes of `units` in UTF-16 of the byte order asked for.
std::string utf16_bytes(std::u16string_view units, bool little_endian) {
  // Each unit is split into its low and high byte and written in the order asked for, so 0x4E00
  // gives 00 4E little-endian and 4E 00 big-endian; a character outside the BMP is already two
  // units in the u16 string and is written as both.
  std::string bytes;
  for (char16_t unit : units) {
    char low = static_cast<char>(unit & 0xFF);
    char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? low : high;
    bytes += little_endian ? high : low;
  }
  return bytes;
}

// The FF FE and FE FF prefixes are the byte-order marks start_scan reads to choose UTF-16 and then
// skips.
std::string le(std::u16string_view units) { return "\xFF\xFE" + utf16_bytes(units, true); }
std::string be(std::u16string_view units) { return "\xFE\xFF" + utf16_bytes(units, false); }

std::string length_text(const character_scan::Length& length) {
  std::string text = std::to_string(length.whole);
  // The point appears only with fraction digits, so a width written "5." comes back as "5", while
  // "841.890" keeps its trailing zero.
  if (length.fraction_digits != 0) {
    text += '.' + std::string(length.fraction.data(), length.fraction_digits);
  }
  return text;
}

// What the scan finds in `bytes`, one line of text per finding: "page WxH",
// "entry <title bytes> children|leaf|untitled", "end". An entry's pieces are
// joined; the number of pieces is left out.
std::vector<std::string> scan(std::string_view bytes) {
  test_support::ScratchDir dir;
  std::string path = dir.file("source.svg");
  test_support::write_bytes(path, bytes);
  text_file::ByteReader source;
  std::string error;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void.
  EXPECT_TRUE(source.open(path.c_str(), &error)) << error;
  character_scan::Scanner scanner;
  character_scan::start_scan(scanner, source);
  std::vector<std::string> found;
  std::string title;
  bool in_entry = false;
  character_scan::Event event;
  // next_event gives false both at the end and on a read error, which is why source.failed() is
  // checked after the loop.
  while (character_scan::next_event(scanner, event)) {
    switch (event.kind) {
      case EventKind::kPageGroup:
        found.push_back("page " + length_text(event.size.width) + "x" +
                        length_text(event.size.height));
        break;
      case EventKind::kEntryStart:
        EXPECT_FALSE(in_entry);
        in_entry = true;
        title.clear();
        break;
      case EventKind::kTitlePiece:
        EXPECT_TRUE(in_entry);
        EXPECT_FALSE(event.piece.empty());
        title += event.piece;
        break;
      case EventKind::kEntryEnd:
        EXPECT_TRUE(in_entry);
        in_entry = false;
        // untitled is reported before has_children; the expected "entry  untitled" lines show that
        // no piece of a "New Page" title reaches the caller.
        found.push_back("entry " + title +
                        (event.untitled ? " untitled" : event.has_children ? " children" : " leaf"));
        break;
      case EventKind::kOutlineEnd:
        found.push_back("end");
        break;
    }
  }
  EXPECT_FALSE(in_entry);
  EXPECT_FALSE(source.failed());
  return found;
}

struct ScanCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> found;
};

// Lets gtest name a failing case instead of printing its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class CharacterScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(CharacterScanTest, FindsPagesAndOutline) {
  EXPECT_EQ(scan(GetParam().bytes), GetParam().found);
}

// 一階 平面図 / 二階「寝室」 / 屋根　外観 / ＊ / 𠮷: characters whose low byte is
// 0x00, 0x0A or 0x0D, and one outside the BMP.
const std::u16string kHardTitles =
    u"<svg>\r\n"
    u"<page num=\"1\" title=\"\u4E00\u968E \u5E73\u9762\u56F3\"/>\r\n"
    u"<page num=\"2\" title=\"\u4E8C\u968E\u300C\u5BDD\u5BA4\u300D\"/>\r\n"
    u"<page num=\"3\" title=\"\u5C4B\u6839\u3000\u5916\u89B3 \uFF0A \U00020BB7\"/>\r\n"
    u"<g id=\"page1\" width=\"300\" height=\"200\"><text>\u4E0A</text>\r\n"
    u"<g id=\"page2\" data-note=\"\u4E00\u3000\u300D\uFF0A\" width=\"310\" height=\"210\">\r\n"
    u"<g id=\"page3\" width=\"320\" height=\"220\">\r\n";

// Titles are expected as raw UTF-16 bytes in the source's byte order, with no mark; entries come
// first because the source lists them before the page groups.
std::vector<std::string> hard_found(bool little_endian) {
  auto entry = [&](std::u16string_view title) {
    return "entry " + utf16_bytes(title, little_endian) + " leaf";
  };
  return {entry(u"\u4E00\u968E \u5E73\u9762\u56F3"), entry(u"\u4E8C\u968E\u300C\u5BDD\u5BA4\u300D"),
          entry(u"\u5C4B\u6839\u3000\u5916\u89B3 \uFF0A \U00020BB7"), "page 300x200", "page 310x210",
          "page 320x220"};
}

// 96 characters of three bytes each: 288 bytes of title.
const std::string kLongTitle = [] {
  std::string title;
  // 96 times three bytes gives 288, more than kLineCapacity, so the title must come through whole
  // without fitting one line buffer.
  for (int i = 0; i < 96; ++i) title += "\xE5\x9B\xB3";
  return title;
}();

// Among the cases: a lone "\r" ends a line, so page2's width and height fall on different lines
// and it is no page group, while a last line with no line end still counts; "stroke-width" holds
// "width" first, so its 2 is taken; "auto" has no digits, so width takes height's 7.5; fractions
// stop at nine digits and 99999999999 stops at INT_MAX; an odd last UTF-16 byte is dropped and the
// unclosed title runs to the end of the line, with children since no slash follows.
INSTANTIATE_TEST_SUITE_P(
    Sources, CharacterScanTest,
    testing::Values(
        ScanCase{"DrawingWithOutline",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\">\n"
                 "<page num=\"1\" title=\"Plans\">\n"
                 "<page num=\"2\" title=\"Ground &amp; first\"/>\n"
                 "</page>\n"
                 "<page num=\"3\" title=\"New Page\"/>\n"
                 "<g id=\"page1\" width=\"595.28\" height=\"841.89\" visibility=\"visible\">\n"
                 "<rect width=\"10\" height=\"10\"/></g>\n"
                 "<g id=\"page2\" width=\"841.890\" height=\"595.000\">\n"
                 "<g id=\"page3\" width=\"400\" height=\"300\">\n",
                 {"entry Plans children", "entry Ground &amp; first leaf", "end",
                  "entry  untitled", "page 595.28x841.89", "page 841.890x595.000",
                  "page 400x300"}},
        ScanCase{"Utf16LittleEndianKeepsEveryCharacter", le(kHardTitles), hard_found(true)},
        ScanCase{"Utf16BigEndianKeepsEveryCharacter", be(kHardTitles), hard_found(false)},
        ScanCase{"LongTitleWhole",
                 "<svg>\n<page num=\"1\" title=\"" + kLongTitle + "\"/>\n"
                 "<page num=\"2\" title=\"b\"/>\n",
                 {"entry " + kLongTitle + " leaf", "entry b leaf"}},
        ScanCase{"LongPageGroupLineWhole",
                 "<svg>\n<g id=\"page1\" " + std::string(300, ' ') + "width=\"7\"" +
                     std::string(400, ' ') + "height=\"8\">\n",
                 {"page 7x8"}},
        ScanCase{"NewPageExactly",
                 "<svg>\n"
                 "<page num=\"1\" title=\"New Page\"/>\n"
                 "<page num=\"2\" title=\"New Pag\"/>\n"
                 "<page num=\"3\" title=\"New Page \"/>\n"
                 "<page num=\"4\" title=\"new page\"/>\n"
                 "<page num=\"5\" title=\"\"/>\n",
                 {"entry  untitled", "entry New Pag leaf", "entry New Page  leaf",
                  "entry new page leaf", "entry  leaf"}},
        ScanCase{"TitleAttributeAsTheDrawingWritesIt",
                 "<svg>\n"
                 "<page num=\"1\" subtitle=\"no\" title = 'single \"quoted\"' />\n"
                 "<page num=\"2\" title=\"\" />\n"
                 "<page num=\"3\" title=\"Rest of the line\n"
                 "<x title=\"before\"/><page num=\"4\" title=\"after\">\n"
                 "<page num=\"5\">\n"
                 "<page num=\"6\" title=\"T\"></page>\n",
                 {"entry single \"quoted\" leaf", "entry  leaf", "entry Rest of the line children",
                  "entry after children", "entry T leaf"}},
        ScanCase{"EntryAndPageGroupOnOneLineBothCount",
                 "<svg>\n<page num=\"1\" title=\"A\"/><g id=\"page1\" width=\"1\" height=\"2\">\n"
                 "</page><g id=\"page2\" width=\"3\" height=\"4\">\n",
                 {"entry A leaf", "page 1x2", "page 3x4", "end"}},
        ScanCase{"LineEndsOfEveryKind",
                 "<svg>\r\n<g id=\"page1\" width=\"1\" height=\"2\">\r"
                 "<g id=\"page2\" width=\"3\"\r height=\"4\">\n"
                 "<g id=\"page3\" width=\"5\" height=\"6\">",
                 {"page 1x2", "page 5x6"}},
        ScanCase{"FirstLineFromTheFirstByte",
                 "<g id=\"page1\" width=\"1\" height=\"2\">\n", {"page 1x2"}},
        ScanCase{"Utf8MarkSkipped",
                 "\xEF\xBB\xBF<g id=\"page1\" width=\"1\" height=\"2\">\n", {"page 1x2"}},
        ScanCase{"SizeByTheFirstWordAndDigits",
                 "<svg>\n"
                 "<g id=\"page1\" stroke-width=\"2\" width=\"300\" height=\"200\">\n"
                 "<g id=\"page2\" width=\"auto\" height=\"7.5\">\n"
                 "<g id=\"page3\" width=\"5.\" height=\"1.0123456789\">\n"
                 "<g id=\"page4\" width=\"99999999999\" height=\"1\">\n"
                 "<g id=\"page5\" height=\"300\">\n"
                 "<g id=\"page6\" width=\"3\" height=\"x\">\n",
                 {"page 2x200", "page 7.5x7.5", "page 5x1.012345678", "page 2147483647x1"}},
        ScanCase{"NoMarkersNothingFound",
                 "<svg>\n<rect width=\"1\" height=\"2\" title=\"x\"/>\n<pages/>\n", {}},
        ScanCase{"Utf16OddLastByteDropped",
                 le(u"<g id=\"page1\" width=\"1\" height=\"2\">\n<page num=\"1\" title=\"x")
                     + "A",
                 {"page 1x2", "entry " + utf16_bytes(u"x", true) + " children"}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Markers, numbers and titles cut by the end of a read: every place of the
// cut gives the same findings.
TEST(CharacterScan, AnyCutByTheReadsGivesTheSameFindings) {
  const std::string lines =
      "<page num=\"1\" title=\"Outline title\">\n"
      "<g id=\"page1\" width=\"123.25\" height=\"456\">\n"
      "</page>\n";
  const std::vector<std::string> expected = {"entry Outline title children", "page 123.25x456",
                                             "end"};
  constexpr std::size_t kRead = text_file::ByteReader::kBufferSize;
  // With kRead - shift filler bytes and a newline, the lines begin at offset kRead - shift + 1, so
  // over the loop every byte of them, up to just past the last newline, lands at offset kRead.
  for (std::size_t shift = 0; shift <= lines.size(); ++shift) {
    std::string bytes(kRead - shift, 'x');
    bytes += "\n" + lines;
    EXPECT_EQ(scan(bytes), expected) << "cut " << shift << " bytes before the lines";
    // The UTF-16 run shifts by units: after the two-byte mark each unit is two bytes, so the lines
    // move two bytes per step.
    std::u16string units(kRead / 2 - shift, u'x');
    std::string wide = le(units + u"\n") + "";
    // The lines are plain ASCII, so each byte becomes one unit with a zero high byte.
    for (char c : lines) wide += utf16_bytes(std::u16string(1, static_cast<char16_t>(c)), true);
    EXPECT_EQ(scan(wide), (std::vector<std::string>{
                              "entry " + utf16_bytes(u"Outline title", true) + " children",
                              "page 123.25x456", "end"}))
        << "UTF-16, cut " << shift << " units before the lines";
  }
}

// A title of 16 MiB reaches the caller whole, in pieces of at most one read.
TEST(CharacterScan, TitleOfSixteenMebibytesComesInPieces) {
  // 16 << 20 is 16,777,216 bytes of 'a'.
  std::string title(16 << 20, 'a');
  test_support::ScratchDir dir;
  std::string path = dir.file("source.svg");
  test_support::write_bytes(path, "<svg>\n<page num=\"1\" title=\"" + title + "\"/>\n");
  text_file::ByteReader source;
  std::string error;
  ASSERT_TRUE(source.open(path.c_str(), &error)) << error;
  character_scan::Scanner scanner;
  character_scan::start_scan(scanner, source);
  std::size_t pieces = 0;
  std::size_t bytes = 0;
  character_scan::Event event;
  while (character_scan::next_event(scanner, event)) {
    if (event.kind != EventKind::kTitlePiece) continue;
    ++pieces;
    bytes += event.piece.size();
    // No piece is longer than one read's buffer, however long the title.
    EXPECT_LE(event.piece.size(), text_file::ByteReader::kBufferSize);
  }
  EXPECT_EQ(bytes, title.size());
  // The byte count proves the title came whole; more than 100 pieces proves it was not held and
  // handed over at once.
  EXPECT_GT(pieces, 100u);
}

}  // namespace
