/*
 * Tests the carrying of a drawing's linked files. Parameterised tables check resolve,
 * reference_text and sniff_type one case at a time. CarryTest builds a scratch folder with
 * pictures, a text file and a directory named like a picture, and writes a drawing beside them. It
 * scans the drawing with character_scan to fill a References, then calls carry into an in-memory
 * TextWriter. The tests then compare the files carried, the bytes written, what was left out and
 * the report lines; carried_of and left_out_of flatten an Outcome into strings so that whole lists
 * compare at once.
 */
#include "document/carried_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scan/character_scan.h"
#include "tests/test_support.h"

namespace {

using carried_files::Target;

// One reference, the folder and separator it is resolved from, and where it must lead; path is
// compared only for kFile, where an empty path means the reference can name no file.
struct ResolveCase {
  const char* reference;
  const char* folder;
  char separator;
  Target target;
  const char* path;  // for kFile
};

// Lets gtest name a failing case by its reference and folder instead of dumping the struct's
// bytes.
void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.reference << " in " << c.folder; }

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, LeadsWhereTheBrowserGoes) {
  const ResolveCase& c = GetParam();
  // Starts as a value no case expects, so a kFile case fails if resolve leaves path unwritten,
  // even when the expected path is empty.
  std::string path = "unchanged";
  EXPECT_EQ(carried_files::resolve(c.reference, c.folder, c.separator, &path), c.target);
  // For the other targets path is not checked, so resolve may leave it as it likes.
  if (c.target == Target::kFile) EXPECT_EQ(path, c.path);
}

constexpr const char* kPlans = "/home/a/plans";
constexpr const char* kWindowsPlans = "C:\\Users\\a\\plans";

// From /home/a/plans, four ../ climb past the root and stay there, giving /etc/hostname. An
// encoded separator or NUL gives kFile with an empty path. The query and fragment are dropped. The
// folder's own %25 and # are kept as written, not decoded. With '/' as separator, C: reads as a
// scheme and names no file.
INSTANTIATE_TEST_SUITE_P(
    Posix, ResolveTest,
    testing::Values(
        ResolveCase{"photo.png", kPlans, '/', Target::kFile, "/home/a/plans/photo.png"},
        ResolveCase{"./sub/p.png", kPlans, '/', Target::kFile, "/home/a/plans/sub/p.png"},
        ResolveCase{"sub\\p.png", kPlans, '/', Target::kFile, "/home/a/plans/sub/p.png"},
        ResolveCase{"../logo.png", kPlans, '/', Target::kFile, "/home/a/logo.png"},
        ResolveCase{"../../../../etc/hostname", kPlans, '/', Target::kFile, "/etc/hostname"},
        ResolveCase{"%2e%2E/x.png", kPlans, '/', Target::kFile, "/home/a/x.png"},
        ResolveCase{"sub/.", kPlans, '/', Target::kFile, "/home/a/plans/sub/"},
        ResolveCase{"/etc/passwd", kPlans, '/', Target::kFile, "/etc/passwd"},
        ResolveCase{"file:///etc/passwd", kPlans, '/', Target::kFile, "/etc/passwd"},
        ResolveCase{"FILE://localhost/x/y.png", kPlans, '/', Target::kFile, "/x/y.png"},
        ResolveCase{"file:sub/p.png", kPlans, '/', Target::kFile, "/home/a/plans/sub/p.png"},
        ResolveCase{"my%20pic.png?v=2#frag", kPlans, '/', Target::kFile,
                    "/home/a/plans/my pic.png"},
        ResolveCase{"%E5%9B%B3 \xE5\x9B\xB3.png", kPlans, '/', Target::kFile,
                    "/home/a/plans/\xE5\x9B\xB3 \xE5\x9B\xB3.png"},
        ResolveCase{" \tpho\nto.png\r\n", kPlans, '/', Target::kFile, "/home/a/plans/photo.png"},
        ResolveCase{"a%2Fb.png", kPlans, '/', Target::kFile, ""},
        ResolveCase{"a%00.png", kPlans, '/', Target::kFile, ""},
        ResolveCase{"p.png", "/home/a/100%25 & #1", '/', Target::kFile,
                    "/home/a/100%25 & #1/p.png"},
        ResolveCase{"p.png", "/w/work/../elsewhere/.", '/', Target::kFile, "/w/elsewhere/p.png"},
        ResolveCase{"p.png", "/", '/', Target::kFile, "/p.png"},
        ResolveCase{"http://example.com/p.png", kPlans, '/', Target::kNetwork, ""},
        ResolveCase{"HTTPS://example.com/p.png", kPlans, '/', Target::kNetwork, ""},
        ResolveCase{"//cdn.example/p.png", kPlans, '/', Target::kNetwork, ""},
        ResolveCase{"\\\\cdn.example\\p.png", kPlans, '/', Target::kNetwork, ""},
        ResolveCase{"file://server/share/p.png", kPlans, '/', Target::kOtherMachine, ""},
        ResolveCase{"#frag", kPlans, '/', Target::kNoFile, ""},
        ResolveCase{"  ", kPlans, '/', Target::kNoFile, ""},
        ResolveCase{"javascript:alert(1)", kPlans, '/', Target::kNoFile, ""},
        ResolveCase{"data:image/png;base64,AA", kPlans, '/', Target::kNoFile, ""},
        ResolveCase{"C:/pics/p.png", kPlans, '/', Target::kNoFile, ""}));

