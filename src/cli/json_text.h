// Writing JSON: string quoting and a flat object builder with fields in the order added.
#ifndef OSVANE_CLI_JSON_TEXT_H
#define OSVANE_CLI_JSON_TEXT_H

#include <cstdint>
#include <string>

// `text` as a JSON string literal, quotes included. Valid UTF-8 passes through; control
// characters are escaped; a byte that is not part of valid UTF-8 (a path or catalog text in
// a legacy code page) is taken as Latin-1 and written as \u00XX, so the output stays valid.
std::string JsonQuote(const std::string& text);

class JsonObject {
 public:
  JsonObject& Field(const char* name, const std::string& value);
  JsonObject& Field(const char* name, const char* value);  // nullptr gives null
  JsonObject& Field(const char* name, std::uint64_t value);
  JsonObject& Field(const char* name, std::int64_t value);
  JsonObject& Field(const char* name, bool value);
  // A finite number with `decimals` digits after the point (0 to 9); anything else is null.
  JsonObject& Field(const char* name, double value, int decimals);
  JsonObject& Null(const char* name);
  // `object` as a nested object.
  JsonObject& Field(const char* name, const JsonObject& object);

  // The object, without a line end.
  std::string Text() const { return "{" + body + "}"; }

 private:
  JsonObject& Raw(const char* name, const std::string& json);
  std::string body;
};

#endif
