#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonQuote, EscapesWhatJsonRequiresAndKeepsValidUtf8) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a\"b", "\"a\\\"b\""},
      {"C:\\dir\\f.osv", "\"C:\\\\dir\\\\f.osv\""},
      {"l1\nl2\r\t\b\f", "\"l1\\nl2\\r\\t\\b\\f\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
      {"/", "\"/\""},
      // Valid UTF-8 of two, three and four bytes passes through.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Not UTF-8: each such byte taken as Latin-1.
      {"caf\xe9", "\"caf\\u00e9\""},                             // a legacy code page
      {"\xc3", "\"\\u00c3\""},                                   // a sequence cut off at the end
      {"\xc3(", "\"\\u00c3(\""},                                 // a lead byte without continuation
      {"\xc0\x80", "\"\\u00c0\\u0080\""},                        // overlong NUL
      {"\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},             // overlong '/'
      {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},             // a surrogate
      {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},  // past U+10FFFF
      {"\xff", "\"\\u00ff\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonQuote(c.text), c.expected) << c.text;
  }
}

TEST(JsonObject, KeepsFieldOrderAndWritesEveryKind) {
  JsonObject inner;
  inner.Field("n", static_cast<std::uint64_t>(1));
  JsonObject json;
  json.Field("s", std::string("x\"y"))
      .Field("c", "text")
      .Field("none", static_cast<const char*>(nullptr))
      .Field("big", static_cast<std::uint64_t>(0x100246800ull))
      .Field("negative", static_cast<std::int64_t>(-5))
      .Field("yes", true)
      .Field("no", false)
      .Null("empty")
      .Field("inner", inner);
  EXPECT_EQ(json.Text(),
            "{\"s\":\"x\\\"y\",\"c\":\"text\",\"none\":null,\"big\":4297353216,"
            "\"negative\":-5,\"yes\":true,\"no\":false,\"empty\":null,\"inner\":{\"n\":1}}");
  EXPECT_EQ(JsonObject().Text(), "{}");
}
