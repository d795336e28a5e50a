#ifndef RIRURIDE_DOCUMENT_UTF8_H_
#define RIRURIDE_DOCUMENT_UTF8_H_

// Reading UTF-8 text one character at a time, for text that may hold bytes
// of no valid sequence (a path on Linux may).

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at the start of `text` (not empty) into
// `code_point` and returns its length; for a byte that starts no valid
// sequence (overlong, surrogate, beyond U+10FFFF, cut short) returns 1 and
// U+FFFD.
inline std::size_t decode(std::string_view text, char32_t& code_point) {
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

// Appends `code_point` (at most U+10FFFF, no surrogate) to `text` in UTF-8.
inline void append(char32_t code_point, std::string& text) {
  auto put = [&](char32_t bits) { text += static_cast<char>(bits); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

// Returns whether `text` is valid UTF-8 from end to end.
inline bool is_valid(std::string_view text) {
  while (!text.empty()) {
    char32_t c = 0;
    std::size_t length = decode(text, c);
    if (c == kReplacementCharacter && length == 1) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace utf8

#endif  // RIRURIDE_DOCUMENT_UTF8_H_
