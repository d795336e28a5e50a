#include "scan/source_scan.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "scan/markers.h"
#include "stream/wide_bytes.h"

namespace source_scan {
namespace {

constexpr std::size_t kMaxStored = kLineCapacity - 1;

// What the line reader made of one call: the reads it counted and the bytes
// it stored before the NUL it put after them.
struct ReadLine {
  int reads = 0;
  std::size_t stored = 0;
};

bool is_digit(char byte) { return static_cast<unsigned char>(byte - '0') < 10; }

// Makes the next read of the source the scanner's window. Returns false at the
// end of the source. A UTF-16 unit split by the end of a read is joined with
// the first byte of the next one.
bool refill_window(Scanner& scanner) {
  text_file::ByteReader& source = *scanner.source;
  bool plain = scanner.encoding == SourceEncoding::kPlainBytes;
  bool little_endian = scanner.encoding == SourceEncoding::kUtf16LittleEndian;
  do {
    if (source.buffered_size() == 0 && !source.refill()) return false;
    const char* bytes = source.buffered();
    std::size_t size = source.buffered_size();
    source.take(size);
    if (plain) {
      scanner.at = bytes;
      scanner.end = bytes + size;
      return true;
    }
    char* low = scanner.low_bytes.data();
    char* out = low;
    if (scanner.has_split_unit) {
      *out++ = little_endian ? scanner.split_unit_first_byte : bytes[0];
      scanner.has_split_unit = false;
      ++bytes;
      --size;
    }
    wide_bytes::take_low_bytes(bytes, size / 2, little_endian, out);
    out += size / 2;
    if (size % 2 != 0) {
      scanner.has_split_unit = true;
      scanner.split_unit_first_byte = bytes[size - 1];
    }
    scanner.at = low;
    scanner.end = out;
  } while (scanner.at == scanner.end);
  return true;
}

// Runs up to the next line end are copied whole, which gives the same lines
// as taking the bytes one at a time. The first byte of a unit cut short by
// the end of the source counts as a read and ends the line.
ReadLine read_source_line(Scanner& scanner) {
  std::size_t stored = 0;
  bool split_unit_at_end = false;
  while (stored < kMaxStored) {
    if (scanner.at == scanner.end && !refill_window(scanner)) {
      split_unit_at_end = scanner.has_split_unit;
      scanner.has_split_unit = false;
      break;
    }
    std::size_t room =
        std::min(kMaxStored - stored, static_cast<std::size_t>(scanner.end - scanner.at));
    const char* line_end = wide_bytes::find_line_end(scanner.at, scanner.at + room);
    std::size_t count = line_end ? static_cast<std::size_t>(line_end - scanner.at) + 1 : room;
    std::memcpy(scanner.line.data() + stored, scanner.at, count);
    scanner.at += count;
    stored += count;
    if (line_end) break;
  }
  scanner.line[stored] = '\0';
  int reads = static_cast<int>(stored);
  if (scanner.encoding != SourceEncoding::kPlainBytes) {
    reads = 2 * reads + (split_unit_at_end ? 1 : 0);
  }
  return ReadLine{reads, stored};
}

// Passes over the lines, and the 255-byte pieces of long lines, that hold no
// marker, up to the start of the one that holds the first marker of the
// window; without a marker, up to the start of the last piece that begins in
// the window, which may hold one cut off by the window's end. The window must
// start where a line or piece starts; pieces begin every 255 bytes from the
// start of their line. Every byte is looked at a fixed number of times.
void skip_lines_without_markers(Scanner& scanner) {
  if (scanner.at == scanner.end) return;
  const char* marker = markers::find_marker(scanner.at, scanner.end);
  const char* limit = marker != nullptr ? marker : scanner.end;
  const char* line_end = wide_bytes::find_last_line_end(scanner.at, limit);
  const char* piece_start = line_end != nullptr ? line_end + 1 : scanner.at;
  // Most lines are shorter than a piece: the division only for longer ones.
  auto into_line = static_cast<std::size_t>(limit - piece_start);
  scanner.at = limit - (into_line < kMaxStored ? into_line : into_line % kMaxStored);
}

// Returns the kind of the line of `stored` bytes at `text`. Every marker
// starts with '<', so one search for '<' finds them all; as for a string
// search, the line's text ends at its first NUL and no marker after it counts.
LineKind classify_line(const char* text, std::size_t stored) {
  const char* end = text + stored;
  LineKind kind = LineKind::kIgnored;
  for (const char* at = text;
       (at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(
                                                               end - at)))) != nullptr;
       ++at) {
    LineKind here = markers::marker_at(at, end);
    if (here == LineKind::kIgnored) continue;
    if (std::memchr(text, '\0', static_cast<std::size_t>(at - text)) != nullptr) break;
    kind = std::max(kind, here);
    if (kind == LineKind::kPageGroup) break;
  }
  return kind;
}

