/*
 * Checks a viewer document against the exact layout viewer_document writes. check moves a Cursor
 * from the first byte through the fixed head rows, the page count, then either the plain page bar
 * or the outline layout, one embed line per page, and the tail. The first rule that fails is
 * recorded once in the shared Shape with its byte offset and a printable window around it, and
 * every later step then fails. check_viewer_data instead finds the JSON data element, checks that
 * its contents are one well-formed JSON value with a parser that uses no recursion, and checks
 * that the page objects are numbered 1, 2, and so on.
 */
#include "fuzz/document_shape.h"

#include <algorithm>
#include <cctype>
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
// Every line here ends in CR LF, because check rejects any LF that has no CR before it.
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
  // The bytes being checked, the caller's Shape that collects the outcome, and the offset of the
  // next unread byte.
  std::string_view document;
  Shape& shape;
  std::size_t at = 0;

  bool starts_with(std::string_view text) const {
    return document.substr(at).starts_with(text);
  }
  // Only the first failure is kept. The window runs from 80 bytes before `where` for 160 bytes;
  // for example, a failure at byte 30 shows bytes 0 to 159, and substr cuts the window short at
  // the end.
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
    // Once a failure is recorded, expect returns false without moving, so callers may chain
    // several calls and test only the last one.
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
    // An empty run or more than max_digits digits is a failure: with a limit of 10, eleven digits
    // fail. Leading zeros are accepted.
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
    // check_line_ends has already run, so each CR LF found here is a real line end.
    std::size_t end = document.find("\r\n", at);
    if (end == std::string_view::npos) {
      return broken(std::string("expected a line: ") + what, at);
    }
    line = document.substr(at, end - at);
    at = end + 2;
    return true;
  }
};

// Runs before anything else. An LF at byte 0 also fails, since nothing comes before it.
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
  // Links are expected for 1 up to page_count; with 0 pages, " <BR><BR>" follows "Page\r\n"
  // directly.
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
  // These calls are chained and their results ignored, because any earlier failure makes the
  // "<UL>" check below fail too.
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
    // An empty line means the CR LF sits at the cursor itself.
    if (line.empty()) break;
    last = line;
    // When a line is only blanks, find_first_not_of returns npos and min gives the line length, so
    // text is empty; that text then fails the check for the next item.
    std::string_view text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (text == "<UL>" || text == "</UL>") continue;
    // Items are numbered 1, 2, and so on in line order, whatever their depth.
    ++items;
    std::string item = "<LI><A href=\"#page" + std::to_string(items) + "\">[" +
                       std::to_string(items) + "] ";
    if (!text.starts_with(item) || !text.ends_with("</A>")) {
      return cursor.broken("expected list item " + std::to_string(items), line_start);
    }
  }
  // Only the last line before the empty one is checked, and it must close the outer list; this
  // does not check that the list lines balance.
  if (last != "</UL>") return cursor.broken("expected the outer list closed", cursor.at);
  return cursor.expect(kContentsHeading, "the contents heading");
}

