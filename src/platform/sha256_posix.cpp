#include <openssl/evp.h>

#include "platform/sha256.h"

Sha256::Sha256() {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (context == nullptr) {
    return;
  }
  if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return;
  }
  state = context;
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state));
}

void Sha256::Update(const std::uint8_t* data, std::size_t length) {
  if (state == nullptr || failed || length == 0) {
    return;
  }
  if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state), data, length) != 1) {
    failed = true;
  }
}

bool Sha256::Finish(std::uint8_t digest[SHA256_DIGEST_SIZE]) {
  if (state == nullptr || failed) {
    return false;
  }
  unsigned int length = 0;
  // The context is spent after the final step: a second Finish must not reuse it.
  failed = true;
  return EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(state), digest, &length) == 1 &&
         length == SHA256_DIGEST_SIZE;
}
