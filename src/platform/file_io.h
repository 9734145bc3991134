// Files as the program names them, on this platform.
//
// Program paths use "/" between directories (a typed "\" is read as "/"); a
// leading "/" is the root; there are no drives. Every path is resolved
// component by component without regard to letter case against what exists,
// so "DATA" finds an existing "data" and "geninfo.dat" an existing "GenInfo.dat";
// what the program creates gets the spelling it was given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fileio {

// "\" becomes "/".
std::string ToSlashes(const std::string& program_path);
// The host path: the program path with each existing component matched
// without regard to letter case; components that do not exist keep their spelling.
std::string Resolve(const std::string& program_path);

enum class Kind { kMissing, kFile, kDirectory, kOther };
Kind Probe(const std::string& program_path);
bool Exists(const std::string& program_path);
bool SamePlace(const std::string& a, const std::string& b);  // both resolve to one existing file
// The absolute host path the program path names, with links, "." and ".."
// taken out and no "/" at the end; parts that do not exist keep their
// spelling. Two paths name one place, existing or not, when these are equal.
std::string CanonicalPlace(const std::string& program_path);

// Whole-file reads; false when the file cannot be read (missing, no
// permission) or is not a plain file (a directory, a pipe, a device): the
// open never blocks. Lines are split at LF with one CR before it dropped.
bool ReadBytes(const std::string& program_path, std::string& bytes);
// At most the first max_bytes bytes (for a reader that needs only the head of
// a file the user picked, however large it is).
// A non-empty tick is called after every MiB read (a long read shows that it
// goes on).
bool ReadBytes(const std::string& program_path, std::string& bytes, size_t max_bytes,
               const std::function<void()>& tick = {});
bool ReadBytes(const std::string& program_path, std::string& bytes, const std::function<void()>& tick);
bool ReadLines(const std::string& program_path, std::vector<std::string>& lines);
// The file can be opened for reading and is a plain file (not a directory);
// opens and closes it without reading (never blocks on a pipe).
bool Readable(const std::string& program_path);

// Writes the whole content to a temporary file in the same directory and
// renames it over the target, so a failed write never leaves a truncated
// file. A symbolic link at the target is written through: what it points to
// gets the content, also when that does not exist yet, and the link stays.
// False (and the target untouched) on any failure; `error` gets the system's
// reason ("No space left on device") for the message box.
// A non-empty tick is called after every MiB written.
bool WriteAtomic(const std::string& program_path, const std::string& bytes, std::string* error = nullptr,
                 const std::function<void()>& tick = {});

// The same write for a file made piece by piece (one too large to be held in
// memory whole): Open makes a temporary file beside the target, Append writes,
// Commit makes it durable and renames it over the target. The temporary has no
// name until Commit (an unnamed file, where the file system has them), so a
// write that is killed leaves nothing behind; where the file system refuses
// unnamed files it is a hidden named file. A writer that is destroyed without
// a successful Commit removes its temporary, so the target is never left
// half-written. After a failed Append, Commit answers false with its reason.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open(const std::string& program_path, std::string* error = nullptr);
  bool Append(std::string_view bytes);
  bool Commit(std::string* error = nullptr);

 private:
  void Abandon();
  int fd_ = -1;
  bool failed_ = false;
  int saved_errno_ = 0;
  std::string target_;
  std::string dir_;   // the target's directory
  std::string temp_;  // the temporary's name; empty while it has none
};
// Joins lines with CR LF (each line ended), as the program's files are written.
std::string JoinCrLf(const std::vector<std::string>& lines);

// True when the directory exists afterwards (also when it was there already).
bool MakeDirectory(const std::string& program_path);
// Removes a file or an empty directory.
bool Remove(const std::string& program_path);
// A new file of a unique name in the directory can be created and removed.
bool DirectoryWritable(const std::string& program_path);

namespace detail {
// Whether AtomicFile tries unnamed temporaries first (tests turn it off to
// try the named fall-back).
extern bool UnnamedTemporaries;
}  // namespace detail

}  // namespace fileio
