#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

#include "stream/text_file.h"
#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;

// Sets a file size limit, with SIGXFSZ ignored as riruride ignores it, for
// its lifetime.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    sigxfsz_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = before_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, sigxfsz_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  struct rlimit before_ = {};
  void (*sigxfsz_)(int) = nullptr;
  bool set_ = false;
};

// Lines as a TextWriter writes them, `count` of them, each ending in CR LF.
std::string written_lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) {
    lines += "<NOBR><A name=\"page" + std::to_string(i) + "\"> " + std::to_string(i) +
             "</A></NOBR>\r\n";
  }
  return lines;
}

// A write past a file size limit fails like one on a full disk; close()
// reports it with the path.
TEST(TextWriter, WriteFailureIsReportedByClose) {
  test_support::ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  bool closed = false;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    writer.write(std::string(100000, 'x'));
    closed = writer.close(&error);
  }
  EXPECT_FALSE(closed);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

// The system copies up to the limit and then fails; the copy goes on by
// reading and writing, whose write fails as well, and close() names the
// document. What reached the disk is the file's start, unchanged.
TEST(CopyTextFile, FileSizeLimitWithinTheSystemCopyIsReportedByClose) {
  ScratchDir dir;
  std::string from = dir.file("tmp2.htm");
  std::string bytes = written_lines(40000);
  test_support::write_bytes(from, bytes);
  std::string to = dir.file("document.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(to.c_str(), &error)) << error;
  constexpr std::size_t kLimit = 300001;
  ASSERT_GT(bytes.size(), 2 * kLimit);
  bool closed = false;
  {
    FileSizeLimit limit(kLimit);
    ASSERT_TRUE(limit.set());
    writer.write("<html>\n");
    EXPECT_EQ(text_file::copy_text_file(from.c_str(), text_file::Origin::kTextWriter, writer,
                                        &error),
              text_file::CopyResult::kCopied);
    closed = writer.close(&error);
  }
  EXPECT_FALSE(closed);
  EXPECT_EQ(error, "cannot write " + to + ": " + std::strerror(EFBIG));
  EXPECT_EQ(test_support::read_bytes(to), ("<html>\r\n" + bytes).substr(0, kLimit));
}

// The system will not copy from /proc/self/mem (another file system), and
// reading it fails: the copy reports the read with the path.
TEST(CopyTextFile, ReadFailureAfterTheSystemRefusedNamesTheFile) {
  const char* unreadable = "/proc/self/mem";
  if (!std::filesystem::exists(unreadable)) GTEST_SKIP() << "no " << unreadable;
  ScratchDir dir;
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(dir.file("document.htm").c_str(), &error)) << error;
  EXPECT_EQ(text_file::copy_text_file(unreadable, text_file::Origin::kTextWriter, writer, &error),
            text_file::CopyResult::kReadFailed);
  EXPECT_EQ(error, std::string("cannot read ") + unreadable + ": " + std::strerror(EIO));
}

// Files as a TextWriter writes them: a CR before every LF.
struct WrittenCase {
  const char* name;
  std::string bytes;
};

const std::string kReadButOneByte = std::string(text_file::ByteReader::kBufferSize - 1, 'a');

const WrittenCase kWrittenFiles[] = {
    {"CrLfLoneCrAnd1A", "a\r\nb\rc\r\r\n\x1A" "d"},
    {"Empty", ""},
    {"CrLfAcrossTheEndOfARead", kReadButOneByte + "\r\nb\r\n"},
    {"LinesOverManyReads", written_lines(60000)},
};

// Where the two files lie: in one folder, or one of them in /dev/shm, a file
// system of its own, where the system refuses to copy and riruride reads and
// writes.
enum class Placement { kOneFolder, kFromOtherFileSystem, kToOtherFileSystem };

const char* placement_name(Placement placement) {
  switch (placement) {
    case Placement::kOneFolder: return "OneFolder";
    case Placement::kFromOtherFileSystem: return "FromOtherFileSystem";
    case Placement::kToOtherFileSystem: return "ToOtherFileSystem";
  }
  return "";
}

bool on_other_file_system(const std::filesystem::path& one, const std::filesystem::path& other) {
  struct stat first;
  struct stat second;
  return stat(one.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0 &&
         first.st_dev != second.st_dev;
}

class CopyWrittenFileTest
    : public testing::TestWithParam<std::tuple<WrittenCase, Placement>> {};

// Between the text written before and after it, the file arrives byte for
// byte, whichever way it was copied.
TEST_P(CopyWrittenFileTest, ArrivesAsItIs) {
  const auto& [file, placement] = GetParam();
  ScratchDir dir;
  const std::filesystem::path shared_memory = "/dev/shm";
  if (placement != Placement::kOneFolder &&
      !on_other_file_system(shared_memory, std::filesystem::temp_directory_path())) {
    GTEST_SKIP() << "no " << shared_memory << " on a file system of its own";
  }
  ScratchDir other(placement == Placement::kOneFolder ? std::filesystem::temp_directory_path()
                                                      : shared_memory);
  std::string from = (placement == Placement::kFromOtherFileSystem ? other : dir).file("tmp2.htm");
  std::string to = (placement == Placement::kToOtherFileSystem ? other : dir).file("doc.htm");
  test_support::write_bytes(from, file.bytes);
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(to.c_str(), &error)) << error;
  writer.write("<body>\n");
  EXPECT_EQ(text_file::copy_text_file(from.c_str(), text_file::Origin::kTextWriter, writer,
                                      &error),
            text_file::CopyResult::kCopied)
      << error;
  writer.write("</body>\n");
  ASSERT_TRUE(writer.close(&error)) << error;
  EXPECT_EQ(test_support::read_bytes(to), "<body>\r\n" + file.bytes + "</body>\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Files, CopyWrittenFileTest,
    testing::Combine(testing::ValuesIn(kWrittenFiles),
                     testing::Values(Placement::kOneFolder, Placement::kFromOtherFileSystem,
                                     Placement::kToOtherFileSystem)),
    [](const testing::TestParamInfo<std::tuple<WrittenCase, Placement>>& info) {
      return std::string(std::get<0>(info.param).name) +
             placement_name(std::get<1>(info.param));
    });

}  // namespace
