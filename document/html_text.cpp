#include "document/html_text.h"

#include <algorithm>

#include "stream/wide_bytes.h"

namespace html_text {
namespace {

// What a title's byte becomes: a '<' its reference, a "\n" CR LF.
std::string_view title_replacement(char c) { return c == '<' ? "&lt;" : "\r\n"; }

// Returns the first byte in [begin, end) that a title replaces, or nullptr.
// Titles are written for every outline entry: the search takes 16 bytes at a
// step.
const char* next_in_title(const char* begin, const char* end) {
  return wide_bytes::find_either(begin, end, '<', '\n');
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

// Returns the first byte in [begin, end) that a path replaces, or nullptr.
const char* next_in_path(const char* begin, const char* end) {
  const char* found =
      std::find_if(begin, end, [](char c) { return !path_replacement(c).empty(); });
  return found != end ? found : nullptr;
}

// Writes `text` with each byte that `next` finds written as its
// `replacement`; the runs between them are copied whole. An empty text (an
// untitled entry's, which may point nowhere) writes nothing.
template <const char* (*next)(const char*, const char*), std::string_view (*replacement)(char)>
void write_replaced(text_file::TextWriter& out, std::string_view text) {
  if (text.empty()) return;
  const char* run = text.data();
  const char* end = run + text.size();
  for (const char* at; (at = next(run, end)) != nullptr; run = at + 1) {
    out.write_bytes(std::string_view(run, static_cast<std::size_t>(at - run)));
    out.write_bytes(replacement(*at));
  }
  out.write_bytes(std::string_view(run, static_cast<std::size_t>(end - run)));
}

}  // namespace

void write_title(text_file::TextWriter& out, std::string_view title) {
  write_replaced<next_in_title, title_replacement>(out, title);
}

void write_path(text_file::TextWriter& out, std::string_view path) {
  write_replaced<next_in_path, path_replacement>(out, path);
}

}  // namespace html_text
