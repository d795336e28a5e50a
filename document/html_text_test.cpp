/*
 * Checks write_title and write_path on one table of texts. Each case runs both writers over the
 * same text, writes it through a TextWriter to a file in a scratch directory, reads the bytes back
 * and compares them with the expected title and path output. A separate test passes empty texts
 * whose data pointer is null.
 */
#include "document/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

// One text and what each writer must make of it; name also becomes the name of the generated test.
struct TextCase {
  const char* name;
  std::string text;
  std::string as_title;
  std::string as_path;
};

// Lets gtest print a failing case by its name instead of its raw bytes, some of which are not
// printable.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// Returns what `write` makes of `text` in a text file.
template <typename Write>
std::string written(Write write, const std::string& text) {
  test_support::ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter out;
  std::string error;
  // EXPECT rather than ASSERT, so a failed open or close is reported and the comparison still
  // runs.
  EXPECT_TRUE(out.open(path.c_str(), &error)) << error;
  write(out, text);
  EXPECT_TRUE(out.close(&error)) << error;
  return test_support::read_bytes(path);
}

class HtmlTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(HtmlTextTest, WritesMarkupCharactersAsReferences) {
  const TextCase& c = GetParam();
  EXPECT_EQ(written(html_text::write_title, c.text), c.as_title);
  EXPECT_EQ(written(html_text::write_path, c.text), c.as_path);
}

// Each case's name, which gtest needs as a valid identifier, becomes the test name.
INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextTest,
    testing::Values(
        TextCase{"WindowsPathKeepsItsBytes", "C:\\My Files\\plan 100% & co.svg",
                 "C:\\My Files\\plan 100% & co.svg", "C:\\My Files\\plan 100% & co.svg"},
        TextCase{"ShiftJisKeepsItsBytes", "\x95\x5C\x8E\x86", "\x95\x5C\x8E\x86",
                 "\x95\x5C\x8E\x86"},
        TextCase{"ATagInAFolderName", "/d/a\"><img src=x onerror=alert(1)>/p.svg",
                 "/d/a\">&lt;img src=x onerror=alert(1)>/p.svg",
                 "/d/a&quot;&gt;&lt;img src=x onerror=alert(1)&gt;/p.svg"},
        TextCase{"ReferencesOfTheDrawingStayAsTheyAre", "R&amp;D &lt;1&gt;",
                 "R&amp;D &lt;1&gt;", "R&amp;D &lt;1&gt;"},
        TextCase{"OnlyMarkup", "<<\">>", "&lt;&lt;\">>", "&lt;&lt;&quot;&gt;&gt;"},
        TextCase{"LineEndsStayLineEnds", "a\n<b", "a\r\n&lt;b", "a\r\n&lt;b"},
        TextCase{"MarkupFarIntoALongText",
                 "Section 12.3 of the plan <draft> of the ground floor, east wing\n"
                 "and the stairs \"A\" <old>",
                 "Section 12.3 of the plan &lt;draft> of the ground floor, east wing\r\n"
                 "and the stairs \"A\" &lt;old>",
                 "Section 12.3 of the plan &lt;draft&gt; of the ground floor, east wing\r\n"
                 "and the stairs &quot;A&quot; &lt;old&gt;"},
        TextCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// An untitled outline entry hands on a title that points nowhere.
TEST(HtmlText, WritesNothingOfATextThatPointsNowhere) {
  // A default string_view has a null data pointer and size zero; write_replaced returns on the
  // empty size before any pointer arithmetic on it.
  std::string_view nowhere;
  EXPECT_EQ(written([](text_file::TextWriter& out, const std::string&) {
              html_text::write_title(out, std::string_view());
            }, ""), "");
  EXPECT_EQ(written([&](text_file::TextWriter& out, const std::string&) {
              html_text::write_path(out, nowhere);
            }, ""), "");
}

}  // namespace
