// The game's log: information, warning and error lines.
//
// Every line goes to standard error (unless muted, as tests do) and to
// moto-ridge.log in the data folder once a file is attached, and is kept in a
// bounded in-memory list that tests and the script runner read.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { info, warning, error };

struct LogLine {
  LogLevel level;
  std::string text;
  std::uint64_t frame;  ///< engine frame in which the line was written
};

class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void info(std::string_view text) { write(LogLevel::info, text); }
  void warning(std::string_view text) { write(LogLevel::warning, text); }
  void error(std::string_view text) { write(LogLevel::error, text); }

  template <class... A>
  void info(fmt::format_string<A...> f, A&&... a) {
    write(LogLevel::info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void warning(fmt::format_string<A...> f, A&&... a) {
    write(LogLevel::warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void error(fmt::format_string<A...> f, A&&... a) {
    write(LogLevel::error, fmt::format(f, std::forward<A>(a)...));
  }

  void write(LogLevel level, std::string_view text);

  /// Appends every later line to `path` (created if missing). Returns false,
  /// and logs why, if the file cannot be opened; the log goes on without it.
  bool attach_file(const std::filesystem::path& path);

  /// Turns the copy to standard error on or off (on by default).
  void set_echo(bool on) { echo_ = on; }

  /// The most recent lines, oldest first; at most `kKeptLines` are kept.
  const std::deque<LogLine>& lines() const { return lines_; }
  /// True if a kept line contains `text`.
  bool contains(std::string_view text) const;
  /// Number of kept lines at `level`.
  std::size_t count(LogLevel level) const;
  void clear() { lines_.clear(); }

  /// Frame stamped on new lines; the engine keeps it current.
  void set_frame(std::uint64_t frame) { frame_ = frame; }

  static constexpr std::size_t kKeptLines = 20000;

 private:
  std::deque<LogLine> lines_;
  std::FILE* file_ = nullptr;
  bool echo_ = true;
  std::uint64_t frame_ = 0;
};

/// `text` in double quotes for a log line or a message, however long or
/// binary it is: at most `max_bytes` of it, with quotes, backslashes and every
/// byte that is not printable ASCII written as an escape (\", \\, \xNN), and
/// "..." after the closing quote if it was cut.
std::string log_quote(std::string_view text, std::size_t max_bytes = 48);

}  // namespace engine
