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

// Writes the embed line of the page numbered `number`. The fixed pieces carry
// their line ends as CR LF already.
void write_entry(text_file::TextWriter& page_list, std::string_view number,
                 std::string_view embed_source, source_scan::PageSize size) {
  page_list.write_bytes("<NOBR><A name=\"page");
  page_list.write_bytes(number);
  page_list.write_bytes(embed_source);
  page_list.write_number(size.width);
  page_list.write_bytes("px\" height=\"");
  page_list.write_number(size.height);
  page_list.write_bytes("px\"");
  if (number == "1") {
    page_list.write_bytes(" name=\"svg\"> 1</A></NOBR>\r\n");
    return;
  }
  page_list.write_bytes(" name=\"svg");
  page_list.write_bytes(number);
  page_list.write_bytes("\"> ");
  page_list.write_bytes(number);
  page_list.write_bytes("</A></NOBR>\r\n");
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
