#include "engine/platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>

std::optional<int64_t> FileTimes::DirectoryCreationSeconds(const std::filesystem::path& dir) {
  struct statx sx {};
  if (statx(AT_FDCWD, dir.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0) return std::nullopt;
  if (!S_ISDIR(sx.stx_mode)) return std::nullopt;
  return (sx.stx_mask & STATX_BTIME) ? (int64_t)sx.stx_btime.tv_sec : (int64_t)sx.stx_mtime.tv_sec;
}
