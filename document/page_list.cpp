#include "document/page_list.h"

#include <string>

#include "document/html_text.h"
#include "document/page_outline.h"

namespace page_list {

namespace {

// Returns the part of every embed line between the page number and the
// width, the source path in it as text: the same on each line, formed once.
std::string embed_source(std::string_view source_path) {
  std::string text;
  text_file::TextWriter writer;
  writer.open_in_memory(&text);
  writer.write_bytes("\"><embed src=\"");
  html_text::write_path(writer, source_path);
  writer.write_bytes("\" width=\"");
  std::string no_error;
  writer.close(&no_error);
  return text;
}

// The most bytes of an embed line after the source path: the sizes, the page
// number twice (each at most kMaxDigits) and the fixed pieces between them.
constexpr std::size_t kEntryTailRoom = 3 * text_file::kMaxDigits + 64;

// Writes the embed line of the page numbered `number`. The fixed pieces carry
// their line ends as CR LF already.
void write_entry(text_file::TextWriter& page_list, std::string_view number,
                 std::string_view embed_source, source_scan::PageSize size) {
  constexpr std::string_view kStart = "<NOBR><A name=\"page";
  char* at = page_list.reserve(kStart.size() + text_file::kMaxDigits);
  at = text_file::put(at, kStart);
  page_list.commit(text_file::put(at, number));
  page_list.write_bytes(embed_source);
  at = page_list.reserve(kEntryTailRoom);
  at = text_file::put_number(at, size.width);
  at = text_file::put(at, "px\" height=\"");
  at = text_file::put_number(at, size.height);
  at = text_file::put(at, "px\"");
  if (number == "1") {
    page_list.commit(text_file::put(at, " name=\"svg\"> 1</A></NOBR>\r\n"));
    return;
  }
  at = text_file::put(at, " name=\"svg");
  at = text_file::put(at, number);
  at = text_file::put(at, "\"> ");
  at = text_file::put(at, number);
  page_list.commit(text_file::put(at, "</A></NOBR>\r\n"));
}

}  // namespace

ScanResult write_fragments(text_file::ByteReader& source, text_file::TextWriter& page_list,
                           text_file::TextWriter& outline, std::string_view source_path) {
  const std::string embed = embed_source(source_path);
  source_scan::Scanner scanner;
  source_scan::start_scan(scanner, source);
  page_outline::OutlineState outline_state;
  int page_count = 0;
  text_file::DecimalCounter page_number;
  source_scan::MarkedLine marked;
  while (source_scan::next_marked_line(scanner, marked)) {
    switch (marked.kind) {
      case source_scan::LineKind::kPageGroup:
        ++page_count;
        write_entry(page_list, page_number.next(), embed, marked.size);
        break;
      case source_scan::LineKind::kOutlineEntry:
        page_outline::add_entry(outline_state, scanner.line.data(), outline);
        break;
      case source_scan::LineKind::kOutlineEnd:
        page_outline::end_entry(outline_state, outline);
        break;
      case source_scan::LineKind::kIgnored:
        break;
    }
  }
  return ScanResult{page_count, outline_state.plain_page_bar};
}

}  // namespace page_list
