/*
 * Checks that each width of the wide_bytes loops gives the plain loops' results, over texts of
 * every length up to kLongest and with the sought byte at every place in them. widths() gathers
 * the dispatching functions, the plain loops, the SSE2 loops when built and the AVX2 loops when
 * this processor runs them. Tests over widths name each one with SCOPED_TRACE. find_line_end and
 * find_lf_without_cr have a single version each and are tested directly. find_byte_if is reached
 * through Width::find_byte_if, so each width's step finder drives the shared byte and tail loops.
 */
#include "stream/wide_bytes.h"

#include <gtest/gtest.h>

#include <functional>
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

using Accept = std::function<bool(const char*)>;

// The loops of one width, by name: each must give what the plain byte loops
// give.
struct Width {
  const char* name;
  void (*take_low_bytes)(const char*, std::size_t, bool, char*);
  wide_bytes::Step (*next_step_with)(const char*, const char*, char);
  const char* (*find_last_line_end)(const char*, const char*);

  const char* find_byte_if(const char* begin, const char* end, char byte,
                           Accept& accept) const {
    // Passing the width's own step finder keeps find_byte_if_by's hit loop and tail loop shared by
    // all widths. For "chosen" this is what find_byte_if itself does.
    return wide_bytes::find_byte_if_by(next_step_with, begin, end, byte, accept);
  }
};

// Every width this build has and this processor runs, and the one the
// program chooses.
std::vector<Width> widths() {
  // "chosen" comes first, so the avx2_runs dispatch is tested along with the named widths.
  std::vector<Width> all = {
      {"chosen", wide_bytes::take_low_bytes, wide_bytes::next_step_with,
       wide_bytes::find_last_line_end},
      {"plain", wide_bytes::plain::take_low_bytes, wide_bytes::plain::next_step_with,
       wide_bytes::plain::find_last_line_end}};
#if defined(RIRURIDE_WIDE_BYTES_SSE2)
  all.push_back({"sse2", wide_bytes::sse2::take_low_bytes, wide_bytes::sse2::next_step_with,
                 wide_bytes::sse2::find_last_line_end});
#endif
#if defined(RIRURIDE_WIDE_BYTES_AVX2)
  // The AVX2 loops are added only when this processor runs AVX2, since their instructions cannot
  // run elsewhere.
  if (wide_bytes::avx2_runs()) {
    all.push_back({"avx2", wide_bytes::avx2::take_low_bytes, wide_bytes::avx2::next_step_with,
                   wide_bytes::avx2::find_last_line_end});
  }
#endif
  return all;
}

TEST(TakeLowBytes, KeepsTheLowByteOfEveryUnitInBothOrders) {
  for (const Width& width : widths()) {
    SCOPED_TRACE(width.name);
    for (std::size_t count = 0; count <= kLongest; ++count) {
      std::string little, big, expected;
      for (std::size_t i = 0; i < count; ++i) {
        // Low bytes climb by 7 per unit (0x0D, 0x14, ...), and high bytes are nonzero on two units
        // of every three. A high byte left in a lane would change what the saturating pack gives,
        // and taking the wrong byte of a unit would fail.
        char low = static_cast<char>(0x0D + 7 * i);
        char high = static_cast<char>(i % 3 == 0 ? 0x00 : 0xF0 + i % 16);
        little += {low, high};
        big += {high, low};
        expected += low;
      }
      // '?' fills the output beforehand, so a byte the loop never wrote shows up in the
      // comparison.
      std::string out(count, '?');
      width.take_low_bytes(little.data(), count, true, out.data());
      EXPECT_EQ(out, expected) << count << " units, little-endian";
      width.take_low_bytes(big.data(), count, false, out.data());
      EXPECT_EQ(out, expected) << count << " units, big-endian";
    }
  }
}

TEST(FindLineEnd, FindsTheFirstCrOrLfWhereverItIs) {
  for (std::size_t size = 1; size <= kLongest; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      for (char line_end : {'\r', '\n'}) {
        std::string text(size, 'x');
        text[at] = line_end;
        // A second LF at the end makes sure the first line end is returned, not just some line
        // end. It is left out when `at` is already the last byte.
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
  for (const Width& width : widths()) {
    SCOPED_TRACE(width.name);
    for (std::size_t size = 1; size <= kLongest; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'x');
        // An LF always sits at 0, so a loop that stops at an earlier line end fails. Where `at` is
        // 0, the next line overwrites it.
        text[0] = '\n';
        text[at] = at % 2 == 0 ? '\r' : '\n';
        EXPECT_EQ(offset(text, width.find_last_line_end(text.data(), text.data() + size)),
                  static_cast<long>(at));
      }
      std::string none(size, '\x8A');
      EXPECT_EQ(width.find_last_line_end(none.data(), none.data() + size), nullptr);
    }
  }
}

TEST(FindLfWithoutCr, PassesOverCrLfAndFindsALoneLf) {
  for (std::size_t size = 2; size <= kLongest; ++size) {
    // The search begins at offset 1, so begin[-1] is the string's own first byte.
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
  // Every LF here follows a CR, and the search ends with nothing found.
  EXPECT_EQ(wide_bytes::find_lf_without_cr(pairs.data() + 1, pairs.data() + pairs.size()),
            nullptr);
  // The byte before the first place counts.
  std::string after_cr = "\r\nxxxxxxxxxxxxxxxxxxxxxxxx";
  // The search starts on the LF at 1, so only the CR at offset 0 makes it no hit.
  EXPECT_EQ(wide_bytes::find_lf_without_cr(after_cr.data() + 1,
                                           after_cr.data() + after_cr.size()),
            nullptr);
}

TEST(FindByteIf, ReturnsTheFirstPlaceTheTestAccepts) {
  for (const Width& width : widths()) {
    SCOPED_TRACE(width.name);
    std::string text(kLongest, 'g');
    text[3] = 'x';
    std::vector<long> tried;
    // Records each place handed to `accept`, to check the order and which places were tried.
    Accept from_33 = [&](const char* at) {
      tried.push_back(offset(text, at));
      return at - text.data() >= 33;
    };
    const char* found = width.find_byte_if(text.data(), text.data() + text.size(), 'g', from_33);
    EXPECT_EQ(offset(text, found), 33);
    ASSERT_EQ(tried.size(), 33u);  // every 'g' from 0 to 33 but the one at 3
    // Slot 3 holds 4, so the 'x' at 3 never reached `accept` and the hits came lowest bit first.
    EXPECT_EQ(tried[3], 4);
    Accept none = [](const char*) { return false; };
    EXPECT_EQ(width.find_byte_if(text.data(), text.data() + text.size(), 'g', none), nullptr);
  }
}

TEST(FindByteIf, FindsALoneByteWhereverItIs) {
  for (const Width& width : widths()) {
    SCOPED_TRACE(width.name);
    Accept any = [](const char*) { return true; };
    for (std::size_t size = 1; size <= kLongest; ++size) {
      for (std::size_t at = 0; at < size; ++at) {
        // 'g' + 1 and - 1 around it: only the byte itself counts.
        std::string text(size, 'h');
        if (at > 0) text[at - 1] = 'f';
        text[at] = 'g';
        EXPECT_EQ(offset(text, width.find_byte_if(text.data(), text.data() + size, 'g', any)),
                  static_cast<long>(at))
            << "size " << size;
      }
      std::string none(size, '\xE7');  // 'g' with its high bit set
      EXPECT_EQ(width.find_byte_if(none.data(), none.data() + size, 'g', any), nullptr);
    }
  }
}

}  // namespace
