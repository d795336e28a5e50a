/*
 * Tests source_scan's line reader and page-size parser. Each LineCase writes its bytes to a
 * scratch file, then checks the encoding the probe picks and the lines read_line delivers until it
 * returns 0. A further test checks the read counts each call returns, and PageSizeTest feeds
 * single lines to find_page_size. The probe consumes two bytes in every case, which is why plain
 * sources here begin with "xx".
 */
#include "scan/source_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using source_scan::SourceEncoding;
using test_support::ScratchDir;
using test_support::utf16;

// The lines the reader delivers for `bytes`, the probe included, with the
// count each call returned.
struct ReadLines {
  SourceEncoding encoding;
  std::vector<std::string> lines;
  std::vector<int> counts;
};

// Reading stops at the first call that returns 0, which read_line gives only when the source is
// already at its end.
ReadLines read_all_lines(std::string_view bytes) {
  ScratchDir dir;
  std::string path = dir.file("source.svg");
  test_support::write_bytes(path, bytes);
  text_file::ByteReader source;
  std::string error;
  EXPECT_TRUE(source.open(path.c_str(), &error)) << error;
  source_scan::Scanner scanner;
  source_scan::start_scan(scanner, source);
  ReadLines result{scanner.encoding, {}, {}};
  // The line is taken as a C string, so it ends at its first NUL: "ab\0cd\n" yields "ab".
  while (int count = source_scan::read_line(scanner)) {
    result.lines.emplace_back(scanner.line.data());
    result.counts.push_back(count);
  }
  return result;
}

struct LineCase {
  const char* name;
  std::string bytes;
  SourceEncoding encoding;
  std::vector<std::string> lines;
};

class LineReaderTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, DeliversTheLines) {
  const LineCase& c = GetParam();
  ReadLines read = read_all_lines(c.bytes);
  EXPECT_EQ(read.encoding, c.encoding);
  EXPECT_EQ(read.lines, c.lines);
}

// 300 bytes make one full 255-byte piece and a rest of 45.
const std::string kLong300 = std::string(300, 'x');

