/*
 * Numbers the picture files by probing the disk from 1 upwards until a number is free, keeping no
 * counter between calls.
 */
#include "stages/plot/picture_name.h"

#include "platform/file_io.h"

namespace {

// A file, not a directory, is there.
bool FileThere(const std::string& path) {
  const fileio::Kind kind = fileio::Probe(path);
  return kind == fileio::Kind::kFile || kind == fileio::Kind::kOther;
}

std::string InDirectory(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

}  // namespace

std::string PictureName(int i) {
  std::string digits = std::to_string(i);
  // 7 becomes "007", while 1000 keeps its four digits.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "plot" + digits + ".bmp";
}

std::string NextPicturePath(const std::string& user_dir) {
  for (int i = 1;; ++i) {
    const std::string name = PictureName(i);
    const std::string path = InDirectory(user_dir, name);
    // With an empty user_dir both probes look at the same path, and the stricter second one
    // decides.
    if (!FileThere(name) && fileio::Probe(path) == fileio::Kind::kMissing) return path;
  }
}
