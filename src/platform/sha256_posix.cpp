#include <dlfcn.h>
#include <openssl/evp.h>

#include <string>

#include "platform/dynamic_library.h"
#include "platform/sha256.h"
#include "platform/trace.h"

namespace {

// libcrypto is loaded at the first digest, not at the start: most runs (--version, probe,
// inspect without a digest, a flash without a record) take none, and a program that links it
// pays for its relocation at every start. Its header still types the calls.
constexpr const char* CRYPTO_LIBRARY = "libcrypto.so.3";

struct Crypto {
  decltype(&EVP_MD_CTX_new) newContext = nullptr;
  decltype(&EVP_MD_CTX_free) freeContext = nullptr;
  decltype(&EVP_sha256) sha256 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
  bool loaded = false;
  std::string failure;  // why not loaded
};

Crypto LoadCrypto() {
  Crypto crypto;
  void* library = dlopen(CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = LibraryFailureText();
    crypto.failure = std::string(CRYPTO_LIBRARY) + " cannot be loaded" +
                     (why != nullptr ? std::string(" (") + why + ")" : std::string());
    Trace("the digest library %s", crypto.failure.c_str());
    return crypto;
  }
  // The first entry point that the library lacks names the failure.
  const char* missing = nullptr;
  auto find = [library, &missing](const char* name, auto* entry) {
    if (missing == nullptr && !FindLibraryEntryAs(library, name, entry)) {
      missing = name;
    }
  };
  find("EVP_MD_CTX_new", &crypto.newContext);
  find("EVP_MD_CTX_free", &crypto.freeContext);
  find("EVP_sha256", &crypto.sha256);
  find("EVP_DigestInit_ex", &crypto.init);
  find("EVP_DigestUpdate", &crypto.update);
  find("EVP_DigestFinal_ex", &crypto.final);
  crypto.loaded = missing == nullptr;
  if (!crypto.loaded) {
    crypto.failure = std::string(CRYPTO_LIBRARY) + " lacks the entry point " + missing;
    Trace("the digest library %s", crypto.failure.c_str());
  }
  // Kept loaded for the life of the process: contexts made by it may outlive any one digest.
  return crypto;
}

// Loaded once, by the first digest of the process (thread-safe as a local static).
const Crypto& TheCrypto() {
  static const Crypto crypto = LoadCrypto();
  return crypto;
}

}  // namespace

Sha256::Sha256() {
  const Crypto& crypto = TheCrypto();
  if (!crypto.loaded) {
    return;  // Ok() is false: the digest cannot be computed here
  }
  EVP_MD_CTX* context = crypto.newContext();
  if (context == nullptr) {
    return;
  }
  if (crypto.init(context, crypto.sha256(), nullptr) != 1) {
    crypto.freeContext(context);
    return;
  }
  state = context;
}

Sha256::~Sha256() {
  const Crypto& crypto = TheCrypto();
  if (state != nullptr && crypto.freeContext != nullptr) {
    crypto.freeContext(static_cast<EVP_MD_CTX*>(state));
  }
}

void Sha256::Update(const std::uint8_t* data, std::size_t length) {
  const Crypto& crypto = TheCrypto();
  if (state == nullptr || failed || length == 0 || crypto.update == nullptr) {
    return;
  }
  if (crypto.update(static_cast<EVP_MD_CTX*>(state), data, length) != 1) {
    failed = true;
  }
}

bool Sha256::Finish(std::uint8_t digest[SHA256_DIGEST_SIZE]) {
  const Crypto& crypto = TheCrypto();
  if (state == nullptr || failed || crypto.final == nullptr) {
    return false;
  }
  unsigned int length = 0;
  // The context is spent after the final step: a second Finish must not reuse it.
  failed = true;
  return crypto.final(static_cast<EVP_MD_CTX*>(state), digest, &length) == 1 &&
         length == SHA256_DIGEST_SIZE;
}

std::string PrepareSha256() {
  const Crypto& crypto = TheCrypto();
  if (!crypto.loaded) {
    return crypto.failure;
  }
  Sha256 nothing;
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  if (!nothing.Finish(digest)) {
    std::string failure = std::string(CRYPTO_LIBRARY) + " did not compute a digest";
    Trace("the digest library %s", failure.c_str());
    return failure;
  }
  return std::string();
}
