// SPDX-License-Identifier: Apache-2.0
#pragma once
// The keyed hash behind redaction's pseudonyms, from the platform's kept
// cryptographic library: OpenSSL's libcrypto, or on Windows its CNG.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace varnel {

// Fewer bytes of key would let a guess of the key, over the few plates there
// are, undo the pseudonyms.
inline constexpr std::size_t kShortestPseudonymKey = 16;

// HMAC-SHA-256 of `message` under `key`; nothing when the library fails.
std::optional<std::array<unsigned char, 32>> HmacSha256(std::string_view key, std::string_view message);

}  // namespace varnel
