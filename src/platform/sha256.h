// SHA-256 through the platform's own cryptography (BCrypt on Windows, libcrypto elsewhere,
// loaded at the first digest).
#ifndef OSVANE_PLATFORM_SHA256_H
#define OSVANE_PLATFORM_SHA256_H

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t SHA256_DIGEST_SIZE = 32;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  bool Ok() const { return state != nullptr; }
  void Update(const std::uint8_t* data, std::size_t length);
  // False when the platform could not compute the digest.
  bool Finish(std::uint8_t digest[SHA256_DIGEST_SIZE]);

 private:
  void* state = nullptr;
  bool failed = false;
};

// Loads what a digest needs and takes one of nothing, so that a run meets any failure of the
// platform's cryptography before it opens anything on a device. Empty when digests can be
// computed, else why not in a few words (told in the trace as well).
std::string PrepareSha256();

#endif
