#include "document/standalone_document.h"

#include <gtest/gtest.h>

#include <string>

#include "document/standalone_viewer_script.h"
#include "document/standalone_viewer_style.h"
#include "stream/base64.h"
#include "tests/test_support.h"

namespace {

struct TextCase {
  const char* path;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.text; }

class PathAsHtmlTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PathAsHtmlTextTest, ReadsRightInAnyDocumentEncoding) {
  EXPECT_EQ(standalone_document::path_as_html_text(GetParam().path), GetParam().text);
}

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

struct UrlCase {
  const char* path;
  char separator;
  const char* url;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.url; }

class PathAsFileUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(PathAsFileUrlTest, PercentEncodesAllButPlainCharacters) {
  EXPECT_EQ(standalone_document::path_as_file_url(GetParam().path, GetParam().separator),
            GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathAsFileUrlTest,
    testing::Values(
        UrlCase{"/home/a b/plan-1_.~svg", '/', "file:///home/a%20b/plan-1_.~svg"},
        UrlCase{"/d/#1 & 50%?'\"<>:.svg", '/',
                "file:///d/%231%20%26%2050%25%3F%27%22%3C%3E%3A.svg"},
        UrlCase{"/\xE5\x9B\xB3.svg", '/', "file:///%E5%9B%B3.svg"},
        UrlCase{"/a\\b.svg", '/', "file:///a%5Cb.svg"},
        UrlCase{"C:\\Users\\x y\\plan.svg", '\\', "file:///C:/Users/x%20y/plan.svg"},
        UrlCase{"c:/plan.svg", '\\', "file:///c:/plan.svg"},
        UrlCase{"\\\\server\\share\\p.svg", '\\', "file://server/share/p.svg"},
        UrlCase{"/tmp/plan.svg", '\\', "file:///tmp/plan.svg"},
        UrlCase{"drawings\\ab:c.svg", '\\', "drawings/ab%3Ac.svg"}));

// A text as it reaches the disk.
std::string on_disk(std::string_view text) {
  std::string written;
  for (char c : text) {
    if (c == '\n') written += '\r';
    written += c;
  }
  return written;
}

// The head up to the source's bytes, and from their end to the page count
// and to the script's own text.
const std::string kOpening =
    "<html>\r\n"
    "<head>\r\n"
    "<meta charset=\"Shift_JIS\">\r\n"
    "<title>ZUV Aduv \x83}\x83\x8B\x83`\x83y\x81[\x83W\x83r\x83\x85\x81[\x83"
    "A - /w/&#38;&#60;&#22259;.svg</title>\r\n"
    "<style>\r\n" +
    on_disk(standalone_document::kViewerStyle) +
    "</style>\r\n"
    "<script type=\"application/octet-stream\" id=\"source\">\r\n";
const std::string kSourceCopy = "Zm9vYmFy\r\n";
const std::string kBeforeCount =
    "</script>\r\n"
    "<script>\r\n"
    "var  mPage=";
const std::string kAfterCount = ";\r\nvar  mSource=\"file:///w/%26%3C%E5%9B%B3.svg\";\r\n";
const std::string kBodyTop =
    "</script>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "\r\n"
    "<FONT size=-2><P>(\x83y\x81[\x83W\x82\xCC\x93\xE0\x97"
    "e\x82\xAA\x88\xC8\x91O\x82\xCC\x82\xDC\x82\xDC\x82\xC8\x82\xE7\x81"
    "A\x8D\xC5\x90V\x82\xCC\x8F\xEE\x95\xF1\x82\xC9\x8DX\x90V\x82\xF0\x8E\xC0\x8Ds\x82\xB5"
    "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2)</P></FONT>\r\n";
const std::string kPageBoxes =
    "<div class=\"page\" data-page=\"1\" data-width=\"1\" data-height=\"2\"><a name=\"page1\">"
    "</a><div id=\"svg1\"></div></div>\r\n"
    "<div class=\"page\" data-page=\"2\" data-width=\"3\" data-height=\"4\"><a name=\"page2\">"
    "</a><div id=\"svg2\"></div></div>\r\n";
const std::string kTail = "</body>\r\n</html>\r\n";

std::string script_on_disk() { return on_disk(standalone_document::kViewerScript); }

class StandaloneDocumentTest : public testing::Test {
 protected:
  // Writes the document for `scan`, the source's bytes "foobar" in base64
  // between its opening and its closing, with the fragments as they are on
  // disk; returns false when the writer does.
  bool write(page_list::ScanResult scan, std::string& written) {
    std::string path = dir_.file("zuvaduv_multiview.htm");
    text_file::TextWriter document;
    std::string error;
    EXPECT_TRUE(document.open(path.c_str(), &error)) << error;
    viewer_document::DocumentInputs inputs{"/w/&<\xE5\x9B\xB3.svg", scan, page_list_.c_str(),
                                           outline_.c_str()};
    std::string path_text = standalone_document::path_as_html_text(inputs.source_path);
    std::string url = standalone_document::path_as_file_url(inputs.source_path, '/');
    standalone_document::write_opening(document, path_text);
    base64::LineEncoder encoder{&document};
    base64::encode(encoder, "foobar", 6);
    base64::finish(encoder);
    bool ok = standalone_document::write_closing(document, {inputs, path_text, url}, &error_);
    EXPECT_TRUE(document.close(&error)) << error;
    written = test_support::read_bytes(path);
    return ok;
  }

