// What both programs' manifests ask of the system beyond the window's own settings.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/module_path.h"

namespace {

std::string ManifestOf(const char* program) {
  char path[MAX_PATH];
  EXPECT_TRUE(GetExecutablePath(path, sizeof path));
  std::string beside(path);
  beside = beside.substr(0, beside.find_last_of("\\/") + 1) + program;
  HMODULE module = LoadLibraryExA(beside.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  EXPECT_NE(module, nullptr) << "cannot load " << beside;
  if (module == nullptr) {
    return {};
  }
  std::string manifest;
  if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
    const void* bytes = LockResource(LoadResource(module, found));
    manifest.assign(static_cast<const char*>(bytes), SizeofResource(module, found));
  }
  FreeLibrary(module);
  return manifest;
}

TEST(Manifests, BothProgramsTakeLongPathsAndTheInvokersRights) {
  for (const char* program : {"Osvane.exe", "osvane-cli.exe"}) {
    SCOPED_TRACE(program);
    const std::string manifest = ManifestOf(program);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                            "WindowsSettings\">true</longPathAware>"),
              std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  }
}

}  // namespace
