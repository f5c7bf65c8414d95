// Files written where a user points: an output file is written beside its target
// under a short temporary name and renamed over it only when the target is missing
// or a regular file. Directories, FIFOs, devices, sockets and symbolic links are
// refused with a reason.
//
//   std::string why;
//   if (!Quillon::Path::CheckReplaceable(path, why)) print("cannot write " + path + ": " + why);
#pragma once

#include <string>

namespace Quillon {
namespace Path {

// True when `path` is missing or a regular file; else false and why ("is a
// directory", "is a FIFO", ...). A missing parent folder is not checked here.
bool CheckReplaceable(const std::string& path, std::string& why);

// A temporary name beside `path`, in the same folder: ".~vd.<pid>.<n>.tmp". Short
// whatever the length of the target's name, and recognisable as ours, so that one
// left by a killed write can be cleaned (CleanStaleTemporaries).
std::string TemporaryBeside(const std::string& path);

// Renames a finished temporary file over `path` when CheckReplaceable allows it;
// removes the temporary file otherwise. False with why.
bool ReplaceWith(const std::string& temporary, const std::string& path, std::string& why);

// Writes `data` to `path` through a temporary file beside it (flushed), with the
// checks above; the file is created with `mode` (0600: readable by its owner only,
// from the first byte). False with why.
bool WriteOutputFile(const std::string& path, const std::string& data, std::string& why, unsigned mode = 0644);

// Removes temporary files of our naming below `dir` (depth-limited) whose writing
// process is gone. Returns how many were removed.
int CleanStaleTemporaries(const std::string& dir);

// A logon account fit to become a folder name: 1 to 64 characters, letters and
// digits (any script), '_', '-', '.' and '@', not starting with '.' or '-'.
bool IsPlainAccountName(const std::string& name);

// A folder fit to be an installation home: not empty and not the root of the
// file system (after resolving "." and ".." and symbolic links of its parents).
bool IsUsableHome(const std::string& dir, std::string& why);

}  // namespace Path
}  // namespace Quillon
