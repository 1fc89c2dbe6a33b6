// Test scripts: a text file of commands that drives a running game and checks
// what it shows, one command a line, '#' starts a comment.
//
//   wait S               game seconds pass (stand still at time scale 0)
//   wait-real S          real seconds pass
//   frames N             N frames pass
//   key down|up NAME     a key goes down or up (Up, W, Escape, Space, ...)
//   hold NAME S          a key is held for S game seconds, then let go
//   store KEY VALUE      sets a key: 12, 4.5 or "text"
//   expect store KEY VALUE
//   expect no-store KEY
//   expect stored KEY    the key holds a value, whatever it is
//   expect played CLIP   a sound of that name has played
//   expect log "TEXT"    some log line contains TEXT
//   expect shown PATH    the object is shown in the hierarchy
//   expect hidden PATH   the object is not shown (or does not exist)
//   dump                 prints the scene tree
// The UI adds: click PATH, touch down|up PATH, expect text PATH "TEXT",
// expect match PATH "REGEX".
//
// A PATH with a slash is a path from any object ("Canvas/MainMenu/Play");
// without one it names the first object of that name, shown ones first.
// A failed expectation prints the line number and what was found; the run
// then ends with exit code 1.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class Object;

/// One parsed line: the command words, with quoted words unquoted.
struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;
  std::vector<bool> quoted;  ///< per word: it was written in double quotes
  std::string text;          ///< the line as written, for messages
};

class ScriptRunner {
 public:
  /// What a command does, each frame it runs, until it reports it is done.
  enum class Step { done, waiting, failed };

  /// Runs a command; `first` is true the first frame it runs. A command that
  /// fails calls runner.fail(...) and returns Step::failed.
  using Command = std::function<Step(ScriptRunner& runner, const ScriptLine& line, bool first)>;
  /// Checks a command's words when the script is read; returns an error
  /// text, or nothing if the line is well formed.
  using Check = std::function<std::optional<std::string>(const ScriptLine& line)>;

  explicit ScriptRunner(World& world);

  /// Adds or replaces a command (the first word, or the first two words for
  /// "expect" commands, e.g. "expect text").
  void add_command(std::string name, Check check, Command run);

  /// Reads a script: a regular file of at most kMaxScriptBytes, in UTF-8
  /// (a byte-order mark at the start is skipped). On a malformed line
  /// returns false and sets error() to "FILE:LINE: what is wrong"; a line
  /// that is quoted there is cut short and escaped (see log_quote).
  bool load_file(const std::filesystem::path& path);
  static constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;
  bool load_text(std::string_view text, std::string_view source_name = "script");
  const std::string& error() const { return error_; }

  /// Installs the runner into the world's frame loop (step 1) and starts.
  void attach();

  bool finished() const { return finished_; }
  bool failed() const { return failed_; }
  /// 0 while running or after success, 1 after a failed expectation.
  int exit_code() const { return failed_ ? 1 : 0; }
  /// Asks the world to quit when the script ends (the default).
  void set_quit_when_done(bool on) { quit_when_done_ = on; }

  /// Runs one frame's worth of commands (the frame hook calls this).
  void tick();

  // --- For commands -------------------------------------------------------
  World& world() { return world_; }
  /// The object a script path names (see above), or nullptr.
  Object* resolve(std::string_view path) const;
  /// Reports a failed expectation of `line`: "FILE:LINE: ...".
  void fail(const ScriptLine& line, std::string_view what);
  /// Adds text that `dump` prints after an object's name (the UI adds the
  /// label texts).
  void add_dump_detail(std::function<std::string(Object&)> detail) { dump_details_.push_back(std::move(detail)); }
  /// Per-command scratch state (e.g. when a wait ends).
  double& scratch() { return scratch_; }

  /// Parses "12", "4.5" or "\"text\"" as a store value text.
  static bool parse_number(std::string_view word, double& out);

 private:
  struct Entry {
    Check check;
    Command run;
  };
  const Entry* lookup(const ScriptLine& line) const;
  void register_core_commands();
  void dump() const;

  World& world_;
  std::map<std::string, Entry, std::less<>> commands_;
  std::vector<ScriptLine> lines_;
  std::string source_;
  std::string error_;
  std::size_t next_ = 0;
  bool current_started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool quit_when_done_ = true;
  double scratch_ = 0.0;
  std::vector<std::function<std::string(Object&)>> dump_details_;
};

/// Splits a script line into words; double-quoted words may hold blanks and
/// \" escapes. Returns false on an unterminated quote.
bool split_script_words(std::string_view line, std::vector<std::string>& words, std::vector<bool>* quoted = nullptr);

}  // namespace engine