INSTANTIATE_TEST_SUITE_P(
    Windows, ResolveTest,
    testing::Values(
        ResolveCase{"photo.png", kWindowsPlans, '\\', Target::kFile,
                    "C:\\Users\\a\\plans\\photo.png"},
        ResolveCase{"sub/p.png", "c:/Users/a/plans", '\\', Target::kFile,
                    "c:\\Users\\a\\plans\\sub\\p.png"},
        ResolveCase{"..\\..\\..\\..\\x.png", kWindowsPlans, '\\', Target::kFile, "C:\\x.png"},
        ResolveCase{"/x.png", kWindowsPlans, '\\', Target::kFile, "C:\\x.png"},
        ResolveCase{"D:\\pics\\p.png", kWindowsPlans, '\\', Target::kFile, "D:\\pics\\p.png"},
        ResolveCase{"file:///D:/pics/p%20q.png", kWindowsPlans, '\\', Target::kFile,
                    "D:\\pics\\p q.png"},
        ResolveCase{"file:///d|/p.png", kWindowsPlans, '\\', Target::kFile, "d:\\p.png"},
        ResolveCase{"file://server/share/p.png", kWindowsPlans, '\\', Target::kFile,
                    "\\\\server\\share\\p.png"},
        ResolveCase{"../p.png", "\\\\server\\share\\plans", '\\', Target::kFile,
                    "\\\\server\\share\\p.png"},
        ResolveCase{"a%5Cb.png", kWindowsPlans, '\\', Target::kFile, ""},
        ResolveCase{"//server/share/p.png", kWindowsPlans, '\\', Target::kNetwork, ""}));

// name labels the case; bytes are the reference as scanned in that encoding, and text is what
// reference_text must return.
struct TextCase {
  const char* name;
  std::string bytes;
  link_scan::Encoding encoding;
  std::string text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class ReferenceTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ReferenceTextTest, ReadsAsTheBrowserReads) {
  EXPECT_EQ(carried_files::reference_text(GetParam().bytes, GetParam().encoding),
            GetParam().text);
}

constexpr auto kBytes = link_scan::Encoding::kBytes;

