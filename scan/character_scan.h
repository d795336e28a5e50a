#ifndef RIRURIDE_SCAN_CHARACTER_SCAN_H_
#define RIRURIDE_SCAN_CHARACTER_SCAN_H_

// The standalone viewer's pass over the source: the marked lines found by
// whole characters and whole lines. A UTF-16 source is read by code units, so
// that no character can pose as a line end, a NUL or a marker; a line is read
// whole, whatever its length, in fixed memory, and a title reaches the caller
// in pieces as it is read. Plain-byte sources are read as their bytes.
//
// On each line:
// - a page group is a line holding "<g id=\"page" and, anywhere on it, the
//   words "width" and "height" each followed by a number (the first digits
//   after the word's first occurrence, with the digits after a point);
// - an outline entry is a line holding "<page num=" followed by a title
//   attribute (title, "=", and a value in double or single quotes, blanks
//   allowed around "="); the value runs to its closing quote, or to the end
//   of the line when none closes it. The entry opens a list of children
//   unless a slash follows the value on its line;
// - an outline end is a line holding "</page>" and no outline entry.
// A line may be a page group and an outline entry or end at once.

#include <array>
#include <cstddef>
#include <string_view>

#include "scan/link_scan.h"
#include "stream/text_file.h"

namespace character_scan {

enum class SourceEncoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

// A length as the drawing writes it: its whole part (at most INT_MAX) and up
// to nine digits after the point.
struct Length {
  int whole = 0;
  std::array<char, 9> fraction{};
  std::size_t fraction_digits = 0;
};

struct PageSize {
  Length width;
  Length height;
};

enum class EventKind {
  kPageGroup,    // `size`
  kEntryStart,   // an outline entry's title begins
  kTitlePiece,   // `piece`: the title's next bytes, in the source's encoding
  kEntryEnd,     // the title is whole: `untitled`, `has_children`
  kOutlineEnd,
};

struct Event {
  EventKind kind = EventKind::kPageGroup;
  PageSize size;
  std::string_view piece;
  bool untitled = false;      // the title is "New Page"
  bool has_children = false;  // no slash follows the title on its line
};

// How the current line stands: the markers met, the numbers after "width"
// and "height", and how far the title has come.
struct LineState {
  bool in_line = false;
  std::size_t marker = 0;  // characters of a marker matched, 0 when none
  std::string_view marker_text;
  bool page_group = false;
  bool outline_entry = false;
  bool outline_end = false;
  struct Number {
    std::size_t word_matched = 0;
    int stage = 0;  // 0 the word, 1 a digit, 2 the whole part, 3 the point, 4 the fraction, 5 done
    Length value;
  } width, height;
  int title_stage = 0;  // 0 no entry yet, 1 the word, 2 "=", 3 the quote, 4 the value, 5 after it
  std::size_t title_matched = 0;
  bool blank_before = false;
  char quote = 0;
  std::array<char, 16> held{};  // the title's first bytes while they may still be "New Page"
  std::size_t held_bytes = 0;
  std::size_t held_characters = 0;
  bool held_is_new_page = true;
  bool slash = false;
};

// One pass over an open source. The window is the part of the last read not
// yet taken: `text` holds one byte per character (a UTF-16 unit beyond ASCII
// as 0x80), `raw` the source's bytes of the same characters.
struct Scanner {
  text_file::ByteReader* source = nullptr;
  SourceEncoding encoding = SourceEncoding::kBytes;
  const char* text = nullptr;
  const char* raw = nullptr;
  std::size_t at = 0;
  std::size_t end = 0;
  bool has_split_unit = false;
  char split_unit_first_byte = 0;
  std::array<char, text_file::ByteReader::kBufferSize + 1> units{};
  std::array<char, text_file::ByteReader::kBufferSize / 2 + 1> narrow{};
  LineState line;
  std::array<Event, 3> pending{};
  std::size_t pending_count = 0;
  std::size_t pending_next = 0;
  link_scan::LinkScanner links;  // searches every window when it has references
};

// Reads the byte-order mark, if any, and readies `scanner` for the first
// line: FF FE and FE FF select UTF-16 and are skipped, as is the UTF-8 mark
// EF BB BF; any other source is read as bytes from its first byte. With
// `references`, every character read is searched for the files the drawing
// links as well (link_scan.h), which are kept there.
void start_scan(Scanner& scanner, text_file::ByteReader& source,
                link_scan::References* references = nullptr);

// Reads on to the next event and describes it in `event`; a piece stays valid
// until the next call. Returns false at the end of the source or at a read
// error (source->failed() tells them apart).
bool next_event(Scanner& scanner, Event& event);

}  // namespace character_scan

#endif  // RIRURIDE_SCAN_CHARACTER_SCAN_H_
