#include "fuzz/document_shape.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace document_shape {
namespace {

// The head rows of the document up to the page count, and from the line after
// it to the notice, written out here by hand. The Japanese texts are
// Shift-JIS: "ZUV Aduv マルチページビューア" and the notice "(ページの内容が
// 以前のままなら、最新の情報に更新を実行してください)".
constexpr std::string_view kTitleStart =
    "<html>\r\n<head>\r\n<title>"
    "ZUV Aduv \x83}\x83\x8B\x83`\x83y\x81[\x83W\x83r\x83\x85\x81[\x83" "A"
    " - ";
constexpr std::string_view kTitleEndToPageCount =
    "</title>\r\n"
    "\r\n"
    "<script language=\"JavaScript\"><!--\r\n"
    "var  mPage=";
constexpr std::string_view kPageCountToNotice =
    ";\r\n"
    "function  ShowEachPage() {\r\n"
    "  var  iPage;\r\n"
    "  var  page;\r\n"
    "\r\n"
    "  for ( iPage = 2; iPage <= mPage; iPage++ ) {\r\n"
    "    page = document.getElementById('svg'+iPage).getSVGDocument()"
    ".getElementById('page1');\r\n"
    "    page.setAttribute( \"visibility\", \"hidden\" );\r\n"
    "    page = document.getElementById('svg'+iPage).getSVGDocument()"
    ".getElementById('page'+iPage);\r\n"
    "    page.setAttribute( \"visibility\", \"visible\" );\r\n"
    "  }\r\n"
    "}\r\n"
    "\r\n"
    "// --></script>\r\n"
    "</head>\r\n"
    "<body onload='ShowEachPage()'>\r\n"
    "\r\n"
    "<FONT size=-2><P>"
    "(\x83y\x81[\x83W\x82\xCC\x93\xE0\x97" "e\x82\xAA\x88\xC8\x91O\x82\xCC\x82\xDC"
    "\x82\xDC\x82\xC8\x82\xE7\x81" "A\x8D\xC5\x90V\x82\xCC\x8F\xEE\x95\xF1\x82\xC9"
    "\x8DX\x90V\x82\xF0\x8E\xC0\x8Ds\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2)"
    "</P></FONT>\r\n";
// "<H4>目次</H4>" and "<H4>内容</H4>" in Shift-JIS.
constexpr std::string_view kTableOfContentsHeading = "<H4>\x96\xDA\x8E\x9F</H4>\r\n";
constexpr std::string_view kContentsHeading = "<H4>\x93\xE0\x97" "e</H4>\r\n";
constexpr std::string_view kTail = "</body>\r\n</html>\r\n";

// Reads through the document from its start. Each expect_* step consumes what
// it expects and returns true, or notes the first broken rule in `shape` and
// returns false; after that every step returns false.
struct Cursor {
  std::string_view document;
  Shape& shape;
  std::size_t at = 0;

  bool starts_with(std::string_view text) const {
    return document.substr(at).starts_with(text);
  }
  bool broken(const std::string& what, std::size_t where) {
    if (shape.broken.empty()) {
      std::size_t from = where < 80 ? 0 : where - 80;
      shape.broken = what + " (document byte " + std::to_string(where) + " of " +
                     std::to_string(document.size()) +
                     ")\nnear: " + printable(document.substr(from, 160));
    }
    return false;
  }
  bool expect(std::string_view text, const char* what) {
    if (!shape.broken.empty()) return false;
    if (!starts_with(text)) return broken(std::string("expected ") + what, at);
    at += text.size();
    return true;
  }
  // Consumes a run of decimal digits of at most `max_digits` into `digits`.
  bool expect_digits(std::size_t max_digits, const char* what, std::string_view& digits) {
    if (!shape.broken.empty()) return false;
    std::size_t end = at;
    while (end < document.size() && document[end] >= '0' && document[end] <= '9') ++end;
    if (end == at || end - at > max_digits) {
      return broken(std::string("expected a number for ") + what, at);
    }
    digits = document.substr(at, end - at);
    at = end;
    return true;
  }
  bool expect_digits(std::size_t max_digits, const char* what) {
    std::string_view ignored;
    return expect_digits(max_digits, what, ignored);
  }
  // Consumes one line up to and with its CR LF into `line`, without them.
  bool expect_line(const char* what, std::string_view& line) {
    if (!shape.broken.empty()) return false;
    std::size_t end = document.find("\r\n", at);
    if (end == std::string_view::npos) {
      return broken(std::string("expected a line: ") + what, at);
    }
    line = document.substr(at, end - at);
    at = end + 2;
    return true;
  }
};

bool check_line_ends(Cursor& cursor) {
  std::string_view document = cursor.document;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\n' && (i == 0 || document[i - 1] != '\r')) {
      return cursor.broken("a LF without CR before it", i);
    }
  }
  return true;
}

