#pragma once
// Replaces a file so that a crash or power loss at any moment leaves either the old contents
// or the new ones: write a temporary file beside it, flush it to the disk, then rename it over.
#include <filesystem>
#include <string>

class AtomicFile {
 public:
  // The whole replacement; false (with the reason in `error`) when any step failed, in which
  // case the old file is untouched and the temporary one removed.
  static bool Write(const std::filesystem::path& file, const std::string& contents, std::string* error = nullptr);
  // Write that first keeps the file being replaced as BackupOf(file), so that the previous good
  // contents survive a new file that turns out unreadable. A failed backup is not an error.
  static bool WriteKeepingBackup(const std::filesystem::path& file, const std::string& contents,
                                 std::string* error = nullptr);
  // "<file>.bak": the contents before the last WriteKeepingBackup.
  static std::filesystem::path BackupOf(const std::filesystem::path& file);

  // The two halves of Write, separate so that a crash between them can be reproduced.
  // WriteTemporary returns the temporary file's path, empty on failure.
  static std::filesystem::path WriteTemporary(const std::filesystem::path& file, const std::string& contents,
                                              std::string* error = nullptr);
  static bool Commit(const std::filesystem::path& temporary, const std::filesystem::path& file,
                     std::string* error = nullptr);

  // Temporary files of `file` left by an interrupted write; they never hold the only copy.
  static void RemoveLeftovers(const std::filesystem::path& file);
};
