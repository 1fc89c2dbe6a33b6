#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

void say(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string errno_text() { return std::strerror(errno); }

// Writes all of `bytes` to `fd`, through short writes and interruptions.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t max_bytes, std::string* error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    say(error, "no such file");
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    say(error, "not a regular file");
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    say(error, "cannot be read (" + ec.message() + ")");
    return std::nullopt;
  }
  if (size > max_bytes) {
    say(error, "larger than " + std::to_string(max_bytes) + " bytes");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    say(error, "cannot be read");
    return std::nullopt;
  }
  // A file that grew since its size was taken is read up to the bound only.
  if (in.peek() != std::char_traits<char>::eof()) {
    say(error, "larger than " + std::to_string(max_bytes) + " bytes");
    return std::nullopt;
  }
  return bytes;
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    say(error, "folder " + folder.string() + " cannot be made (" + ec.message() + ")");
    return false;
  }
  // One temporary name per process: two runs saving at once do not write
  // into each other's half-done file.
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    say(error, "cannot write " + temporary.string() + " (" + errno_text() + ")");
    return false;
  }
  // The bytes reach the disk before the name points at them; otherwise a
  // power cut after the rename could leave an empty or partial file.
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    say(error, "cannot write " + temporary.string() + " (" + errno_text() + ")");
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    say(error, "cannot write " + temporary.string() + " (" + errno_text() + ")");
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    say(error, "cannot replace " + path.string() + " (" + errno_text() + ")");
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself lives in the folder: flushed, it survives a power cut.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    if (!synced) {
      say(error, "folder " + folder.string() + " cannot be flushed (" + errno_text() + ")");
      return false;
    }
  }
  return true;
}

}  // namespace engine