bool check_plain_page_bar(Cursor& cursor, long long page_count) {
  if (!cursor.expect("Page\r\n", "the plain page bar")) return false;
  for (long long number = 1; number <= page_count; ++number) {
    std::string link = " <A href=\"#page" + std::to_string(number) + "\">[" +
                       std::to_string(number) + "]</A>";
    if (!cursor.expect(link, "the next page link")) return false;
  }
  return cursor.expect(" <BR><BR>\r\n", "the end of the page links");
}

// An outline line is some blanks, then a list item numbered in order, an
// opening or a closing list line. Titles never hold a line end, so the first
// empty line ends the outline.
bool check_outline_layout(Cursor& cursor, std::string_view source) {
  cursor.expect("<H3>", "the outline heading");
  cursor.expect(source, "the source path in the outline heading");
  cursor.expect("</H3>\r\n", "the end of the outline heading");
  cursor.expect(kTableOfContentsHeading, "the table of contents heading");
  if (!cursor.expect("<UL>\r\n", "the outer list")) return false;
  long long items = 0;
  std::string_view last;
  for (;;) {
    std::size_t line_start = cursor.at;
    std::string_view line;
    if (!cursor.expect_line("an outline line", line)) return false;
    if (line.empty()) break;
    last = line;
    std::string_view text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (text == "<UL>" || text == "</UL>") continue;
    ++items;
    std::string item = "<LI><A href=\"#page" + std::to_string(items) + "\">[" +
                       std::to_string(items) + "] ";
    if (!text.starts_with(item) || !text.ends_with("</A>")) {
      return cursor.broken("expected list item " + std::to_string(items), line_start);
    }
  }
  if (last != "</UL>") return cursor.broken("expected the outer list closed", cursor.at);
  return cursor.expect(kContentsHeading, "the contents heading");
}

bool check_page_list(Cursor& cursor, long long page_count, std::string_view source) {
  for (long long number = 1; number <= page_count; ++number) {
    std::string k = std::to_string(number);
    cursor.expect("<NOBR><A name=\"page" + k + "\"><embed src=\"", "the next embed line");
    cursor.expect(source, "the source path in the embed line");
    cursor.expect("\" width=\"", "the width");
    cursor.expect_digits(10, "the width");
    cursor.expect("px\" height=\"", "the height");
    cursor.expect_digits(10, "the height");
    if (!cursor.expect("px\" name=\"svg" + (number == 1 ? std::string() : k) + "\"> " + k +
                           "</A></NOBR>\r\n",
                       "the end of the embed line")) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string printable(std::string_view bytes) {
  std::string shown;
  for (char byte : bytes) {
    unsigned char value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value < 0x7F) {
      shown += byte;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", value);
      shown += escaped;
    }
  }
  return shown;
}

Shape check(std::string_view document, std::string_view source) {
  Shape shape;
  Cursor cursor{document, shape};
  if (!check_line_ends(cursor)) return shape;
  cursor.expect(kTitleStart, "the head rows up to the title");
  cursor.expect(source, "the source path in the title");
  cursor.expect(kTitleEndToPageCount, "the head rows up to the page count");
  std::string_view digits;
  if (!cursor.expect_digits(10, "mPage", digits)) return shape;
  shape.page_count = std::stoll(std::string(digits));
  if (!cursor.expect(kPageCountToNotice, "the head rows after the page count")) return shape;
  shape.outline = !cursor.starts_with("Page\r\n");
  bool bar_kept = shape.outline ? check_outline_layout(cursor, source)
                                : check_plain_page_bar(cursor, shape.page_count);
  if (!bar_kept || !check_page_list(cursor, shape.page_count, source)) return shape;
  if (document.substr(cursor.at) != kTail) {
    cursor.broken("expected the tail and nothing after it", cursor.at);
    return shape;
  }
  shape.kept = true;
  return shape;
}

}  // namespace document_shape
