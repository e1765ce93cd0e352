// Whether texts fit their controls, measured inside the program's own process: the hook of
// window_facts.h measures each text with the font that its control draws with (WM_GETFONT),
// in the control's own device context, against the room the control has for it.
#ifndef OSVANE_TESTS_GUI_TEXT_FIT_H
#define OSVANE_TESTS_GUI_TEXT_FIT_H

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

// How a control lays its text out, and so how it is measured.
enum class TextLayout {
  Line,     // a static text on one line: GetTextExtentPoint32W against the client rectangle
  Wrapped,  // a static text of several lines: DrawTextW with DT_CALCRECT | DT_WORDBREAK
  Button,   // a push button's caption: one line inside the button's frame
  Caption,  // the window's caption bar: the system's caption font, beside the icon and close box
};

struct TextFitRequest {
  int controlId = 0;  // ignored for the caption
  TextLayout layout = TextLayout::Line;
  std::wstring text;
};

struct TextFit {
  int controlId = 0;
  TextLayout layout = TextLayout::Line;
  SIZE text{};  // the text as the control would lay it out
  SIZE room{};  // what the control has for it
  // Characters that neither the font nor the fonts linked to it can draw.
  int missingGlyphs = -1;
  std::string face;  // the face of the measuring font
  bool Fits() const { return text.cx <= room.cx && text.cy <= room.cy; }
};

struct ControlRect {
  int id = 0;
  RECT rect{};  // in the dialog's client coordinates
};

struct TextFitAnswer {
  std::vector<TextFit> fits;  // in the order of the requests
  std::vector<ControlRect> controls;
  SIZE client{};  // the dialog's client area
};

constexpr const char* MEASURE_TEXTS_MESSAGE = "OsvaneGuiDriver.MeasureTexts";
constexpr const char* TEXT_FIT_REQUEST_FILE = "text-fit-request.txt";
constexpr const char* TEXT_FIT_ANSWER_FILE = "text-fit.txt";

// Asks the hook (a library of `hookLibraryPath`) in the process of `window` to measure
// `requests`; false with `error` set when it does not answer.
bool MeasureTextFit(HWND window, const std::string& hookLibraryPath,
                    const std::string& programDirectory,
                    const std::vector<TextFitRequest>& requests, TextFitAnswer& answer,
                    std::string& error);

// The request file: one line "ID LAYOUT TEXT" a request, TEXT in UTF-8.
std::string FormatTextFitRequests(const std::vector<TextFitRequest>& requests);
std::vector<TextFitRequest> ParseTextFitRequests(const std::string& text);
// The answer file: "fit ID LAYOUT TEXT_W TEXT_H ROOM_W ROOM_H MISSING FACE",
// "control ID LEFT TOP RIGHT BOTTOM", "client W H".
std::string FormatTextFitAnswer(const TextFitAnswer& answer);
TextFitAnswer ParseTextFitAnswer(const std::string& text);

// The measuring itself, inside the program's process: what the hook runs.
TextFitAnswer MeasureInProcess(HWND dialog, const std::vector<TextFitRequest>& requests);

std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromUtf8(const std::string& text);
const char* LayoutName(TextLayout layout);

}  // namespace gui

#endif
