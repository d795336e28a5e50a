#include "stream/base64.h"

#include <algorithm>
#include <cstring>

namespace base64 {
namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters gathered before they go to the writer: whole lines of 76
// characters and their line ends.
constexpr std::size_t kChunkLines = 64;
constexpr std::size_t kChunkSize = kChunkLines * (kLineLength + 1);

// Collects encoded characters and breaks them into lines.
struct Chunk {
  explicit Chunk(LineEncoder& line_encoder) : encoder(line_encoder) {}

  LineEncoder& encoder;
  char text[kChunkSize];
  std::size_t used = 0;

  void flush() {
    encoder.out->write(std::string_view(text, used));
    used = 0;
  }
  void put_group(const char quad[4]) {
    if (used + 5 > kChunkSize) flush();
    std::memcpy(text + used, quad, 4);
    used += 4;
    encoder.column += 4;
    if (encoder.column == kLineLength) {
      text[used++] = '\n';
      encoder.column = 0;
    }
  }
};

void encode_group(const unsigned char* in, std::size_t count, char quad[4]) {
  unsigned value = static_cast<unsigned>(in[0]) << 16;
  if (count > 1) value |= static_cast<unsigned>(in[1]) << 8;
  if (count > 2) value |= in[2];
  quad[0] = kAlphabet[(value >> 18) & 63];
  quad[1] = kAlphabet[(value >> 12) & 63];
  quad[2] = count > 1 ? kAlphabet[(value >> 6) & 63] : '=';
  quad[3] = count > 2 ? kAlphabet[value & 63] : '=';
}

}  // namespace

void encode(LineEncoder& encoder, const char* bytes, std::size_t size) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes);
  Chunk chunk(encoder);
  char quad[4];
  if (encoder.pending_count != 0) {
    std::size_t take = std::min(size, 3 - encoder.pending_count);
    std::memcpy(encoder.pending + encoder.pending_count, in, take);
    encoder.pending_count += take;
    in += take;
    size -= take;
    if (encoder.pending_count < 3) return;
    encode_group(encoder.pending, 3, quad);
    chunk.put_group(quad);
    encoder.pending_count = 0;
  }
  for (; size >= 3; in += 3, size -= 3) {
    encode_group(in, 3, quad);
    chunk.put_group(quad);
  }
  std::memcpy(encoder.pending, in, size);
  encoder.pending_count = size;
  chunk.flush();
}

void finish(LineEncoder& encoder) {
  Chunk chunk(encoder);
  if (encoder.pending_count != 0) {
    char quad[4];
    encode_group(encoder.pending, encoder.pending_count, quad);
    chunk.put_group(quad);
    encoder.pending_count = 0;
  }
  if (encoder.column != 0) {
    chunk.text[chunk.used++] = '\n';
    encoder.column = 0;
  }
  chunk.flush();
}

}  // namespace base64
