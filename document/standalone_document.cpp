#include "document/standalone_document.h"

#include "document/standalone_viewer_script.h"
#include "document/standalone_viewer_style.h"

namespace standalone_document {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the UTF-8 character at the start of `text` into `code_point` and
// returns its length; for a byte that starts no valid sequence (overlong,
// surrogate, beyond U+10FFFF, cut short) returns 1 and U+FFFD.
std::size_t decode_utf8(std::string_view text, char32_t& code_point) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  code_point = kReplacementCharacter;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 1;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 1;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 1;
  }
  code_point = value;
  return length;
}

bool is_plain_text(char32_t c) {
  return c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_kept_in_url(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~' || c == '/';
}

}  // namespace

std::string path_as_html_text(std::string_view utf8_path) {
  std::string text;
  while (!utf8_path.empty()) {
    char32_t c = 0;
    utf8_path.remove_prefix(decode_utf8(utf8_path, c));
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

std::string path_as_file_url(std::string_view utf8_path, char separator) {
  std::string path(utf8_path);
  if (separator == '\\') {
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
  }
  std::string url;
  std::size_t drive_colon = std::string::npos;
  if (path.size() >= 2 && path[0] == '/' && path[1] == '/') {
    url = "file:";
  } else if (!path.empty() && path[0] == '/') {
    url = "file://";
  } else if (path.size() >= 2 && is_letter(path[0]) && path[1] == ':') {
    url = "file:///";
    drive_colon = 1;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    auto byte = static_cast<unsigned char>(c);
    if (is_kept_in_url(c) || i == drive_colon) {
      url += c;
    } else {
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

void write_opening(text_file::TextWriter& document, std::string_view path_text) {
  document.write("<html>\n");
  document.write("<head>\n");
  document.write("<meta charset=\"Shift_JIS\">\n");
  document.write("<title>");
  document.write(viewer_document::kViewerCaption);
  document.write(" - ");
  document.write(path_text);
  document.write("</title>\n");
  document.write("<style>\n");
  document.write(kViewerStyle);
  document.write("</style>\n");
  document.write("<script type=\"application/octet-stream\" id=\"source\">\n");
}

bool write_closing(text_file::TextWriter& document, const StandaloneInputs& inputs,
                   std::string* error) {
  document.write("</script>\n");
  document.write("<script>\n");
  document.write("var  mPage=");
  document.write_number(inputs.document.scan.page_count);
  document.write(";\n");
  document.write("var  mSource=\"");
  document.write(inputs.source_url);
  document.write("\";\n");
  document.write(kViewerScript);
  document.write("</script>\n");
  document.write("</head>\n");
  document.write("<body>\n");
  document.write("\n");
  if (!viewer_document::write_body(document, inputs.document, inputs.path_text, error)) {
    return false;
  }
  document.write(viewer_document::kTail);
  return true;
}

}  // namespace standalone_document
