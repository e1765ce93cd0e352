// Where the device library is loaded from, the same table of cases both with the system's
// restricted library search and as on a system without it (Windows 7 without the
// library-search update, Vista). Run as
//   library_search_tests                      the service as the system offers it
//   library_search_tests --service-missing    as if the system lacked it
// Each way runs in a process of its own, since the search set at start holds for the process.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "platform/dynamic_library.h"
#include "platform/module_path.h"

namespace fs = std::filesystem;

namespace {

bool serviceMissing = false;

#if defined(_WIN32)
std::string LibraryFile(const std::string& stem) {
  return stem + ".dll";
}
// A library of the system directory that does not lie beside the test.
constexpr const char* SYSTEM_LIBRARY = "version.dll";
#else
std::string LibraryFile(const std::string& stem) {
  return "lib" + stem + ".so";
}
constexpr const char* SYSTEM_LIBRARY = "libz.so.1";
#endif

fs::path ExecutableDirectory() {
  char path[4096];
  EXPECT_TRUE(GetExecutablePath(path, sizeof path));
  return fs::path(path).parent_path();
}

// The stand-in library and a variant without open_file tell apart which copy was loaded.
enum class Copy { None, Full, WithoutOpenFile };

fs::path Original(Copy copy) {
  return ExecutableDirectory() /
         LibraryFile(copy == Copy::Full ? "NorvekUSB" : "NorvekUSBNoOpenFile");
}

enum class Expect { NotLoaded, Full, SystemLibrary };

struct Case {
  const char* what;
  std::string name;         // what the program asks for
  Copy besideProgram;       // a copy put beside the executable under that name
  Copy inCurrentDirectory;  // a copy planted in the current directory under that name
  Expect expect;
};

class LibrarySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(Original(Copy::Full)) || !fs::exists(Original(Copy::WithoutOpenFile))) {
      GTEST_SKIP() << "stand-in device libraries not built";
    }
    // Each way has its own names and directory, so that both processes may run at once.
    way = serviceMissing ? "Missing" : "Present";
    work = fs::temp_directory_path() / ("osvane-library-search-" + way);
    fs::remove_all(work);
    fs::create_directories(work);
    previous = fs::current_path();
    fs::current_path(work);
  }
  void TearDown() override {
    if (work.empty()) {
      return;
    }
    fs::current_path(previous);
    for (const fs::path& path : besideCopies) {
      fs::remove(path);
    }
    fs::remove_all(work);
  }

  void Place(Copy copy, const fs::path& directory, const std::string& name) {
    if (copy == Copy::None) {
      return;
    }
    // Removed first: this platform's copy_file does not always overwrite.
    fs::remove(directory / name);
    if (directory != work) {
      besideCopies.push_back(directory / name);
    }
    fs::copy_file(Original(copy), directory / name);
  }

  std::string Named(const char* stem) const { return LibraryFile(stem + way); }

  std::string way;
  fs::path work;
  fs::path previous;
  std::vector<fs::path> besideCopies;
};

TEST_F(LibrarySearchTest, OnlyTheExecutablesAndTheSystemDirectoriesAreSearched) {
  const Case cases[] = {
      {"the stand-in beside the program (control)", LibraryFile("NorvekUSB"), Copy::None,
       Copy::None, Expect::Full},
      {"a copy only in the current directory", Named("NorvekPlanted"), Copy::None, Copy::Full,
       Expect::NotLoaded},
      {"beside the program and another in the current directory", Named("NorvekShadowed"),
       Copy::Full, Copy::WithoutOpenFile, Expect::Full},
      {"a system library, with a copy of that name in the current directory", SYSTEM_LIBRARY,
       Copy::None, Copy::Full, Expect::SystemLibrary},
      {"a name found nowhere", Named("NorvekNowhere"), Copy::None, Copy::None, Expect::NotLoaded},
      {"a path to the copy beside the program",
       (ExecutableDirectory() / LibraryFile("NorvekUSB")).string(), Copy::None, Copy::None,
       Expect::NotLoaded},
      {"a relative path to the copy in the current directory", "./" + Named("NorvekRelative"),
       Copy::None, Copy::None, Expect::NotLoaded},
  };
  // The relative path's target lies where it points.
  Place(Copy::Full, work, Named("NorvekRelative"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.name + "), restricted search service " +
                 (serviceMissing ? "missing" : "as the system has it"));
    Place(c.besideProgram, ExecutableDirectory(), c.name);
    Place(c.inCurrentDirectory, work, c.name);
    void* library = LoadLibraryFromSafeDirectories(c.name.c_str());
    if (c.expect == Expect::NotLoaded) {
      EXPECT_EQ(library, nullptr);
      if (library != nullptr) {
        UnloadLibrary(library);
      }
      continue;
    }
    ASSERT_NE(library, nullptr);
    const bool hasOpenDev = FindLibraryEntry(library, "open_dev") != nullptr;
    const bool hasOpenFile = FindLibraryEntry(library, "open_file") != nullptr;
    UnloadLibrary(library);
    switch (c.expect) {
      case Expect::Full:
        EXPECT_TRUE(hasOpenDev && hasOpenFile) << "not the copy beside the program";
        break;
      default:
        EXPECT_FALSE(hasOpenDev) << "the planted copy was loaded instead of the system's";
        break;
    }
  }
}

TEST_F(LibrarySearchTest, DeviceLinkFindsOnlyTheLibraryBesideTheProgram) {
  EXPECT_TRUE(DeviceLink().ProbeDevice().libraryLoaded);
  const std::string planted = Named("NorvekPlantedLink");
  Place(Copy::Full, work, planted);
  EXPECT_FALSE(DeviceLink(planted).ProbeDevice().libraryLoaded);
  EXPECT_FALSE(DeviceLink(planted).OpenPipe().libraryLoaded);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    serviceMissing = serviceMissing || std::strcmp(argv[i], "--service-missing") == 0;
  }
  // As the programs do, first thing: the way chosen holds for the whole process.
  HardenLibrarySearch(serviceMissing ? LibrarySearchService::Missing
                                     : LibrarySearchService::Detect);
#if defined(_WIN32)
  // Harder than the programs have it: the current directory back in the legacy search order,
  // so that a load which leaves the search to that order is caught.
  SetDllDirectoryA(nullptr);
#endif
  return RUN_ALL_TESTS();
}
