/*
 * Builds one-line message texts: a failure as action, path and strerror's reason for the errno
 * value, and text whose control bytes become visible escapes. Neither function keeps state.
 */
#include <cstring>

#include "platform/platform.h"

namespace platform {

std::string describe_failure(std::string_view action, std::string_view path,
                             int errno_value) {
  std::string message(action);
  message += ' ';
  message += path;
  message += ": ";
  message += std::strerror(errno_value);
  return message;
}

std::string escape_control_characters(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (char byte : text) {
    unsigned char value = static_cast<unsigned char>(byte);
    // Bytes 0x80 and up pass unchanged, so multibyte UTF-8 or Shift-JIS text stays whole.
    if (value >= 0x20 && value != 0x7F) {
      shown += byte;
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\t') {
      shown += "\\t";
    } else {
      shown += "\\x";
      // For example, ESC (0x1B) has high nibble 1 and low nibble 11, giving \x1b.
      shown += kHexDigits[value >> 4];
      shown += kHexDigits[value & 0xF];
    }
  }
  return shown;
}

}  // namespace platform
