// The catalog as the program uses it: lang.ini beside the running executable, read afresh.
#include "text/catalog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#endif

#include "catalog_test_support.h"
#include "platform/module_path.h"
#include "text/profile_lookup.h"
#include "text/profile_reader.h"

namespace {

using catalog_test::ScratchDirectory;
using catalog_test::WriteBytes;

const char* const DEVICE_ABSENT_TEXT = "No GPS receiver found. Plug it in with its USB cable.";
const char* const DEVICE_PRESENT_TEXT = "GPS receiver connected.";

// Bytes right behind the catalog, to see that no lookup writes past its buffer.
struct GuardedCatalog {
  TextCatalog catalog;
  char guard[64];
  GuardedCatalog() { std::memset(guard, '#', sizeof guard); }
  bool GuardIntact() const {
    for (char c : guard) {
      if (c != '#') {
        return false;
      }
    }
    return true;
  }
};

// An executable path inside `directory`; the file itself need not exist.
std::string ExecutableIn(const std::filesystem::path& directory) {
  return (directory / "osvane.exe").string();
}

TEST(ExecutablePath, IsTheTestProgramsOwnFullPath) {
  char path[CATALOG_PATH_SIZE];
  ASSERT_TRUE(GetExecutablePath(path, sizeof path));
  const std::filesystem::path executable(path);
  EXPECT_TRUE(executable.is_absolute()) << path;
  EXPECT_EQ("text_tests", executable.stem().string());
  EXPECT_TRUE(std::filesystem::exists(executable)) << path;
}

TEST(ExecutablePath, TooSmallABufferGivesNothing) {
  char path[8];
  std::memset(path, '#', sizeof path);
  EXPECT_FALSE(GetExecutablePath(path, sizeof path));
  EXPECT_STREQ("", path);
}

TEST(CatalogLookup, FindsTheCatalogBesideTheExecutable) {
  TextCatalog catalog;
  EXPECT_STREQ(DEVICE_ABSENT_TEXT, catalog.GetLangText("message", "1025").text);
  EXPECT_STREQ("Osvane Firmware Update", catalog.GetLangText("title", "100").text);
  EXPECT_STREQ("", catalog.GetLangText("message", "9999").text);
  EXPECT_STREQ("", catalog.GetLangText("nosuchsection", "1025").text);
}

TEST(CatalogLookup, DoesNotLookInTheCurrentDirectory) {
  ScratchDirectory scratch("osvane_catalog_cwd");
  WriteBytes(scratch.Path() / CATALOG_FILE_NAME,
             "[message]\r\n1025=from the current directory\r\n1099=only here\r\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(scratch.Path());
  TextCatalog catalog;
  const std::string absent = catalog.GetLangText("message", "1025").text;
  const std::string onlyHere = catalog.GetLangText("message", "1099").text;
  std::filesystem::current_path(before);
  EXPECT_EQ(DEVICE_ABSENT_TEXT, absent);
  EXPECT_EQ("", onlyHere);
}

TEST(CatalogLookup, EachLookupReusesTheOneBuffer) {
  TextCatalog catalog;
  const char* first = catalog.GetLangText("message", "1025").text;
  const char* second = catalog.GetLangText("message", "1024").text;
  EXPECT_EQ(first, second);
  EXPECT_STREQ(DEVICE_PRESENT_TEXT, first);
  const char* missing = catalog.GetLangText("message", "9999").text;
  EXPECT_EQ(first, missing);
  EXPECT_STREQ("", first);
}

TEST(CatalogLookup, ReadsTheFileAfreshEveryTime) {
  ScratchDirectory scratch("osvane_catalog_afresh");
  const std::filesystem::path file = scratch.Path() / CATALOG_FILE_NAME;
  const std::string executable = ExecutableIn(scratch.Path());
  TextCatalog catalog;
  EXPECT_STREQ("", catalog.LookUpBeside(executable.c_str(), "message", "1025").text);
  WriteBytes(file, "[message]\n1025=first text\n");
  EXPECT_STREQ("first text", catalog.LookUpBeside(executable.c_str(), "message", "1025").text);
  WriteBytes(file, "[message]\n1025=a second, longer text\n");
  EXPECT_STREQ("a second, longer text",
               catalog.LookUpBeside(executable.c_str(), "message", "1025").text);
  std::filesystem::remove(file);
  EXPECT_STREQ("", catalog.LookUpBeside(executable.c_str(), "message", "1025").text);
}

// A lookup says which encoding its text is in, and its one buffer holds the longest text of
// either: 259 characters of four bytes each fill it to the last byte.
TEST(CatalogLookup, TellsTheEncodingOfEachCatalog) {
  ScratchDirectory scratch("osvane_catalog_encoding");
  const std::filesystem::path file = scratch.Path() / CATALOG_FILE_NAME;
  const std::string executable = ExecutableIn(scratch.Path());
  std::string smiles;
  std::u16string wideSmiles;
  for (int i = 0; i < 300; ++i) {
    smiles += u8"\U0001F600";
    wideSmiles += u"\U0001F600";
  }
  // A Unicode text comes in both forms, the UTF-16 one for the window's wide calls.
  struct EncodingCase {
    const char* section;
    std::string bytes;
    TextEncoding encoding;
    std::string expected;
    std::u16string expectedWide;
  };
  const EncodingCase cases[] = {
      {"message", "[message]\n1025=plain\n", TextEncoding::Ansi, "plain", u""},
      {"message", "\xef\xbb\xbf[message]\n1025=\xed\x95\x9c\n", TextEncoding::Utf8, "\xed\x95\x9c",
       u"\uD55C"},
      {"m",
       std::string("\xff\xfe[\0m\0]\0\n\0"
                   "1\0"
                   "0\0"
                   "2\0"
                   "5\0=\0\x5c\xd5",
                   22),
       TextEncoding::Utf8, "\xed\x95\x9c", u"\uD55C"},
      // The longest text: 259 characters of four UTF-8 bytes and two UTF-16 units each.
      {"message", "\xef\xbb\xbf[message]\n1025=" + smiles + "\n", TextEncoding::Utf8,
       smiles.substr(0, 259 * 4), wideSmiles.substr(0, 259 * 2)},
  };
  for (const EncodingCase& c : cases) {
    WriteBytes(file, c.bytes);
    GuardedCatalog guarded;
    const CatalogText text = guarded.catalog.LookUpBeside(executable.c_str(), c.section, "1025");
    EXPECT_EQ(c.encoding, text.encoding);
    EXPECT_EQ(c.expected, text.text);
    EXPECT_EQ(c.expectedWide, std::u16string(text.wide));
    EXPECT_TRUE(guarded.GuardIntact());
  }
}

TEST(CatalogLookup, PathWithoutDirectoryFindsNothing) {
  GuardedCatalog guarded;
  EXPECT_STREQ("", guarded.catalog.LookUpBeside("osvane.exe", "message", "1025").text);
  EXPECT_STREQ("", guarded.catalog.LookUpBeside("", "message", "1025").text);
  EXPECT_TRUE(guarded.GuardIntact());
}

TEST(CatalogLookup, TooLongADirectoryFindsNothing) {
  GuardedCatalog guarded;
  const std::string deep = "C:\\" + std::string(300, 'd') + "\\osvane.exe";
  EXPECT_STREQ("", guarded.catalog.LookUpBeside(deep.c_str(), "message", "1025").text);
  EXPECT_TRUE(guarded.GuardIntact());
}

#ifndef _WIN32
// A real directory whose own path, with its closing '/', is `length` characters long: the
// catalog path inside it is then length + 8 characters.
std::filesystem::path MakeDirectoryOfLength(const std::filesystem::path& base, std::size_t length) {
  std::string path = base.string();
  while (length - path.size() > 201) {
    path += "/" + std::string(199, 'd');  // names stay under the 255-byte limit
  }
  path += "/" + std::string(length - path.size() - 2, 'd') + "/";
  EXPECT_EQ(length, path.size());
  std::filesystem::create_directories(path);
  return path;
}

TEST(CatalogLookup, RealCatalogAtTheLengthLimit) {
  ScratchDirectory scratch("osvane_catalog_limit");
  struct LimitCase {
    std::size_t directoryLength;
    const char* expected;
  };
  const LimitCase cases[] = {
      {251, "found at 259 characters"},  // catalog path of exactly 259 characters
      {252, ""},                         // 260: one over, though the file is there
      {400, ""},                         // far deeper than the buffer
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.directoryLength);
    const std::filesystem::path directory =
        MakeDirectoryOfLength(scratch.Path(), c.directoryLength);
    WriteBytes(directory / CATALOG_FILE_NAME, "[message]\n1025=found at 259 characters\n");
    GuardedCatalog guarded;
    EXPECT_STREQ(
        c.expected,
        guarded.catalog.LookUpBeside(ExecutableIn(directory).c_str(), "message", "1025").text);
    EXPECT_TRUE(guarded.GuardIntact());
  }
}
#endif

// A catalog that is no regular file counts as missing: every lookup gives the empty text at
// once, and never waits on a FIFO for a writer or reads a device without end.
#if defined(_WIN32)
TEST(CatalogLookup, APipeOrADeviceInPlaceOfTheCatalogCountsAsMissing) {
  // The catalog beside a "program" in the pipe namespace is a pipe that someone serves.
  const std::string pipeName =
      "\\\\.\\pipe\\osvane-catalog-" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA((pipeName + "\\lang.ini").c_str(), PIPE_ACCESS_OUTBOUND,
                                 PIPE_TYPE_BYTE | PIPE_WAIT, 4, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  TextCatalog catalog;
  EXPECT_STREQ("",
               catalog.LookUpBeside((pipeName + "\\osvane.exe").c_str(), "message", "1025").text);
  CloseHandle(pipe);
  if (GetFileAttributesA("Z:\\dev\\zero") != INVALID_FILE_ATTRIBUTES) {
    char out[CATALOG_BUFFER_SIZE] = "left";
    ReadProfileString("Z:\\dev\\zero", "message", "1025", out, sizeof out, CATALOG_TEXT_CHARACTERS);
    EXPECT_STREQ("", out);
  }
}
#else
TEST(CatalogLookup, AFifoOrADeviceInPlaceOfTheCatalogCountsAsMissing) {
  ScratchDirectory directory("osvane-catalog-fifo");
  const std::string catalogPath = (directory.Path() / "lang.ini").string();
  ASSERT_EQ(mkfifo(catalogPath.c_str(), 0644), 0);
  std::future<std::string> text = std::async(std::launch::async, [&] {
    TextCatalog catalog;
    return std::string(
        catalog.LookUpBeside(ExecutableIn(directory.Path()).c_str(), "message", "1025").text);
  });
  if (text.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the lookup waits on the FIFO";
    const int writer = open(catalogPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    text.wait();
    close(writer);
  }
  EXPECT_EQ(text.get(), "");
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    char out[CATALOG_BUFFER_SIZE] = "left";
    ReadProfileString(device, "message", "1025", out, sizeof out, CATALOG_TEXT_CHARACTERS);
    EXPECT_STREQ("", out) << device;
  }
}
#endif

}  // namespace
