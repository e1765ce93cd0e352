#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/catalog.h"

namespace {

struct PathCase {
  const char* name;
  std::string executablePath;
  bool fits;
  std::string catalogPath;  // "" when it does not fit
};

// A directory part (with its closing '\') of exactly `length` characters.
std::string DirectoryOfLength(std::size_t length) {
  return "C:\\" + std::string(length - 4, 'd') + "\\";
}

const PathCase PATH_CASES[] = {
    {"drive and backslashes", "C:\\Program Files\\Osvane\\osvane.exe", true,
     "C:\\Program Files\\Osvane\\lang.ini"},
    {"drive and forward slashes", "C:/tools/osvane/osvane.exe", true, "C:/tools/osvane/lang.ini"},
    {"mixed, backslash last", "d:/mixed/slashes\\osvane.exe", true, "d:/mixed/slashes\\lang.ini"},
    {"mixed, slash last", "D:\\tools\\sub/osvane.exe", true, "D:\\tools\\sub/lang.ini"},
    {"root of a drive", "C:\\osvane.exe", true, "C:\\lang.ini"},
    {"path ending in a separator", "C:\\dir\\", true, "C:\\dir\\lang.ini"},
    {"network path has no drive", "\\\\server\\share\\osvane\\osvane.exe", true,
     "\\\\server\\share\\osvane\\lang.ini"},
    {"Linux path", "/usr/local/lib/osvane/osvane", true, "/usr/local/lib/osvane/lang.ini"},
    {"Linux root", "/osvane", true, "/lang.ini"},
    {"dots stay as they are", "/opt/osvane/../bin/./osvane", true, "/opt/osvane/../bin/./lang.ini"},
    {"no directory", "osvane.exe", false, ""},
    {"drive but no directory", "C:osvane.exe", false, ""},
    {"empty path", "", false, ""},
    {"exactly 259 characters", DirectoryOfLength(251) + "osvane.exe", true,
     DirectoryOfLength(251) + "lang.ini"},
    {"one character over", DirectoryOfLength(252) + "osvane.exe", false, ""},
    {"a long file name does not count", DirectoryOfLength(100) + std::string(400, 'f'), true,
     DirectoryOfLength(100) + "lang.ini"},
    {"very long directory", DirectoryOfLength(4000) + "osvane.exe", false, ""},
};

TEST(BuildCatalogPath, FormsDriveDirectoryAndName) {
  for (const PathCase& c : PATH_CASES) {
    SCOPED_TRACE(c.name);
    // Room beyond the 260 bytes it may use, to see that it writes nothing there.
    char out[CATALOG_PATH_SIZE + 32];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(c.fits, BuildCatalogPath(c.executablePath.c_str(), out, CATALOG_PATH_SIZE));
    EXPECT_EQ(c.catalogPath, std::string(out));
    for (std::size_t i = CATALOG_PATH_SIZE; i < sizeof out; ++i) {
      ASSERT_EQ('#', out[i]) << "wrote past the buffer at " << i;
    }
  }
}

TEST(BuildCatalogPath, HonoursASmallerBuffer) {
  char out[16];
  EXPECT_TRUE(BuildCatalogPath("C:\\abc\\x.exe", out, sizeof out));  // 15 characters
  EXPECT_STREQ("C:\\abc\\lang.ini", out);
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(BuildCatalogPath("C:\\abcd\\x.exe", out, sizeof out));  // 16 characters
  EXPECT_STREQ("", out);
  EXPECT_FALSE(BuildCatalogPath("/a/x", out, 0));
  EXPECT_EQ('\0', out[0]);  // untouched since the previous call
  EXPECT_FALSE(BuildCatalogPath(nullptr, out, sizeof out));
  EXPECT_STREQ("", out);
}

}  // namespace
