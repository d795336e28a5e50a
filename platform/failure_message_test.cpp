/*
 * Runs escape_control_characters over a table of named cases. It checks that printable and high
 * bytes pass unchanged, and that line ends, tab, escape, delete and NUL come out escaped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ShowsControlCharactersOnOneLine) {
  EXPECT_EQ(platform::escape_control_characters(GetParam().text), GetParam().shown);
}

// The NUL case gives its length, 7, because the literal alone would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeTest,
    testing::Values(
        EscapeCase{"PlainPathStays", "C:\\My Files\\plan 100%.svg", "C:\\My Files\\plan 100%.svg"},
        EscapeCase{"LineEndsAndTab", "a\nb\r\tc", "a\\nb\\r\\tc"},
        EscapeCase{"EscapeDeleteAndNul", std::string("\x1b[2J\x7f\0z", 7), "\\x1b[2J\\x7f\\x00z"},
        EscapeCase{"HighBytesStay", "\x83t\x83@\xC3\xA9", "\x83t\x83@\xC3\xA9"}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

}  // namespace
