// A fingerprint of bytes: two versions of a file (a level, a recording) are
// told apart by it. It is not a signature: anyone can compute it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// FNV-1a over `bytes`, 64 bits; `seed` chains several pieces.
std::uint64_t fingerprint(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);

/// The 16 lower-case hex digits of `value`.
std::string hex_digits(std::uint64_t value);

}  // namespace engine
