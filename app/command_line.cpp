/*
 * Finds the command argument in a process command line and splits an argument into words by the
 * Windows rules. Both walk NUL-terminated bytes with the caller's lead-byte test, so that a
 * double-byte character is never cut in two; command_argument skips the program's name, and
 * split_words parts what follows.
 */
#include "app/command_line.h"

namespace command_line {

// Every comparison is made on unsigned bytes, so that bytes from 0x80 up
// belong to the name and to the argument like any other printable byte.
const char* command_argument(const char* line, LeadByteTest is_lead_byte) {
  const auto* byte = reinterpret_cast<const unsigned char*>(line);
  if (*byte == '"') {
    ++byte;
    while (*byte != '\0' && *byte != '"') {
      // Checking byte[1] keeps a lead byte just before the NUL from stepping over it: "\"r\x95"
      // ends on the NUL and gives "".
      if (is_lead_byte(*byte) && byte[1] != '\0') ++byte;
      ++byte;
    }
    if (*byte == '"') ++byte;
  } else {
    while (*byte > 0x20) ++byte;
  }
  while (*byte != '\0' && *byte <= 0x20) ++byte;
  return reinterpret_cast<const char*>(byte);
}

std::vector<std::string> split_words(const char* argument, LeadByteTest is_lead_byte) {
  const auto* byte = reinterpret_cast<const unsigned char*>(argument);
  auto is_blank = [](unsigned char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string> words;
  while (true) {
    while (is_blank(*byte)) ++byte;
    if (*byte == '\0') return words;
    std::string word;
    bool quoted = false;
    while (*byte != '\0' && (quoted || !is_blank(*byte))) {
      std::size_t backslashes = 0;
      while (byte[backslashes] == '\\') ++backslashes;
      if (backslashes != 0) {
        bool before_quote = byte[backslashes] == '"';
        word.append(before_quote ? backslashes / 2 : backslashes, '\\');
        byte += backslashes;
        // With three backslashes before a quote, one backslash and a literal quote go into the
        // word, and quoted keeps its state.
        if (before_quote && backslashes % 2 == 1) word += static_cast<char>(*byte++);
        continue;
      }
      if (*byte == '"') {
        quoted = !quoted;
        ++byte;
        continue;
      }
      if (is_lead_byte(*byte) && byte[1] != '\0') word += static_cast<char>(*byte++);
      word += static_cast<char>(*byte++);
    }
    // A word is pushed even when empty, so "\"\"" between blanks gives an empty word.
    words.push_back(std::move(word));
  }
}

}  // namespace command_line
