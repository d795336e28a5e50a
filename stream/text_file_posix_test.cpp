#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>

#include "stream/text_file.h"
#include "tests/test_support.h"

namespace {

// A write past a file size limit fails like one on a full disk; close()
// reports it with the path.
TEST(TextWriter, WriteFailureIsReportedByClose) {
  test_support::ScratchDir dir;
  std::string path = dir.file("out.htm");
  text_file::TextWriter writer;
  std::string error;
  ASSERT_TRUE(writer.open(path.c_str(), &error)) << error;
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = before;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  writer.write(std::string(100000, 'x'));
  bool closed = writer.close(&error);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, sigxfsz);
  EXPECT_FALSE(closed);
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
