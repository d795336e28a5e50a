/*
 * Tests the standalone document writer with GoogleTest. Parameterized cases pin how
 * path_as_html_text escapes text, including each kind of invalid UTF-8, and how file_name picks
 * its separator. The fixture tests write a whole document through a real TextWriter into a scratch
 * file and compare the bytes read back. The expected text is built from pieces so each test can
 * put carried files or an outline between them. Each "\n" given to write reaches the disk as
 * "\r\n", so on_disk makes the same change to the style and script constants.
 */
#include "document/standalone_document.h"

#include <gtest/gtest.h>

#include <string>

#include "document/json_text.h"
#include "document/standalone_viewer_script.h"
#include "document/standalone_viewer_style.h"
#include "stream/base64.h"
#include "tests/test_support.h"

namespace {

struct TextCase {
  const char* path;
  const char* text;
};

// GoogleTest prints a failing parameter through this overload; it shows the expected text.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.text; }

class PathAsHtmlTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PathAsHtmlTextTest, ReadsRightInAnyDocumentEncoding) {
  EXPECT_EQ(standalone_document::path_as_html_text(GetParam().path), GetParam().text);
}

// Each bad byte costs one U+FFFD. For "\xF4\x90\x80\x80", the lead passes but the value 0x110000
// exceeds U+10FFFF, so decode takes one byte. The three continuation bytes that follow each start
// no sequence, which gives four references in all.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathAsHtmlTextTest,
    testing::Values(
        TextCase{"/home/a b/plan-1_(2)~%.svg", "/home/a b/plan-1_(2)~%.svg"},
        TextCase{"/d/<a>&\"b\"'.svg", "/d/&#60;a&#62;&#38;&#34;b&#34;&#39;.svg"},
        TextCase{"/\xE5\x9B\xB3\xE9\x9D\xA2/\xC3\xA9.svg", "/&#22259;&#38754;/&#233;.svg"},
        TextCase{"/\xF0\x9F\x98\x80", "/&#128512;"},
        TextCase{"a\tb\x7F", "a&#9;b&#127;"},
        // Bytes of no valid UTF-8 sequence: each reads as U+FFFD.
        TextCase{"/\xFF\x80x", "/&#65533;&#65533;x"},
        TextCase{"\xC0\xAF", "&#65533;&#65533;"},                // overlong
        TextCase{"\xED\xA0\x80", "&#65533;&#65533;&#65533;"},    // surrogate
        TextCase{"\xF4\x90\x80\x80", "&#65533;&#65533;&#65533;&#65533;"},  // beyond U+10FFFF
        TextCase{"x\xE5\x9B", "x&#65533;&#65533;"}));            // cut short

struct NameCase {
  const char* path;
  char separator;
  const char* name;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.path; }

class FileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(standalone_document::file_name(GetParam().path, GetParam().separator),
            GetParam().name);
}

// With '/', a backslash is part of the name ("a\b.svg"). A trailing separator yields an empty
// name. With '\\', mixed separators and a UNC path both end at the last one.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameTest,
    testing::Values(NameCase{"/home/alice/clients/plan.svg", '/', "plan.svg"},
                    NameCase{"plan.svg", '/', "plan.svg"},
                    NameCase{"/a\\b.svg", '/', "a\\b.svg"},
                    NameCase{"/folder/", '/', ""},
                    NameCase{"C:\\Users\\x y\\plan.svg", '\\', "plan.svg"},
                    NameCase{"C:\\Users/x/plan.svg", '\\', "plan.svg"},
                    NameCase{"d:/a\\b\\c.svg", '\\', "c.svg"},
                    NameCase{"\\\\server\\share\\p.svg", '\\', "p.svg"}));