// A UTF-8 mark loses EF BB to the probe and keeps BF. In the unmarked UTF-16 case the probe eats
// "x\0". The 32 bytes left form one line ending at the LF byte, which reads as "x" because of the
// NUL after it. The lone trailing zero byte is then a second line, "".
INSTANTIATE_TEST_SUITE_P(
    Sources, LineReaderTest,
    testing::Values(
        LineCase{"ProbeConsumesTwoPlainBytes", "ab<g id=\"page1\">\nnext\n",
                 SourceEncoding::kPlainBytes, {"<g id=\"page1\">\n", "next\n"}},
        LineCase{"CrLfGivesCrLineThenLfLine", "xxone\r\ntwo", SourceEncoding::kPlainBytes,
                 {"one\r", "\n", "two"}},
        LineCase{"LoneCrEndsALine", "xxa\rb", SourceEncoding::kPlainBytes, {"a\r", "b"}},
        LineCase{"LongLineIsCutAt255WithNothingLost", "xx" + kLong300 + "\n",
                 SourceEncoding::kPlainBytes,
                 {std::string(255, 'x'), std::string(45, 'x') + "\n"}},
        LineCase{"LineOfExactly255BytesEndsWithoutItsLf", "xx" + std::string(254, 'y') + "\n",
                 SourceEncoding::kPlainBytes, {std::string(254, 'y') + "\n"}},
        LineCase{"Utf8ByteOrderMarkLosesTwoBytes", "\xEF\xBB\xBFsvg\n",
                 SourceEncoding::kPlainBytes, {"\xBFsvg\n"}},
        LineCase{"NulEndsTheLineText", std::string("xxab\0cd\nef", 10),
                 SourceEncoding::kPlainBytes, {"ab", "ef"}},
        LineCase{"SourceOfOneByteHasNoLines", "x", SourceEncoding::kPlainBytes, {}},
        LineCase{"LittleEndianKeepsLowBytes", "\xFF\xFE" + utf16("ab\ncd\n", true),
                 SourceEncoding::kUtf16LittleEndian, {"ab\n", "cd\n"}},
        LineCase{"BigEndianKeepsLowBytes", "\xFE\xFF" + utf16("ab\ncd\n", false),
                 SourceEncoding::kUtf16BigEndian, {"ab\n", "cd\n"}},
        // U+3042 keeps 0x42; U+300D keeps 0x0D and so ends the line.
        LineCase{"Utf16HighCharactersKeepTheirLowByte",
                 std::string("\xFF\xFE" "a\0" "\x42\x30" "\x0D\x30" "z\0", 10),
                 SourceEncoding::kUtf16LittleEndian, {"aB\r", "z"}},
        LineCase{"Utf16LongLineIsCutAt255", "\xFE\xFF" + utf16(kLong300, false),
                 SourceEncoding::kUtf16BigEndian,
                 {std::string(255, 'x'), std::string(45, 'x')}},
        LineCase{"Utf16WithoutMarkIsPlainBytes", utf16("xx<g id=\"page1\">\n", true),
                 SourceEncoding::kPlainBytes,
                 {"x", ""}},
        LineCase{"LittleEndianOddLastByteIsDropped", "\xFF\xFE" + utf16("ab", true) + "c",
                 SourceEncoding::kUtf16LittleEndian, {"ab"}},
        LineCase{"BigEndianOddLastByteIsDropped", "\xFE\xFF" + utf16("ab", false) + "c",
                 SourceEncoding::kUtf16BigEndian, {"ab"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Plain "xxab\nc": the probe takes "xx", then "ab\n" is 3 reads and "c" is 1. In UTF-16, "ab\n" is
// 3 units or 6 reads. "c" is 2 reads plus 1 for the odd byte "z", which is counted but never
// stored.
TEST(LineReader, CountsEveryReadAndReportsTheEndOnce) {
  ReadLines plain = read_all_lines("xxab\nc");
  EXPECT_EQ(plain.counts, (std::vector<int>{3, 1}));
  ReadLines utf16_source = read_all_lines("\xFF\xFE" + utf16("ab\nc", true) + "z");
  EXPECT_EQ(utf16_source.counts, (std::vector<int>{6, 3}));
  EXPECT_EQ(utf16_source.lines, (std::vector<std::string>{"ab\n", "c"}));
}

struct SizeCase {
  const char* line;
  std::optional<source_scan::PageSize> size;
};

class PageSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PageSizeTest, FindsTheFirstNumbers) {
  const SizeCase& c = GetParam();
  std::optional<source_scan::PageSize> size = source_scan::find_page_size(c.line);
  ASSERT_EQ(size.has_value(), c.size.has_value()) << c.line;
  if (size) {
    EXPECT_EQ(size->width, c.size->width) << c.line;
    EXPECT_EQ(size->height, c.size->height) << c.line;
  }
}

// Digits are taken from the first digit after the word, so "595.28" gives 595. "stroke-width"
// holds "width" and gives 3. "auto" runs on to height's 77 for both, and '-' is skipped, giving
// 12. "none" reaches the line's end, giving nullopt. Runs past INT_MAX clamp to it.
INSTANTIATE_TEST_SUITE_P(
    Lines, PageSizeTest,
    testing::Values(
        SizeCase{"<g id=\"page1\" width=\"595.28\" height=\"841.89\">", {{595, 841}}},
        SizeCase{"<g id=\"page1\" height=\"20\" width=\"10\">", {{10, 20}}},
        SizeCase{"<g id=\"page1\" stroke-width=\"3\" height=\"20\">", {{3, 20}}},
        SizeCase{"<g id=\"page1\" width=\"auto\" height=\"77\">", {{77, 77}}},
        SizeCase{"<g id=\"page1\" width=\"-12\" height=\"\xE3\x80\x80" "9\">", {{12, 9}}},
        SizeCase{"<g id=\"page1\" height=\"20\">", std::nullopt},
        SizeCase{"<g id=\"page1\" width=\"20\">", std::nullopt},
        SizeCase{"<g id=\"page1\" height=\"20\" width=\"none\">", std::nullopt},
        SizeCase{"<g id=\"page1\" width=\"99999999999999\" height=\"2147483647\">",
                 {{INT_MAX, INT_MAX}}},
        SizeCase{"<g id=\"page1\" width=\"2147483648\" height=\"2147483646\">",
                 {{INT_MAX, 2147483646}}}));

}  // namespace
