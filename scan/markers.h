#ifndef RIRURIDE_SCAN_MARKERS_H_
#define RIRURIDE_SCAN_MARKERS_H_

// The three markers that make a source line count, and the fast search for
// them over a block of text, one byte per character.

#include <string_view>

namespace markers {

inline constexpr std::string_view kPageGroupMarker = "<g id=\"page";
inline constexpr std::string_view kOutlineEntryMarker = "<page num=";
inline constexpr std::string_view kOutlineEndMarker = "</page>";

// What a line is, by its markers. A higher value wins when a line holds
// several: a page group over an outline entry over an outline end.
enum class LineKind { kIgnored = 0, kOutlineEnd = 1, kOutlineEntry = 2, kPageGroup = 3 };

// Returns the marker that starts at `at` and ends before `end`, if any.
LineKind marker_at(const char* at, const char* end);

// Returns the first marker wholly in [at, end), or nullptr. Every byte is
// looked at a fixed number of times.
const char* find_marker(const char* at, const char* end);

}  // namespace markers

#endif  // RIRURIDE_SCAN_MARKERS_H_
