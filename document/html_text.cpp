#include "document/html_text.h"

namespace html_text {
namespace {

std::string_view reference_of(char c) {
  switch (c) {
    case '"':
      return "&quot;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return {};
  }
}

// Writes `text` with each of the characters `escaped` as its reference; the
// runs between them go through write(), which turns "\n" into CR LF.
void write_escaped(text_file::TextWriter& out, std::string_view text,
                   std::string_view escaped) {
  for (std::size_t at = text.find_first_of(escaped); at != std::string_view::npos;
       at = text.find_first_of(escaped)) {
    out.write(text.substr(0, at));
    out.write_bytes(reference_of(text[at]));
    text.remove_prefix(at + 1);
  }
  out.write(text);
}

}  // namespace

void write_title(text_file::TextWriter& out, std::string_view title) {
  write_escaped(out, title, "<");
}

void write_path(text_file::TextWriter& out, std::string_view path) {
  write_escaped(out, path, "\"<>");
}

}  // namespace html_text
