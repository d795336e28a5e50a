#include "document/html_text.h"

namespace html_text {
namespace {

// What a title's byte becomes: a '<' its reference, a "\n" CR LF, any other
// byte itself (an empty replacement).
std::string_view title_replacement(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '\n':
      return "\r\n";
    default:
      return {};
  }
}

// What a path's byte becomes: each of '"', '<' and '>' its reference, a "\n"
// CR LF, any other byte itself (an empty replacement).
std::string_view path_replacement(char c) {
  switch (c) {
    case '"':
      return "&quot;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\n':
      return "\r\n";
    default:
      return {};
  }
}

// Writes `text` with each byte that `replacement` replaces written as its
// replacement; the runs between them are copied whole. One look at each byte:
// titles are written for every outline entry.
template <std::string_view (*replacement)(char)>
void write_replaced(text_file::TextWriter& out, std::string_view text) {
  const char* run = text.data();
  const char* end = run + text.size();
  for (const char* at = run; at != end; ++at) {
    std::string_view replaced = replacement(*at);
    if (replaced.empty()) continue;
    out.write_bytes(std::string_view(run, static_cast<std::size_t>(at - run)));
    out.write_bytes(replaced);
    run = at + 1;
  }
  out.write_bytes(std::string_view(run, static_cast<std::size_t>(end - run)));
}

}  // namespace

void write_title(text_file::TextWriter& out, std::string_view title) {
  write_replaced<title_replacement>(out, title);
}

void write_path(text_file::TextWriter& out, std::string_view path) {
  write_replaced<path_replacement>(out, path);
}

}  // namespace html_text
