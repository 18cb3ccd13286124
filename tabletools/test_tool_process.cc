// Test helpers: a scratch directory and a run of a tool executable in it.
#include "test_tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "cell_row.h"

namespace tabletools {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kUntraceable = 125;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

ScratchDir::ScratchDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/tabletools_test_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Open to everyone, so that a run as an unprivileged user can work in it.
  chmod(pattern.c_str(), 0777);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  const std::filesystem::path p = path_ + "/" + name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string ScratchDir::Read(const std::string& name) const { return Slurp(path_ + "/" + name); }

void ScratchDir::MakeDir(const std::string& name) const {
  std::filesystem::create_directories(path_ + "/" + name);
}

bool ScratchDir::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ + "/" + name);
}

std::string CellLine(const std::map<int, std::string>& fields) {
  std::string line(kCellRowWidth, ' ');
  for (const auto& [k, text] : fields) {
    line.replace(static_cast<size_t>(FieldOffset(k) + FieldWidth(k)) - text.size(), text.size(),
                 text);
  }
  return line;
}

namespace {

// In the child after fork: redirects the output, enters `dir`, applies the
// limits and becomes the tool. Never returns.
[[noreturn]] void BecomeTool(const std::string& exe, const std::vector<std::string>& args,
                             const std::string& dir, const ToolLimits& limits,
                             const std::string& out_path, const std::string& err_path,
                             bool traced) {
  const int out = limits.stdout_file != nullptr
                      ? open(limits.stdout_file, O_WRONLY)
                      : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
  if (limits.stdout_broken_pipe) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0 || dup2(pipe_ends[1], 1) < 0) _exit(120);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
  }
  for (const int fd : limits.closed_streams) close(fd);
  // Both at their defaults, as a shell starts a program: the tool must
  // ignore them itself.
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  if (chdir(dir.c_str()) != 0) _exit(121);
  if (limits.address_space_bytes > 0) {
    const rlimit lim{static_cast<rlim_t>(limits.address_space_bytes),
                     static_cast<rlim_t>(limits.address_space_bytes)};
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(122);
  }
  if (limits.file_size_bytes > 0) {
    const rlimit lim{static_cast<rlim_t>(limits.file_size_bytes),
                     static_cast<rlim_t>(limits.file_size_bytes)};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(122);
  }
  if (limits.as_unprivileged_user && geteuid() == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(123);
  }
  if (traced) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kUntraceable);
    raise(SIGSTOP);  // wait until the tracer has set its options
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(124);
}

// Waits for the tool's end, unless `ended` already holds its wait status,
// and collects what it wrote.
ToolResult Finish(pid_t pid, const std::string& out_path, const std::string& err_path,
                  const int* ended = nullptr) {
  int wstatus = 0;
  if (ended != nullptr) {
    wstatus = *ended;
  } else {
    waitpid(pid, &wstatus, 0);
  }
  ToolResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  r.out = std::filesystem::exists(out_path) ? Slurp(out_path) : "";
  r.err = Slurp(err_path);
  return r;
}

#if defined(__x86_64__)
// The NUL-terminated string at `address` in the traced process.
std::string PeekString(pid_t pid, unsigned long long address) {
  std::string s;
  for (int words = 0; words < 512; ++words) {
    errno = 0;
    const long word = ptrace(PTRACE_PEEKDATA, pid, address + 8ull * words, nullptr);
    if (errno != 0) break;
    const char* bytes = reinterpret_cast<const char*>(&word);
    for (int i = 0; i < 8; ++i) {
      if (bytes[i] == '\0') return s;
      s += bytes[i];
    }
  }
  return s;
}
#endif

}  // namespace

ToolResult RunTool(const std::string& exe, const std::vector<std::string>& args,
                   const std::string& dir, const ToolLimits& limits) {
  ScratchDir capture;
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  std::string run_exe = exe;
  if (limits.as_unprivileged_user && geteuid() == 0) {
    run_exe = capture / std::filesystem::path(exe).filename().string();
    std::filesystem::copy_file(exe, run_exe);
    chmod(run_exe.c_str(), 0755);
  }
  const pid_t pid = fork();
  if (pid == 0) BecomeTool(run_exe, args, dir, limits, out_path, err_path, false);
  return Finish(pid, out_path, err_path);
}

