#ifndef RIRURIDE_DOCUMENT_PAGE_LIST_H_
#define RIRURIDE_DOCUMENT_PAGE_LIST_H_

// The page list of the classic document: one embed line per page group,
// written to the page-list fragment while the source is scanned, and the loop
// that hands the scan's outline lines to the page outline.

#include <string_view>

#include "scan/source_scan.h"
#include "stream/text_file.h"

namespace page_list {

// What the scan found, for the document writer.
struct ScanResult {
  int page_count = 0;
  bool plain_page_bar = true;  // false once an outline entry has a title of its own
};

// Scans the whole open `source` by its lines of at most 255 bytes: writes the
// page list and the outline fragment and returns the page count and the plain
// page bar flag. Stops at the end of the source or at a read error
// (source.failed()).
ScanResult write_fragments(text_file::ByteReader& source, text_file::TextWriter& page_list,
                           text_file::TextWriter& outline, std::string_view source_path);

}  // namespace page_list

#endif  // RIRURIDE_DOCUMENT_PAGE_LIST_H_
