#ifndef RIRURIDE_STREAM_WIDE_BYTES_H_
#define RIRURIDE_STREAM_WIDE_BYTES_H_

// The byte loops that run over the whole source and the whole document:
// taking the low bytes of UTF-16 code units, finding a byte that passes a
// test, line ends, and a LF that no CR precedes. Where GCC or Clang targets
// SSE2 (every x86-64) they take 16 or 64 bytes at a step; the plain loops give
// the same results everywhere else. The three that look at every byte of a
// source (take_low_bytes, find_byte_if, find_last_line_end) take their 64
// bytes in two 32-byte blocks instead where the processor runs AVX2, chosen
// once when the program first asks (avx2_runs); the loops of each width are
// also offered by name (sse2::, avx2::), for the tests.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#define RIRURIDE_WIDE_BYTES_SSE2 1
#if defined(__GNUC__)
#include <immintrin.h>
#define RIRURIDE_WIDE_BYTES_AVX2 1
#define RIRURIDE_TARGET_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace wide_bytes {

inline bool is_line_end(char byte) { return byte == '\r' || byte == '\n'; }

#if defined(RIRURIDE_WIDE_BYTES_AVX2)
// Returns whether this processor, and the system, run AVX2 instructions.
inline bool avx2_runs() {
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return runs;
}
#endif

namespace plain {

inline void take_low_bytes(const char* units, std::size_t count, bool little_endian,
                           char* out) {
  const char* low = units + (little_endian ? 0 : 1);
  for (std::size_t done = 0; done < count; ++done) out[done] = low[2 * done];
}

}  // namespace plain

#if defined(RIRURIDE_WIDE_BYTES_SSE2)
namespace sse2 {

inline void take_low_bytes(const char* units, std::size_t count, bool little_endian,
                           char* out) {
  std::size_t done = 0;
  const __m128i low_mask = _mm_set1_epi16(0x00FF);
  for (; done + 16 <= count; done += 16) {
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
    __m128i second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done + 16));
    // In memory order, byte 0 of each 16-bit lane is the unit's first byte.
    if (little_endian) {
      first = _mm_and_si128(first, low_mask);
      second = _mm_and_si128(second, low_mask);
    } else {
      first = _mm_srli_epi16(first, 8);
      second = _mm_srli_epi16(second, 8);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done),
                     _mm_packus_epi16(first, second));
  }
  plain::take_low_bytes(units + 2 * done, count - done, little_endian, out + done);
}

}  // namespace sse2
#endif

#if defined(RIRURIDE_WIDE_BYTES_AVX2)
namespace avx2 {

RIRURIDE_TARGET_AVX2 inline void take_low_bytes(const char* units, std::size_t count,
                                                bool little_endian, char* out) {
  std::size_t done = 0;
  const __m256i low_mask = _mm256_set1_epi16(0x00FF);
  for (; done + 32 <= count; done += 32) {
    __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + 2 * done));
    __m256i second =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(units + 2 * done + 32));
    if (little_endian) {
      first = _mm256_and_si256(first, low_mask);
      second = _mm256_and_si256(second, low_mask);
    } else {
      first = _mm256_srli_epi16(first, 8);
      second = _mm256_srli_epi16(second, 8);
    }
    // The pack works within each 16-byte half: its quarters come out as
    // first's low half, second's low half, first's high half, second's high
    // half, and are put back in order.
    __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), packed);
  }
  sse2::take_low_bytes(units + 2 * done, count - done, little_endian, out + done);
}

}  // namespace avx2
#endif

// Writes to `out` the low byte of each of the `count` code units at `units`:
// the first byte of each unit when `little_endian`, else the second.
inline void take_low_bytes(const char* units, std::size_t count, bool little_endian,
                           char* out) {
#if defined(RIRURIDE_WIDE_BYTES_AVX2)
  if (avx2_runs()) return avx2::take_low_bytes(units, count, little_endian, out);
#endif
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  sse2::take_low_bytes(units, count, little_endian, out);
#else
  plain::take_low_bytes(units, count, little_endian, out);
#endif
}

// Writes to `out` one byte for each of the `count` code units at `units`
// (little-endian when `little_endian`): the unit itself when it is ASCII,
// else 0x80, which is no ASCII character.
inline void take_ascii_units(const char* units, std::size_t count, bool little_endian,
                             char* out) {
  std::size_t done = 0;
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i placeholder = _mm_set1_epi16(0x80);
  auto ascii_or_placeholder = [&](__m128i lanes) {
    if (!little_endian) lanes = _mm_or_si128(_mm_slli_epi16(lanes, 8), _mm_srli_epi16(lanes, 8));
    __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(lanes, beyond_ascii), _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(ascii, lanes), _mm_andnot_si128(ascii, placeholder));
  };
  for (; done + 16 <= count; done += 16) {
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done));
    __m128i second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 2 * done + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done),
                     _mm_packus_epi16(ascii_or_placeholder(first), ascii_or_placeholder(second)));
  }
