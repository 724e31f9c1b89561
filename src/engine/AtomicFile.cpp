#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/platform/PersistentStorage.h"

namespace fs = std::filesystem;

namespace {
const char* kTempMarker = ".tmp-";

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= (size_t)n;
  }
  return true;
}
}  // namespace

fs::path AtomicFile::WriteTemporary(const fs::path& file, const std::string& contents, std::string* error) {
  // Same folder as the target, so that the rename never crosses file systems.
  fs::path temp = file;
  temp += kTempMarker + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, "cannot create " + temp.string());
    return {};
  }
  bool ok = WriteAll(fd, contents);
  if (!ok) SetError(error, "cannot write " + temp.string());
  if (ok && ::fsync(fd) != 0) {
    SetError(error, "cannot flush " + temp.string());
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    SetError(error, "cannot close " + temp.string());
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return {};
  }
  return temp;
}

bool AtomicFile::Commit(const fs::path& temporary, const fs::path& file, std::string* error) {
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    SetError(error, "cannot replace " + file.string());
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is durable only once the folder's entry is on the disk.
  fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  // Where the folder is a mirror (the browser's storage), the new contents are written through.
  PersistentStorage::Flush();
  return true;
}

bool AtomicFile::Write(const fs::path& file, const std::string& contents, std::string* error) {
  fs::path temp = WriteTemporary(file, contents, error);
  return !temp.empty() && Commit(temp, file, error);
}

fs::path AtomicFile::BackupOf(const fs::path& file) {
  fs::path backup = file;
  backup += ".bak";
  return backup;
}

bool AtomicFile::WriteKeepingBackup(const fs::path& file, const std::string& contents, std::string* error) {
  fs::path temp = WriteTemporary(file, contents, error);
  if (temp.empty()) return false;
  // A hard link renamed over the old backup: at every moment the backup is either the previous
  // one or the file about to be replaced, and the file itself is never missing.
  fs::path backup = BackupOf(file), link = backup;
  link += kTempMarker + std::to_string(::getpid());
  ::unlink(link.c_str());
  if (::link(file.c_str(), link.c_str()) == 0) {
    if (::rename(link.c_str(), backup.c_str()) != 0) ::unlink(link.c_str());
  } else if (errno != ENOENT) {
    // A file system without hard links: a copy, written atomically as well.
    std::error_code ec;
    fs::copy_file(file, link, fs::copy_options::overwrite_existing, ec);
    if (ec || ::rename(link.c_str(), backup.c_str()) != 0) ::unlink(link.c_str());
  }
  return Commit(temp, file, error);
}

void AtomicFile::RemoveLeftovers(const fs::path& file) {
  std::error_code ec;
  fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::string prefix = file.filename().string() + kTempMarker;
  for (auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) fs::remove(entry.path(), ec);
  }
}
