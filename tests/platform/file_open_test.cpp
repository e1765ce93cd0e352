// Opening the update file: any name, any length, and only a regular file, never waiting on
// what is not one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/utf16_text.h"

#if defined(_WIN32)
#include <windows.h>

#include "support/wide_named_file.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#endif

namespace {

// A name of Latin, Cyrillic, CJK and Hangul characters, outside every single ANSI code page.
const std::string MIXED_NAME =
    "Pr\xC3\xBC"
    "fung \xE2\x80\x93 \xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 "
    "\xE3\x83\x95\xE3\x82\xA1\xE3\x83\xBC\xE3\x83\xA0 \xED\x95\x9C\xEA\xB5\xAD.osv";

#if defined(_WIN32)
constexpr char SEPARATOR = '\\';

std::wstring Wide(const std::string& utf8) {
  std::u16string utf16;
  EXPECT_TRUE(Utf8ToUtf16(utf8, &utf16));
  return std::wstring(utf16.begin(), utf16.end());
}

// The test's own files are made through the extended-length form, so long names work.
std::wstring Extended(const std::string& utf8) {
  return L"\\\\?\\" + Wide(utf8);
}

std::string NewTemporaryDirectory() {
  wchar_t base[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, base);
  std::string utf8;
  EXPECT_TRUE(length > 0 && Utf16ToUtf8(std::u16string(base, base + length), &utf8));
  utf8 += "osvane-file-open-" + std::to_string(GetCurrentProcessId());
  EXPECT_TRUE(CreateDirectoryW(Extended(utf8).c_str(), nullptr)) << GetLastError();
  return utf8;
}

bool MakeDirectory(const std::string& path) {
  return CreateDirectoryW(Extended(path).c_str(), nullptr) != 0;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  return WriteWideNamedFile(Extended(path), bytes);
}

void RemoveTree(const std::wstring& extendedPath) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((extendedPath + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") {
        continue;
      }
      const std::wstring inner = extendedPath + L"\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(inner);
      } else {
        DeleteFileW(inner.c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(extendedPath.c_str());
}

void RemoveTemporaryDirectory(const std::string& path) {
  RemoveTree(Extended(path));
}
#else
constexpr char SEPARATOR = '/';

std::string NewTemporaryDirectory() {
  std::string pattern = testing::TempDir() + "osvane-file-open-XXXXXX";
  EXPECT_NE(mkdtemp(&pattern[0]), nullptr);
  return pattern;
}

bool MakeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return ok;
}

void RemoveTemporaryDirectory(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
#endif

struct Opened {
  PlatformHandle handle = INVALID_PLATFORM_HANDLE;
  FileError error;
};

Opened Open(const std::string& path, FileShare share = FileShare::None) {
  Opened opened;
  opened.error.failure = FileFailure::Other;  // must be overwritten
  opened.handle = OpenFileForReading(path.c_str(), share, &opened.error);
  return opened;
}

// Opens, reads the whole file and closes it; "" with a failure when any step fails.
std::string ReadBack(const std::string& path) {
  const Opened opened = Open(path);
  EXPECT_NE(opened.handle, INVALID_PLATFORM_HANDLE) << path;
  EXPECT_EQ(opened.error.failure, FileFailure::None);
  if (opened.handle == INVALID_PLATFORM_HANDLE) {
    return "";
  }
  std::uint64_t size = 0;
  EXPECT_TRUE(QueryFileSize(opened.handle, &size));
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::uint32_t got = 0;
  EXPECT_TRUE(
      ReadFromFile(opened.handle, &bytes[0], static_cast<std::uint32_t>(bytes.size()), &got));
  ClosePlatformHandle(opened.handle);
  EXPECT_EQ(got, size);
  bytes.resize(got);
  return bytes;
}

class FileOpen : public ::testing::Test {
 protected:
  void SetUp() override { directory = NewTemporaryDirectory(); }
  void TearDown() override { RemoveTemporaryDirectory(directory); }

  std::string Inside(const std::string& name) const { return directory + SEPARATOR + name; }

  std::string directory;
};

TEST_F(FileOpen, OpensAFileByANameOutsideEveryCodePage) {
  const std::string path = Inside(MIXED_NAME);
  ASSERT_TRUE(WriteWholeFile(path, "image bytes"));
  EXPECT_EQ(ReadBack(path), "image bytes");
}

TEST_F(FileOpen, OpensAFileWhosePathIsLongerThan260Characters) {
  std::string path = directory;
  for (int level = 0; level < 5; ++level) {
    path += SEPARATOR + std::string(60, static_cast<char>('a' + level));
    ASSERT_TRUE(MakeDirectory(path)) << path;
  }
  path += SEPARATOR + MIXED_NAME;
  ASSERT_GT(path.size(), 300u);
  ASSERT_TRUE(WriteWholeFile(path, "deep"));
  EXPECT_EQ(ReadBack(path), "deep");
#if defined(_WIN32)
  // Also when the caller gives the extended-length form itself.
  EXPECT_EQ(ReadBack("\\\\?\\" + path), "deep");
#endif
}

TEST_F(FileOpen, TellsWhyAFileCannotBeOpened) {
  ASSERT_TRUE(MakeDirectory(Inside("folder.osv")));
  const struct {
    std::string path;
    FileFailure failure;
  } rows[] = {
      {Inside("missing.osv"), FileFailure::NotFound},
      {Inside("no-such-folder") + SEPARATOR + "update.osv", FileFailure::NotFound},
      {Inside("folder.osv"), FileFailure::IsDirectory},
      {"", FileFailure::NotFound},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const Opened opened = Open(row.path);
    EXPECT_EQ(opened.handle, INVALID_PLATFORM_HANDLE);
    EXPECT_EQ(opened.error.failure, row.failure);
  }
}

#if defined(_WIN32)
TEST_F(FileOpen, RefusesPipesAndDevicesWithoutConnectingToThem) {
  const std::wstring pipeName =
      L"\\\\.\\pipe\\osvane-file-open-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::string pipeUtf8;
  ASSERT_TRUE(Utf16ToUtf8(std::u16string(pipeName.begin(), pipeName.end()), &pipeUtf8));
  std::vector<std::string> rows = {pipeUtf8, "NUL"};
  // The Unix devices that Wine shows on its root drive, where it has one.
  if (GetFileAttributesA("Z:\\dev\\zero") != INVALID_FILE_ATTRIBUTES) {
    rows.push_back("Z:\\dev\\zero");
    rows.push_back("Z:\\dev\\urandom");
  }
  for (const std::string& path : rows) {
    SCOPED_TRACE(path);
    const Opened opened = Open(path);
    EXPECT_EQ(opened.handle, INVALID_PLATFORM_HANDLE);
    EXPECT_EQ(opened.error.failure, FileFailure::NotRegularFile);
  }
  // Nobody took the pipe's one instance: a client can still connect.
  HANDLE client =
      CreateFileW(pipeName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(client);
  CloseHandle(pipe);
}

// The file opened as another program would open it.
HANDLE OpenAsAnotherProgram(const std::string& path, DWORD access, DWORD share) {
  return CreateFileW(Wide(path).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(FileOpen, TellsAFileInUseByAnotherProgram) {
  const std::string path = Inside(MIXED_NAME);
  ASSERT_TRUE(WriteWholeFile(path, "busy"));
  // Another program writes it and lets others read: the unshared open and the read-shared one
  // both meet a sharing violation.
  HANDLE writer = OpenAsAnotherProgram(path, GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  for (FileShare share : {FileShare::None, FileShare::Read}) {
    const Opened opened = Open(path, share);
    EXPECT_EQ(opened.handle, INVALID_PLATFORM_HANDLE);
    EXPECT_EQ(opened.error.failure, FileFailure::InUse);
    EXPECT_EQ(opened.error.systemCode, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
  }
  CloseHandle(writer);
  EXPECT_EQ(ReadBack(path), "busy");
}

// Read sharing, as the update file is opened: a reader elsewhere does not stop the open, and
// while it is open no one may write the file, but others may still read it.
TEST_F(FileOpen, ReadSharingLetsReadersInAndKeepsWritersOut) {
  const std::string path = Inside(MIXED_NAME);
  ASSERT_TRUE(WriteWholeFile(path, "shared"));
  HANDLE reader = OpenAsAnotherProgram(path, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const Opened opened = Open(path, FileShare::Read);
  ASSERT_NE(opened.handle, INVALID_PLATFORM_HANDLE) << opened.error.systemCode;
  for (const DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, DWORD{FILE_SHARE_READ}}) {
    HANDLE writer = OpenAsAnotherProgram(path, GENERIC_WRITE, share);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (writer != INVALID_HANDLE_VALUE) {
      CloseHandle(writer);
    }
  }
  HANDLE secondReader = OpenAsAnotherProgram(path, GENERIC_READ, FILE_SHARE_READ);
  EXPECT_NE(secondReader, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(secondReader);
  ClosePlatformHandle(opened.handle);
  CloseHandle(reader);
}

TEST_F(FileOpen, RefusesANameThatIsNoValidUtf8) {
  const Opened opened =
      Open(Inside("bad\xFF"
                  "name.osv"));
  EXPECT_EQ(opened.handle, INVALID_PLATFORM_HANDLE);
  EXPECT_EQ(opened.error.failure, FileFailure::BadName);
}
#else
// Opens `path` on a thread of its own: an open that waits fails the test instead of hanging
// it, and is then let go by opening the FIFO's writing end.
FileError OpenWithDeadline(const std::string& path) {
  std::future<FileError> result = std::async(std::launch::async, [path] {
    FileError error;
    ClosePlatformHandle(OpenFileForReading(path.c_str(), FileShare::None, &error));
    return error;
  });
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the open of " << path << " waits";
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    result.wait();
    close(writer);
  }
  return result.get();
}

TEST_F(FileOpen, RefusesFifosAndDevicesWithoutWaitingOnThem) {
  const std::string fifo = Inside("fifo.osv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path :
       {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(OpenWithDeadline(path).failure, FileFailure::NotRegularFile);
  }
}

TEST_F(FileOpen, ReadsOnAsUsualAfterTheNonBlockingOpen) {
  const std::string path = Inside("update.osv");
  ASSERT_TRUE(WriteWholeFile(path, "payload"));
  const Opened opened = Open(path);
  ASSERT_NE(opened.handle, INVALID_PLATFORM_HANDLE);
  EXPECT_EQ(fcntl(static_cast<int>(opened.handle), F_GETFL) & O_NONBLOCK, 0);
  ClosePlatformHandle(opened.handle);
}
#endif

}  // namespace