#endif
  for (; done < count; ++done) {
    unsigned first = static_cast<unsigned char>(units[2 * done]);
    unsigned second = static_cast<unsigned char>(units[2 * done + 1]);
    unsigned unit = little_endian ? first | (second << 8) : (first << 8) | second;
    out[done] = unit < 0x80 ? static_cast<char>(unit) : static_cast<char>(0x80);
  }
}

// The wide loops take 64 bytes at a step, as four 16-byte blocks (or two
// 32-byte ones): a test of all of them at once passes over a step without a
// hit, the rarer steps with one make a 64-bit mask of the bytes that hit, the
// first byte's the lowest bit.
inline constexpr std::ptrdiff_t kWideStep = 64;

// The first step of 64 bytes from where a search starts that holds the byte
// it looks for, `at`, with the bytes that hit in `hits`; or, when no whole
// step from there holds it, the start of the bytes after the last whole step,
// with no hit.
struct Step {
  const char* at;
  unsigned long long hits;
};

// Returns the last byte of the step at `step` whose bit is set in `hits`,
// which is not 0.
inline const char* last_hit(const char* step, unsigned long long hits) {
  return step + (kWideStep - 1) - __builtin_clzll(hits);
}

namespace plain {

// Leaves every step to the byte loop of find_byte_if_by.
inline Step next_step_with(const char* begin, const char*, char) { return Step{begin, 0}; }

inline const char* find_last_line_end(const char* begin, const char* end) {
  while (end != begin) {
    --end;
    if (is_line_end(*end)) return end;
  }
  return nullptr;
}

}  // namespace plain

#if defined(RIRURIDE_WIDE_BYTES_SSE2)
namespace sse2 {

inline __m128i load_block(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The blocks of a step whose bytes equal `wanted`: 0xFF where they do.
struct StepHits {
  __m128i block[4];

  bool any() const {
    __m128i all = _mm_or_si128(_mm_or_si128(block[0], block[1]),
                               _mm_or_si128(block[2], block[3]));
    return _mm_movemask_epi8(all) != 0;
  }
  unsigned long long mask() const {
    unsigned long long bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= static_cast<unsigned long long>(static_cast<unsigned>(_mm_movemask_epi8(block[i])))
              << (16 * i);
    }
    return bits;
  }
};

inline StepHits equal_bytes(const char* step, __m128i wanted) {
  StepHits hits;
  for (int i = 0; i < 4; ++i) hits.block[i] = _mm_cmpeq_epi8(load_block(step + 16 * i), wanted);
  return hits;
}

// Where the 64 bytes at `step` hold a CR or LF.
inline StepHits line_end_bytes(const char* step) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  StepHits hits;
  for (int i = 0; i < 4; ++i) {
    __m128i block = load_block(step + 16 * i);
    hits.block[i] = _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf));
  }
  return hits;
}

inline Step next_step_with(const char* begin, const char* end, char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  for (; end - begin >= kWideStep; begin += kWideStep) {
    StepHits hits = equal_bytes(begin, wanted);
    if (hits.any()) return Step{begin, hits.mask()};
  }
  return Step{begin, 0};
}

inline const char* find_last_line_end(const char* begin, const char* end) {
  for (; end - begin >= kWideStep; end -= kWideStep) {
    StepHits hits = line_end_bytes(end - kWideStep);
    if (hits.any()) return last_hit(end - kWideStep, hits.mask());
  }
  return plain::find_last_line_end(begin, end);
}

}  // namespace sse2
#endif

