// Test helpers: a scratch directory and a run of a tool executable in it.
#include "test_tool_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cell_row.h"

namespace tabletools {
namespace {

constexpr uid_t kNobody = 65534;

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

ToolResult RunTool(const std::string& exe, const std::vector<std::string>& args,
                   const std::string& dir, const ToolLimits& limits) {
  ScratchDir capture;
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(120);
    if (chdir(dir.c_str()) != 0) _exit(121);
    if (limits.address_space_bytes > 0) {
      const rlimit lim{static_cast<rlim_t>(limits.address_space_bytes),
                       static_cast<rlim_t>(limits.address_space_bytes)};
      if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(122);
    }
    if (limits.as_unprivileged_user && geteuid() == 0) {
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(123);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(124);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ToolResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.out = Slurp(out_path);
  r.err = Slurp(err_path);
  return r;
}

}  // namespace tabletools
