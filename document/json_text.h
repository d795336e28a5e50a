#ifndef RIRURIDE_DOCUMENT_JSON_TEXT_H_
#define RIRURIDE_DOCUMENT_JSON_TEXT_H_

// The inside of JSON strings, as a script element of an HTML document can
// carry them: '<' is always escaped, so that no "</script" can end the
// element early, and so is every control character.

#include <string>
#include <string_view>

#include "stream/text_file.h"

namespace json_text {

// Writes `bytes` as the characters U+0000 to U+00FF, one for each byte:
// printable ASCII as it is, every other byte, and '"', '\\' and '<', escaped
// as \u00XX. The reader turns the characters back into the bytes.
void write_bytes_as_characters(text_file::TextWriter& out, std::string_view bytes);

// Returns the UTF-8 text `utf8` as the inside of a JSON string: '"', '\\',
// '<' and control characters escaped as \u00XX, every other character as it
// is; a byte that starts no valid UTF-8 sequence reads as U+FFFD.
std::string utf8_as_json(std::string_view utf8);

}  // namespace json_text

#endif  // RIRURIDE_DOCUMENT_JSON_TEXT_H_
