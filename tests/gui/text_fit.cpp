#include "text_fit.h"

#include <cstdio>

#include "window_facts.h"

namespace gui {

bool MeasureTextFit(HWND window, const std::string& hookLibraryPath,
                    const std::string& programDirectory,
                    const std::vector<TextFitRequest>& requests, TextFitAnswer& answer,
                    std::string& error) {
  const std::string requestPath = programDirectory + "\\" + TEXT_FIT_REQUEST_FILE;
  const std::string request = FormatTextFitRequests(requests);
  std::FILE* out = std::fopen(requestPath.c_str(), "wb");
  if (out == nullptr) {
    error = "cannot write " + requestPath;
    return false;
  }
  const bool written = std::fwrite(request.data(), 1, request.size(), out) == request.size();
  if (std::fclose(out) != 0 || !written) {
    error = "cannot write " + requestPath;
    return false;
  }
  const std::string answerPath = programDirectory + "\\" + TEXT_FIT_ANSWER_FILE;
  if (!AskWindowHook(window, hookLibraryPath, MEASURE_TEXTS_MESSAGE, answerPath, error)) {
    return false;
  }
  answer = ParseTextFitAnswer(ReadFileText(answerPath));
  if (answer.fits.size() != requests.size()) {
    error = "the hook answered " + std::to_string(answer.fits.size()) + " of " +
            std::to_string(requests.size()) + " texts";
    return false;
  }
  return true;
}

}  // namespace gui
