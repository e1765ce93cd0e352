// The files that carry text-fit requests to the hook and its answers back.
#include <sstream>

#include "text_fit.h"

namespace gui {

namespace {

const TextLayout LAYOUTS[] = {TextLayout::Line, TextLayout::Wrapped, TextLayout::Button,
                              TextLayout::Caption};

bool LayoutFromName(const std::string& name, TextLayout* layout) {
  for (TextLayout candidate : LAYOUTS) {
    if (name == LayoutName(candidate)) {
      *layout = candidate;
      return true;
    }
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

const char* LayoutName(TextLayout layout) {
  switch (layout) {
    case TextLayout::Line:
      return "line";
    case TextLayout::Wrapped:
      return "wrapped";
    case TextLayout::Button:
      return "button";
    case TextLayout::Caption:
      return "caption";
  }
  return "?";
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) {
    return "";
  }
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &out[0], length, nullptr, nullptr);
  return out;
}

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) {
    return L"";
  }
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &out[0], length);
  return out;
}

std::string FormatTextFitRequests(const std::vector<TextFitRequest>& requests) {
  std::string text;
  for (const TextFitRequest& request : requests) {
    text += std::to_string(request.controlId) + " " + LayoutName(request.layout) + " " +
            Utf8FromWide(request.text) + "\n";
  }
  return text;
}

std::vector<TextFitRequest> ParseTextFitRequests(const std::string& text) {
  std::vector<TextFitRequest> requests;
  for (const std::string& line : Lines(text)) {
    std::istringstream in(line);
    TextFitRequest request;
    std::string layout;
    if (!(in >> request.controlId >> layout) || !LayoutFromName(layout, &request.layout)) {
      continue;
    }
    std::string rest;
    std::getline(in, rest);
    request.text = WideFromUtf8(rest.empty() ? rest : rest.substr(1));
    requests.push_back(request);
  }
  return requests;
}

std::string FormatTextFitAnswer(const TextFitAnswer& answer) {
  std::ostringstream out;
  out << "client " << answer.client.cx << " " << answer.client.cy << "\n";
  for (const ControlRect& control : answer.controls) {
    out << "control " << control.id << " " << control.rect.left << " " << control.rect.top << " "
        << control.rect.right << " " << control.rect.bottom << "\n";
  }
  for (const TextFit& fit : answer.fits) {
    out << "fit " << fit.controlId << " " << LayoutName(fit.layout) << " " << fit.text.cx << " "
        << fit.text.cy << " " << fit.room.cx << " " << fit.room.cy << " " << fit.missingGlyphs
        << " " << fit.face << "\n";
  }
  return out.str();
}

TextFitAnswer ParseTextFitAnswer(const std::string& text) {
  TextFitAnswer answer;
  for (const std::string& line : Lines(text)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "client") {
      in >> answer.client.cx >> answer.client.cy;
    } else if (kind == "control") {
      ControlRect control;
      in >> control.id >> control.rect.left >> control.rect.top >> control.rect.right >>
          control.rect.bottom;
      answer.controls.push_back(control);
    } else if (kind == "fit") {
      TextFit fit;
      std::string layout;
      in >> fit.controlId >> layout >> fit.text.cx >> fit.text.cy >> fit.room.cx >> fit.room.cy >>
          fit.missingGlyphs;
      LayoutFromName(layout, &fit.layout);
      std::getline(in, fit.face);
      if (!fit.face.empty()) {
        fit.face.erase(0, 1);
      }
      answer.fits.push_back(fit);
    }
  }
  return answer;
}

}  // namespace gui
