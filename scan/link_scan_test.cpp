/*
 * Tests the link search as the standalone character scan runs it. Each case writes a source to a
 * scratch file and drives character_scan to its end with a References to fill. It then compares
 * the kept references, in the order first met, with the expected spellings. The parameterised
 * cases cover tags and attributes, url() forms, values passed over, reads cut by the window's end,
 * the length cap and both UTF-16 byte orders. Two more tests check the limit on distinct
 * references with its dropped tally, and that page groups are still reported while links are
 * collected.
 */
#include "scan/link_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scan/character_scan.h"
#include "tests/test_support.h"

namespace {

// The references the standalone scan keeps of `bytes`, each as its bytes,
// with " (too long)" after one that was cut; how many it dropped and the
// widths of the pages it found, when asked.
std::vector<std::string> links_of(std::string_view bytes, std::size_t* dropped = nullptr,
                                  std::vector<int>* widths = nullptr) {
  // The bytes go through a real file so that the scan takes them a read at a time, as ByteReader
  // gives them, and window ends fall where they would in use.
  test_support::ScratchDir dir;
  std::string path = dir.file("source.svg");
  test_support::write_bytes(path, bytes);
  text_file::ByteReader source;
  std::string error;
  EXPECT_TRUE(source.open(path.c_str(), &error)) << error;
  // Both live on the heap: References alone carries kReferenceBytes (256 KiB) of text besides its
  // list and hash slots.
  auto scanner = std::make_unique<character_scan::Scanner>();
  auto references = std::make_unique<link_scan::References>();
  character_scan::start_scan(*scanner, source, references.get());
  character_scan::Event event;
  // Every event has to be drawn until next_event returns false, because references are collected
  // while the scan reads; only page groups are looked at here.
  while (character_scan::next_event(*scanner, event)) {
    if (widths != nullptr && event.kind == character_scan::EventKind::kPageGroup) {
      widths->push_back(event.size.width.whole);
    }
  }
  std::vector<std::string> found;
  for (std::size_t i = 0; i < references->count; ++i) {
    const link_scan::Reference& reference = references->list[i];
    // The " (too long)" suffix keeps a cut reference from comparing equal to a whole one of the
    // same bytes.
    found.push_back(std::string(link_scan::bytes_of(*references, reference)) +
                    (reference.too_long ? " (too long)" : ""));
  }
  if (dropped != nullptr) *dropped = references->dropped;
  return found;
}

struct LinkCase {
  const char* name;
  std::string source;
  std::vector<std::string> links;
};

// Prints only the case's name, since a source here can run to several reads of padding.
void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class LinkScanTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkScanTest, KeepsEachPictureLinkOnce) {
  EXPECT_EQ(links_of(GetParam().source), GetParam().links);
}

// A window of the scan is as long as a read of the source.
constexpr std::size_t kWindow = text_file::ByteReader::kBufferSize;