// A text as it reaches the disk.
std::string on_disk(std::string_view text) {
  // Adds '\r' before every '\n' and leaves all other bytes alone.
  std::string written;
  for (char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

// The head up to the source's bytes.
const std::string kOpening =
    "<html>\r\n"
    "<head>\r\n"
    "<meta charset=\"utf-8\">\r\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob: http: https:; "
    "font-src data: blob:; media-src data: blob:; frame-src blob:; child-src blob:; "
    "form-action 'none'; base-uri 'none'\">\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1\">\r\n"
    "<title>&#38;&#60;&#22259;.svg \xE2\x80\x94 ZUV Aduv \xE3\x83\x9E\xE3\x83\xAB\xE3\x83\x81"
    "\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8\xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xA2"
    "</title>\r\n"
    "<style>\r\n" +
    on_disk(standalone_document::kViewerStyle) +
    "</style>\r\n"
    "<script type=\"application/octet-stream\" id=\"source\">\r\n";
// The line encoder's output for the six bytes "foobar" that write encodes, with the line break it
// ends on.
const std::string kSourceCopy = "Zm9vYmFy\r\n";
const std::string kSourceEnd = "</script>\r\n";
const std::string kDataStart =
    "<script type=\"application/json\" id=\"viewer-data\">\r\n"
    "{\"source\":\"&\\u003c\xE5\x9B\xB3.svg\",\"networkPictures\":0,\"files\":[],"
    "\"pages\":[\r\n";
// Stored in the pages fragment file as is, with its own "\r\n", and expected back unchanged inside
// the pages array.
const std::string kPages =
    "{\"number\":1,\"width\":1,\"height\":2},\r\n"
    "{\"number\":2,\"width\":3.5,\"height\":4}";
const std::string kBody =
    "</script>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<div id=\"viewer-needs-script\">\r\n"
    // このファイルは ZUV Aduv マルチページビューアの文書です（…の全ページ）。
    // ページを表示するには、スクリプトを実行するウェブブラウザーで開いてください。
    "<p lang=\"ja\">\xE3\x81\x93\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB"
    "\xE3\x81\xAF ZUV Aduv \xE3\x83\x9E\xE3\x83\xAB\xE3\x83\x81\xE3\x83\x9A\xE3\x83\xBC"
    "\xE3\x82\xB8\xE3\x83\x93\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xA2\xE3\x81\xAE\xE6\x96\x87"
    "\xE6\x9B\xB8\xE3\x81\xA7\xE3\x81\x99\xEF\xBC\x88&#38;&#60;&#22259;.svg \xE3\x81\xAE"
    "\xE5\x85\xA8\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8\xEF\xBC\x89\xE3\x80\x82\xE3\x83\x9A"
    "\xE3\x83\xBC\xE3\x82\xB8\xE3\x82\x92\xE8\xA1\xA8\xE7\xA4\xBA\xE3\x81\x99\xE3\x82\x8B"
    "\xE3\x81\xAB\xE3\x81\xAF\xE3\x80\x81\xE3\x82\xB9\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\x97"
    "\xE3\x83\x88\xE3\x82\x92\xE5\xAE\x9F\xE8\xA1\x8C\xE3\x81\x99\xE3\x82\x8B\xE3\x82\xA6"
    "\xE3\x82\xA7\xE3\x83\x96\xE3\x83\x96\xE3\x83\xA9\xE3\x82\xA6\xE3\x82\xB6\xE3\x83\xBC"
    "\xE3\x81\xA7\xE9\x96\x8B\xE3\x81\x84\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
    "\xE3\x81\x84\xE3\x80\x82</p>\r\n"
    "<p lang=\"en\">This file is a ZUV Aduv multi-page viewer document: every page of "
    "&#38;&#60;&#22259;.svg. To see its pages, open it in a web browser that runs "
    "scripts.</p>\r\n"
    "</div>\r\n"
    "</body>\r\n"
    "</html>\r\n";

// Starts with the tag that closes the data element. kBody in turn starts with the tag that closes
// this script.
std::string script_on_disk() {
  return "</script>\r\n<script>\r\n" + on_disk(standalone_document::kViewerScript);
}

class StandaloneDocumentTest : public testing::Test {
 protected:
  // Writes the document for `scan`, the source's bytes "foobar" in base64
  // between its opening and its end, then `carried` as a carried file would
  // be, then the closing with the fragments as they are on disk; returns
  // false when the writer does.
  bool write(page_list::ScanResult scan, std::string& written, std::string_view carried = "") {
    std::string path = dir_.file("zuvaduv_multiview.htm");
    text_file::TextWriter document;
    std::string error;
    EXPECT_TRUE(document.open(path.c_str(), &error)) << error;
    // The literal lives for the whole run, so the view file_name returns stays valid.
    std::string_view name = standalone_document::file_name("/w/&<\xE5\x9B\xB3.svg", '/');
    std::string name_text = standalone_document::path_as_html_text(name);
    std::string source_json = json_text::utf8_as_json(name);
    standalone_document::write_opening(document, name_text);
    base64::LineEncoder encoder{&document};
    base64::encode(encoder, "foobar", 6);
    base64::finish(encoder);
    standalone_document::end_source(document);
    document.write(carried);
    bool ok = standalone_document::write_closing(
        document, {source_json, scan, pages_.c_str(), outline_.c_str()}, name_text, &error_);
    // Closed before reading back, so every byte written is on disk.
    EXPECT_TRUE(document.close(&error)) << error;
    written = test_support::read_bytes(path);
    return ok;
  }

  test_support::ScratchDir dir_;
  // Declared after dir_, so dir_ already exists when these paths are made.
  std::string pages_ = dir_.file("tmp2.htm");
  std::string outline_ = dir_.file("tmp3.htm");
  std::string error_;
};

// A plain page bar gives "outline":null, and the outline file is not read, or its text would show
// in the output.
TEST_F(StandaloneDocumentTest, SourceThenDataThenScriptThenMessage) {
  test_support::write_bytes(pages_, kPages);
  test_support::write_bytes(outline_, "never read");
  std::string written;
  ASSERT_TRUE(write({2, true}, written)) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kSourceEnd + kDataStart + kPages +
                         "\r\n],\"outline\":null}\r\n" + script_on_disk() + kBody);
}

// Text written between end_source and write_closing lands between the source element and the data,
// with its line break turned into "\r\n".
TEST_F(StandaloneDocumentTest, CarriedFilesGoBetweenTheSourceAndTheData) {
  test_support::write_bytes(pages_, kPages);
  std::string written;
  ASSERT_TRUE(write({2, true}, written, "<carried/>\n")) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kSourceEnd + "<carried/>\r\n" + kDataStart +
                         kPages + "\r\n],\"outline\":null}\r\n" + script_on_disk() + kBody);
}

