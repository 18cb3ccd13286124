// Times two executables in turn, each run started directly (fork and exec,
// no shell) in one directory, and prints the median wall and CPU (user +
// system) time of each and their ratio.
//   time_runs RUNS DIR OLD_EXE NEW_EXE [OLD_NAME]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Times {
  std::vector<double> wall_ms, cpu_ms;
};

double Millis(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One run of `exe` in `dir` with its standard error discarded; false when it
// cannot be started or does not end with status 0.
bool RunOnce(const char* exe, const char* dir, Times* times) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(dir) != 0 || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(exe, exe, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  const auto end = std::chrono::steady_clock::now();
  times->wall_ms.push_back(
      std::chrono::duration<double, std::milli>(end - start).count());
  times->cpu_ms.push_back(Millis(usage.ru_utime) + Millis(usage.ru_stime));
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: time_runs RUNS DIR OLD_EXE NEW_EXE [OLD_NAME]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* old_name = argc > 5 ? argv[5] : "old";
  Times old_times, new_times;
  for (int i = 0; i < runs; ++i) {
    if (!RunOnce(argv[3], argv[2], &old_times) ||
        !RunOnce(argv[4], argv[2], &new_times)) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
  }
  const double ow = Median(old_times.wall_ms), oc = Median(old_times.cpu_ms);
  const double nw = Median(new_times.wall_ms), nc = Median(new_times.cpu_ms);
  std::printf("%s: median wall %.1f ms, cpu %.1f ms\n", old_name, ow, oc);
  std::printf("this build: median wall %.1f ms, cpu %.1f ms\n", nw, nc);
  std::printf("ratio this / %s: wall %.2f, cpu %.2f\n", old_name, nw / ow,
              nc / oc);
  return 0;
}
