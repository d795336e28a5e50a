#include "stream/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;

// The bytes 0 to 255 in base64, as one line.
const std::string kAllBytes =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4"
    "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx"
    "cnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmq"
    "q6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj"
    "5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7/P3+/w==";

// Encodes `bytes` handed over, as a reader hands them, in blocks that end at
// `cuts`, and returns the file written.
std::string encoded(std::string_view bytes, const std::vector<std::size_t>& cuts = {}) {
  ScratchDir dir;
  std::string path = dir.file("copy.htm");
  text_file::TextWriter out;
  std::string error;
  EXPECT_TRUE(out.open(path.c_str(), &error)) << error;
  base64::LineEncoder encoder{&out};
  text_file::BlockConsumer consumer = base64::block_consumer(encoder);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    consumer.take(consumer.context, bytes.data() + from, cut - from);
    from = cut;
  }
  consumer.take(consumer.context, bytes.data() + from, bytes.size() - from);
  base64::finish(encoder);
  EXPECT_TRUE(out.close(&error)) << error;
  return test_support::read_bytes(path);
}

// `text` broken into lines of 76 characters, each ending in CR LF.
std::string in_lines(std::string_view text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); at += base64::kLineLength) {
    lines += text.substr(at, base64::kLineLength);
    lines += "\r\n";
  }
  return lines;
}

std::string all_bytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

struct Vector {
  const char* bytes;
  const char* text;
};

void PrintTo(const Vector& v, std::ostream* out) { *out << '"' << v.bytes << '"'; }

class Base64VectorTest : public testing::TestWithParam<Vector> {};

// The examples of RFC 4648, section 10.
TEST_P(Base64VectorTest, EncodesAsTheStandardSays) {
  EXPECT_EQ(encoded(GetParam().bytes), in_lines(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64VectorTest,
                         testing::Values(Vector{"", ""}, Vector{"f", "Zg=="},
                                         Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                                         Vector{"foob", "Zm9vYg=="},
                                         Vector{"fooba", "Zm9vYmE="},
                                         Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64, EveryByteValueInLinesOf76) {
  std::string text = encoded(all_bytes());
  EXPECT_EQ(text, in_lines(kAllBytes));
  EXPECT_EQ(text.substr(0, 78),
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n");
}

TEST(Base64, ALineIsEndedOnceWhenTheBytesFillItExactly) {
  std::string bytes(57, '\0');  // 57 bytes make 76 characters
  EXPECT_EQ(encoded(bytes), std::string(76, 'A') + "\r\n");
  EXPECT_EQ(encoded(bytes + '\0'), std::string(76, 'A') + "\r\nAA==\r\n");
}

// Blocks of any size, cut inside a group of three or a line, give the same
// text as the bytes in one block.
TEST(Base64, BlocksCutAnywhereGiveTheSameText) {
  std::string bytes = all_bytes() + all_bytes();
  std::string whole = encoded(bytes);
  const std::vector<std::vector<std::size_t>> cuttings = {
      {1}, {2}, {3}, {1, 2, 3, 4}, {56, 57, 58}, {100, 101, 301}, {0, 0, 511}};
  for (const auto& cuts : cuttings) {
    EXPECT_EQ(encoded(bytes, cuts), whole) << "first cut at " << cuts.front();
  }
}

// Reads the lines back: each holds 76 characters but the last, and they
// decode to the bytes given. Returns the bytes, or "" after a failed check.
std::string decoded(std::string_view text) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int bit_count = 0;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "a line without CR LF";
      return "";
    }
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (line.size() != base64::kLineLength && !text.empty()) {
      ADD_FAILURE() << "a line of " << line.size() << " characters before the last";
      return "";
    }
    for (char c : line) {
      if (c == '=') continue;
      bits = (bits << 6) | static_cast<unsigned>(kAlphabet.find(c));
      bit_count += 6;
      if (bit_count >= 8) {
        bit_count -= 8;
        bytes += static_cast<char>((bits >> bit_count) & 0xFF);
      }
    }
  }
  return bytes;
}

TEST(Base64, LongStreamComesBackWhole) {
  std::string bytes;
  unsigned state = 12345;
  for (int i = 0; i < 300001; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 16);
  }
  EXPECT_EQ(decoded(encoded(bytes, {1, 65536, 131071})), bytes);
}

}  // namespace
