#ifndef RIRURIDE_SCAN_LINE_BUFFER_H_
#define RIRURIDE_SCAN_LINE_BUFFER_H_

#include <array>
#include <cstddef>

// The fixed buffer of a source line during the scan: at most 255 stored bytes
// and a NUL.
inline constexpr std::size_t kLineCapacity = 256;
using LineBuffer = std::array<char, kLineCapacity>;

#endif  // RIRURIDE_SCAN_LINE_BUFFER_H_
