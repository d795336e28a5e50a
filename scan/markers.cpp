#include "scan/markers.h"

#include <cstddef>
#include <cstring>

#include "stream/wide_bytes.h"

namespace markers {

LineKind marker_at(const char* at, const char* end) {
  auto starts_with = [&](std::string_view marker) {
    return static_cast<std::size_t>(end - at) >= marker.size() &&
           std::memcmp(at, marker.data(), marker.size()) == 0;
  };
  if (starts_with(kPageGroupMarker)) return LineKind::kPageGroup;
  if (starts_with(kOutlineEntryMarker)) return LineKind::kOutlineEntry;
  if (starts_with(kOutlineEndMarker)) return LineKind::kOutlineEnd;
  return LineKind::kIgnored;
}

// Every marker holds "page"; the search goes for its 'g', much rarer in a
// drawing than the '<' that starts every element. Markers cannot overlap, so
// the first "page" that is part of a marker is part of the first marker.
const char* find_marker(const char* at, const char* end) {
  constexpr std::string_view kPage = "page";
  constexpr std::size_t kPageAt[] = {kPageGroupMarker.find(kPage), kOutlineEntryMarker.find(kPage),
                                     kOutlineEndMarker.find(kPage)};
  constexpr std::size_t kGAt = kPage.find('g');
  if (static_cast<std::size_t>(end - at) < kOutlineEndMarker.size()) return nullptr;
  const char* found = nullptr;
  wide_bytes::find_byte_if(at + kGAt, end, 'g', [&](const char* g) {
    const char* page = g - kGAt;
    if (static_cast<std::size_t>(end - page) < kPage.size() ||
        std::memcmp(page, kPage.data(), kPage.size()) != 0) {
      return false;
    }
    for (std::size_t page_at : kPageAt) {
      if (static_cast<std::size_t>(page - at) < page_at) continue;
      if (marker_at(page - page_at, end) == LineKind::kIgnored) continue;
      found = page - page_at;
      return true;
    }
    return false;
  });
  return found;
}

}  // namespace markers
