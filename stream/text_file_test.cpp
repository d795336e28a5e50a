/*
 * Checks TextWriter, ByteReader, DecimalCounter and copy_text_file by writing into a scratch
 * folder and comparing the bytes read back. written_bytes and copied_bytes wrap the open, write or
 * copy, and close steps so that each test states only its input and the bytes expected. The copy
 * cases use Origin::kAnyText, so every byte passes through the reader's buffer rather than a copy
 * by the system. Several tests write more than twice a buffer's size so that flushes and reads
 * fall inside the text.
 */
#include "stream/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;

// Returns the bytes a file receives when `text` goes through write(), so each "\n" is seen after
// its conversion to CR LF.
std::string written_bytes(std::string_view text) {
  ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  EXPECT_TRUE(writer.open(path.c_str(), &error)) << error;
  writer.write(text);
  EXPECT_TRUE(writer.close(&error)) << error;
  return test_support::read_bytes(path);
}

// The bytes copy_text_file writes for a file of `bytes`.
std::string copied_bytes(std::string_view bytes) {
  ScratchDir dir;
  std::string from = dir.file("from.htm");
  std::string to = dir.file("to.htm");
  test_support::write_bytes(from, bytes);
  text_file::TextWriter writer;
  std::string error;
  EXPECT_TRUE(writer.open(to.c_str(), &error)) << error;
  // kAnyText keeps the system copy out, so what is tested is the conversion of LFs that no CR
  // precedes.
  EXPECT_EQ(text_file::copy_text_file(from.c_str(), text_file::Origin::kAnyText, writer, &error),
            text_file::CopyResult::kCopied);
  EXPECT_TRUE(writer.close(&error)) << error;
  return test_support::read_bytes(to);
}

// Every block read reaches the consumer once and in order, whether its bytes
// are taken one by one, skipped in runs or never looked at.
TEST(ByteReader, HandsEveryBlockItReadsToItsConsumer) {
  ScratchDir dir;
  std::string bytes;
  // Two full reads of kBufferSize bytes and a third of 77, so three blocks reach the consumer.
  for (std::size_t i = 0; i < 2 * text_file::ByteReader::kBufferSize + 77; ++i) {
    bytes += static_cast<char>(i * 7 + i / 251);
  }
  test_support::write_bytes(dir.file("source.svg"), bytes);
  text_file::ByteReader reader;
  std::string error;
  ASSERT_TRUE(reader.open(dir.file("source.svg").c_str(), &error)) << error;
  std::string handed;
  auto append = [](void* context, const char* block, std::size_t size) {
    static_cast<std::string*>(context)->append(block, size);
  };
  reader.hand_blocks_to({append, &handed});
  // The first get() makes the first refill, handing the first block over before any of its bytes
  // is taken.
  EXPECT_EQ(reader.get(), static_cast<unsigned char>(bytes[0]));
  // Skipping the rest of the first block must not keep it from the consumer, which was handed it
  // at the refill.
  reader.take(reader.buffered_size());
  while (reader.get() != EOF) {
  }
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(handed, bytes);
}

TEST(TextWriter, EveryLineEndReachesTheDiskAsCrLf) {
  // write() converts every "\n", even one after a CR, so "b\r\n" becomes "b\r\r\n".
  EXPECT_EQ(written_bytes("a\nb\r\n\n"), "a\r\nb\r\r\n\r\n");
  // 0x1A, NUL and 0xFF pass through unchanged.
  EXPECT_EQ(written_bytes(std::string("\x1A\0\xFF", 3)), std::string("\x1A\0\xFF", 3));
}

TEST(TextWriter, LongTextCrossesItsBufferIntact) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  std::string expected;
  for (int i = 0; i < 20000; ++i) expected += "line " + std::to_string(i) + "\r\n";
  // More than two buffers' worth makes sure that at least two flushes happen within the text.
  ASSERT_GT(expected.size(), 2 * text_file::TextWriter::kBufferSize);
  EXPECT_EQ(written_bytes(text), expected);
}

TEST(TextWriter, InMemoryGathersTheBytesAFileWouldReceive) {
  std::string text;
  text_file::TextWriter writer;
  writer.open_in_memory(&text);
  EXPECT_TRUE(writer.is_open());
  // Longer than the buffer, so write_bytes takes the put_run path and flushes into the string
  // partway through the run.
  std::string long_run(text_file::TextWriter::kBufferSize + 10, 'x');
  writer.write("a\n");
  writer.write_number(42);
  writer.write_bytes(long_run);
  std::string error;
  EXPECT_TRUE(writer.close(&error)) << error;
  EXPECT_FALSE(writer.is_open());
  EXPECT_EQ(text, "a\r\n42" + long_run);
}

// Lines put piece by piece into reserved room, past the buffer's end many
// times, reach the file whole and in order.
TEST(TextWriter, PiecesPutInReservedRoomFollowOneAnother) {
  ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  // The last value, "-9223372036854775808", takes all 20 bytes of kMaxDigits.
  const long long kNumbers[] = {0, 7, -42, 2147483647, -9223372036854775807LL - 1};
  std::string expected;
  for (int line = 0; line < 30000; ++line) {
    long long number = kNumbers[line % 5];
    // Room for the longest line: 6 bytes of "<p n=\"", 20 digits and 4 of "\">\r\n" make 30,
    // within the 36 reserved.
    char* at = writer.reserve(text_file::kMaxDigits + 16);
    at = text_file::put(at, "<p n=\"");
    at = text_file::put_number(at, number);
    writer.commit(text_file::put(at, "\">\r\n"));
    expected += "<p n=\"" + std::to_string(number) + "\">\r\n";
  }
  ASSERT_TRUE(writer.close(&error)) << error;
  ASSERT_GT(expected.size(), 2 * text_file::TextWriter::kBufferSize);
  EXPECT_EQ(test_support::read_bytes(path), expected);
}

