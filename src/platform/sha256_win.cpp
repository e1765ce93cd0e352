#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <new>
#include <string>

#include "platform/sha256.h"
#include "platform/trace.h"

namespace {

struct HashState {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
};

bool Succeeded(NTSTATUS status) {
  return status >= 0;
}

// BCrypt takes at most a ULONG per call.
constexpr std::size_t LARGEST_UPDATE = 0x40000000;

}  // namespace

Sha256::Sha256() {
  auto* hashState = new (std::nothrow) HashState;
  if (hashState == nullptr) {
    return;
  }
  if (!Succeeded(BCryptOpenAlgorithmProvider(&hashState->algorithm, BCRYPT_SHA256_ALGORITHM,
                                             nullptr, 0))) {
    delete hashState;
    return;
  }
  // Since Windows 7 BCrypt keeps the hash object itself when given no buffer.
  if (!Succeeded(
          BCryptCreateHash(hashState->algorithm, &hashState->hash, nullptr, 0, nullptr, 0, 0))) {
    BCryptCloseAlgorithmProvider(hashState->algorithm, 0);
    delete hashState;
    return;
  }
  state = hashState;
}

Sha256::~Sha256() {
  auto* hashState = static_cast<HashState*>(state);
  if (hashState == nullptr) {
    return;
  }
  BCryptDestroyHash(hashState->hash);
  BCryptCloseAlgorithmProvider(hashState->algorithm, 0);
  delete hashState;
}

void Sha256::Update(const std::uint8_t* data, std::size_t length) {
  auto* hashState = static_cast<HashState*>(state);
  while (hashState != nullptr && !failed && length > 0) {
    const std::size_t part = length < LARGEST_UPDATE ? length : LARGEST_UPDATE;
    if (!Succeeded(BCryptHashData(hashState->hash, const_cast<PUCHAR>(data),
                                  static_cast<ULONG>(part), 0))) {
      failed = true;
    }
    data += part;
    length -= part;
  }
}

bool Sha256::Finish(std::uint8_t digest[SHA256_DIGEST_SIZE]) {
  auto* hashState = static_cast<HashState*>(state);
  if (hashState == nullptr || failed) {
    return false;
  }
  // The hash object is spent after the final step: a second Finish must not reuse it.
  failed = true;
  return Succeeded(BCryptFinishHash(hashState->hash, digest, SHA256_DIGEST_SIZE, 0));
}

std::string PrepareSha256() {
  // BCrypt is part of the system and linked at the start: only a digest that fails is left.
  Sha256 nothing;
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  if (!nothing.Finish(digest)) {
    std::string failure = "the system's BCrypt did not compute a SHA-256";
    Trace("%s", failure.c_str());
    return failure;
  }
  return std::string();
}
