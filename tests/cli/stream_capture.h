// A temporary stdio stream whose contents a test can read back.
#ifndef OSVANE_TESTS_CLI_STREAM_CAPTURE_H
#define OSVANE_TESTS_CLI_STREAM_CAPTURE_H

#include <cstdio>
#include <string>

class StreamCapture {
 public:
  StreamCapture() : stream(std::tmpfile()) {}
  ~StreamCapture() {
    if (stream != nullptr) {
      std::fclose(stream);
    }
  }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  std::FILE* Stream() const { return stream; }

  std::string Text() const {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
      text.append(buffer, got);
    }
    std::fseek(stream, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* stream;
};

#endif
