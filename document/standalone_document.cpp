/*
 * Writes the standalone HTML viewer document in three calls that must run in this order.
 * write_opening emits the head and leaves open the element for the source's bytes. end_source
 * closes that element once the caller has streamed the bytes in. write_closing adds the viewer
 * data, the script, and a body message for browsers that run no script. Both write_opening and
 * write_closing take the same escaped name, made by file_name and then path_as_html_text, so the
 * title and both messages show it alike.
 */
#include "document/standalone_document.h"

#include "document/standalone_viewer_script.h"
#include "document/standalone_viewer_style.h"
#include "document/utf8.h"

namespace standalone_document {
namespace {

// "ZUV Aduv マルチページビューア" in UTF-8: the document's title, after the
// file name and a dash (U+2014).
constexpr std::string_view kViewerCaption =
    "ZUV Aduv \u30DE\u30EB\u30C1\u30DA\u30FC\u30B8\u30D3\u30E5\u30FC\u30A2";
constexpr std::string_view kTitleDash = " \u2014 ";

// What a browser that runs no script shows, in two parts around the file name:
// "このファイルは ZUV Aduv マルチページビューアの文書です（<path> の全ページ）。
// ページを表示するには、スクリプトを実行するウェブブラウザーで開いてください。"
// and the same in English.
constexpr std::string_view kNeedsScriptJapanese[] = {
    "<p lang=\"ja\">\u3053\u306E\u30D5\u30A1\u30A4\u30EB\u306F ZUV Aduv "
    "\u30DE\u30EB\u30C1\u30DA\u30FC\u30B8\u30D3\u30E5\u30FC\u30A2\u306E\u6587\u66F8"
    "\u3067\u3059\uFF08",
    " \u306E\u5168\u30DA\u30FC\u30B8\uFF09\u3002\u30DA\u30FC\u30B8\u3092\u8868\u793A"
    "\u3059\u308B\u306B\u306F\u3001\u30B9\u30AF\u30EA\u30D7\u30C8\u3092\u5B9F\u884C"
    "\u3059\u308B\u30A6\u30A7\u30D6\u30D6\u30E9\u30A6\u30B6\u30FC\u3067\u958B\u3044"
    "\u3066\u304F\u3060\u3055\u3044\u3002</p>\n"};
// As with the Japanese pair, each message is split where write_closing puts the escaped file name,
// between element 0 and element 1.
constexpr std::string_view kNeedsScriptEnglish[] = {
    "<p lang=\"en\">This file is a ZUV Aduv multi-page viewer document: every page of ",
    ". To see its pages, open it in a web browser that runs scripts.</p>\n"};

// Only printable ASCII with no markup meaning passes as is. Controls, DEL, every non-ASCII
// character and U+FFFD become references, so the output is pure ASCII and cannot open a tag or end
// a quoted attribute.
bool is_plain_text(char32_t c) {
  return c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

}  // namespace

std::string path_as_html_text(std::string_view utf8_text) {
  std::string text;
  while (!utf8_text.empty()) {
    char32_t c = 0;
    utf8_text.remove_prefix(utf8::decode(utf8_text, c));
    if (is_plain_text(c)) {
      text += static_cast<char>(c);
    } else {
      text += "&#";
      text += std::to_string(static_cast<unsigned long>(c));
      text += ';';
    }
  }
  return text;
}

std::string_view file_name(std::string_view path, char separator) {
  std::size_t last = path.rfind(separator);
  // With a backslash separator a forward slash also counts, and the later one wins. In
  // "C:\Users/x/plan.svg" the last backslash is at index 2 and the last slash at index 10, which
  // gives "plan.svg".
  if (separator == '\\') {
    std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && (last == std::string_view::npos || slash > last)) {
      last = slash;
    }
  }
  // With no separator the whole path is the name, and a trailing separator gives an empty name;
  // the result is a view into `path`.
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

void write_opening(text_file::TextWriter& document, std::string_view name_text) {
  document.write("<html>\n");
  document.write("<head>\n");
  document.write("<meta charset=\"utf-8\">\n");
  document.write("<meta http-equiv=\"Content-Security-Policy\" content=\"");
  document.write(kContentSecurityPolicy);
  document.write("\">\n");
  document.write("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1\">\n");
  document.write("<title>");
  document.write(name_text);
  document.write(kTitleDash);
  document.write(kViewerCaption);
  document.write("</title>\n");
  document.write("<style>\n");
  document.write(kViewerStyle);
  document.write("</style>\n");
  // Left open for the base64 lines that end_source closes; its non-script type keeps the browser
  // from running them.
  document.write("<script type=\"application/octet-stream\" id=\"source\">\n");
}

void end_source(text_file::TextWriter& document) { document.write("</script>\n"); }

bool write_closing(text_file::TextWriter& document, const viewer_data::DataInputs& data,
                   std::string_view name_text, std::string* error) {
  document.write("<script type=\"application/json\" id=\"viewer-data\">\n");
  if (!viewer_data::write_object(document, data, error)) return false;
  document.write("</script>\n");
  // The viewer script follows the source and data elements, so when the parser runs it, both are
  // already in the document.
  document.write("<script>\n");
  document.write(kViewerScript);
  document.write("</script>\n");
  document.write("</head>\n");
  document.write("<body>\n");
  document.write("<div id=\"viewer-needs-script\">\n");
  document.write(kNeedsScriptJapanese[0]);
  document.write(name_text);
  document.write(kNeedsScriptJapanese[1]);
  document.write(kNeedsScriptEnglish[0]);
  document.write(name_text);
  document.write(kNeedsScriptEnglish[1]);
  document.write("</div>\n");
  document.write("</body>\n");
  document.write("</html>\n");
  return true;
}

}  // namespace standalone_document