// Both character references in the second case name the same character, so it appears twice. Text
// that is not a full reference, such as &#0; or &amp without its semicolon, stays as written. Only
// the outer pair of quotes is taken away. Bytes that are not valid UTF-8 are read as Shift-JIS,
// and a lone UTF-16 surrogate becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Spellings, ReferenceTextTest,
    testing::Values(
        TextCase{"plain", "photo.png", kBytes, "photo.png"},
        TextCase{"references, blanks and quotes around",
                 " &quot;a&amp;b &#x56F3;&#22259;.png&quot; ", kBytes,
                 "a&b \xE5\x9B\xB3\xE5\x9B\xB3.png"},
        TextCase{"what is no reference stays", "&#0;&bogus;&amp", kBytes, "&#0;&bogus;&amp"},
        TextCase{"tabs and line ends as blanks", "a\tb\nc\r", kBytes, "a b c"},
        TextCase{"one pair of quotes", "'\"q.png\"'", kBytes, "\"q.png\""},
        TextCase{"a quote without its pair", "\"a.png", kBytes, "\"a.png"},
        TextCase{"Shift_JIS", "\x90\x7D.png", kBytes, "\xE5\x9B\xB3.png"},
        TextCase{"UTF-16 little-endian", std::string("\xF3\x56\x2E\x00", 4),
                 link_scan::Encoding::kUtf16LittleEndian, "\xE5\x9B\xB3."},
        TextCase{"UTF-16 big-endian, a pair of surrogates", std::string("\xD8\x42\xDF\xB7", 4),
                 link_scan::Encoding::kUtf16BigEndian, "\xF0\xA0\xAE\xB7"},
        TextCase{"UTF-16, a surrogate alone", std::string("\x00\xD8\x61\x00", 4),
                 link_scan::Encoding::kUtf16LittleEndian, "\xEF\xBF\xBD" "a"}));

// head is a file's first bytes; type is the expected media type, empty for anything not carried.
struct SniffCase {
  const char* name;
  std::string head;
  const char* type;
  bool font;
};

void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }

class SniffTest : public testing::TestWithParam<SniffCase> {};

TEST_P(SniffTest, KnowsPicturesAndFontsByTheirFirstBytes) {
  // font starts as the opposite of the expected value, so the check proves sniff_type writes it,
  // false included when the type is empty.
  bool font = !GetParam().font;
  EXPECT_EQ(carried_files::sniff_type(GetParam().head, &font), GetParam().type);
  EXPECT_EQ(font, GetParam().font);
}

// A RIFF without WEBP after its size is rejected, as is text that merely starts with BM. SVG is
// still found after a byte order mark, blanks and an XML declaration, but HTML is not. An empty
// head gives an empty type.
INSTANTIATE_TEST_SUITE_P(
    Heads, SniffTest,
    testing::Values(
        SniffCase{"PNG", "\x89PNG\r\n\x1A\n....", "image/png", false},
        SniffCase{"JPEG", "\xFF\xD8\xFF\xE0", "image/jpeg", false},
        SniffCase{"GIF", "GIF89a", "image/gif", false},
        SniffCase{"WebP", "RIFF\x10\x20\x30\x40WEBPVP8 ", "image/webp", false},
        SniffCase{"RIFF that is no WebP", "RIFF\x10\x20\x30\x40WAVEfmt ", "", false},
        SniffCase{"AVIF", std::string("\0\0\0\x1C" "ftypavif", 12), "image/avif", false},
        SniffCase{"ICO", std::string("\0\0\1\0\1\0", 6), "image/x-icon", false},
        SniffCase{"BMP", std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), "image/bmp",
                  false},
        SniffCase{"text that starts with BM", "BM is a text of mine", "", false},
        SniffCase{"SVG with a mark and an XML declaration",
                  "\xEF\xBB\xBF\n  <?xml version=\"1.0\"?>\n<svg xmlns=\"\"/>", "image/svg+xml",
                  false},
        SniffCase{"SVG", "<svg/>", "image/svg+xml", false},
        SniffCase{"HTML", "<!DOCTYPE html><html><body>", "", false},
        SniffCase{"WOFF", "wOFF\0\1", "font/woff", true},
        SniffCase{"WOFF2", "wOF2", "font/woff2", true},
        SniffCase{"TrueType", std::string("\0\1\0\0\0\x0E", 6), "font/ttf", true},
        SniffCase{"OpenType", "OTTO", "font/otf", true},
        SniffCase{"text", "root:x:0:0:root:/root:/bin/bash", "", false},
        SniffCase{"nothing", "", "", false}));

