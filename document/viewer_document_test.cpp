/*
 * Checks the complete viewer document byte for byte. The fixture writes the fragment files each
 * test needs, calls write_document with fixed fragment names, and returns the bytes written. The
 * expected head and tail show that every "\n" the writer gets reaches the file as CR LF. The tests
 * cover the plain page bar with zero and three pages, the outline layout, the escaping of the path
 * in the title, and a page list that was never written.
 */
#include "document/viewer_document.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

// The head as it stands in every document, up to the mPage value.
const std::string kHeadBeforeCount =
    "<html>\r\n"
    "<head>\r\n"
    "<title>ZUV Aduv \x83}\x83\x8B\x83`\x83y\x81[\x83W\x83r\x83\x85\x81[\x83"
    "A - /w/a&b %d.svg</title>\r\n"
    "\r\n"
    "<script language=\"JavaScript\"><!--\r\n"
    "var  mPage=";

// The script and notice with CR LF line ends; the page count is placed between this text and
// kHeadBeforeCount.
const std::string kHeadAfterCount =
    ";\r\n"
    "function  ShowEachPage() {\r\n"
    "  var  iPage;\r\n"
    "  var  page;\r\n"
    "\r\n"
    "  for ( iPage = 2; iPage <= mPage; iPage++ ) {\r\n"
    "    page = document.getElementById('svg'+iPage).getSVGDocument().getElementById('page1');\r\n"
    "    page.setAttribute( \"visibility\", \"hidden\" );\r\n"
    "    page = document.getElementById('svg'+iPage).getSVGDocument().getElementById('page'+iPage);\r\n"
    "    page.setAttribute( \"visibility\", \"visible\" );\r\n"
    "  }\r\n"
    "}\r\n"
    "\r\n"
    "// --></script>\r\n"
    "</head>\r\n"
    "<body onload='ShowEachPage()'>\r\n"
    "\r\n"
    "<FONT size=-2><P>(\x83y\x81[\x83W\x82\xCC\x93\xE0\x97"
    "e\x82\xAA\x88\xC8\x91O\x82\xCC\x82\xDC\x82\xDC\x82\xC8\x82\xE7\x81"
    "A\x8D\xC5\x90V\x82\xCC\x8F\xEE\x95\xF1\x82\xC9\x8DX\x90V\x82\xF0\x8E\xC0\x8Ds\x82\xB5"
    "\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2)</P></FONT>\r\n";

const std::string kTail = "</body>\r\n</html>\r\n";

// Each test writes the page list and outline files it needs before it calls write.
class ViewerDocumentTest : public testing::Test {
 protected:
  // Writes the document for `scan` with the fragments as they are on disk.
  std::string write(page_list::ScanResult scan, std::string_view source_path = "/w/a&b %d.svg") {
    std::string path = dir_.file("zuvaduv_multiview.htm");
    text_file::TextWriter document;
    std::string error;
    EXPECT_TRUE(document.open(path.c_str(), &error)) << error;
    // The outline name is passed in every test, but it is read only when the scan asks for the
    // outline layout.
    viewer_document::DocumentInputs inputs{source_path, scan, page_list_.c_str(),
                                           outline_.c_str()};
    EXPECT_TRUE(viewer_document::write_document(document, inputs, &error)) << error;
    EXPECT_TRUE(document.close(&error)) << error;
    return test_support::read_bytes(path);
  }

  test_support::ScratchDir dir_;
  std::string page_list_ = dir_.file("tmp2.htm");
  std::string outline_ = dir_.file("tmp3.htm");
};

// With 0 pages the bar holds "Page" and the line breaks and no links. The outline file has
// content, which the expected bytes show is never copied, because plain_page_bar is true.
TEST_F(ViewerDocumentTest, NoPagesGiveAnEmptyPageBar) {
  test_support::write_bytes(page_list_, "");
  test_support::write_bytes(outline_, "<LI>never read\r\n");
  EXPECT_EQ(write({0, true}),
            kHeadBeforeCount + "0" + kHeadAfterCount + "Page\r\n <BR><BR>\r\n" + kTail);
}

// One link per page from 1 to the count, then the page list copied unchanged between the bar and
// the tail.
TEST_F(ViewerDocumentTest, PageBarLinksEveryPageAndThePageListFollows) {
  const std::string embeds =
      "<NOBR><A name=\"page1\"><embed src=\"/w/a&b %d.svg\" width=\"1px\" height=\"2px\" "
      "name=\"svg\"> 1</A></NOBR>\r\n"
      "<NOBR><A name=\"page2\"><embed src=\"/w/a&b %d.svg\" width=\"3px\" height=\"4px\" "
      "name=\"svg2\"> 2</A></NOBR>\r\n"
      "<NOBR><A name=\"page3\"><embed src=\"/w/a&b %d.svg\" width=\"5px\" height=\"6px\" "
      "name=\"svg3\"> 3</A></NOBR>\r\n";
  test_support::write_bytes(page_list_, embeds);
  EXPECT_EQ(write({3, true}),
            kHeadBeforeCount + "3" + kHeadAfterCount +
                "Page\r\n"
                " <A href=\"#page1\">[1]</A> <A href=\"#page2\">[2]</A> <A href=\"#page3\">[3]</A>"
                " <BR><BR>\r\n" +
                embeds + kTail);
}

// With plain_page_bar false, the layout shows the source path in an H3, the heading, and the
// outline fragment inside a UL, followed by the second heading and then the page list.
TEST_F(ViewerDocumentTest, OutlineLayoutTakesThePlaceOfThePageBar) {
  const std::string embed =
      "<NOBR><A name=\"page1\"><embed src=\"/w/a&b %d.svg\" width=\"1px\" height=\"2px\" "
      "name=\"svg\"> 1</A></NOBR>\r\n";
  test_support::write_bytes(page_list_, embed);
  test_support::write_bytes(outline_, "<LI><A href=\"#page1\">[1] One</A>\r\n");
  EXPECT_EQ(write({1, false}),
            kHeadBeforeCount + "1" + kHeadAfterCount +
                "<H3>/w/a&b %d.svg</H3>\r\n"
                "<H4>\x96\xDA\x8E\x9F</H4>\r\n"
                "<UL>\r\n"
                "<LI><A href=\"#page1\">[1] One</A>\r\n"
                "</UL>\r\n"
                "\r\n"
                "<H4>\x93\xE0\x97"
                "e</H4>\r\n" +
                embed + kTail);
}

// The quote and the angle brackets in the path become entities in the title.
TEST_F(ViewerDocumentTest, TitleHoldsThePathAsText) {
  test_support::write_bytes(page_list_, "");
  std::string document = write({0, true}, "/w/a\"><img src=x>.svg");
  EXPECT_NE(document.find("\x83" "A - /w/a&quot;&gt;&lt;img src=x&gt;.svg</title>\r\n"),
            std::string::npos)
      << document;
}

// No page list file is written here, so copying it leaves the pages out; write_document still
// returns true and the tail follows the bar.
TEST_F(ViewerDocumentTest, MissingPageListLeavesThePagesOut) {
  EXPECT_EQ(write({2, true}),
            kHeadBeforeCount + "2" + kHeadAfterCount +
                "Page\r\n <A href=\"#page1\">[1]</A> <A href=\"#page2\">[2]</A> <BR><BR>\r\n" +
                kTail);
}

}  // namespace
