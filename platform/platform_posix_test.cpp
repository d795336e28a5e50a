#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "tests/test_support.h"

namespace {

using test_support::ScratchDir;

// Whatever has the name already, the new file is not made and what was
// there is kept: a file, a link to a file, a link that leads nowhere.
TEST(CreateNew, RefusesEveryExistingEntry) {
  ScratchDir dir;
  std::string target = dir.file("target.txt");
  test_support::write_bytes(target, "kept");
  std::string file = dir.file("file.htm");
  test_support::write_bytes(file, "kept");
  std::string link = dir.file("link.htm");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  std::string dangling = dir.file("dangling.htm");
  ASSERT_EQ(symlink(dir.file("absent.txt").c_str(), dangling.c_str()), 0);
  for (const std::string& path : {file, link, dangling}) {
    errno = 0;
    EXPECT_EQ(platform::open_file(path.c_str(), platform::OpenMode::kCreateNew), nullptr)
        << path;
    EXPECT_EQ(errno, EEXIST) << path;
  }
  EXPECT_EQ(test_support::read_bytes(target), "kept");
  EXPECT_EQ(test_support::read_bytes(file), "kept");
  EXPECT_FALSE(platform::entry_exists(dir.file("absent.txt").c_str()));
  EXPECT_TRUE(platform::entry_exists(dangling.c_str()));
}

TEST(CreateNew, MakesAFileForItsOwnerAlone) {
  ScratchDir dir;
  std::string path = dir.file("new.htm");
  std::FILE* file = platform::open_file(path.c_str(), platform::OpenMode::kCreateNew);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fclose(file), 0);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_TRUE(platform::remove_file(path.c_str()));
}

TEST(SameFile, TellsFilesByIdentityNotByName) {
  ScratchDir dir;
  std::string source = dir.file("plan.svg");
  test_support::write_bytes(source, "svg");
  std::string copy = dir.file("copy.svg");
  test_support::write_bytes(copy, "svg");
  std::string hard_link = dir.file("hard.htm");
  ASSERT_EQ(link(source.c_str(), hard_link.c_str()), 0);
  std::string sym_link = dir.file("sym.htm");
  ASSERT_EQ(symlink(source.c_str(), sym_link.c_str()), 0);
  EXPECT_TRUE(platform::same_file(source.c_str(), hard_link.c_str()));
  EXPECT_TRUE(platform::same_file(source.c_str(), sym_link.c_str()));
  EXPECT_FALSE(platform::same_file(source.c_str(), copy.c_str()));
  EXPECT_FALSE(platform::same_file(source.c_str(), dir.file("absent.htm").c_str()));
}

// The link at the document's name is replaced, not followed.
TEST(ReplaceFile, ReplacesALinkAndLeavesItsTarget) {
  ScratchDir dir;
  std::string target = dir.file("target.txt");
  test_support::write_bytes(target, "kept");
  std::string document = dir.file("document.htm");
  ASSERT_EQ(symlink(target.c_str(), document.c_str()), 0);
  std::string fresh = dir.file("fresh.htm");
  test_support::write_bytes(fresh, "new");
  EXPECT_TRUE(platform::replace_file(fresh.c_str(), document.c_str()));
  EXPECT_EQ(test_support::read_bytes(document), "new");
  EXPECT_EQ(test_support::read_bytes(target), "kept");
  EXPECT_FALSE(platform::entry_exists(fresh.c_str()));
}

// Writes "ab" to a new file at `path`, flushed, copies `from` onto it with
// copy_to_end, whose result is left in `copied`, and writes "|" after it.
// Returns the new file's bytes.
std::string copied_after_ab(std::FILE* from, const std::string& path, bool& copied) {
  std::FILE* to = platform::open_file(path.c_str(), platform::OpenMode::kCreateNew);
  EXPECT_NE(to, nullptr);
  if (to == nullptr) return "";
  std::fputs("ab", to);
  std::fflush(to);
  copied = platform::copy_to_end(from, to);
  std::fputs("|", to);
  EXPECT_EQ(std::fclose(to), 0);
  return test_support::read_bytes(path);
}

struct CopyToEndCase {
  const char* name;
  std::string file;
  long from_position;
  bool copied;
  std::string result;
};

