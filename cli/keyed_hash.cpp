// SPDX-License-Identifier: Apache-2.0
#include "keyed_hash.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it builds on
#include <bcrypt.h>
#else
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace varnel {

std::optional<std::array<unsigned char, 32>> HmacSha256(std::string_view key, std::string_view message) {
    std::array<unsigned char, 32> mac;
#ifdef _WIN32
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
        return std::nullopt;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool done =
        BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0,
                                        reinterpret_cast<PUCHAR>(const_cast<char*>(key.data())),
                                        static_cast<ULONG>(key.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(message.data())),
                                      static_cast<ULONG>(message.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!done) return std::nullopt;
#else
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac.data(), &size) == nullptr ||
        size != mac.size()) {
        return std::nullopt;
    }
#endif
    return mac;
}

}  // namespace varnel
