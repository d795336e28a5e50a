#include "document/json_text.h"

#include "document/utf8.h"

namespace json_text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool is_plain(char32_t c) { return c >= 0x20 && c != 0x7F && c != '"' && c != '\\' && c != '<'; }

// Returns "\u" and the four hex digits of `unit`, below U+10000.
std::string escaped(char32_t unit) {
  std::string text = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(unit >> shift) & 0xF];
  return text;
}

}  // namespace

void write_bytes_as_characters(text_file::TextWriter& out, std::string_view bytes) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80 && is_plain(byte)) continue;
    out.write_bytes(bytes.substr(run, i - run));
    out.write_bytes(escaped(byte));
    run = i + 1;
  }
  out.write_bytes(bytes.substr(run));
}

std::string utf8_as_json(std::string_view utf8) {
  std::string json;
  while (!utf8.empty()) {
    char32_t c = 0;
    std::size_t length = utf8::decode(utf8, c);
    if (c == utf8::kReplacementCharacter && length == 1) {
      json += escaped(c);
    } else if (c < 0x80 && !is_plain(c)) {
      json += escaped(c);
    } else {
      json.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return json;
}

}  // namespace json_text