// The copy takes `from` from its position and lands after what `to` holds,
// both streams going on after it. Nothing copied at the start, as at the end
// of a file and as a refusing kernel does, is left to the caller. `from`
// stands at its end afterwards.
TEST(CopyToEnd, CopiesFromPositionToEndAfterWhatIsWritten) {
  const CopyToEndCase cases[] = {
      {"from its position", "0123456789", 4, true, "ab456789|"},
      {"from the start", "0\r\n1\r\n", 0, true, "ab0\r\n1\r\n|"},
      {"an empty file", "", 0, false, "ab|"},
      {"from the end", "0123", 4, false, "ab|"},
  };
  for (const CopyToEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string source = dir.file("tmp2.htm");
    test_support::write_bytes(source, c.file);
    std::FILE* from = std::fopen(source.c_str(), "rb");
    ASSERT_NE(from, nullptr);
    ASSERT_EQ(std::fseek(from, c.from_position, SEEK_SET), 0);
    bool copied = !c.copied;
    EXPECT_EQ(copied_after_ab(from, dir.file("document.htm"), copied), c.result);
    EXPECT_EQ(copied, c.copied);
    EXPECT_EQ(std::fgetc(from), EOF);
    std::fclose(from);
  }
}

// A pipe is no file to copy from: nothing is written and nothing is taken.
TEST(CopyToEnd, LeavesAPipeToTheCaller) {
  ScratchDir dir;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "xyz", 3), 3);
  close(ends[1]);
  std::FILE* from = fdopen(ends[0], "rb");
  ASSERT_NE(from, nullptr);
  bool copied = true;
  EXPECT_EQ(copied_after_ab(from, dir.file("document.htm"), copied), "ab|");
  EXPECT_FALSE(copied);
  char rest[4] = {};
  EXPECT_EQ(std::fread(rest, 1, sizeof rest, from), 3u);
  EXPECT_STREQ(rest, "xyz");
  std::fclose(from);
}

// A picture may be a link the author made: it is followed. A FIFO, a folder
// or a device is never opened to be read, so nothing waits on a writer.
TEST(OpenRegularFile, OpensRegularFilesAloneAndNeverWaits) {
  ScratchDir dir;
  std::string picture = dir.file("picture.png");
  test_support::write_bytes(picture, "12345");
  std::string link = dir.file("link.png");
  ASSERT_EQ(symlink(picture.c_str(), link.c_str()), 0);
  std::string fifo = dir.file("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {picture, link}) {
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    ASSERT_EQ(platform::open_regular_file(path.c_str(), &file, &size),
              platform::FileOpening::kOpened)
        << path;
    char bytes[8] = {};
    EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);
    EXPECT_EQ(size, 5u);
    std::fclose(file);
  }
  for (const std::string& path : {fifo, dir.file(""), std::string("/dev/null")}) {
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    EXPECT_EQ(platform::open_regular_file(path.c_str(), &file, &size),
              platform::FileOpening::kNotRegular)
        << path;
    EXPECT_EQ(file, nullptr);
  }
  std::FILE* file = nullptr;
  std::uint64_t size = 0;
  errno = 0;
  EXPECT_EQ(platform::open_regular_file(dir.file("absent.png").c_str(), &file, &size),
            platform::FileOpening::kFailed);
  EXPECT_EQ(errno, ENOENT);
}

TEST(EntryKind, TellsWhatHasTheNameWithoutFollowingLinks) {
  ScratchDir dir;
  std::string file = dir.file("file.htm");
  test_support::write_bytes(file, "x");
  std::string link = dir.file("link.htm");
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(platform::entry_kind(file.c_str()), platform::EntryKind::kFile);
  EXPECT_EQ(platform::entry_kind(link.c_str()), platform::EntryKind::kLink);
  EXPECT_EQ(platform::entry_kind(dir.file("").c_str()), platform::EntryKind::kFolder);
  EXPECT_EQ(platform::entry_kind(fifo.c_str()), platform::EntryKind::kOther);
  EXPECT_EQ(platform::entry_kind(dir.file("absent").c_str()), platform::EntryKind::kNone);
  EXPECT_TRUE(platform::names_regular_file(link.c_str()));
  EXPECT_FALSE(platform::names_regular_file(fifo.c_str()));
  EXPECT_FALSE(platform::names_regular_file(dir.file("").c_str()));
}

}  // namespace
