#ifndef RIRURIDE_SCAN_SOURCE_SCAN_H_
#define RIRURIDE_SCAN_SOURCE_SCAN_H_

// The one pass over the source: the byte-order probe, the line reader, and the
// scan loop that finds the lines holding a page group, an outline entry or an
// outline end. What is written for them is up to the caller.

#include <array>
#include <optional>

#include "scan/line_buffer.h"
#include "scan/markers.h"
#include "stream/text_file.h"

namespace source_scan {

enum class SourceEncoding { kPlainBytes = 0, kUtf16LittleEndian = 1, kUtf16BigEndian = 2 };

using markers::LineKind;

struct PageSize {
  int width = 0;
  int height = 0;
};

// One pass over an open source. The scan works on the text of the source, one
// byte per character, a window of one read at a time: the reader's own
// buffer for plain bytes, the low bytes of the read's UTF-16 code units in
// `low_bytes`. `line` holds the current source line.
struct Scanner {
  text_file::ByteReader* source = nullptr;
  SourceEncoding encoding = SourceEncoding::kPlainBytes;
  const char* at = nullptr;   // the text not yet taken: [at, end)
  const char* end = nullptr;
  bool has_split_unit = false;  // a read ended inside a code unit
  char split_unit_first_byte = 0;
  std::array<char, text_file::ByteReader::kBufferSize / 2 + 1> low_bytes{};
  LineBuffer line{};
};

// A line the scan stopped at: a page group with its size, or an outline entry
// or end, whose text is in the scanner's line buffer until the next call.
struct MarkedLine {
  LineKind kind = LineKind::kIgnored;
  PageSize size;
};

// Reads the first two bytes of the source and returns the encoding they
// select: FF FE little-endian, FE FF big-endian, anything else plain bytes.
// The two bytes are consumed in every case.
SourceEncoding probe_byte_order(text_file::ByteReader& source);

// Reads the scanner's next line into `scanner.line`: at most 255 stored bytes,
// ending after a CR or LF, followed by a NUL. Of a UTF-16 code unit only the
// low byte is stored; a unit cut short by the end of the source is dropped.
// Returns the number of byte reads that makes, 0 exactly when the source was
// already at its end.
int read_line(Scanner& scanner);

// Returns the page size on a page-group line: the first run of digits after
// the first "width" and after the first "height". Returns nullopt when either
// word is missing or no digit follows it before the end of the line. A run of
// digits beyond INT_MAX gives INT_MAX.
std::optional<PageSize> find_page_size(const char* line);

// Probes the byte order of the open `source` and readies `scanner` for its
// first line.
void start_scan(Scanner& scanner, text_file::ByteReader& source);

// Reads on to the next page group that has a size, outline entry or outline
// end, and describes it in `marked`. Returns false at the end of the source or
// at a read error (source->failed() tells them apart).
bool next_marked_line(Scanner& scanner, MarkedLine& marked);

}  // namespace source_scan

#endif  // RIRURIDE_SCAN_SOURCE_SCAN_H_
