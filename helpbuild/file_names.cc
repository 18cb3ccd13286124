// File names and text files as the builder uses them.
#include "file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "failure_report.h"
#include "record_file.h"

namespace helpbuild {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
    if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
    if (x != y) return false;
  }
  return true;
}

// The entry of `directory` whose name equals `part` but for letter case, or
// "" when there is none.
std::string FindIgnoringCase(const std::string& directory,
                             const std::string& part) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringCase(entry->d_name, part)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Empties the file at `path` (created if missing) and writes `contents`;
// false on an error, which may leave the file cut.
bool WriteInPlace(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (out) out.close();
  return static_cast<bool>(out);
}

// Replaces the content of the regular file at `path` by `contents` so that
// a failure leaves it as it was: the new content goes whole into a new file
// beside it, which then takes its place. A link is followed: the file it
// leads to is replaced, the link stays. A file that is missing or no
// regular file, or whose folder takes no new file, is written in place.
// False on an error.
bool ReplaceContents(const std::string& path, const std::string& contents) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return WriteInPlace(path, contents);
  const std::string target = resolved;
  std::free(resolved);
  struct stat st;
  if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return WriteInPlace(target, contents);
  }
  // A rename needs no write access to the file itself: a file its user may
  // not write must fail here, as its rewrite in place would.
  const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (probe < 0) return false;
  ::close(probe);

  const size_t slash = target.rfind('/');
  std::string temp = target.substr(0, slash + 1) + "." +
                     target.substr(slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    // A folder that takes no new file (or no name this long): in place.
    if (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG) {
      return WriteInPlace(target, contents);
    }
    return false;
  }
  // The new file is created for its owner only; it takes the old one's
  // permission bits.
  bool written = ::fchmod(fd, st.st_mode & 07777) == 0 && WriteAll(fd, contents);
  if (::close(fd) != 0) written = false;
  if (written && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace

std::string HostPath(std::string_view name) {
  name = name.substr(0, name.find('\0'));
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  std::string path(name);
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  if (Exists(path)) return path;

  // Resolve part by part. From the first part that matches nothing on, the
  // rest stays as spelled: a new file is created under its own name in the
  // folders already matched.
  std::string resolved;
  size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    const std::string directory = resolved;
    if (!part.empty() && part != "." && part != ".." &&
        !Exists(directory + part)) {
      std::string match = FindIgnoringCase(directory, part);
      if (match.empty()) return resolved + path.substr(start);
      part = match;
    }
    resolved += part;
    if (end < path.size()) resolved += '/';
    start = end + 1;
  }
  return resolved;
}

bool FileExists(std::string_view name) {
  const std::string path = HostPath(name);
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 &&
         !S_ISDIR(st.st_mode);
}

std::optional<FileId> FileIdOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

std::string ReadWholeFile(std::string_view name, int unit,
                          std::vector<std::string> trace) {
  const std::string path = HostPath(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw FailureReport::ForFile(
        kOpenFailure, std::string("cannot open file (") + std::strerror(errno) + ")",
        unit, path, 0, trace);
  }
  // Read in large blocks straight into the string, sized from the file's
  // length (a file that grows meanwhile is read to its end all the same).
  std::string contents;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // A named pipe cannot seek: both seeks fail, and it is read from where it
  // stands, in blocks.
  in.clear();
  constexpr size_t kBlock = 1 << 16;
  size_t length = 0;
  size_t want = size > 0 ? static_cast<size_t>(size) : kBlock;
  for (;;) {
    contents.resize(length + want);
    in.read(contents.data() + length, static_cast<std::streamsize>(want));
    length += static_cast<size_t>(in.gcount());
    if (!in) break;
    want = kBlock;
  }
  contents.resize(length);
  if (in.bad()) {
    throw FailureReport::ForFile(kReadFailure, "error during read", unit, path,
                                 0, trace);
  }
  return contents;
}

TextFile::TextFile(std::string_view name, int unit,
                   std::vector<std::string> trace)
    : path_(HostPath(name)), unit_(unit), trace_(std::move(trace)) {
  contents_ = ReadWholeFile(path_, unit_, trace_);
}

bool TextFile::ReadLine(std::string& line) {
  if (ended_ || position_ >= contents_.size()) {
    ended_ = true;
    return false;
  }
  size_t end = contents_.find('\n', position_);
  size_t next = end + 1;
  if (end == std::string::npos) end = next = contents_.size();
  line = contents_.substr(position_, end - position_);
  if (end < contents_.size() && !line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (line == "\x1a") {
    ended_ = true;
    return false;
  }
  position_ = next;
  ++line_number_;
  return true;
}

std::string TextFile::ReadRequiredLine() {
  std::string line;
  if (!ReadLine(line)) {
    throw FailureReport::ForFile(kEndOfFileDuringRead, "end of file during read",
                                 unit_, path_, line_number_ + 1, trace_);
  }
  return line;
}

void WriteTextLines(const std::string& path,
                    const std::vector<std::string>& lines, int unit,
                    std::vector<std::string> trace) {
  std::string contents;
  for (const std::string& line : lines) contents += line + "\r\n";
  if (!ReplaceContents(path, contents)) {
    throw FailureReport::ForFile(kWriteFailure, "error during write", unit, path,
                                 0, std::move(trace));
  }
}

std::string PadTo(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace helpbuild