#if defined(RIRURIDE_WIDE_BYTES_AVX2)
namespace avx2 {

// The bytes of a step that hit as the two 32-byte halves of a 64-bit mask.
RIRURIDE_TARGET_AVX2 inline unsigned long long step_mask(__m256i low, __m256i high) {
  return static_cast<unsigned>(_mm256_movemask_epi8(low)) |
         static_cast<unsigned long long>(static_cast<unsigned>(_mm256_movemask_epi8(high)))
             << 32;
}

RIRURIDE_TARGET_AVX2 inline __m256i load_half(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

RIRURIDE_TARGET_AVX2 inline bool any(__m256i low, __m256i high) {
  __m256i both = _mm256_or_si256(low, high);
  return !_mm256_testz_si256(both, both);
}

RIRURIDE_TARGET_AVX2 inline __m256i line_end_half(const char* at) {
  __m256i half = load_half(at);
  return _mm256_or_si256(_mm256_cmpeq_epi8(half, _mm256_set1_epi8('\r')),
                         _mm256_cmpeq_epi8(half, _mm256_set1_epi8('\n')));
}

RIRURIDE_TARGET_AVX2 inline Step next_step_with(const char* begin, const char* end, char byte) {
  const __m256i wanted = _mm256_set1_epi8(byte);
  for (; end - begin >= kWideStep; begin += kWideStep) {
    __m256i low = _mm256_cmpeq_epi8(load_half(begin), wanted);
    __m256i high = _mm256_cmpeq_epi8(load_half(begin + 32), wanted);
    if (any(low, high)) return Step{begin, step_mask(low, high)};
  }
  return Step{begin, 0};
}

RIRURIDE_TARGET_AVX2 inline const char* find_last_line_end(const char* begin, const char* end) {
  for (; end - begin >= kWideStep; end -= kWideStep) {
    __m256i low = line_end_half(end - kWideStep);
    __m256i high = line_end_half(end - 32);
    if (any(low, high)) return last_hit(end - kWideStep, step_mask(low, high));
  }
  return plain::find_last_line_end(begin, end);
}

}  // namespace avx2
#endif

// As find_byte_if, with the steps found by the `next_step_with` of one width.
// The wide loops only find the steps and return; `accept` runs outside them:
// SSE code run from inside an AVX2 loop would find the upper halves of the
// registers in use, which slows every SSE instruction down.
template <typename NextStep, typename Accept>
const char* find_byte_if_by(NextStep next_step_with, const char* begin, const char* end,
                            char byte, Accept& accept) {
  for (;;) {
    Step step = next_step_with(begin, end, byte);
    begin = step.at;
    if (step.hits == 0) break;
    for (unsigned long long hits = step.hits; hits != 0; hits &= hits - 1) {
      const char* at = begin + __builtin_ctzll(hits);
      if (accept(at)) return at;
    }
    begin += kWideStep;
  }
  for (; begin != end; ++begin) {
    if (*begin == byte && accept(begin)) return begin;
  }
  return nullptr;
}

// Returns the first step of 64 bytes in [begin, end) that holds `byte`, as
// the widest loop this processor runs finds it (see Step).
inline Step next_step_with(const char* begin, const char* end, char byte) {
#if defined(RIRURIDE_WIDE_BYTES_AVX2)
  if (avx2_runs()) return avx2::next_step_with(begin, end, byte);
#endif
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  return sse2::next_step_with(begin, end, byte);
#else
  return plain::next_step_with(begin, end, byte);
#endif
}

// Returns the first `byte` in [begin, end) at which `accept(at)` holds, or
// nullptr. `accept` may look at the bytes from `at` up to `end`.
template <typename Accept>
const char* find_byte_if(const char* begin, const char* end, char byte, Accept accept) {
  return find_byte_if_by(next_step_with, begin, end, byte, accept);
}

// Returns the first `first` or `second` in [begin, end), or nullptr.
inline const char* find_either(const char* begin, const char* end, char first, char second) {
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  const __m128i one = _mm_set1_epi8(first);
  const __m128i other = _mm_set1_epi8(second);
  auto hits_of = [&](const char* at) {
    __m128i block = sse2::load_block(at);
    return _mm_or_si128(_mm_cmpeq_epi8(block, one), _mm_cmpeq_epi8(block, other));
  };
  for (; end - begin >= kWideStep; begin += kWideStep) {
    sse2::StepHits hits = {{hits_of(begin), hits_of(begin + 16), hits_of(begin + 32),
                            hits_of(begin + 48)}};
    if (hits.any()) return begin + __builtin_ctzll(hits.mask());
  }
  for (; end - begin >= 16; begin += 16) {
    int hits = _mm_movemask_epi8(hits_of(begin));
    if (hits != 0) return begin + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  for (; begin != end; ++begin) {
    if (*begin == first || *begin == second) return begin;
  }
  return nullptr;
}

// Returns the first CR or LF in [begin, end), or nullptr.
inline const char* find_line_end(const char* begin, const char* end) {
  return find_either(begin, end, '\r', '\n');
}

// Returns the first LF in [begin, end) whose byte before, begin[-1] for the
// first, is no CR, or nullptr.
inline const char* find_lf_without_cr(const char* begin, const char* end) {
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - begin >= 16; begin += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin - 1));
    int hits = _mm_movemask_epi8(
        _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(block, lf)));
    if (hits != 0) return begin + __builtin_ctz(static_cast<unsigned>(hits));
  }
#endif
  for (; begin < end; ++begin) {
    if (*begin == '\n' && begin[-1] != '\r') return begin;
  }
  return nullptr;
}

// Returns the last CR or LF in [begin, end), or nullptr.
inline const char* find_last_line_end(const char* begin, const char* end) {
#if defined(RIRURIDE_WIDE_BYTES_AVX2)
  if (avx2_runs()) return avx2::find_last_line_end(begin, end);
#endif
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  return sse2::find_last_line_end(begin, end);
#else
  return plain::find_last_line_end(begin, end);
#endif
}

}  // namespace wide_bytes

#endif  // RIRURIDE_STREAM_WIDE_BYTES_H_