TEST(DecimalCounter, CountsFromOneAcrossEveryCarry) {
  text_file::DecimalCounter counter;
  const std::vector<std::string> first = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
  for (const std::string& expected : first) EXPECT_EQ(counter.next(), expected);
  for (int number = 12; number < 99; ++number) counter.next();
  // Each check sits just past a carry: 99 to 100 carries through both digits and adds one, 1099 to
  // 1100 carries without growing, and 999999 to 1000000 grows to seven digits.
  EXPECT_EQ(counter.next(), "99");
  EXPECT_EQ(counter.next(), "100");
  for (int number = 101; number < 1099; ++number) counter.next();
  EXPECT_EQ(counter.next(), "1099");
  EXPECT_EQ(counter.next(), "1100");
  for (int number = 1101; number < 999999; ++number) counter.next();
  EXPECT_EQ(counter.next(), "999999");
  EXPECT_EQ(counter.next(), "1000000");
  EXPECT_EQ(counter.next(), "1000001");
}

TEST(TextWriter, WritesNumbersAndBlanks) {
  ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  // Numbers and blanks are put into the buffer one after another, so the file must hold them side
  // by side with no separator.
  writer.write_number(-2147483648LL);
  writer.write_blanks(3);
  writer.write_number(0);
  ASSERT_TRUE(writer.close(&error)) << error;
  EXPECT_EQ(test_support::read_bytes(path), "-2147483648   0");
}

TEST(TextWriter, CreateFailureNamesThePath) {
  ScratchDir dir;
  // The folder does not exist, so the create fails and the message must carry the path.
  std::string path = dir.file("missing-folder/out.htm");
  text_file::TextWriter writer;
  std::string error;
  EXPECT_FALSE(writer.open(path.c_str(), &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_FALSE(writer.is_open());
}

TEST(TextWriter, RefusesAnExistingFile) {
  ScratchDir dir;
  std::string path = dir.file("out.htm");
  test_support::write_bytes(path, "kept");
  text_file::TextWriter writer;
  std::string error;
  // open() only creates, so an existing file must be refused and keep its bytes.
  EXPECT_FALSE(writer.open(path.c_str(), &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(test_support::read_bytes(path), "kept");
}

TEST(TextWriter, WritesBytesAsTheyAreAcrossItsBuffer) {
  ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    // write_bytes keeps the lone LF and the CR LF exactly as given, unlike write().
    writer.write_bytes("a\nb\r\n");
    writer.write_number(i);
    expected += "a\nb\r\n" + std::to_string(i);
  }
  ASSERT_TRUE(writer.close(&error)) << error;
  ASSERT_GT(expected.size(), 2 * text_file::TextWriter::kBufferSize);
  EXPECT_EQ(test_support::read_bytes(path), expected);
}

struct CopyCase {
  const char* name;
  std::string file;
  std::string copy;
};

class CopyTextFileTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyTextFileTest, WritesTheFileAsTextWithCrLf) {
  EXPECT_EQ(copied_bytes(GetParam().file), GetParam().copy);
}

// Bytes that fill a read of the copy but its last byte.
const std::string kReadButOneByte = std::string(text_file::ByteReader::kBufferSize - 1, 'a');

// In the split cases the first read ends one byte before a line end: when that byte is a CR, the
// LF opening the second read follows a CR and gets none; when it is "x", the LF gets one.
INSTANTIATE_TEST_SUITE_P(
    Files, CopyTextFileTest,
    testing::Values(
        CopyCase{"CrLfAndLoneCrStay", "a\r\nb\rc\r\r\n\x1A" "d", "a\r\nb\rc\r\r\n\x1A" "d"},
        CopyCase{"LoneLfBecomesCrLf", "\na\n\r\n\n", "\r\na\r\n\r\n\r\n"},
        CopyCase{"LongLinesStayWhole",
                 std::string(254, 'a') + "\r\n" + std::string(600, 'b') + "\r\nc\rd\r\n",
                 std::string(254, 'a') + "\r\n" + std::string(600, 'b') + "\r\nc\rd\r\n"},
        CopyCase{"CrLfSplitByTheEndOfAReadStaysOneLineEnd", kReadButOneByte + "\r\nb\n",
                 kReadButOneByte + "\r\nb\r\n"},
        CopyCase{"LfAfterAReadEndingInAnotherByteGetsItsCr", kReadButOneByte + "x\nb",
                 kReadButOneByte + "x\r\nb"},
        CopyCase{"EmptyFileCopiesNothing", "", ""}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(CopyTextFile, MissingFileIsNotOpened) {
  ScratchDir dir;
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(dir.file("to.htm").c_str(), &error)) << error;
  std::string missing = dir.file("missing.htm");
  // A missing file fails at open, before anything is copied, and the error names it.
  EXPECT_EQ(text_file::copy_text_file(missing.c_str(), text_file::Origin::kAnyText, writer, &error),
            text_file::CopyResult::kNotOpened);
  EXPECT_NE(error.find(missing), std::string::npos) << error;
}

TEST(ByteReader, DirectoryIsRefused) {
  ScratchDir dir;
  std::string folder = dir.file("folder");
  std::filesystem::create_directory(folder);
  text_file::ByteReader reader;
  std::string error;
  // The test expects open() to fail on a directory and to name it in the error.
  EXPECT_FALSE(reader.open(folder.c_str(), &error));
  EXPECT_NE(error.find(folder), std::string::npos) << error;
}

}  // namespace
