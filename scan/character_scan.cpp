#include "scan/character_scan.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "scan/markers.h"
#include "stream/wide_bytes.h"

namespace character_scan {
namespace {

constexpr std::string_view kWidth = "width";
constexpr std::string_view kHeight = "height";
constexpr std::string_view kTitle = "title";
constexpr std::string_view kUntitled = "New Page";

// The stages of a number after its word.
enum NumberStage { kWord, kDigit, kWhole, kPoint, kFraction, kDone };

// The stages of an outline entry's title.
enum TitleStage { kNoEntry, kTitleWord, kEquals, kQuote, kValue, kAfterValue };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Returns how many characters of `word` are matched once `c` follows
// `matched` of them (Knuth-Morris-Pratt, for words of up to 16 characters).
std::size_t word_step(std::string_view word, std::size_t matched, char c) {
  while (true) {
    if (c == word[matched]) return matched + 1;
    if (matched == 0) return 0;
    // The longest proper border of word[0, matched).
    std::size_t border = matched - 1;
    while (border != 0 && word.compare(0, border, word.substr(matched - border, border)) != 0) {
      --border;
    }
    matched = border;
  }
}

void step_number(LineState::Number& number, std::string_view word, char c) {
  Length& value = number.value;
  switch (number.stage) {
    case kWord:
      number.word_matched = word_step(word, number.word_matched, c);
      if (number.word_matched == word.size()) number.stage = kDigit;
      return;
    case kDigit:
      if (!is_digit(c)) return;
      value.whole = c - '0';
      number.stage = kWhole;
      return;
    case kWhole:
      if (is_digit(c)) {
        int digit = c - '0';
        value.whole = value.whole > (INT_MAX - digit) / 10 ? INT_MAX : value.whole * 10 + digit;
      } else {
        number.stage = c == '.' ? kPoint : kDone;
      }
      return;
    case kPoint:
    case kFraction:
      if (!is_digit(c)) {
        number.stage = kDone;
        return;
      }
      if (value.fraction_digits < value.fraction.size()) {
        value.fraction[value.fraction_digits++] = c;
      }
      number.stage = kFraction;
      return;
    default:
      return;
  }
}

bool has_number(const LineState::Number& number) { return number.stage >= kWhole; }

// Follows the markers: each starts with '<', and the character after it
// tells which it can be.
void step_markers(LineState& line, char c) {
  if (line.marker == 0) {
    line.marker = c == '<' ? 1 : 0;
    return;
  }
  if (line.marker == 1) {
    line.marker_text = c == markers::kPageGroupMarker[1]      ? markers::kPageGroupMarker
                       : c == markers::kOutlineEntryMarker[1] ? markers::kOutlineEntryMarker
                       : c == markers::kOutlineEndMarker[1]   ? markers::kOutlineEndMarker
                                                        : std::string_view();
    line.marker = line.marker_text.empty() ? (c == '<' ? 1 : 0) : 2;
    return;
  }
  if (c != line.marker_text[line.marker]) {
    line.marker = c == '<' ? 1 : 0;
    return;
  }
  if (++line.marker < line.marker_text.size()) return;
  line.marker = 0;
  if (line.marker_text == markers::kPageGroupMarker) line.page_group = true;
  if (line.marker_text == markers::kOutlineEndMarker) line.outline_end = true;
  if (line.marker_text == markers::kOutlineEntryMarker) {
    line.outline_entry = true;
    if (line.title_stage == kNoEntry) line.title_stage = kTitleWord;
  }
}

// Follows the title attribute up to its opening quote. Returns true when the
// quote opens the value.
bool step_title(LineState& line, char c) {
  switch (line.title_stage) {
    case kTitleWord:
      if (line.title_matched == 0 && !line.blank_before) return false;
      line.title_matched = c == kTitle[line.title_matched] ? line.title_matched + 1
                           : c == kTitle[0] && line.blank_before ? 1
                                                                 : 0;
      if (line.title_matched == kTitle.size()) {
        line.title_matched = 0;
        line.title_stage = kEquals;
      }
      return false;
    case kEquals:
      if (is_blank(c)) return false;
      if (c == '=') {
        line.title_stage = kQuote;
        return false;
      }
      line.title_stage = kTitleWord;
      return step_title(line, c);
    case kQuote:
      if (is_blank(c)) return false;
      if (c == '"' || c == '\'') {
        line.quote = c;
        line.title_stage = kValue;
        return true;
      }
      line.title_stage = kTitleWord;
      return step_title(line, c);
    case kAfterValue:
      if (c == '/') line.slash = true;
      return false;
    default:
      return false;
  }
}

std::size_t unit_size(const Scanner& scanner) {
  return scanner.encoding == SourceEncoding::kBytes ? 1 : 2;
}

std::string_view raw_of(const Scanner& scanner, std::size_t from, std::size_t to) {
  std::size_t unit = unit_size(scanner);
  return std::string_view(scanner.raw + from * unit, (to - from) * unit);
}

Event& push(Scanner& scanner, EventKind kind) {
  Event& event = scanner.pending[scanner.pending_count++];
  event = Event{};
  event.kind = kind;
  return event;
}

// Queues the bytes held back while the title could be "New Page", now that
// it cannot.
void release_held(Scanner& scanner) {
  LineState& line = scanner.line;
  line.held_is_new_page = false;
  if (line.held_bytes == 0) return;
  push(scanner, EventKind::kTitlePiece).piece = std::string_view(line.held.data(), line.held_bytes);
  line.held_bytes = 0;
}

// The value is whole: queues what was held back unless it is "New Page".
void close_title(Scanner& scanner) {
  LineState& line = scanner.line;
  if (line.held_is_new_page && line.held_characters == kUntitled.size()) {
    line.held_bytes = 0;
  } else {
    release_held(scanner);
  }
  line.title_stage = kAfterValue;
}

// Queues what the line that ends now holds.
void end_line(Scanner& scanner) {
  LineState& line = scanner.line;
  if (line.title_stage == kValue) close_title(scanner);
  if (line.title_stage == kAfterValue) {
    Event& entry = push(scanner, EventKind::kEntryEnd);
    entry.untitled = line.held_is_new_page && line.held_characters == kUntitled.size();
    entry.has_children = !line.slash;
  }
  if (line.page_group && has_number(line.width) && has_number(line.height)) {
    Event& page = push(scanner, EventKind::kPageGroup);
    page.size = PageSize{line.width.value, line.height.value};
  }
  if (line.outline_end && !line.outline_entry) push(scanner, EventKind::kOutlineEnd);
  line = LineState{};
}

// Takes the title's characters from `at` up to `stop`, its closing quote or
// the end of what the window holds of the line. The first of them are held
// back while they may still spell "New Page"; the rest make one piece.
std::size_t take_title(Scanner& scanner, std::size_t at, std::size_t stop) {
  LineState& line = scanner.line;
  while (line.held_is_new_page && at < stop) {
    char c = scanner.text[at];
    if (line.held_characters == kUntitled.size() || c != kUntitled[line.held_characters]) {
      release_held(scanner);
      break;
    }
    std::string_view bytes = raw_of(scanner, at, at + 1);
    std::memcpy(line.held.data() + line.held_bytes, bytes.data(), bytes.size());
    line.held_bytes += bytes.size();
    ++line.held_characters;
    ++at;
  }
  if (!line.held_is_new_page && at < stop) {
    push(scanner, EventKind::kTitlePiece).piece = raw_of(scanner, at, stop);
    at = stop;
  }
  return at;
}

// Returns the first of `c` in the window from `at` to `stop`, or `stop`.
std::size_t find_in_window(const Scanner& scanner, std::size_t at, std::size_t stop, char c) {
  const void* found = std::memchr(scanner.text + at, c, stop - at);
  return found == nullptr ? stop : static_cast<std::size_t>(static_cast<const char*>(found) - scanner.text);
}

// Whether only a marker can still change what the line is.
bool waits_for_markers_only(const LineState& line) {
  return line.marker == 0 && line.width.stage == kDone && line.height.stage == kDone &&
         (line.title_stage == kNoEntry || (line.title_stage == kAfterValue && line.slash));
}

// Reads the line from the window's position until an event is queued, the
// line ends or the window does.
void read_in_line(Scanner& scanner) {
  LineState& line = scanner.line;
  const char* text = scanner.text;
  std::size_t at = scanner.at;
  const char* line_end = wide_bytes::find_line_end(text + at, text + scanner.end);
  std::size_t stop = line_end != nullptr ? static_cast<std::size_t>(line_end - text) : scanner.end;
  while (at < stop && scanner.pending_count == 0) {
    if (line.title_stage == kValue) {
      std::size_t close = find_in_window(scanner, at, stop, line.quote);
      at = take_title(scanner, at, close);
      if (at == close && close < stop && scanner.pending_count == 0) {
        close_title(scanner);
        ++at;
      }
      continue;
    }
    if (waits_for_markers_only(line)) {
      at = find_in_window(scanner, at, stop, '<');
      if (at == stop) break;
    }
    char c = text[at++];
    step_markers(line, c);
    step_number(line.width, kWidth, c);
    step_number(line.height, kHeight, c);
    if (line.title_stage != kNoEntry && step_title(line, c)) push(scanner, EventKind::kEntryStart);
    line.blank_before = is_blank(c);
  }
  if (at == stop && stop < scanner.end && scanner.pending_count == 0) {
    end_line(scanner);
    ++at;
  }
  scanner.at = at;
}

// Passes over the lines of the window that hold no marker, up to the start
// of the one that holds the first marker; without a marker, up to the start of
// the last line, which may hold one cut off by the window's end.
void skip_lines_without_markers(Scanner& scanner) {
  const char* text = scanner.text;
  const char* marker = markers::find_marker(text + scanner.at, text + scanner.end);
  const char* limit = marker != nullptr ? marker : text + scanner.end;
  const char* line_end = wide_bytes::find_last_line_end(text + scanner.at, limit);
  if (line_end != nullptr) scanner.at = static_cast<std::size_t>(line_end + 1 - text);
}

void search_links(Scanner& scanner) {
  if (scanner.links.references == nullptr) return;
  link_scan::scan_window(scanner.links, scanner.text, scanner.raw, scanner.end);
}

link_scan::Encoding link_encoding(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kUtf16LittleEndian:
      return link_scan::Encoding::kUtf16LittleEndian;
    case SourceEncoding::kUtf16BigEndian:
      return link_scan::Encoding::kUtf16BigEndian;
    default:
      return link_scan::Encoding::kBytes;
  }
}

// Makes the next read of the source the window. Returns false at the end of
// the source. A UTF-16 unit split by the end of a read is joined with the
// first byte of the next one; one cut short by the end of the source is
// dropped.
bool refill_window(Scanner& scanner) {
  text_file::ByteReader& source = *scanner.source;
  bool little_endian = scanner.encoding == SourceEncoding::kUtf16LittleEndian;
  do {
    if (source.buffered_size() == 0 && !source.refill()) return false;
    const char* bytes = source.buffered();
    std::size_t size = source.buffered_size();
    source.take(size);
    scanner.at = 0;
    if (scanner.encoding == SourceEncoding::kBytes) {
      scanner.text = scanner.raw = bytes;
      scanner.end = size;
      search_links(scanner);
      return true;
    }
    char* units = scanner.units.data();
    std::size_t filled = 0;
    if (scanner.has_split_unit) units[filled++] = scanner.split_unit_first_byte;
    std::memcpy(units + filled, bytes, size);
    filled += size;
    scanner.has_split_unit = filled % 2 != 0;
    if (scanner.has_split_unit) scanner.split_unit_first_byte = units[filled - 1];
    scanner.end = filled / 2;
    wide_bytes::take_ascii_units(units, scanner.end, little_endian, scanner.narrow.data());
    scanner.text = scanner.narrow.data();
    scanner.raw = units;
  } while (scanner.end == 0);
  search_links(scanner);
  return true;
}

bool next_pending(Scanner& scanner, Event& event) {
  if (scanner.pending_next == scanner.pending_count) {
    scanner.pending_next = scanner.pending_count = 0;
    return false;
  }
  event = scanner.pending[scanner.pending_next++];
  return true;
}

// Reads the byte-order mark: FF FE and FE FF select UTF-16 and are taken,
// as is EF BB BF.
void take_byte_order_mark(Scanner& scanner, text_file::ByteReader& source) {
  auto byte = [&](std::size_t i) {
    return i < source.buffered_size() ? static_cast<unsigned char>(source.buffered()[i]) : 256u;
  };
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    scanner.encoding = SourceEncoding::kUtf16LittleEndian;
    source.take(2);
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    scanner.encoding = SourceEncoding::kUtf16BigEndian;
    source.take(2);
  } else if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    source.take(3);
  }
}

}  // namespace

void start_scan(Scanner& scanner, text_file::ByteReader& source,
                link_scan::References* references) {
  scanner = Scanner{};
  scanner.source = &source;
  if (source.refill()) take_byte_order_mark(scanner, source);
  if (references != nullptr) {
    link_scan::start(scanner.links, *references, link_encoding(scanner.encoding));
  }
}

bool next_event(Scanner& scanner, Event& event) {
  while (!next_pending(scanner, event)) {
    if (scanner.at == scanner.end && !refill_window(scanner)) {
      if (!scanner.line.in_line) return false;
      end_line(scanner);
      continue;
    }
    if (!scanner.line.in_line) {
      skip_lines_without_markers(scanner);
      scanner.line.in_line = true;
    }
    read_in_line(scanner);
  }
  return true;
}

}  // namespace character_scan
