#include "engine/platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef __EMSCRIPTEN__
// The browser's file system keeps no birth time; the modification time stands in for it.
std::optional<int64_t> FileTimes::DirectoryCreationSeconds(const std::filesystem::path& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return (int64_t)st.st_mtime;
}
#else
std::optional<int64_t> FileTimes::DirectoryCreationSeconds(const std::filesystem::path& dir) {
  struct statx sx {};
  if (statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
  if (!S_ISDIR(sx.stx_mode)) return std::nullopt;
  return (sx.stx_mask & STATX_BTIME) ? (int64_t)sx.stx_btime.tv_sec : (int64_t)sx.stx_mtime.tv_sec;
}
#endif
