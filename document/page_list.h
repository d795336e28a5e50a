#ifndef RIRURIDE_DOCUMENT_PAGE_LIST_H_
#define RIRURIDE_DOCUMENT_PAGE_LIST_H_

// The page list: one line per page group, written to the page-list fragment
// while the source is scanned, and the loop that hands the scan's outline
// lines to the page outline. A line holds an embed of the source (the default
// viewer) or a page box that the standalone viewer's script fills.

#include <string_view>

#include "scan/source_scan.h"
#include "stream/text_file.h"

namespace page_list {

// What the scan found, for the document writer.
struct ScanResult {
  int page_count = 0;
  bool plain_page_bar = true;  // false once an outline entry has a title of its own
};

enum class EntryKind { kEmbed, kPageBox };

// Writes the embed line of page `number`, which shows `source_path` (written
// by html_text::write_path) at `size`.
void write_entry(text_file::TextWriter& page_list, int number, std::string_view source_path,
                 source_scan::PageSize size);

// Writes the page box line of page `number`: a box that names the page's
// number and `size` in pixels, holding the anchor "page<number>" and the
// element "svg<number>" where the viewer's script draws the page.
void write_page_box(text_file::TextWriter& page_list, int number, source_scan::PageSize size);

// Scans the whole open `source`: writes the page list, with lines of `kind`,
// and the outline fragment and returns the page count and the plain page bar
// flag. Stops at the end of the source or at a read error (source.failed()).
ScanResult write_fragments(text_file::ByteReader& source, text_file::TextWriter& page_list,
                           text_file::TextWriter& outline, std::string_view source_path,
                           EntryKind kind);

}  // namespace page_list

#endif  // RIRURIDE_DOCUMENT_PAGE_LIST_H_
