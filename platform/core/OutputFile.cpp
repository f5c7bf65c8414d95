// Output files beside their target (host/OutputFile.h).
#include "host/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/SysKit.h"

namespace Quillon {
namespace Path {

namespace {

// Temporaries are named kTempPrefix, the writer's pid, a dot, a decimal counter, then kTempSuffix,
// as TemporaryBeside builds them; TemporaryOwner parses that same shape back.
const char kTempPrefix[] = ".~vd.";
const char kTempSuffix[] = ".tmp";

// The pid in a name of our temporary naming, or 0 when it is not one.
long TemporaryOwner(const std::string& name) {
  // sizeof counts the terminating NUL, hence the minus one; the name must be longer than prefix
  // and suffix together, or there is no room for the pid.
  const size_t prefix = sizeof kTempPrefix - 1, suffix = sizeof kTempSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kTempPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kTempSuffix) != 0)
    return 0;
  char* end = nullptr;
  // strtol stops at the first non-digit, which must be the dot before the counter; a pid of zero
  // or below means the name is not ours.
  const long pid = std::strtol(name.c_str() + prefix, &end, 10);
  if (pid <= 0 || !end || *end != '.') return 0;
  const char* p = end + 1;
  while (*p >= '0' && *p <= '9') ++p;
  // At least one counter digit, then exactly the suffix to the end of the name: for a name of
  // kTempPrefix, "12.7" and kTempSuffix this returns 12; with "12.x" before the suffix it returns
  // 0.
  return (p > end + 1 && std::strcmp(p, kTempSuffix) == 0) ? pid : 0;
}

// Walks dir, going at most depth levels further down, and removes each regular temporary whose
// owning process is gone; returns how many were removed, and an unreadable folder counts as 0.
int CleanBelow(const std::string& dir, int depth) {
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string full = WithTrailingSeparator(dir) + name;
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is neither S_ISDIR nor S_ISREG
    // and is skipped, which keeps the walk inside dir.
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 0) removed += CleanBelow(full, depth - 1);
      continue;
    }
    const long pid = TemporaryOwner(name);
    if (!S_ISREG(st.st_mode) || pid == 0) continue;
    // Still being written by a live process (of ours or another): leave it.
    if (pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno == EPERM) continue;
    if (unlink(full.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

}  // namespace

// True when path is missing or a regular file; lstat makes a symbolic link at path a refusal
// rather than something followed. On false, why holds the reason, and other lstat errors give
// strerror's text.
bool CheckReplaceable(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "no file name";
    return false;
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    why = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode))
    why = "is a directory";
  else if (S_ISFIFO(st.st_mode))
    why = "is a FIFO";
  else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    why = "is a device";
  else if (S_ISSOCK(st.st_mode))
    why = "is a socket";
  else if (S_ISLNK(st.st_mode))
    why = "is a symbolic link";
  else
    why = "is not a regular file";
  return false;
}

// The pid separates processes and the atomic counter separates concurrent calls in one process;
// the name goes in path's own folder so the later rename stays on one file system.
std::string TemporaryBeside(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  std::string dir = Parent(path);
  char name[64];
  std::snprintf(name, sizeof name, "%s%ld.%u%s", kTempPrefix, (long)getpid(), counter++, kTempSuffix);
  return dir.empty() ? std::string(name) : WithTrailingSeparator(dir) + name;
}

// The target is checked again at the moment of replacing, and on every failure the temporary is
// unlinked so none is left behind; rename swaps the whole file in one step.
bool ReplaceWith(const std::string& temporary, const std::string& path, std::string& why) {
  if (!CheckReplaceable(path, why)) {
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteOutputFile(const std::string& path, const std::string& data, std::string& why, unsigned mode) {
  if (!CheckReplaceable(path, why)) return false;
  const std::string tmp = TemporaryBeside(path);
  // O_EXCL and O_NOFOLLOW make open fail on any existing name or link, so the data goes only into
  // a file this call created; mode is still reduced by the process umask.
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, (mode_t)mode);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t off = 0;
  while (off < data.size()) {
    // write may write less than asked; the loop resumes from off, retries on EINTR and stops on
    // zero or an error.
    const ssize_t n = write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    off += (size_t)n;
  }
  // fsync before the rename so the new contents are on disk before they replace the old file.
  const bool written = off == data.size() && fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int writeErrno = errno;
  if (close(fd) != 0 || !written) {
    why = written ? "cannot close the file" : std::strerror(writeErrno ? writeErrno : EIO);
    unlink(tmp.c_str());
    return false;
  }
  return ReplaceWith(tmp, path, why);
}

int CleanStaleTemporaries(const std::string& dir) { return CleanBelow(dir, 6); }

// ASCII allows letters, digits and _-.@ with no leading '.' or '-'; other bytes must form
// well-formed UTF-8. Characters, not bytes, are counted for the 64 limit: "é" is C3 A9, masked to
// 0x03 and 0x29, giving cp 0xE9, one character.
bool IsPlainAccountName(const std::string& name) {
  if (name.empty() || name[0] == '.' || name[0] == '-') return false;
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++chars) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x80) {
      if (!std::isalnum(c) && c != '_' && c != '-' && c != '.' && c != '@') return false;
      ++i;
      continue;
    }
    // Other scripts: well-formed UTF-8, and none of the invisible or controlling
    // characters (C1 controls, zero widths, direction marks, line separators).
    const size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // Length 0 comes from C0, C1 and continuation bytes used as a lead; a sequence running past
    // the end is refused too.
    if (len == 0 || i + len > name.size()) return false;
    unsigned cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < len; ++k) {
      const unsigned char b = static_cast<unsigned char>(name[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are refused.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    // Since ASCII was handled above, cp below 0xA0 here means the C1 range 0x80 to 0x9F.
    if (cp < 0xA0 || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
        (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF)
      return false;
    i += len;
  }
  return chars <= 64;
}

// weakly_canonical resolves "..", "." and links on the part that exists, so "/usr/.." becomes "/"
// and is refused as the root.
bool IsUsableHome(const std::string& dir, std::string& why) {
  if (Text::Trim(dir).empty()) {
    why = "the home folder is empty";
    return false;
  }
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (!ec) p = std::filesystem::weakly_canonical(p, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  if (p == p.root_path()) {
    why = "the home folder may not be the root of the file system";
    return false;
  }
  return true;
}

}  // namespace Path
}  // namespace Quillon