namespace {

#if defined(__x86_64__)
// Runs the tool as RunTool does, traced with all its threads, until a thread
// enters a system call for which `at(thread, registers)` is true; `at` acts
// while that thread waits at the call's entry. Every thread is then let go
// as it next stops, and the rest of the run goes untraced (a sanitizer's
// leak check traces the process itself at its end). Sets *staged to whether
// such a call was met. Gives status -1 and *staged false where the tool
// cannot be traced.
ToolResult RunToolTracedUntil(const std::string& exe, const std::vector<std::string>& args,
                              const std::string& dir,
                              const std::function<bool(pid_t, const user_regs_struct&)>& at,
                              bool* staged) {
  *staged = false;
  ScratchDir capture;
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  const pid_t pid = fork();
  if (pid == 0) BecomeTool(exe, args, dir, {}, out_path, err_path, true);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (!WIFSTOPPED(wstatus)) return ToolResult{};  // could not be traced
  ptrace(PTRACE_SETOPTIONS, pid, nullptr,
         PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
  std::set<pid_t> traced = {pid};
  bool leader_done = false;  // the tool's end, met while its threads were traced
  int leader_status = 0;
  ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
  while (!traced.empty()) {
    const pid_t tid = waitpid(-1, &wstatus, __WALL);
    if (tid < 0) break;
    if (!WIFSTOPPED(wstatus)) {
      traced.erase(tid);
      if (tid == pid) {
        leader_done = true;
        leader_status = wstatus;
      }
      continue;
    }
    traced.insert(tid);  // a new thread may stop before its creation is reported
    const int sig = WSTOPSIG(wstatus);
    int pass_signal = 0;
    if (sig == (SIGTRAP | 0x80)) {
      user_regs_struct regs;
      if (!*staged && ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0 &&
          static_cast<long long>(regs.rax) == -ENOSYS && at(tid, regs)) {
        *staged = true;
      }
    } else if ((wstatus >> 16) == PTRACE_EVENT_CLONE) {
      unsigned long created = 0;
      ptrace(PTRACE_GETEVENTMSG, tid, nullptr, &created);
      traced.insert(static_cast<pid_t>(created));
    } else if (sig != SIGTRAP && sig != SIGSTOP) {
      // Exec events and the stops of new threads are the tracer's; any
      // other signal goes on to the tool.
      pass_signal = sig;
    }
    if (*staged) {
      ptrace(PTRACE_DETACH, tid, nullptr, pass_signal);
      traced.erase(tid);
    } else {
      ptrace(PTRACE_SYSCALL, tid, nullptr, pass_signal);
    }
  }
  return Finish(pid, out_path, err_path, leader_done ? &leader_status : nullptr);
}

// The file that the first argument of the system call `regs` of thread
// `tid` names as a descriptor (empty when it names none).
std::filesystem::path TracedCallFile(pid_t tid, const user_regs_struct& regs) {
  std::error_code ec;
  return std::filesystem::read_symlink(
      "/proc/" + std::to_string(tid) + "/fd/" + std::to_string(regs.rdi), ec);
}
#endif

}  // namespace

ToolResult RunToolRemovingAtOpen(const std::string& exe, const std::vector<std::string>& args,
                                 const std::string& dir, const std::string& open_path,
                                 const std::string& remove, bool* staged) {
#if defined(__x86_64__)
  return RunToolTracedUntil(
      exe, args, dir,
      [&](pid_t tid, const user_regs_struct& regs) {
        const bool opens = regs.orig_rax == SYS_openat || regs.orig_rax == SYS_open;
        if (!opens) return false;
        const unsigned long long path_arg = regs.orig_rax == SYS_openat ? regs.rsi : regs.rdi;
        if (PeekString(tid, path_arg) != open_path) return false;
        return std::filesystem::remove(dir + "/" + remove);
      },
      staged);
#else
  (void)exe, (void)args, (void)dir, (void)open_path, (void)remove;
  *staged = false;
  return ToolResult{};
#endif
}

ToolResult RunToolEditingAtRead(const std::string& exe, const std::vector<std::string>& args,
                                const std::string& dir, const std::string& path, ReadCall call,
                                int nth, const FileEdit& edit, bool* staged) {
#if defined(__x86_64__)
  const std::string target = std::filesystem::canonical(dir + "/" + path).string();
  const unsigned long long syscall_number = call == ReadCall::kRead ? SYS_read : SYS_pread64;
  int seen = 0;
  return RunToolTracedUntil(
      exe, args, dir,
      [&](pid_t tid, const user_regs_struct& regs) {
        if (regs.orig_rax != syscall_number) return false;
        if (TracedCallFile(tid, regs).string() != target) return false;
        if (++seen < nth) return false;
        const int fd = open(target.c_str(), O_WRONLY);  // in place: no truncation
        bool done = fd >= 0;
        for (const auto& [offset, bytes] : edit.writes) {
          done = done && pwrite(fd, bytes.data(), bytes.size(), offset) ==
                             static_cast<ssize_t>(bytes.size());
        }
        if (edit.cut_to >= 0) done = done && ftruncate(fd, edit.cut_to) == 0;
        if (fd >= 0) close(fd);
        return done;
      },
      staged);
#else
  (void)exe, (void)args, (void)dir, (void)path, (void)call, (void)nth, (void)edit;
  *staged = false;
  return ToolResult{};
#endif
}

ToolResult RunToolRewritingAtReadAgain(const std::string& exe,
                                       const std::vector<std::string>& args,
                                       const std::string& dir, const std::string& path,
                                       const std::string& bytes, bool* staged) {
  return RunToolEditingAtRead(exe, args, dir, path, ReadCall::kReadAgain, 1,
                              FileEdit{.writes = {{0, bytes}}}, staged);
}

ToolResult RunToolSignalledAtWrite(const std::string& exe, const std::vector<std::string>& args,
                                   const std::string& dir, int nth, int signal, bool* staged) {
#if defined(__x86_64__)
  const std::filesystem::path folder = std::filesystem::canonical(dir);
  int seen = 0;
  return RunToolTracedUntil(
      exe, args, dir,
      [&](pid_t tid, const user_regs_struct& regs) {
        if (regs.orig_rax != SYS_write) return false;
        if (TracedCallFile(tid, regs).parent_path() != folder) return false;
        if (++seen < nth) return false;
        // To the whole process (its thread group): no thread is singled out.
        std::ifstream status("/proc/" + std::to_string(tid) + "/status");
        std::string line;
        while (std::getline(status, line) && line.rfind("Tgid:", 0) != 0) {
        }
        const pid_t process = line.empty() ? tid : std::atoi(line.c_str() + 5);
        return kill(process, signal) == 0;
      },
      staged);
#else
  (void)exe, (void)args, (void)dir, (void)nth, (void)signal;
  *staged = false;
  return ToolResult{};
#endif
}

}  // namespace tabletools
