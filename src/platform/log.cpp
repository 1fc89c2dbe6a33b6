/*
 * Sends each line given to write() to stderr when echo is on, to a file when one is attached, and
 * to a bounded list in memory that contains() and count() search. log_quote() stands apart,
 * turning arbitrary bytes into printable ASCII.
 */
#include "platform/log.h"

#include <algorithm>

namespace engine {
namespace {

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::info: return "";
    case LogLevel::warning: return "warning: ";
    case LogLevel::error: return "error: ";
  }
  return "";
}

}  // namespace

Log::Log() = default;

Log::~Log() {
  if (file_) std::fclose(file_);
}

void Log::write(LogLevel level, std::string_view text) {
  if (echo_) { std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data()); }
  if (file_) {
    std::fprintf(file_, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    // Flushed after every line so that what was written survives a crash of the process.
    std::fflush(file_);
  }
  // Making room first keeps the list at kKeptLines at most.
  if (lines_.size() == kKeptLines) lines_.pop_front();
  lines_.push_back(LogLine{level, std::string(text), frame_});
}

bool Log::attach_file(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    error("cannot open the log file {}", path.string());
    return false;
  }
  // The old file is closed only after the new one has opened, so a failed attach leaves it in use.
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

bool Log::contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(text) != std::string::npos; });
}

std::size_t Log::count(LogLevel level) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

std::string log_quote(std::string_view text, std::size_t max_bytes) {
  std::string out = "\"";
  // The limit applies to input bytes, not output: a line feed uses one but appears as \x0A.
  for (std::size_t i = 0; i < text.size() && i < max_bytes; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += fmt::format("\\x{:02X}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (text.size() > max_bytes) out += "...";
  return out;
}

}  // namespace engine