// The first embed is named "svg" and the later ones "svgK", which matches the script asking for
// 'svg'+iPage only from iPage 2 on.
bool check_page_list(Cursor& cursor, long long page_count, std::string_view source) {
  for (long long number = 1; number <= page_count; ++number) {
    std::string k = std::to_string(number);
    cursor.expect("<NOBR><A name=\"page" + k + "\"><embed src=\"", "the next embed line");
    cursor.expect(source, "the source path in the embed line");
    cursor.expect("\" width=\"", "the width");
    // Widths and heights must be runs of whole digits, with no fraction.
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

// Bytes from 0x20 to 0x7E are kept as they are, and every other byte becomes \xHH; CR LF, for
// example, is shown as \x0D\x0A. The buffer of 5 holds four characters and the NUL.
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

namespace {

constexpr std::string_view kDataStart = "<script type=\"application/json\" id=\"viewer-data\">\r\n";
constexpr std::string_view kDataEnd = "</script>";

bool is_json_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns the end of the JSON string that starts with the quote at `at`, or
// npos when it does not end or holds a control character or a bad escape.
std::size_t string_end(std::string_view text, std::size_t at) {
  // Starts on the byte after the opening quote. Bytes above 0x7F pass unchecked, so no UTF-8 check
  // is done here.
  for (++at; at < text.size(); ++at) {
    auto c = static_cast<unsigned char>(text[at]);
    if (c == '"') return at + 1;
    if (c < 0x20) return std::string_view::npos;
    if (c != '\\') continue;
    if (++at == text.size()) return std::string_view::npos;
    if (text[at] == 'u') {
      if (text.size() - at < 5) return std::string_view::npos;
      for (std::size_t i = 1; i <= 4; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[at + i]))) return std::string_view::npos;
      }
      at += 4;
    } else if (std::string_view("\"\\/bfnrt").find(text[at]) == std::string_view::npos) {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// Returns the end of the JSON number or literal at `at`, or npos.
std::size_t scalar_end(std::string_view text, std::size_t at) {
  // Only the prefix is matched, so "trueX" ends after "true", and the 'X' is then rejected by
  // json_fault.
  for (std::string_view literal : {"true", "false", "null"}) {
    if (text.substr(at, literal.size()) == literal) return at + literal.size();
  }
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') ++end;
  std::size_t digits = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // A lone "-" has no digits and fails, and "01" fails for its leading zero while "0" passes. No
  // exponent part is read.
  if (end == digits || (text[digits] == '0' && end - digits > 1)) return std::string_view::npos;
  if (end < text.size() && text[end] == '.') {
    std::size_t fraction = ++end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == fraction) return std::string_view::npos;
  }
  return end;
}

// Returns where `text` is not one well-formed JSON value, or npos when it is.
// The nesting is kept in a string, so that any depth is read.
std::size_t json_fault(std::string_view text) {
  // A stack held in a string, pushed and popped in place of recursion, so depth is bounded only by
  // memory.
  std::string open;  // '{' or '[' per level
  enum { kValue, kAfterValue, kKey, kColon } expect = kValue;
  std::size_t at = 0;
  for (;; ) {
    while (at < text.size() && is_json_blank(text[at])) ++at;
    // At the end, the text is accepted only after a complete value with every level closed; empty
    // text fails at 0.
    if (at == text.size()) return expect == kAfterValue && open.empty() ? std::string_view::npos : at;
    char c = text[at];
    switch (expect) {
      case kValue:
        if (c == '{' || c == '[') {
          open += c;
          ++at;
          while (at < text.size() && is_json_blank(text[at])) ++at;
          // Empty containers are closed here because the kKey state would not accept '}' and the
          // kValue state would not accept ']'.
          if (at < text.size() && text[at] == (c == '{' ? '}' : ']')) {
            open.pop_back();
            ++at;
            expect = kAfterValue;
          } else {
            expect = c == '{' ? kKey : kValue;
          }
          continue;
        }
        at = c == '"' ? string_end(text, at) : scalar_end(text, at);
        // A bad string or scalar is reported at the end of the text, not at the byte where it went
        // wrong.
        if (at == std::string_view::npos) return text.size();
        expect = kAfterValue;
        continue;
      case kKey:
        if (c != '"') return at;
        at = string_end(text, at);
        if (at == std::string_view::npos) return text.size();
        expect = kColon;
        continue;
      case kColon:
        if (c != ':') return at;
        ++at;
        expect = kValue;
        continue;
      case kAfterValue:
        // A non-blank byte after the top-level value means there is trailing content.
        if (open.empty()) return at;
        if (c == ',') {
          ++at;
          // In "[1,]", the ']' reaches kValue, scalar_end rejects it, and so a trailing comma
          // fails.
          expect = open.back() == '{' ? kKey : kValue;
          continue;
        }
        if (c != (open.back() == '{' ? '}' : ']')) return at;
        open.pop_back();
        ++at;
        continue;
    }
  }
}

}  // namespace

Shape check_viewer_data(std::string_view document) {
  Shape shape;
  std::size_t start = document.find(kDataStart);
  // The element ends at the first "</script>" after its start.
  std::size_t end = start == std::string_view::npos ? start : document.find(kDataEnd, start);
  if (end == std::string_view::npos) {
    shape.broken = "no element of the viewer's data";
    return shape;
  }
  std::string_view data = document.substr(start + kDataStart.size(),
                                          end - start - kDataStart.size());
  std::size_t fault = json_fault(data);
  if (fault != std::string_view::npos) {
    shape.broken = "the viewer's data is no JSON object at byte " + std::to_string(fault) + ": " +
                   printable(data.substr(fault > 40 ? fault - 40 : 0, 80));
    return shape;
  }
  constexpr std::string_view kPage = "{\"number\":";
  // Each occurrence of {"number": must carry the next count followed by a comma. For example, if
  // the second one reads {"number":3, the check fails with "page 2 is not numbered so".
  for (std::size_t at = data.find(kPage); at != std::string_view::npos;
       at = data.find(kPage, at + 1)) {
    std::string expected = std::string(kPage) + std::to_string(++shape.page_count) + ",";
    if (data.substr(at, expected.size()) != expected) {
      shape.broken = "page " + std::to_string(shape.page_count) + " is not numbered so";
      return shape;
    }
  }
  shape.kept = true;
  return shape;
}

Shape check(std::string_view document, std::string_view source) {
  Shape shape;
  Cursor cursor{document, shape};
  // Line ends are checked over the whole document before the cursor moves.
  if (!check_line_ends(cursor)) return shape;
  cursor.expect(kTitleStart, "the head rows up to the title");
  cursor.expect(source, "the source path in the title");
  cursor.expect(kTitleEndToPageCount, "the head rows up to the page count");
  std::string_view digits;
  // The result is checked here so that stoll gets digits only; ten digits fit in a long long.
  if (!cursor.expect_digits(10, "mPage", digits)) return shape;
  shape.page_count = std::stoll(std::string(digits));
  if (!cursor.expect(kPageCountToNotice, "the head rows after the page count")) return shape;
  // The layout is chosen by what follows the notice: "Page\r\n" selects the plain bar, and
  // anything else is checked as the outline layout.
  shape.outline = !cursor.starts_with("Page\r\n");
  bool bar_kept = shape.outline ? check_outline_layout(cursor, source)
                                : check_plain_page_bar(cursor, shape.page_count);
  if (!bar_kept || !check_page_list(cursor, shape.page_count, source)) return shape;
  // The rest of the document must be exactly the tail, so any bytes after it fail.
  if (document.substr(cursor.at) != kTail) {
    cursor.broken("expected the tail and nothing after it", cursor.at);
    return shape;
  }
  shape.kept = true;
  return shape;
}

}  // namespace document_shape