// In the url() case, the blanks after "url(" are skipped but those before ")" stay, giving "sp
// ace.png  ". The cases padded with spaces to about kWindow make a read's end fall inside an href
// value, inside "url(", or inside the attribute name "href" (split in the literal only for
// reading). The too-long case keeps exactly kMostReferenceBytes of its kMostReferenceBytes + 10
// 'a's and still finds the next link.
INSTANTIATE_TEST_SUITE_P(
    Sources, LinkScanTest,
    testing::Values(
        LinkCase{"xlink:href and href of image and feImage, any prefix",
                 "<svg>\n<image xlink:href=\"photo.png\" width=\"10\"/>\n"
                 "<svg:image href='sub/a b.png'/><filter><feImage href=\"f.png\"/></filter>\n",
                 {"photo.png", "sub/a b.png", "f.png"}},
        LinkCase{"the start tag runs over lines; '>' inside a value ends nothing",
                 "<image\n  title=\"a > b\"\n  x=\"0\"\n  xlink:href =\n 'far.png'\n/>",
                 {"far.png"}},
        LinkCase{"href of other elements, and after the image's tag, is no picture",
                 "<a href=\"doc.png\"><use href=\"u.svg#x\"/><image href=\"in.png\"/>"
                 "</a><text>href=\"not.png\"</text><imagery href=\"no.png\"/>",
                 {"in.png"}},
        LinkCase{"url() in every case and quoting, in style attributes and sheets",
                 "<rect style=\"fill:url(p.png)\"/><style>@font-face{src:url( 'f.woff2' )}"
                 ".a{mask:URL(\"m.svg\")} .b{background:url(  sp ace.png  )}</style>",
                 {"p.png", "f.woff2", "m.svg", "sp ace.png  "}},
        LinkCase{"url() inside an image's attributes, and its href",
                 "<image style=\"filter:url(f.svg)\" href=\"i.png\"/>", {"f.svg", "i.png"}},
        LinkCase{"fragments, data: URLs and other functions name no file",
                 "<image href=\"#pic\"/><image href=\" data:image/png;base64,AAAA\"/>"
                 "<rect fill=\"url(#g)\" transform=\"translate(1)\" style=\"a:myurl(x.png);"
                 "b:url(DATA:x)\"/>",
                 {}},
        LinkCase{"a url() that does not end before the tag or line is none",
                 "<text>see url(abc</text><text>url(\"x\ny\")</text><rect style=\"fill:url(q\"/>",
                 {}},
        LinkCase{"characters stay as the source spells them",
                 "<rect style=\"fill:url(&quot;a&amp;b.png&quot;)\"/>"
                 "<image href=\"%E5%9B%B3 \xE5\x9B\xB3.png\"/>",
                 {"&quot;a&amp;b.png&quot;", "%E5%9B%B3 \xE5\x9B\xB3.png"}},
        LinkCase{"the same spelling is kept once, in the order first met",
                 "<image href=\"b.png\"/><image href=\"a.png\"/><image href=\"b.png\"/>"
                 "<rect style=\"fill:url(b.png)\"/><image href=\"./b.png\"/>",
                 {"b.png", "a.png", "./b.png"}},
        LinkCase{"a link that the window's end cuts",
                 std::string(kWindow - 14, ' ') + "<image href=\"cut.png\"/>", {"cut.png"}},
        LinkCase{"\"url(\" that the window's end cuts",
                 std::string(kWindow - 2, ' ') + "url(cut2.png)" + std::string(10, ' ') +
                     std::string(kWindow - 24, ' ') + "<image hr" + "ef=\"x.png\"/>",
                 {"cut2.png", "x.png"}},
        LinkCase{"a reference longer than the buffer keeps its first bytes",
                 "<image href=\"" + std::string(link_scan::kMostReferenceBytes + 10, 'a') +
                     "\"/><image href=\"b.png\"/>",
                 {std::string(link_scan::kMostReferenceBytes, 'a') + " (too long)", "b.png"}},
        LinkCase{"a data: URL longer than the buffer is passed over",
                 "<image href=\"data:image/png;base64," + std::string(3 * kWindow, 'A') +
                     "\"/><rect style=\"fill:url(data:" + std::string(kWindow, 'B') +
                     ")\"/><image href=\"after.png\"/>",
                 {"after.png"}},
        LinkCase{"UTF-16 little-endian: the references as code units",
                 "\xFF\xFE" + test_support::utf16("<image href=\"a.png\"/><p style=\"x:url(b)\"/>",
                                                  true),
                 {test_support::utf16("a.png", true), test_support::utf16("b", true)}},
        LinkCase{"UTF-16 big-endian, a character beyond ASCII",
                 std::string("\xFE\xFF") + test_support::utf16("<image href=\"", false) +
                     std::string("\x56\xF3", 2) + test_support::utf16(".png\"/>", false),
                 {std::string("\x56\xF3", 2) + test_support::utf16(".png", false)}}));

// Names run from "0.png" to "1028.png", at most 8 bytes each, so about 8 KiB in all stays far
// under kReferenceBytes. Only the count limit is reached: the first 1024 are kept in order and the
// last 5 are tallied as dropped.
TEST(LinkScan, DropsWhatFindsNoRoom) {
  std::string source;
  for (std::size_t i = 0; i < link_scan::kMostReferences + 5; ++i) {
    source += "<image href=\"" + std::to_string(i) + ".png\"/>\n";
  }
  std::size_t dropped = 0;
  std::vector<std::string> links = links_of(source, &dropped);
  ASSERT_EQ(links.size(), link_scan::kMostReferences);
  EXPECT_EQ(links.front(), "0.png");
  EXPECT_EQ(links.back(), std::to_string(link_scan::kMostReferences - 1) + ".png");
  EXPECT_EQ(dropped, 5u);
}

// The two page-group lines give widths 10 and 30 while the href between them is still found.
TEST(LinkScan, PageScanFindsThePagesAsBefore) {
  std::vector<int> widths;
  EXPECT_EQ(links_of("<g id=\"page1\" width=\"10\" height=\"20\"><image href=\"a.png\"/>\n"
                     "<g id=\"page2\" width=\"30\" height=\"40\">\n",
                     nullptr, &widths),
            std::vector<std::string>{"a.png"});
  EXPECT_EQ(widths, (std::vector<int>{10, 30}));
}

}  // namespace
