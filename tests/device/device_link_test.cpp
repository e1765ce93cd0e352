// The device library loaded for real from beside the test executable, where the build puts
// the stand-in library and its deliberately incomplete variants.
#include "device/device_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/presence_check.h"
#include "platform/module_path.h"
#include "support/trace_capture.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
std::string LibraryFile(const std::string& stem) {
  return stem + ".dll";
}
void ClearSimulator() {
  _putenv("OSVANE_DEVSIM=");
}
#else
std::string LibraryFile(const std::string& stem) {
  return "lib" + stem + ".so";
}
void ClearSimulator() {
  unsetenv("OSVANE_DEVSIM");
}
#endif

fs::path ExecutableDirectory() {
  char path[4096];
  EXPECT_TRUE(GetExecutablePath(path, sizeof path));
  return fs::path(path).parent_path();
}

class DeviceLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSimulator();  // the stand-in library then finds no device
    if (!fs::exists(ExecutableDirectory() / LibraryFile("NorvekUSB"))) {
      GTEST_SKIP() << "stand-in device library not built";
    }
  }
};

TEST_F(DeviceLinkTest, LoadsTheLibraryBesideTheExecutable) {
  DeviceLink link;
  const DeviceCallResult probe = link.ProbeDevice();
  EXPECT_TRUE(probe.libraryLoaded);
  EXPECT_EQ(probe.handle, INVALID_PLATFORM_HANDLE);  // no simulator: no device
  const DeviceCallResult pipe = link.OpenPipe();
  EXPECT_TRUE(pipe.libraryLoaded);
  EXPECT_EQ(pipe.handle, INVALID_PLATFORM_HANDLE);
  EXPECT_EQ(CheckPresence(link), Presence::Absent);
}

TEST_F(DeviceLinkTest, LibraryWithoutAnEntryPointCountsAsNotLoaded) {
  DeviceLink noOpenFile(LibraryFile("NorvekUSBNoOpenFile"));
  EXPECT_TRUE(noOpenFile.ProbeDevice().libraryLoaded);
  EXPECT_FALSE(noOpenFile.OpenPipe().libraryLoaded);

  DeviceLink noOpenDev(LibraryFile("NorvekUSBNoOpenDev"));
  EXPECT_FALSE(noOpenDev.ProbeDevice().libraryLoaded);
  EXPECT_EQ(CheckPresence(noOpenDev), Presence::LibraryMissing);
  EXPECT_TRUE(noOpenDev.OpenPipe().libraryLoaded);
}

TEST_F(DeviceLinkTest, MissingLibraryAndPathNamesAreNotLoaded) {
  EXPECT_FALSE(DeviceLink(LibraryFile("NoSuchNorvekLibrary")).ProbeDevice().libraryLoaded);
  const std::string beside = (ExecutableDirectory() / LibraryFile("NorvekUSB")).string();
  EXPECT_FALSE(DeviceLink(beside).ProbeDevice().libraryLoaded);
  EXPECT_FALSE(DeviceLink("./" + LibraryFile("NorvekUSB")).ProbeDevice().libraryLoaded);
}

// Each failed load is one trace line with the system's error code, and only when asked for.
TEST_F(DeviceLinkTest, AFailedLoadIsTracedOnceWithTheSystemsErrorCode) {
  {
    CapturedTrace off(nullptr);
    EXPECT_FALSE(DeviceLink(LibraryFile("NoSuchNorvekLibrary")).ProbeDevice().libraryLoaded);
    EXPECT_TRUE(off.lines.empty());
  }
  CapturedTrace trace;
  EXPECT_FALSE(DeviceLink(LibraryFile("NoSuchNorvekLibrary")).ProbeDevice().libraryLoaded);
  ASSERT_EQ(trace.lines.size(), 1u);
  const std::string missing = "osvane trace: the device library " +
                              LibraryFile("NoSuchNorvekLibrary") +
                              " could not be loaded (system error ";
  EXPECT_EQ(trace.lines[0].rfind(missing, 0), 0u) << trace.lines[0];
  // The code is the system's: a file that is not there (126 on Windows, ENOENT here).
  EXPECT_NE(trace.lines[0].find(missing + (LibraryFile("x") == "x.dll" ? "126" : "2")),
            std::string::npos)
      << trace.lines[0];

  trace.lines.clear();
  EXPECT_FALSE(DeviceLink(LibraryFile("NorvekUSBNoOpenFile")).OpenPipe().libraryLoaded);
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_NE(trace.lines[0].find(LibraryFile("NorvekUSBNoOpenFile") +
                                " lacks the entry point open_file (system error "),
            std::string::npos)
      << trace.lines[0];

  trace.lines.clear();
  EXPECT_TRUE(DeviceLink().ProbeDevice().libraryLoaded);
  EXPECT_TRUE(trace.lines.empty());
}

TEST_F(DeviceLinkTest, LibraryPlantedInTheCurrentDirectoryIsNotLoaded) {
  const fs::path original = ExecutableDirectory() / LibraryFile("NorvekUSB");
  const std::string plantedName = LibraryFile("NorvekPlanted");
  const fs::path work = fs::temp_directory_path() / "osvane-planted-library";
  fs::create_directories(work);
  fs::copy_file(original, work / plantedName, fs::copy_options::overwrite_existing);
  const fs::path previous = fs::current_path();
  fs::current_path(work);

  EXPECT_FALSE(DeviceLink(plantedName).ProbeDevice().libraryLoaded);
  EXPECT_FALSE(DeviceLink(plantedName).OpenPipe().libraryLoaded);

  // The same file beside the executable does load: the copy itself is sound.
  const fs::path besideCopy = ExecutableDirectory() / plantedName;
  fs::copy_file(original, besideCopy, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(DeviceLink(plantedName).ProbeDevice().libraryLoaded);
  fs::remove(besideCopy);

  fs::current_path(previous);
  fs::remove_all(work);
}

}  // namespace
