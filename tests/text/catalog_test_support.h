// Helpers shared by the text catalog tests: fixture paths, file bytes, scratch directories.
#ifndef OSVANE_TESTS_TEXT_CATALOG_TEST_SUPPORT_H
#define OSVANE_TESTS_TEXT_CATALOG_TEST_SUPPORT_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "text/catalog.h"

namespace catalog_test {

// The buffer the catalog gives the ANSI rules: 259 characters and the terminating zero.
constexpr std::size_t ANSI_SERVICE_SIZE = CATALOG_TEXT_CHARACTERS + 1;

inline std::filesystem::path FixturePath(const std::string& name) {
  return std::filesystem::path(OSVANE_FIXTURE_DIR) / "catalog" / name;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory under the system's temporary directory, removed again at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name)
      : path(std::filesystem::temp_directory_path() / name) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::create_directories(path);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path; }

 private:
  std::filesystem::path path;
};

}  // namespace catalog_test

#endif
