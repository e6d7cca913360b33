// SPDX-License-Identifier: Apache-2.0
#pragma once
// The keyed hash behind redaction's pseudonyms, from the platform's kept
// cryptographic library: OpenSSL's libcrypto, or on Windows its CNG.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
using EVP_MAC_CTX = struct evp_mac_ctx_st;
#endif

namespace varnel {

// Fewer bytes of key would let a guess of the key, over the few plates there
// are, undo the pseudonyms.
inline constexpr std::size_t kShortestPseudonymKey = 16;

// HMAC-SHA-256 under one key, whose share of the work is done once. A copy
// has state of its own, for another thread; one object serves one thread.
class HmacSha256 {
public:
    explicit HmacSha256(std::string_view key);
    HmacSha256(const HmacSha256& other);
    HmacSha256& operator=(const HmacSha256&) = delete;
    ~HmacSha256();

    // The hash of `message`; nothing when the library fails.
    std::optional<std::array<unsigned char, 32>> operator()(std::string_view message) const;

private:
#ifdef _WIN32
    std::string key_;
#else
    EVP_MAC_CTX* context_;  // holds the key: each message starts from it again
#endif
};

}  // namespace varnel