// A drawing's folder with pictures and other things beside it, the
// drawing's references scanned, and the document the files go into.
class CarryTest : public testing::Test {
 protected:
  // folder.png is a directory so that its reference is left out as not a regular file, and
  // notes.txt holds text so that it is left out as not a picture.
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("sub"));
    test_support::write_bytes(dir_.file("photo.png"), "\x89PNG\r\n\x1A\n");
    test_support::write_bytes(dir_.file("sub/inner.gif"), "GIF89a");
    test_support::write_bytes(dir_.file("notes.txt"), "my notes");
    std::filesystem::create_directory(dir_.file("folder.png"));
  }

  // Scans `drawing` and carries what it links within `limits`; the
  // document's bytes go to `written`.
  carried_files::Outcome carry(std::string_view drawing, std::string& written,
                               const carried_files::Limits& limits = {}) {
    // The drawing is written into the scratch folder, so its parent folder is the one its
    // references resolve against.
    std::string source_path = dir_.file("plan.svg");
    test_support::write_bytes(source_path, drawing);
    text_file::ByteReader source;
    std::string error;
    EXPECT_TRUE(source.open(source_path.c_str(), &error)) << error;
    // Running the scan to its end fills references_; the events themselves are not used, hence the
    // empty loop.
    auto scanner = std::make_unique<character_scan::Scanner>();
    character_scan::start_scan(*scanner, source, references_.get());
    character_scan::Event event;
    while (character_scan::next_event(*scanner, event)) {
    }
    // The document is kept in memory, so everything carry writes lands in `written`.
    text_file::TextWriter document;
    document.open_in_memory(&written);
    carried_files::Outcome outcome = carried_files::carry(
        document, *references_, std::filesystem::path(source_path).parent_path().string(),
        platform::path_separator(), limits);
    // close's result is checked before returning, so a failed write fails the test.
    EXPECT_TRUE(document.close(&error)) << error;
    return outcome;
  }

  test_support::ScratchDir dir_;
  std::unique_ptr<link_scan::References> references_ = std::make_unique<link_scan::References>();
};

// What became of each file carried, as "type size refs...".
std::vector<std::string> carried_of(const carried_files::Outcome& outcome,
                                    const link_scan::References& references) {
  // Each line is the type and size, then the raw bytes of every reference that led to that file,
  // in the order they are stored.
  std::vector<std::string> carried;
  for (const carried_files::CarriedFile& file : outcome.files) {
    std::string line = std::string(file.type) + " " + std::to_string(file.size);
    for (std::size_t index : file.references) {
      line += " " + std::string(link_scan::bytes_of(references, references.list[index]));
    }
    carried.push_back(line);
  }
  return carried;
}

// One "reference: reason" line for each file left out, in the outcome's order.
std::vector<std::string> left_out_of(const carried_files::Outcome& outcome) {
  std::vector<std::string> left_out;
  for (const carried_files::LeftOut& file : outcome.left_out) {
    left_out.push_back(file.reference + ": " + file.reason);
  }
  return left_out;
}