// Returns the run of digits that starts at the first digit at or after `text`,
// or nullopt when the line ends first. A run beyond INT_MAX gives INT_MAX.
std::optional<int> number_after(const char* text) {
  for (; !is_digit(*text); ++text) {
    if (*text == '\0') return std::nullopt;
  }
  long long value = 0;
  for (; is_digit(*text); ++text) value = std::min<long long>(value * 10 + (*text - '0'), INT_MAX);
  return static_cast<int>(value);
}

// Returns the first `word` in `text`, or nullptr: memchr finds each place its
// first byte stands, which on the short marker lines takes less than
// strstr's own setup.
const char* find_word(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return nullptr;
  const char* at = text.data();
  const char* last = text.data() + (text.size() - word.size());
  for (; at <= last; ++at) {
    at = static_cast<const char*>(
        std::memchr(at, word[0], static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return nullptr;
    if (std::memcmp(at + 1, word.data() + 1, word.size() - 1) == 0) return at;
  }
  return nullptr;
}

// Returns the number after the first `word` in `text`, or nullopt. The word
// holds no digit, so the number is looked for from its end.
std::optional<int> number_after_word(std::string_view text, std::string_view word) {
  const char* found = find_word(text, word);
  if (found == nullptr) return std::nullopt;
  return number_after(found + word.size());
}

}  // namespace

SourceEncoding probe_byte_order(text_file::ByteReader& source) {
  int first = source.get();
  int second = source.get();
  if (first == 0xFF && second == 0xFE) return SourceEncoding::kUtf16LittleEndian;
  if (first == 0xFE && second == 0xFF) return SourceEncoding::kUtf16BigEndian;
  return SourceEncoding::kPlainBytes;
}

int read_line(Scanner& scanner) { return read_source_line(scanner).reads; }

std::optional<PageSize> find_page_size(const char* line) {
  std::string_view text(line);
  std::optional<int> width = number_after_word(text, "width");
  if (!width) return std::nullopt;
  std::optional<int> height = number_after_word(text, "height");
  if (!height) return std::nullopt;
  return PageSize{*width, *height};
}

void start_scan(Scanner& scanner, text_file::ByteReader& source) {
  scanner.source = &source;
  scanner.encoding = probe_byte_order(source);
  scanner.at = scanner.end = nullptr;
  scanner.has_split_unit = false;
}

bool next_marked_line(Scanner& scanner, MarkedLine& marked) {
  for (;;) {
    skip_lines_without_markers(scanner);
    ReadLine read = read_source_line(scanner);
    if (read.reads == 0) return false;
    marked.kind = classify_line(scanner.line.data(), read.stored);
    if (marked.kind == LineKind::kIgnored) continue;
    if (marked.kind != LineKind::kPageGroup) return true;
    if (std::optional<PageSize> size = find_page_size(scanner.line.data())) {
      marked.size = *size;
      return true;
    }
  }
}

}  // namespace source_scan
