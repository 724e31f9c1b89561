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
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat st {};
  size = ::fstat(fd, &st) == 0 ? (std::uintmax_t)st.st_size : 0;
  return true;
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
  // One call per line: O_APPEND places it whole at the end, and a kill cannot split it.
  ssize_t written = ::write(fd, text.data(), text.size());
  if (written != (ssize_t)text.size()) {
    if (!failureLogged) Log::Error("JsonLinesFile: cannot write " + path.string() + ": " + std::strerror(errno));
    failureLogged = true;
    return false;
  }
  size += text.size();
  return true;
}
