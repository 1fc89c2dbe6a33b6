// Whole files: read with a size bound, and replaced whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The bytes of the regular file at `path`, if it has at most `max_bytes`.
/// Nothing (and `error` says why, in a few words) for a missing file, a
/// folder or device, a larger file, or one that cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes, std::string* error);

/// Replaces the file at `path` with `bytes`, whole or not at all: they go to
/// a temporary file beside it, which is flushed to the disk and renamed over
/// the old one, and then the folder is flushed, so a crash or a kill at any
/// moment leaves either the old file or the new one, never a mix or half of
/// one. Makes the folder if it is missing. False (and `error` says why, the
/// old file untouched) if the device refused.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* error);

}  // namespace engine
