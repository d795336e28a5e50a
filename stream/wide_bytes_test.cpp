#include "stream/wide_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Texts of every length up to past two 64-byte steps, so that each place is
// met by each wide loop and by the loop over the last bytes.
constexpr std::size_t kLongest = 150;

// Returns the offset of `found` in `text`, or -1 for nullptr.
long offset(const std::string& text, const char* found) {
  return found == nullptr ? -1 : static_cast<long>(found - text.data());
}

TEST(TakeLowBytes, KeepsTheLowByteOfEveryUnitInBothOrders) {
  for (std::size_t count = 0; count <= kLongest; ++count) {
    std::string little, big, expected;
    for (std::size_t i = 0; i < count; ++i) {
      char low = static_cast<char>(0x0D + 7 * i);
      char high = static_cast<char>(i % 3 == 0 ? 0x00 : 0xF0 + i % 16);
      little += {low, high};
      big += {high, low};
      expected += low;
    }
    std::string out(count, '?');
    wide_bytes::take_low_bytes(little.data(), count, true, out.data());
    EXPECT_EQ(out, expected) << count << " units, little-endian";
    wide_bytes::take_low_bytes(big.data(), count, false, out.data());
    EXPECT_EQ(out, expected) << count << " units, big-endian";
  }
}

TEST(FindLineEnd, FindsTheFirstCrOrLfWhereverItIs) {
  for (std::size_t size = 1; size <= kLongest; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char line_end : {'\r', '\n'}) {
        std::string text(size, 'x');
        text[at] = line_end;
        if (at + 1 < size) text[size - 1] = '\n';
        EXPECT_EQ(offset(text, wide_bytes::find_line_end(text.data(), text.data() + size)),
                  static_cast<long>(at));
      }
    }
    std::string none(size, '\x8D');
    EXPECT_EQ(wide_bytes::find_line_end(none.data(), none.data() + size), nullptr);
  }
}

TEST(FindLastLineEnd, FindsTheLastCrOrLfWhereverItIs) {
  for (std::size_t size = 1; size <= kLongest; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string text(size, 'x');
      text[0] = '\n';
      text[at] = at % 2 == 0 ? '\r' : '\n';
      EXPECT_EQ(offset(text, wide_bytes::find_last_line_end(text.data(), text.data() + size)),
                static_cast<long>(at));
    }
    std::string none(size, '\x8A');
    EXPECT_EQ(wide_bytes::find_last_line_end(none.data(), none.data() + size), nullptr);
  }
}

TEST(FindLfWithoutCr, PassesOverCrLfAndFindsALoneLf) {
  for (std::size_t size = 2; size <= kLongest; ++size) {
    for (std::size_t at = 1; at < size; ++at) {
      std::string text(size, 'x');
      // CR LF pairs before the lone LF, including one right before it.
      for (std::size_t i = 1; i + 1 < at; i += 5) {
        text[i] = '\r';
        text[i + 1] = '\n';
      }
      text[at] = '\n';
      EXPECT_EQ(offset(text, wide_bytes::find_lf_without_cr(text.data() + 1,
                                                            text.data() + size)),
                static_cast<long>(at))
          << "size " << size;
    }
  }
  std::string pairs = "x\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(wide_bytes::find_lf_without_cr(pairs.data() + 1, pairs.data() + pairs.size()),
            nullptr);
  // The byte before the first place counts.
  std::string after_cr = "\r\nxxxxxxxxxxxxxxxxxxxxxxxx";
  EXPECT_EQ(wide_bytes::find_lf_without_cr(after_cr.data() + 1,
                                           after_cr.data() + after_cr.size()),
            nullptr);
}

TEST(FindByteIf, ReturnsTheFirstPlaceTheTestAccepts) {
  std::string text(kLongest, 'g');
  text[3] = 'x';
  std::vector<long> tried;
  const char* found = wide_bytes::find_byte_if(
      text.data(), text.data() + text.size(), 'g', [&](const char* at) {
        tried.push_back(offset(text, at));
        return at - text.data() >= 33;
      });
  EXPECT_EQ(offset(text, found), 33);
  ASSERT_EQ(tried.size(), 33u);  // every 'g' from 0 to 33 but the one at 3
  EXPECT_EQ(tried[3], 4);
  EXPECT_EQ(wide_bytes::find_byte_if(text.data(), text.data() + text.size(), 'g',
                                     [](const char*) { return false; }),
            nullptr);
}

}  // namespace
