// SPDX-License-Identifier: Apache-2.0
#include "keyed_hash.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it builds on
#include <bcrypt.h>
#else
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#endif

namespace varnel {

#ifdef _WIN32

HmacSha256::HmacSha256(std::string_view key) : key_(key) {}
HmacSha256::HmacSha256(const HmacSha256& other) = default;
HmacSha256::~HmacSha256() = default;

std::optional<std::array<unsigned char, 32>> HmacSha256::operator()(std::string_view message) const {
    std::array<unsigned char, 32> mac;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG))) {
        return std::nullopt;
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool done =
        BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0,
                                        reinterpret_cast<PUCHAR>(const_cast<char*>(key_.data())),
                                        static_cast<ULONG>(key_.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(message.data())),
                                      static_cast<ULONG>(message.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0));
    if (hash != nullptr) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!done) return std::nullopt;
    return mac;
}

#else

HmacSha256::HmacSha256(std::string_view key) : context_(nullptr) {
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (hmac == nullptr) return;
    context_ = EVP_MAC_CTX_new(hmac);
    EVP_MAC_free(hmac);
    char digest[] = OSSL_DIGEST_NAME_SHA2_256;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (context_ != nullptr &&
        EVP_MAC_init(context_, reinterpret_cast<const unsigned char*>(key.data()), key.size(), params) != 1) {
        EVP_MAC_CTX_free(context_);
        context_ = nullptr;
    }
}

HmacSha256::HmacSha256(const HmacSha256& other)
    : context_(other.context_ == nullptr ? nullptr : EVP_MAC_CTX_dup(other.context_)) {}

HmacSha256::~HmacSha256() { EVP_MAC_CTX_free(context_); }

std::optional<std::array<unsigned char, 32>> HmacSha256::operator()(std::string_view message) const {
    std::array<unsigned char, 32> mac;
    std::size_t size = 0;
    // A null key starts again from the key given first.
    if (context_ == nullptr || EVP_MAC_init(context_, nullptr, 0, nullptr) != 1 ||
        EVP_MAC_update(context_, reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
        EVP_MAC_final(context_, mac.data(), &size, mac.size()) != 1 || size != mac.size()) {
        return std::nullopt;
    }
    return mac;
}

#endif

}  // namespace varnel
