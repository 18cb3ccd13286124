// Support for the builder's fuzz harnesses: a scratch directory of the
// process, entered for the length of one input, and the check that ends a
// run when a property does not hold.
#ifndef HELPBUILD_FUZZ_FUZZ_SUPPORT_H_
#define HELPBUILD_FUZZ_FUZZ_SUPPORT_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace helpbuild_fuzz {

// Reports the property that failed and aborts, so that libFuzzer keeps the
// input as a crash.
#define FUZZ_CHECK(condition)                                          \
  do {                                                                 \
    if (!(condition)) {                                                \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__,   \
                   __LINE__, #condition);                              \
      std::abort();                                                    \
    }                                                                  \
  } while (0)

// A scratch directory made once per process and removed at its end.
inline const std::filesystem::path& ScratchDir() {
  struct Scratch {
    std::filesystem::path path;
    Scratch() {
      char templ[] = "/tmp/helpbuild_fuzz_XXXXXX";
      if (::mkdtemp(templ) == nullptr) std::abort();
      path = templ;
    }
    ~Scratch() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Scratch scratch;
  return scratch.path;
}

// Enters the scratch directory for the life of the object, emptied first,
// and returns to the previous directory afterwards (libFuzzer writes its
// crash files to the directory it was started in).
class InScratchDir {
 public:
  InScratchDir() : old_(std::filesystem::current_path()) {
    for (const auto& entry : std::filesystem::directory_iterator(ScratchDir())) {
      std::filesystem::remove_all(entry.path());
    }
    std::filesystem::current_path(ScratchDir());
  }
  ~InScratchDir() { std::filesystem::current_path(old_); }
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  std::filesystem::path old_;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace helpbuild_fuzz

#endif  // HELPBUILD_FUZZ_FUZZ_SUPPORT_H_
