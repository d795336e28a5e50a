#ifndef RIRURIDE_SCAN_LINK_SCAN_H_
#define RIRURIDE_SCAN_LINK_SCAN_H_

// The files a drawing links as pictures and fonts, found by plain searches
// over its characters while the standalone scan reads them (character_scan.h
// hands every window over): the value of an href attribute (xlink:href and
// any other prefix) in the start tag of an <image> or <feImage>, and what
// stands between "url(" (in any case) and ")" anywhere, in style attributes,
// style sheets and @font-face rules. It is no SVG parser: a link inside a
// comment counts as well. A value that starts with '#' or "data:" names no
// file and is passed over. Each distinct spelling is kept once, as the
// source's bytes, in memory fixed before the scan.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace link_scan {

// The most bytes of one reference that are kept: a longer one keeps its
// first bytes and is marked too long.
inline constexpr std::size_t kMostReferenceBytes = 4096;
// The most distinct references of one drawing, and the bytes they may take
// together; those past either are counted as dropped.
inline constexpr std::size_t kMostReferences = 1024;
inline constexpr std::size_t kReferenceBytes = 256 * 1024;

// How the references' bytes encode their characters: as the source's bytes,
// or as its UTF-16 code units of one byte order.
enum class Encoding { kBytes, kUtf16LittleEndian, kUtf16BigEndian };

struct Reference {
  std::size_t offset = 0;  // of its bytes in References::bytes
  std::size_t size = 0;
  bool too_long = false;   // only its first kMostReferenceBytes bytes are kept
};

// The distinct references found, in the order they were first met.
struct References {
  Encoding encoding = Encoding::kBytes;
  std::array<Reference, kMostReferences> list{};
  std::size_t count = 0;
  std::size_t dropped = 0;  // distinct references that found no room
  std::array<char, kReferenceBytes> bytes{};
  std::size_t used = 0;
  // A hash table of the references: each slot 0 or a reference's index + 1.
  std::array<std::uint16_t, 2 * kMostReferences> slots{};
};

// Returns the bytes of `reference`.
inline std::string_view bytes_of(const References& references, const Reference& reference) {
  return std::string_view(references.bytes.data() + reference.offset, reference.size);
}

// Where the search stands between two windows.
enum class Mode : std::uint8_t {
  kText,           // outside any start tag of an image
  kTagName,        // after '<'
  kImageTag,       // in the start tag of an image, between its attributes
  kAttributeName,
  kAfterName,      // after an attribute's name, before its '='
  kBeforeValue,    // after the '=', before the quote
  kValue,          // in a quoted attribute value of an image's start tag
  kUrlStart,       // after "url(", before its value
  kUrlValue,
  kUrlAfterQuote,  // after a quoted url's closing quote, before its ')'
};

// One search over a source: the mode, the names and the value being read,
// and the characters before the window, which "url(" may begin in.
struct LinkScanner {
  References* references = nullptr;
  Mode mode = Mode::kText;
  Mode after_url = Mode::kText;       // where a url() ends up
  std::array<char, 16> name{};        // the tag's or the attribute's name
  std::size_t name_size = 0;
  bool href = false;                  // the value is an image's href
  char quote = 0;                     // the attribute value's
  char url_quote = 0;                 // the url's own, 0 when it has none
  bool skipping = false;              // the value names no file: not kept
  std::array<char, 5> lead{};         // the value's first characters but blanks
  std::size_t lead_size = 0;
  std::array<char, kMostReferenceBytes> value{};
  std::size_t value_size = 0;         // bytes kept
  bool value_too_long = false;
  std::array<char, 4> before{};       // the window's last characters, the last at the end
};

// Readies `scanner` for a source whose references are encoded so, keeping
// them in `references` (emptied).
void start(LinkScanner& scanner, References& references, Encoding encoding);

// Searches the next window of the source: `count` characters, each one byte
// of `text` (a UTF-16 unit beyond ASCII as 0x80) and one unit of `raw`.
void scan_window(LinkScanner& scanner, const char* text, const char* raw, std::size_t count);

}  // namespace link_scan

#endif  // RIRURIDE_SCAN_LINK_SCAN_H_
