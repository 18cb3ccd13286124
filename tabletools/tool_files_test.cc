// The table tools' files around a failure, through their executables: the
// maximum file replaced whole or left as it was, an output that is an input
// refused, an input changed during the run reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_tool_process.h"

namespace tabletools {
namespace {

namespace fs = std::filesystem;

const std::string kScrub = SCRUB_CELLS_EXE;
const std::string kPeak = PICK_PEAK_ROWS_EXE;
const std::string kOld = "old maximum file\r\n";

// "@" in a want text stands for the scratch directory.
std::string At(std::string text, const ScratchDir& dir) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir.path());
  return text;
}

// The example tables: cells.dat, and peak.dat in 1/ to 12/.
void CopyExamples(const ScratchDir& dir) {
  fs::copy(TABLETOOLS_EXAMPLES, dir.path(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Entries of the folder whose names begin with "." (new files left behind).
std::vector<std::string> HiddenEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat st = {};
  lstat(path.c_str(), &st);
  return st;
}

void Chown(const std::string& path, uid_t uid, gid_t gid) {
  ASSERT_EQ(0, lchown(path.c_str(), uid, gid)) << path;
}

constexpr uid_t kNobody = 65534;

// The maximum file an ordinary run writes from the example tables.
std::string ExampleMaximumFile() {
  ScratchDir dir;
  CopyExamples(dir);
  const ToolResult r = RunTool(kPeak, {"peak.dat"}, dir.path());
  EXPECT_EQ(0, r.status);
  return dir.Read("peakmax.dat");
}

// A run that fails while the maximum file is made leaves the earlier one
// byte for byte and no new file beside it: short of memory (the tables fit,
// the output's buffer does not), or under a size limit that the new file
// passes. In a folder that may not be written, or for a file with a second
// name, the file is rewritten in place, its length checked first: the size
// limit fails before a byte changes, also where the old file is as long as
// the new one (its blocks would take the new bytes without a reservation
// seeing the limit).
TEST(ToolFilesTest, MaximumFileLeftWholeOnFailure) {
  const std::string as_long_as_new(ExampleMaximumFile().size(), 'o');
  const std::string too_large =
      "Serious (12): Write error in WRITE, unit 33, file @/peakmax.dat: file too large\n"
      "Trace:\n  WriteOutputFile\n  MAIN__\n";
  struct Case {
    const char* label;
    long address_space_bytes;
    long file_size_bytes;
    bool read_only_folder;  // owned by root, 0555; the maximum file and the run by nobody
    const std::string* old;  // the earlier maximum file
    bool second_name;        // it has a second (hard) link, other.dat
    int status;
    std::string err;
  };
  const Case kCases[] = {
      {"memory limit of 8 MB", 8L << 20, 0, false, &kOld, false, 16,
       "Fatal (16): Not enough memory to hold the tables\nTrace:\n  MAIN__\n"},
      {"size limit", 0, 4096, false, &kOld, false, 12, too_large},
      {"size limit, read-only folder", 0, 4096, true, &kOld, false, 12, too_large},
      {"size limit below the old file's length, a second name", 0, 4096, false, &as_long_as_new,
       true, 12, too_large},
  };
  for (const Case& c : kCases) {
#if defined(__SANITIZE_ADDRESS__)
    if (c.address_space_bytes != 0) continue;  // no address-space limit under ASan
#endif
    if (c.read_only_folder && geteuid() != 0) continue;  // needs another user
    ScratchDir dir;
    CopyExamples(dir);
    dir.Write("peakmax.dat", *c.old);
    if (c.second_name) fs::create_hard_link(dir / "peakmax.dat", dir / "other.dat");
    if (c.read_only_folder) {
      Chown(dir / "peakmax.dat", kNobody, kNobody);
      chmod(dir.path().c_str(), 0555);
    }
    ToolLimits limits;
    limits.address_space_bytes = c.address_space_bytes;
    limits.file_size_bytes = c.file_size_bytes;
    limits.as_unprivileged_user = c.read_only_folder;
    const ToolResult r = RunTool(kPeak, {"peak.dat"}, dir.path(), limits);
    EXPECT_EQ(c.status, r.status) << c.label;
    EXPECT_EQ("", r.out) << c.label;
    EXPECT_EQ(At(c.err, dir), r.err) << c.label;
    EXPECT_EQ(*c.old, dir.Read("peakmax.dat")) << c.label;
    EXPECT_EQ(std::vector<std::string>{}, HiddenEntries(dir.path())) << c.label;
  }
}

// A signal that would end the run while the maximum file is written (the
// tool is signalled as its nth write of a file in the folder begins) takes
// effect only once the file is whole: the run ends by the signal with the
// new file in place, a second name of it included, and no new file beside
// it. The base table gives two writes (4096 rows a write); the old file,
// longer than the new one, would show a rewrite in place that stopped
// before its end.
TEST(ToolFilesTest, MaximumFileWholeWhenSignalled) {
  std::string base;
  for (int i = 0; i < 5000; ++i) base += std::to_string(i) + "\n";
  const auto write_tables = [&](const ScratchDir& dir) {
    for (int k = 1; k <= 12; ++k) dir.Write(std::to_string(k) + "/p.dat", k == 12 ? base : "");
  };
  ScratchDir ordinary;
  write_tables(ordinary);
  ASSERT_EQ(0, RunTool(kPeak, {"p.dat"}, ordinary.path()).status);
  const std::string want = ordinary.Read("pmax.dat");
  ASSERT_EQ(5000u * 746, want.size());
  struct Case {
    const char* label;
    int signal;
    int nth;
    bool second_name;  // rewritten in place, else by a rename
  };
  const Case kCases[] = {
      {"SIGTERM at the first write, rename", SIGTERM, 1, false},
      {"SIGHUP at the second write, rename", SIGHUP, 2, false},
      {"SIGTERM at the first write, in place", SIGTERM, 1, true},
      {"SIGINT at the second write, in place", SIGINT, 2, true},
      {"SIGUSR1 at the first write, rename", SIGUSR1, 1, false},
      {"SIGALRM at the second write, in place", SIGALRM, 2, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    write_tables(dir);
    dir.Write("pmax.dat", std::string(want.size() + 5000, 'o'));
    if (c.second_name) fs::create_hard_link(dir / "pmax.dat", dir / "other.dat");
    bool staged = false;
    const ToolResult r =
        RunToolSignalledAtWrite(kPeak, {"p.dat"}, dir.path(), c.nth, c.signal, &staged);
    if (!staged && r.status == -1 && r.signal == 0) {
      GTEST_SKIP() << "the tool cannot be traced here";
    }
    ASSERT_TRUE(staged);
    EXPECT_EQ(c.signal, r.signal);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(dir.Read("pmax.dat") == want) << "the maximum file is not the new one";
    if (c.second_name) {
      EXPECT_TRUE(dir.Read("other.dat") == want) << "the second name is not the new file";
    }
    EXPECT_EQ(std::vector<std::string>{}, HiddenEntries(dir.path()));
  }
}

// The maximum file is replaced as a rewrite in place would leave it: a
// symbolic link stays and its target is replaced; the mode, owner and
// group stay; a file with a second name, or in a folder that may not be
// written, is rewritten in place (the longer old content cut away).
TEST(ToolFilesTest, MaximumFileReplacedKeepsLinksOwnerAndMode) {
  const std::string want = ExampleMaximumFile();
  const std::string longer_old(want.size() + 5000, 'x');
  const mode_t umask_now = umask(0);
  umask(umask_now);
  struct Case {
    const char* label;
    bool needs_root;
    std::function<void(const ScratchDir&)> set_up;
    bool as_nobody;
    std::function<void(const ScratchDir&, const struct stat& before)> check;
    const char* before;  // the file whose status is taken before the run
  };
  const Case kCases[] = {
      {"symbolic link to a file in another folder", false,
       [&](const ScratchDir& dir) {
         dir.Write("sub/real.dat", kOld);
         fs::create_symlink("sub/real.dat", dir / "peakmax.dat");
       },
       false,
       [&](const ScratchDir& dir, const struct stat&) {
         EXPECT_TRUE(fs::is_symlink(dir / "peakmax.dat"));
         EXPECT_EQ(want, dir.Read("sub/real.dat"));
         EXPECT_EQ(std::vector<std::string>{}, HiddenEntries(dir / "sub"));
       },
       "sub/real.dat"},
      {"mode 0640 kept", false,
       [&](const ScratchDir& dir) {
         dir.Write("peakmax.dat", kOld);
         chmod((dir / "peakmax.dat").c_str(), 0640);
       },
       false,
       [&](const ScratchDir& dir, const struct stat&) {
         EXPECT_EQ(0640u, StatOf(dir / "peakmax.dat").st_mode & 07777);
       },
       "peakmax.dat"},
      {"no earlier file: the mode a create gives", false, [](const ScratchDir&) {}, false,
       [&](const ScratchDir& dir, const struct stat&) {
         EXPECT_EQ(0666u & ~umask_now, StatOf(dir / "peakmax.dat").st_mode & 07777);
       },
       nullptr},
      {"a second name: both keep the one file", false,
       [&](const ScratchDir& dir) {
         dir.Write("peakmax.dat", longer_old);
         fs::create_hard_link(dir / "peakmax.dat", dir / "other.dat");
       },
       false,
       [&](const ScratchDir& dir, const struct stat& before) {
         EXPECT_EQ(want, dir.Read("other.dat"));
         EXPECT_EQ(before.st_ino, StatOf(dir / "peakmax.dat").st_ino);
       },
       "peakmax.dat"},
      {"another user's file, run by root: owner and group kept", true,
       [&](const ScratchDir& dir) {
         dir.Write("peakmax.dat", kOld);
         Chown(dir / "peakmax.dat", kNobody, kNobody);
         chmod((dir / "peakmax.dat").c_str(), 0664);
       },
       false,
       [&](const ScratchDir& dir, const struct stat&) {
         const struct stat st = StatOf(dir / "peakmax.dat");
         EXPECT_EQ(kNobody, st.st_uid);
         EXPECT_EQ(kNobody, st.st_gid);
         EXPECT_EQ(0664u, st.st_mode & 07777);
       },
       "peakmax.dat"},
      {"read-only folder: rewritten in place", true,
       [&](const ScratchDir& dir) {
         dir.Write("peakmax.dat", longer_old);
         Chown(dir / "peakmax.dat", kNobody, kNobody);
         chmod(dir.path().c_str(), 0555);
       },
       true,
       [&](const ScratchDir& dir, const struct stat& before) {
         EXPECT_EQ(before.st_ino, StatOf(dir / "peakmax.dat").st_ino);
       },
       "peakmax.dat"},
  };
  for (const Case& c : kCases) {
    if (c.needs_root && geteuid() != 0) continue;
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    CopyExamples(dir);
    c.set_up(dir);
    const struct stat before = c.before != nullptr ? StatOf(dir / c.before) : StatOf("");
    ToolLimits limits;
    limits.as_unprivileged_user = c.as_nobody;
    const ToolResult r = RunTool(kPeak, {"peak.dat"}, dir.path(), limits);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(want, dir.Read("peakmax.dat"));
    EXPECT_EQ(std::vector<std::string>{}, HiddenEntries(dir.path()));
    c.check(dir, before);
  }
}

// An output that is one of the inputs under another name ends the run
// before anything is written: every file stays as it was.
TEST(ToolFilesTest, OutputThatIsAnInputIsRefused) {
  auto refused = [](int unit, const char* output, int input_unit, const char* input) {
    return "Serious (12): Output file is an input file in OPEN, unit " + std::to_string(unit) +
           ", file @/" + output + ": same file as unit " + std::to_string(input_unit) +
           ", file @/" + input + "\nTrace:\n  CreateOutputFile\n  MAIN__\n";
  };
  struct Case {
    const char* label;
    const std::string* exe;
    const char* output;
    const char* input;
    bool symbolic;  // a symbolic link, else a second (hard) link
    std::string err;
  };
  const Case kCases[] = {
      {"scrub_cells, cleaned file a link to the input", &kScrub, "cellsr.dat", "cells.dat", true,
       refused(22, "cellsr.dat", 21, "cells.dat")},
      {"scrub_cells, cleaned file a second name of the input", &kScrub, "cellsr.dat",
       "cells.dat", false, refused(22, "cellsr.dat", 21, "cells.dat")},
      {"pick_peak_rows, maximum file a link to table 12", &kPeak, "peakmax.dat", "12/peak.dat",
       true, refused(33, "peakmax.dat", 32, "12/peak.dat")},
      {"pick_peak_rows, maximum file a second name of table 1", &kPeak, "peakmax.dat",
       "1/peak.dat", false, refused(33, "peakmax.dat", 21, "1/peak.dat")},
  };
  ScratchDir original;
  CopyExamples(original);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    CopyExamples(dir);
    if (c.symbolic) {
      fs::create_symlink(c.input, dir / c.output);
    } else {
      fs::create_hard_link(dir / c.input, dir / c.output);
    }
    const ToolResult r =
        RunTool(*c.exe, {*c.exe == kScrub ? "cells.dat" : "peak.dat"}, dir.path());
    EXPECT_EQ(12, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(At(c.err, dir), r.err);
    EXPECT_EQ(original.Read(c.input), dir.Read(c.input));
    EXPECT_EQ(c.symbolic, fs::is_symlink(dir / c.output));
    EXPECT_EQ(std::vector<std::string>{}, HiddenEntries(dir.path()));
  }
}

// An input written to while the tool reads it: the file is changed at the
// tool's second read of it (after its first 256 KB were taken). No run ends
// as a success; pick_peak_rows leaves the maximum file as it was.
TEST(ToolFilesTest, InputChangedDuringRunEndsInReport) {
  auto changed = [](int unit, const char* file) {
    return "Serious (12): Read error in READ, unit " + std::to_string(unit) + ", file @/" + file +
           ": file changed during the run\nTrace:\n  ReadCellRow\n  MAIN__\n";
  };
  // scrub_cells: 40,000 rows of 101 bytes, cut to 1,000 rows.
  std::string cells;
  for (int i = 0; i < 40000; ++i) {
    cells += CellLine({{9, std::to_string(i)}}).substr(0, 100) + "\n";
  }
  // pick_peak_rows: table 1 holds a row of key A before its first 256 KB
  // and a row of key B after them; both are given a peak above the base
  // rows' while the table is read. Without the check the run took A's peak
  // from the old table and B's from the new one.
  const std::string base = CellLine({{1, "1.00"}, {3, "5.00"}}) + "\n" +  // key A
                           CellLine({{1, "2.00"}, {3, "5.00"}}) + "\n";   // key B
  const std::string row_a = CellLine({{1, "1.00"}, {3, "1.00"}, {4, "7.00"}});
  const std::string row_b = CellLine({{1, "2.00"}, {3, "1.00"}, {4, "7.00"}});
  std::string table1 = row_a + "\n";
  for (int i = 0; i < 500; ++i) table1 += CellLine({{1, "3.00"}, {3, "1.00"}}) + "\n";
  const long b_offset = static_cast<long>(table1.size());
  table1 += row_b + "\n";
  struct Case {
    const char* label;
    const std::string* exe;
    const char* file;
    FileEdit edit;
    std::string err;
  };
  const Case kCases[] = {
      {"scrub_cells, input cut to 1,000 rows", &kScrub, "cells.dat",
       FileEdit{.writes = {}, .cut_to = 1000 * 101}, changed(21, "cells.dat")},
      {"pick_peak_rows, table 1 edited while scanned", &kPeak, "1/peak.dat",
       FileEdit{.writes = {{0, CellLine({{1, "1.00"}, {3, "9.00"}})},
                           {b_offset, CellLine({{1, "2.00"}, {3, "9.00"}})}},
                .cut_to = -1},
       changed(21, "1/peak.dat")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    ScratchDir dir;
    dir.Write("cells.dat", cells);
    for (int k = 1; k <= 12; ++k) {
      dir.Write(std::to_string(k) + "/peak.dat", k == 12 ? base : k == 1 ? table1 : "");
    }
    dir.Write("peakmax.dat", kOld);
    // An edit in the same clock tick as the file's writing would keep its
    // time: the file is made older first.
    fs::last_write_time(dir / c.file, fs::last_write_time(dir / c.file) - std::chrono::hours(1));
    bool staged = false;
    const ToolResult r = RunToolEditingAtRead(*c.exe, {*c.exe == kScrub ? "cells.dat" : "peak.dat"},
                                              dir.path(), c.file, ReadCall::kRead, 2, c.edit,
                                              &staged);
    if (!staged && r.status == -1) GTEST_SKIP() << "the tool cannot be traced here";
    ASSERT_TRUE(staged);
    EXPECT_EQ(12, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(At(c.err, dir), r.err);
    EXPECT_EQ(kOld, dir.Read("peakmax.dat"));
  }
}

}  // namespace
}  // namespace tabletools