  test_support::ScratchDir dir_;
  std::string page_list_ = dir_.file("tmp2.htm");
  std::string outline_ = dir_.file("tmp3.htm");
  std::string error_;
};

TEST_F(StandaloneDocumentTest, SourceThenScriptThenPageBarAndPageBoxes) {
  test_support::write_bytes(page_list_, kPageBoxes);
  std::string written;
  ASSERT_TRUE(write({2, true}, written)) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kBeforeCount + "2" + kAfterCount +
                         script_on_disk() + kBodyTop +
                         "Page\r\n <A href=\"#page1\">[1]</A> <A href=\"#page2\">[2]</A>"
                         " <BR><BR>\r\n" +
                         kPageBoxes + kTail);
}

TEST_F(StandaloneDocumentTest, OutlineHeadingNamesThePathAsText) {
  test_support::write_bytes(page_list_, kPageBoxes);
  test_support::write_bytes(outline_, "<LI><A href=\"#page1\">[1] One</A>\r\n");
  std::string written;
  ASSERT_TRUE(write({2, false}, written)) << error_;
  EXPECT_EQ(written, kOpening + kSourceCopy + kBeforeCount + "2" + kAfterCount +
                         script_on_disk() + kBodyTop +
                         "<H3>/w/&#38;&#60;&#22259;.svg</H3>\r\n"
                         "<H4>\x96\xDA\x8E\x9F</H4>\r\n"
                         "<UL>\r\n"
                         "<LI><A href=\"#page1\">[1] One</A>\r\n"
                         "</UL>\r\n"
                         "\r\n"
                         "<H4>\x93\xE0\x97"
                         "e</H4>\r\n" +
                         kPageBoxes + kTail);
}

// The script and the style sheet are copied into elements of a Shift-JIS
// document.
TEST(ViewerScript, IsAsciiAndCannotEndItsElement) {
  for (std::string_view text : {standalone_document::kViewerScript,
                                standalone_document::kViewerStyle}) {
    EXPECT_GT(text.size(), 1000u);
    for (char c : text) {
      ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(c);
    }
    EXPECT_EQ(text.find("</"), std::string_view::npos);
    EXPECT_EQ(text.find("<!--"), std::string_view::npos);
    EXPECT_EQ(text.back(), '\n');
  }
}

}  // namespace