TEST_F(StandaloneDocumentTest, OutlineFollowsThePages) {
  test_support::write_bytes(pages_, kPages);
  test_support::write_bytes(outline_, "{\"page\":1,\"title\":\"One\"}");
  std::string written;
  ASSERT_TRUE(write({2, false}, written)) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kSourceEnd + kDataStart + kPages +
                         "\r\n],\"outline\":[\r\n{\"page\":1,\"title\":\"One\"}\r\n]}\r\n" +
                         script_on_disk() + kBody);
}

// With neither fragment file created, write_closing still succeeds. A missing fragment is not
// treated as a read failure, and both lists come out empty.
TEST_F(StandaloneDocumentTest, MissingFragmentsLeaveTheListsEmpty) {
  std::string written;
  ASSERT_TRUE(write({2, false}, written)) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kSourceEnd + kDataStart +
                         "\r\n],\"outline\":[\r\n\r\n]}\r\n" +
                         script_on_disk() + kBody);
}

// The script and the style sheet are kept ASCII, and are copied into
// elements that nothing in them may end.
TEST(ViewerScript, IsAsciiAndCannotEndItsElement) {
  for (std::string_view text : {standalone_document::kViewerScript,
                                standalone_document::kViewerStyle}) {
    EXPECT_GT(text.size(), 1000u);
    for (char c : text) {
      ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c);
    }
    // Either sequence inside a script or style element would change how the HTML parser finds the
    // element's end.
    EXPECT_EQ(text.find("</"), std::string_view::npos);
    EXPECT_EQ(text.find("<!--"), std::string_view::npos);
    // A final newline puts the closing tag that follows on a line of its own, as kOpening and
    // script_on_disk expect.
    EXPECT_EQ(text.back(), '\n');
  }
}

}  // namespace
