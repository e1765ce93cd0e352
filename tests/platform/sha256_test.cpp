#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Hex(const std::uint8_t* bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < SHA256_DIGEST_SIZE; ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// The digest of `text` fed in pieces of `piece` bytes.
std::string Digest(const std::string& text, std::size_t piece) {
  Sha256 hash;
  EXPECT_TRUE(hash.Ok());
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const std::size_t length = std::min(piece, text.size() - at);
    hash.Update(reinterpret_cast<const std::uint8_t*>(text.data()) + at, length);
  }
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  EXPECT_TRUE(hash.Finish(digest));
  return Hex(digest);
}

}  // namespace

TEST(Sha256, KnownDigestsInAnyPieces) {
  struct Case {
    std::string text;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 7, 64, 65536, 2000000}) {
      if (c.text.size() > 100000 && piece < 64) {
        continue;
      }
      EXPECT_EQ(Digest(c.text, piece), c.digest) << c.text.size() << " bytes by " << piece;
    }
  }
}

TEST(Sha256, FinishIsOnceOnly) {
  Sha256 hash;
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  ASSERT_TRUE(hash.Finish(digest));
  EXPECT_FALSE(hash.Finish(digest));
}
