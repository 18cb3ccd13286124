// Output files written whole where the rename that puts them in place fails.
#include "file_system.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "failure_report.h"
#include "test_tool_process.h"

namespace tabletools {
namespace {

// A file that is a mount point (a file bound over it) cannot be replaced by
// a rename (EBUSY): the new file's bytes are copied into it in place, cut
// to their length, and the new file goes. Runs in a child with a mount
// namespace of its own; needs root.
TEST(FileSystemTest, WholeFileCopiedInPlaceWhenRenameFails) {
  if (geteuid() != 0) GTEST_SKIP() << "binding a file over another needs root";
  ScratchDir dir;
  dir.Write("m.dat", "the old maximum file, longer than the new one\r\n");
  dir.Write("bound.dat", "the old maximum file, longer than the new one\r\n");
  const std::string content = "new content\r\n";
  const pid_t pid = fork();
  if (pid == 0) {
    // The child reports by its exit status: 0 done, 77 no namespace to be
    // had, others the step that failed.
    if (unshare(CLONE_NEWNS) != 0) _exit(77);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
    if (mount((dir / "bound.dat").c_str(), (dir / "m.dat").c_str(), nullptr, MS_BIND,
              nullptr) != 0) {
      _exit(77);
    }
    try {
      OutputFile out(dir / "m.dat", 33, 4, static_cast<int64_t>(content.size()));
      for (size_t done = 0; done < content.size(); done += 4) {
        const size_t n = std::min<size_t>(4, content.size() - done);
        std::memcpy(out.Reserve(n), content.data() + done, n);
        out.Commit(n);
      }
      out.Close();
    } catch (const FailureReport&) {
      _exit(1);
    }
    _exit(dir.Read("m.dat") == content ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(0, WEXITSTATUS(status));
  // The bytes went into the bound file; the name under the mount kept its own.
  EXPECT_EQ(content, dir.Read("bound.dat"));
  EXPECT_EQ("the old maximum file, longer than the new one\r\n", dir.Read("m.dat"));
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE('.', e.path().filename().string()[0]) << e.path();
  }
}

}  // namespace
}  // namespace tabletools