// photo.png is reached by three spellings and carried once. The total is 8 + 6 = 14 bytes. The 8
// PNG bytes give 12 base64 characters ending in one '='. Each element line ends in CRLF. The
// #local and data: references are neither left out nor counted; the two network links are only
// counted.
TEST_F(CarryTest, CarriesEachPictureOnceAndSaysWhyOthersAreLeftOut) {
  std::string written;
  carried_files::Outcome outcome = carry(
      "<image href=\"photo.png\"/><image href=\"sub/inner.gif\"/>\n"
      "<image href=\"./photo.png\"/><rect style=\"fill:url(sub/../photo.png)\"/>\n"
      "<image href=\"missing.png\"/><image href=\"notes.txt\"/><image href=\"folder.png\"/>\n"
      "<image href=\"http://example.com/a.png\"/><image href=\"//example.com/b.png\"/>\n"
      "<image href=\"#local\"/><image href=\"data:image/png;base64,AA\"/>\n",
      written);
  EXPECT_EQ(carried_of(outcome, *references_),
            (std::vector<std::string>{"image/png 8 photo.png ./photo.png sub/../photo.png",
                                      "image/gif 6 sub/inner.gif"}));
  EXPECT_EQ(written,
            "<script type=\"application/octet-stream\" id=\"file-1\">\r\n"
            "iVBORw0KGgo=\r\n"
            "</script>\r\n"
            "<script type=\"application/octet-stream\" id=\"file-2\">\r\n"
            "R0lGODlh\r\n"
            "</script>\r\n");
  EXPECT_EQ(left_out_of(outcome),
            (std::vector<std::string>{"missing.png: not found", "notes.txt: not a picture",
                                      "folder.png: not a regular file"}));
  EXPECT_EQ(outcome.network_pictures, 2u);
  EXPECT_EQ(outcome.bytes, 14u);
  EXPECT_EQ(carried_files::report(outcome),
            (std::vector<std::string>{
                "carried 2 pictures (14 bytes) into the viewer",
                "left out missing.png: not found", "left out notes.txt: not a picture",
                "left out folder.png: not a regular file",
                "left out 2 links to the network: the viewer fetches nothing"}));
}

// With limits {100, 75}, the font (4 + 60 = 64 bytes) comes first because its reference does.
// big.png (108 bytes) passes the 100-byte file limit. photo.png brings the total to 72. Each
// 6-byte GIF would make it 78, past 75, so both are left out.
TEST_F(CarryTest, KeepsWithinTheLimitsOfOneFileAndOfAll) {
  test_support::write_bytes(dir_.file("big.png"), "\x89PNG\r\n\x1A\n" + std::string(100, 'x'));
  test_support::write_bytes(dir_.file("font.woff2"), "wOF2" + std::string(60, 'f'));
  test_support::write_bytes(dir_.file("last.gif"), "GIF87a");
  std::string written;
  carried_files::Outcome outcome = carry(
      "<style>@font-face{src:url(font.woff2)}</style><image href=\"big.png\"/>"
      "<image href=\"photo.png\"/><image href=\"last.gif\"/><image href=\"sub/inner.gif\"/>",
      written, {100, 75});
  EXPECT_EQ(carried_of(outcome, *references_),
            (std::vector<std::string>{"font/woff2 64 font.woff2", "image/png 8 photo.png"}));
  EXPECT_EQ(left_out_of(outcome),
            (std::vector<std::string>{"big.png: larger than 100 bytes",
                                      "last.gif: the files carried would pass 75 bytes",
                                      "sub/inner.gif: the files carried would pass 75 bytes"}));
  EXPECT_EQ(carried_files::report(outcome).front(),
            "carried 1 picture and 1 font (72 bytes) into the viewer");
}

// A reference past the length the scan keeps is named by its first 60 characters and "...", with
// the 4096-byte limit as the reason, and nothing is carried.
TEST_F(CarryTest, NamesAReferenceTooLongToKeepByItsStart) {
  std::string written;
  carried_files::Outcome outcome = carry(
      "<image href=\"" + std::string(link_scan::kMostReferenceBytes + 1, 'a') + ".png\"/>",
      written);
  EXPECT_EQ(left_out_of(outcome),
            (std::vector<std::string>{std::string(60, 'a') + "...: longer than 4096 bytes"}));
  EXPECT_TRUE(outcome.files.empty());
}

// An empty Outcome gives no lines at all, not even a line saying that nothing was carried.
TEST(CarriedFilesReport, SaysNothingWhenTheDrawingLinksNothing) {
  EXPECT_TRUE(carried_files::report(carried_files::Outcome{}).empty());
}

}  // namespace
