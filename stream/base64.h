#ifndef RIRURIDE_STREAM_BASE64_H_
#define RIRURIDE_STREAM_BASE64_H_

// Base64 (RFC 4648, with padding) written to a text file as lines of 76
// characters, each ending in CR LF, for bytes that arrive in blocks of any
// size.

#include <cstddef>

#include "stream/text_file.h"

namespace base64 {

inline constexpr std::size_t kLineLength = 76;

// The encoding of one stream of bytes into `out`: the bytes of a group of
// three not yet complete, and the characters on the current line.
struct LineEncoder {
  text_file::TextWriter* out = nullptr;
  unsigned char pending[3] = {};
  std::size_t pending_count = 0;
  std::size_t column = 0;
};

// Encodes the `size` bytes at `bytes`, after those given before.
void encode(LineEncoder& encoder, const char* bytes, std::size_t size);

// Returns the consumer that encodes each block a reader hands it
// (ByteReader::hand_blocks_to) into `encoder`.
text_file::BlockConsumer block_consumer(LineEncoder& encoder);

// Encodes the last group with padding and ends the last line. Nothing is
// written for a stream of no bytes.
void finish(LineEncoder& encoder);

}  // namespace base64

#endif  // RIRURIDE_STREAM_BASE64_H_
