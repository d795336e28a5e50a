/*
 * Tests browser_list::split on a table of $BROWSER values, each of which must give the listed
 * commands with the document path put in place of "%s" or appended as the last word. Two further
 * tests check that the document path itself is never split or substituted, and that an unclosed
 * quote or a trailing backslash is refused with an error naming BROWSER.
 */
#include "platform/browser_list.h"

#include <gtest/gtest.h>

namespace {

using browser_list::Command;

constexpr const char* kDocument = "/tmp/zuvaduv_multiview.htm";

struct SplitCase {
  const char* name;
  const char* value;
  std::vector<Command> commands;  // kDocument stands for the document path
};

// "b %%s" traces as "%%" giving "%" and then a plain "s", so no path was placed and it goes last;
// "'it'\"'\"'s'" joins three quoted pieces into "it's".
const SplitCase kSplitCases[] = {
    {"one_program", "firefox", {{"firefox", kDocument}}},
    {"list", "firefox:chromium", {{"firefox", kDocument}, {"chromium", kDocument}}},
    {"placeholder_last", "firefox %s", {{"firefox", kDocument}}},
    {"placeholder_between", "firefox --new-window %s --private",
     {{"firefox", "--new-window", kDocument, "--private"}}},
    {"placeholder_inside_a_word", "b --page=%s#top",
     {{"b", "--page=/tmp/zuvaduv_multiview.htm#top"}}},
    {"quoted_url_keeps_its_colon", "b 'file://%s'",
     {{"b", "file:///tmp/zuvaduv_multiview.htm"}}},
    {"placeholder_twice", "b %s %s", {{"b", kDocument, kDocument}}},
    {"percent_percent", "b 100%% %s", {{"b", "100%", kDocument}}},
    {"percent_percent_s_is_no_placeholder", "b %%s", {{"b", "%s", kDocument}}},
    {"other_percents_stay", "b %x 50% %", {{"b", "%x", "50%", "%", kDocument}}},
    {"quotes_do_not_hide_the_placeholder", "b '%s'", {{"b", kDocument}}},
    {"single_quotes", "'/opt/my browser/run' %s", {{"/opt/my browser/run", kDocument}}},
    {"single_quotes_keep_backslashes", "b 'a\\\"b'", {{"b", "a\\\"b", kDocument}}},
    {"double_quotes_and_their_escapes", "b \"a \\\"q\\\" \\$ \\\\ \\x\"",
     {{"b", "a \"q\" $ \\ \\x", kDocument}}},
    {"backslash_outside_quotes", "b a\\ b \\'c", {{"b", "a b", "'c", kDocument}}},
    {"backslash_newline_joins", "b x\\\ny", {{"b", "xy", kDocument}}},
    {"quotes_joined_into_one_word", "b 'it'\"'\"'s'", {{"b", "it's", kDocument}}},
    {"empty_quotes_are_a_word", "b '' \"\"", {{"b", "", "", kDocument}}},
    {"quoted_colons_do_not_split", "b 'a:b' \"c:d\" e\\:f",
     {{"b", "a:b", "c:d", "e:f", kDocument}}},
    {"empty_commands_left_out", "::b: \t:c:", {{"b", kDocument}, {"c", kDocument}}},
    {"blanks_tabs_newlines", "  b \t x\n", {{"b", "x", kDocument}}},
    {"empty_value", "", {}},
    {"blanks_only", "  :  ", {}},
};

class SplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, GivesTheCommandsWithTheDocumentPath) {
  // Starts with a leftover command, so the comparison also proves that split clears `commands`
  // first.
  std::vector<Command> commands{{"left over"}};
  std::string error;
  ASSERT_TRUE(browser_list::split(GetParam().value, kDocument, commands, &error)) << error;
  EXPECT_EQ(commands, GetParam().commands);
}

INSTANTIATE_TEST_SUITE_P(Values, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserListTest, APathHoldingBlanksAndPercentsStaysOneWordAsItIs) {
  std::vector<Command> commands;
  std::string error;
  // The path holds a blank, "%s" and "%%", yet each command gets it as one word, exactly as given.
  ASSERT_TRUE(browser_list::split("b %s:c", "/t/a %s 100%% b.htm", commands, &error));
  EXPECT_EQ(commands, (std::vector<Command>{{"b", "/t/a %s 100%% b.htm"},
                                            {"c", "/t/a %s 100%% b.htm"}}));
}

TEST(BrowserListTest, RefusesUnclosedQuotesAndATrailingBackslash) {
  // In "b \"a\\\"" the escaped quote does not close the string, and "a:b 'c:d" fails as a whole
  // even though its first command is complete.
  const char* const kBroken[] = {"b 'open", "b \"open", "b \"a\\\"", "b \\", "a:b 'c:d"};
  for (const char* value : kBroken) {
    std::vector<Command> commands;
    std::string error;
    EXPECT_FALSE(browser_list::split(value, kDocument, commands, &error)) << value;
    EXPECT_NE(error.find("BROWSER"), std::string::npos) << value;
  }
}

}  // namespace
