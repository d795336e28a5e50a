#include "stream/base64.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace base64 {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value, so that a group of three bytes
// takes two lookups instead of four.
constexpr std::array<char, 2 * 4096> make_pairs() {
  std::array<char, 2 * 4096> pairs{};
  for (std::size_t value = 0; value < 4096; ++value) {
    pairs[2 * value] = kAlphabet[value >> 6];
    pairs[2 * value + 1] = kAlphabet[value & 63];
  }
  return pairs;
}
constexpr std::array<char, 2 * 4096> kPairs = make_pairs();

// Characters gathered before they go to the writer: whole lines of 76
// characters, each with the CR LF that a text file has for its line end,
// written as they are so that the writer need not look for line ends.
constexpr std::size_t kChunkLines = 256;
constexpr std::size_t kChunkSize = kChunkLines * (kLineLength + 2);
constexpr std::size_t kGroupsPerLine = kLineLength / 4;

// Writes the four characters of the last group, of `count` (1 to 3) bytes,
// padded.
void encode_group(const unsigned char* in, std::size_t count, char* out) {
  unsigned value = static_cast<unsigned>(in[0]) << 16;
  if (count > 1) value |= static_cast<unsigned>(in[1]) << 8;
  if (count > 2) value |= in[2];
  out[0] = kAlphabet[(value >> 18) & 63];
  out[1] = kAlphabet[(value >> 12) & 63];
  out[2] = count > 1 ? kAlphabet[(value >> 6) & 63] : '=';
  out[3] = count > 2 ? kAlphabet[value & 63] : '=';
}

// Returns the eight bytes at `in` as one big-endian number.
std::uint64_t load_big_endian(const unsigned char* in) {
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// Encodes `groups` whole groups of three bytes from `in` into `out`: two
// groups (six bytes, four 12-bit values) from one load of eight bytes while
// three or more are left, so that the load stays within them; then one by one.
void encode_groups(const unsigned char* in, std::size_t groups, char* out) {
  auto put = [&](std::uint64_t value) {
    std::memcpy(out, &kPairs[2 * (value & 4095)], 2);
    out += 2;
  };
  for (; groups >= 3; groups -= 2, in += 6) {
    std::uint64_t value = load_big_endian(in) >> 16;
    put(value >> 36);
    put(value >> 24);
    put(value >> 12);
    put(value);
  }
  for (; groups != 0; --groups, in += 3) {
    std::uint64_t value = (std::uint64_t{in[0]} << 16) | (std::uint64_t{in[1]} << 8) | in[2];
    put(value >> 12);
    put(value);
  }
}

// Collects encoded characters, breaks them into lines and hands them to the
// encoder's writer a chunk at a time.
struct Chunk {
  explicit Chunk(LineEncoder& line_encoder) : encoder(line_encoder) {}

  LineEncoder& encoder;
  char text[kChunkSize];
  std::size_t used = 0;

  void flush() {
    encoder.out->write_bytes(std::string_view(text, used));
    used = 0;
  }
  void put_line_end() {
    text[used++] = '\r';
    text[used++] = '\n';
    encoder.column = 0;
  }
  // Encodes whole groups from `in` up to the end of the current line, at
  // most `groups` of them; returns how many it took.
  std::size_t put_groups(const unsigned char* in, std::size_t groups) {
    std::size_t on_line = std::min(groups, kGroupsPerLine - encoder.column / 4);
    if (used + on_line * 4 + 2 > kChunkSize) flush();
    encode_groups(in, on_line, text + used);
    used += on_line * 4;
    encoder.column += on_line * 4;
    if (encoder.column == kLineLength) put_line_end();
    return on_line;
  }
  void end_line() {
    if (encoder.column != 0) put_line_end();
  }
};

}  // namespace

void encode(LineEncoder& encoder, const char* bytes, std::size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  Chunk chunk(encoder);
  if (encoder.pending_count != 0) {
    std::size_t take = std::min(size, 3 - encoder.pending_count);
    std::memcpy(encoder.pending + encoder.pending_count, in, take);
    encoder.pending_count += take;
    in += take;
    size -= take;
    if (encoder.pending_count < 3) return;
    chunk.put_groups(encoder.pending, 1);
    encoder.pending_count = 0;
  }
  for (std::size_t groups = size / 3; groups != 0;) {
    std::size_t taken = chunk.put_groups(in, groups);
    in += taken * 3;
    groups -= taken;
  }
  encoder.pending_count = size % 3;
  std::memcpy(encoder.pending, in, encoder.pending_count);
  chunk.flush();
}

void finish(LineEncoder& encoder) {
  Chunk chunk(encoder);
  if (encoder.pending_count != 0) {
    encode_group(encoder.pending, encoder.pending_count, chunk.text);
    chunk.used = 4;
    encoder.column += 4;
    encoder.pending_count = 0;
  }
  chunk.end_line();
  chunk.flush();
}

text_file::BlockConsumer block_consumer(LineEncoder& encoder) {
  auto encode_block = [](void* context, const char* bytes, std::size_t size) {
    encode(*static_cast<LineEncoder*>(context), bytes, size);
  };
  return text_file::BlockConsumer{encode_block, &encoder};
}

}  // namespace base64
