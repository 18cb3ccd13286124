// Output files written whole where the rename that puts them in place fails,
// or rewritten in place on a full disk.
#include "file_system.h"

#include <fcntl.h>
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

int BlocksNotSupported(int, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}

int BlocksNotReserved(int, off_t) { return 0; }

// A maximum file with a second name, rewritten in place in a small file
// system (a tmpfs of 64 KB): the new file is twice as long as the old one.
// On a full disk the old file stays byte for byte, however the blocks are
// (not) reserved: by fallocate, by writing the part beyond the old length
// where the file system cannot reserve blocks, or not at all (a write fails
// after the old bytes were written over, and they are put back). With room
// enough the writing beyond the old length leaves the new file exact.
// Runs in a child with a mount namespace of its own; needs root.
TEST(FileSystemTest, RewriteInPlaceKeepsOldFileOnFullDisk) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  const std::string old_bytes(16384, 'o');
  std::string new_bytes;
  while (new_bytes.size() < 2 * old_bytes.size()) {
    new_bytes += "new row " + std::to_string(new_bytes.size()) + "\r\n";
  }
  new_bytes.resize(2 * old_bytes.size());
  struct Case {
    const char* label;
    BlockReserver reserve;  // nullptr: fallocate
    bool full;              // the rest of the file system filled before the run
  };
  const Case kCases[] = {
      {"blocks reserved, full disk", nullptr, true},
      {"no block reservation on this file system, full disk", BlocksNotSupported, true},
      {"a reservation that reserves nothing, full disk", BlocksNotReserved, true},
      {"no block reservation on this file system, room enough", BlocksNotSupported, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    dir.MakeDir("small");
    const std::string small = dir / "small";
    const pid_t pid = fork();
    if (pid == 0) {
      // The child reports by its exit status (0 done, 77 no namespace or
      // tmpfs to be had) and leaves, beside the small file system, what the
      // file held after the run and the report's text.
      if (unshare(CLONE_NEWNS) != 0) _exit(77);
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
      if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(77);
      dir.Write("small/m.dat", old_bytes);
      if (link((small + "/m.dat").c_str(), (small + "/other.dat").c_str()) != 0) _exit(1);
      if (c.full) {
        const int fd = open((small + "/filler").c_str(), O_WRONLY | O_CREAT, 0666);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
      }
      SetBlockReserver(c.reserve);
      std::string report;
      try {
        OutputFile out(small + "/m.dat", 33, 4096, static_cast<int64_t>(new_bytes.size()));
        for (size_t done = 0; done < new_bytes.size(); done += 4096) {
          std::memcpy(out.Reserve(4096), new_bytes.data() + done, 4096);
          out.Commit(4096);
        }
        out.Close();
      } catch (const FailureReport& r) {
        report = r.message;
      }
      dir.Write("after.dat", dir.Read("small/other.dat"));
      dir.Write("report.txt", report);
      std::string hidden;
      for (const auto& e : std::filesystem::directory_iterator(small)) {
        if (e.path().filename().string()[0] == '.') hidden += e.path().filename().string();
      }
      dir.Write("hidden.txt", hidden);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace or tmpfs here";
    ASSERT_EQ(0, WEXITSTATUS(status));
    const std::string after = dir.Read("after.dat");
    if (c.full) {
      EXPECT_EQ("Write error in WRITE, unit 33, file " + small +
                    "/m.dat: no space left on device",
                dir.Read("report.txt"));
      EXPECT_TRUE(after == old_bytes) << "the old file changed: " << after.size() << " bytes";
    } else {
      EXPECT_EQ("", dir.Read("report.txt"));
      EXPECT_TRUE(after == new_bytes) << "not the new file: " << after.size() << " bytes";
    }
    EXPECT_EQ("", dir.Read("hidden.txt"));
  }
}

}  // namespace
}  // namespace tabletools
