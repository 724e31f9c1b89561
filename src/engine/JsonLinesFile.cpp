#include "engine/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

JsonLinesFile::JsonLinesFile(std::filesystem::path path_, std::uintmax_t sizeLimit_)
    : path(std::move(path_)), sizeLimit(sizeLimit_) {}

JsonLinesFile::~JsonLinesFile() { Close(); }

bool JsonLinesFile::Open() {
  if (fd >= 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  DropTornTail();
  return true;
}

void JsonLinesFile::DropTornTail() {
  struct stat st {};
  size = ::fstat(fd, &st) == 0 ? (std::uintmax_t)st.st_size : 0;
  if (size == 0) return;
  // Read backwards in blocks until the last line feed.
  char block[4096];
  std::uintmax_t end = size;
  while (end > 0) {
    std::uintmax_t begin = end > sizeof block ? end - sizeof block : 0;
    ssize_t n = ::pread(fd, block, (size_t)(end - begin), (off_t)begin);
    if (n <= 0) return;
    for (ssize_t i = n - 1; i >= 0; --i) {
      if (block[i] != '\n') continue;
      std::uintmax_t keep = begin + (std::uintmax_t)i + 1;
      if (keep == size) return;
      if (::ftruncate(fd, (off_t)keep) == 0) {
        Log::Warning("JsonLinesFile: dropped a torn last line of " + std::to_string(size - keep) + " bytes from " +
                     path.string());
        size = keep;
      }
      return;
    }
    end = begin;
  }
  if (::ftruncate(fd, 0) == 0) size = 0;
}

void JsonLinesFile::Close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool JsonLinesFile::Append(const Json& line) {
  // Invalid UTF-8 in a text is replaced rather than thrown: a log line must never be lost to it.
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  if (!Open()) {
    if (!failureLogged) Log::Error("JsonLinesFile: cannot open " + path.string() + ": " + std::strerror(errno));
    failureLogged = true;
    return false;
  }
  if (size > 0 && size + text.size() > sizeLimit) {
    Close();
    std::error_code ec;
    std::filesystem::rename(path, path.string() + ".1", ec);
    if (!Open()) return false;
  }
  // A kill can only cut a write between pages: a line that fits in one page starts a fresh page
  // rather than straddle two.
  std::uintmax_t inPage = size % kPage;
  if (text.size() <= kPage && inPage != 0 && inPage + text.size() > kPage)
    text.insert(0, (size_t)(kPage - inPage), ' ');
  ssize_t written = ::write(fd, text.data(), text.size());
  if (written != (ssize_t)text.size()) {
    if (!failureLogged) Log::Error("JsonLinesFile: cannot write " + path.string() + ": " + std::strerror(errno));
    failureLogged = true;
    return false;
  }
  size += text.size();
  return true;
}
