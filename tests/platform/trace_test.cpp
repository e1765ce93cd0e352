// The diagnostic trace: on only while OSVANE_TRACE is set and not empty, one line per call,
// into standard error or, for a window program, the debugger's output.
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "support/trace_capture.h"

namespace {

TEST(TraceTest, WritesNothingUnlessTheVariableIsSetAndNotEmpty) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{nullptr, false}, {"", false}, {"1", true}, {"no", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    CapturedTrace trace(c.value);
    EXPECT_EQ(TraceEnabled(), c.on);
    Trace("the thing failed (system error %u)", 5u);
    if (c.on) {
      EXPECT_EQ(trace.lines,
                std::vector<std::string>{"osvane trace: the thing failed (system error 5)"});
    } else {
      EXPECT_TRUE(trace.lines.empty());
    }
  }
  EXPECT_FALSE(TraceEnabled());  // the capture's end removed the variable again
}

TEST(TraceTest, ALongTextIsCutToOneLine) {
  CapturedTrace trace;
  const std::string text(2000, 'x');
  Trace("%s", text.c_str());
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind("osvane trace: xxx", 0), 0u);
  EXPECT_LT(trace.lines[0].size(), 512u);
  EXPECT_EQ(trace.lines[0].find('\n'), std::string::npos);
}

TEST(TraceTest, LastSystemErrorIsTheThreadsAndAskingForTheTraceKeepsIt) {
#if defined(_WIN32)
  SetLastError(ERROR_ACCESS_DENIED);
  SetTraceVariable("1");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(TraceEnabled());
  EXPECT_EQ(LastSystemError(), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
  SetTraceVariable(nullptr);
#else
  SetTraceVariable("1");
  errno = ENOENT;
  EXPECT_TRUE(TraceEnabled());
  EXPECT_EQ(LastSystemError(), static_cast<std::uint32_t>(ENOENT));
  SetTraceVariable(nullptr);
#endif
}

// Standard error, redirected into a file for the length of one call.
std::string StandardErrorOf(void (*write)()) {
  std::fflush(stderr);
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return "";
  }
  const int saved = dup(2);
  dup2(fileno(file), 2);
  write();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::rewind(file);
  std::string text;
  char buffer[1024];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  std::fclose(file);
  return text;
}

TEST(TraceTest, TheConsoleSinkIsStandardErrorAndTheWindowsIsNot) {
  SetTraceVariable("1");
  const std::string console = StandardErrorOf([] { Trace("console (system error %u)", 2u); });
  EXPECT_EQ(console, "osvane trace: console (system error 2)\n");
  SetTraceSink(TraceSink::DebugOutput);
  const std::string window = StandardErrorOf([] { Trace("window (system error %u)", 2u); });
  SetTraceSink(TraceSink::StandardError);
#if defined(_WIN32)
  EXPECT_EQ(window, "");  // it went to the debugger's output
#else
  EXPECT_EQ(window, "osvane trace: window (system error 2)\n");  // there is no other here
#endif
  SetTraceVariable(nullptr);
  EXPECT_EQ(StandardErrorOf([] { Trace("off (system error %u)", 2u); }), "");
}

}  // namespace
