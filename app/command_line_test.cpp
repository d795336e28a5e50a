/*
 * Table-driven tests of command_argument and split_words, each case run with either a Shift-JIS
 * lead-byte test or one that knows no lead bytes. The same bytes under both tests show where a
 * lead byte changes the result. The suite name of each instantiation comes from the case's name
 * field.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-ins for the system's lead-byte test: the lead bytes of Shift-JIS
// (0x81-0x9F, 0xE0-0xFC), and a single-byte code page without any.
bool shift_jis_lead(unsigned char byte) {
  // Two ranges only; 0x5C and 0x22 fall outside them, which is why they can be the second byte of
  // a character in the cases.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool no_lead(unsigned char) { return false; }

struct ArgumentCase {
  const char* name;
  std::string line;
  // The test the function under check receives, chosen per case.
  command_line::LeadByteTest is_lead_byte;
  // The expected text after the name, compared as a std::string.
  std::string argument;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class CommandArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandArgumentTest, IsTheRestAfterTheName) {
  const ArgumentCase& c = GetParam();
  // The returned pointer points into c.line, so it is copied while c is still alive.
  EXPECT_EQ(std::string(command_line::command_argument(c.line.c_str(), c.is_lead_byte)),
            c.argument);
}

// With no lead bytes, the quote after 0x95 closes the name, leaving "\\r.exe\" plan.svg"; with
// Shift-JIS, 0x95 takes that quote and the name runs on to the next one. An unquoted name ends at
// the first byte of 0x20 or less whatever came before it, so "a\x95 .exe x" gives ".exe x".
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandArgumentTest,
    testing::Values(
        ArgumentCase{"QuotedNameAndQuotedPath",
                     "\"C:\\Program Files\\riruride.exe\" \"C:\\My Files\\plan.svg\"",
                     shift_jis_lead, "\"C:\\My Files\\plan.svg\""},
        ArgumentCase{"UnquotedNameEndsAtTheBlank", "riruride.exe C:\\My Files\\plan.svg",
                     shift_jis_lead, "C:\\My Files\\plan.svg"},
        ArgumentCase{"NameAloneGivesNothing", "riruride.exe", shift_jis_lead, ""},
        ArgumentCase{"QuotedNameAloneGivesNothing", "\"riruride.exe\"", shift_jis_lead, ""},
        ArgumentCase{"BlanksAndControlBytesAfterTheNameAreSkippedTrailingOnesKept",
                     "riruride.exe \t\x01\x1F\x20 a b  ", shift_jis_lead, "a b  "},
        ArgumentCase{"UnquotedNameEndsAtAControlByte", "riru\x01ride x", shift_jis_lead,
                     "ride x"},
        ArgumentCase{"BytesFrom0x80AreNoBlanksInAnUnquotedName", "ri\xE9\xFFru.exe a",
                     no_lead, "a"},
        ArgumentCase{"BytesFrom0x80AreNotSkippedAfterTheName", "r.exe  \x81\x40x", no_lead,
                     "\x81\x40x"},
        ArgumentCase{"QuotedNameNeedsNoBlankAfterIt", "\"r.exe\"b.svg", shift_jis_lead,
                     "b.svg"},
        ArgumentCase{"QuotedNameWithoutItsClosingQuoteTakesTheLine", "\"C:\\a b\\r.exe x",
                     shift_jis_lead, ""},
        // 0x95 0x22 is one Shift-JIS character whose second byte is a double quote.
        ArgumentCase{"LeadByteTakesAQuoteIntoAQuotedName",
                     "\"C:\\\x95\"\\r.exe\" plan.svg", shift_jis_lead, "plan.svg"},
        ArgumentCase{"WithoutLeadBytesThatQuoteEndsTheName", "\"C:\\\x95\"\\r.exe\" plan.svg",
                     no_lead, "\\r.exe\" plan.svg"},
        ArgumentCase{"LeadByteDoesNotMatterInAnUnquotedName", "a\x95 .exe x",
                     shift_jis_lead, ".exe x"},
        ArgumentCase{"LeadByteBeforeTheEndDoesNotReadPastIt", "\"r\x95", shift_jis_lead,
                     ""},
        ArgumentCase{"EmptyLineGivesNothing", "", shift_jis_lead, ""}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

struct WordsCase {
  const char* name;
  std::string argument;
  command_line::LeadByteTest is_lead_byte;
  // The words in order; an empty vector when the argument holds only blanks.
  std::vector<std::string> words;
};

void PrintTo(const WordsCase& c, std::ostream* out) { *out << c.name; }

class SplitWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(SplitWordsTest, SplitsAsWindowsProgramsDo) {
  const WordsCase& c = GetParam();
  // Vector equality checks both the count and the order of the words.
  EXPECT_EQ(command_line::split_words(c.argument.c_str(), c.is_lead_byte), c.words);
}

// "a\\\\b" keeps both backslashes, since no quote follows them; "c\\\\\"" halves them to one and
// the quote closes the word; "d\\\"e" gives "d\"e". Without lead bytes, "\x95\\\"" is an escaped
// quote, so the opening quote stays open and the blank joins one word.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SplitWordsTest,
    testing::Values(
        WordsCase{"TwoDroppedFiles", "\"C:\\My Files\\a.svg\" \"C:\\My Files\\b.svg\"",
                  shift_jis_lead, {"C:\\My Files\\a.svg", "C:\\My Files\\b.svg"}},
        WordsCase{"BlanksAndTabsPartWords", "  a.svg\t b.svg  ", shift_jis_lead,
                  {"a.svg", "b.svg"}},
        WordsCase{"QuotesInsideAWord", "C:\\My\" \"Files\\a.svg", shift_jis_lead,
                  {"C:\\My Files\\a.svg"}},
        WordsCase{"BackslashesStayButBeforeAQuote", "a\\\\b \"c\\\\\" d\\\"e", shift_jis_lead,
                  {"a\\\\b", "c\\", "d\"e"}},
        WordsCase{"AQuoteNotClosedTakesTheRest", "\"a b", shift_jis_lead, {"a b"}},
        WordsCase{"EmptyQuotesAreAnEmptyWord", "a \"\" b", shift_jis_lead, {"a", "", "b"}},
        // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash.
        WordsCase{"LeadByteTakesABackslash", "\"\x95\\\" x", shift_jis_lead, {"\x95\\", "x"}},
        WordsCase{"WithoutLeadBytesThatBackslashQuotes", "\"\x95\\\" x", no_lead,
                  {"\x95\" x"}},
        WordsCase{"NothingGivesNoWord", " \t ", shift_jis_lead, {}}),
    [](const testing::TestParamInfo<WordsCase>& info) { return info.param.name; });

}  // namespace
