/*
 * Runs a text script against a running game: a load step turns the text into checked lines, and a
 * per-frame step executes them in order. load_file reads the bytes and hands them to load_text,
 * which splits each line, finds its command and runs that command's check, so a bad line is
 * reported before anything is played. After attach, the world's frame hook calls tick, which runs
 * commands until one has to wait, one fails or the lines run out. Commands share the runner's
 * position, its started flag and a single scratch number. They must be registered before the
 * script is loaded, because loading rejects names it can't find.
 */
#include "platform/script.h"

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/world.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// The count includes the command's own words: "expect stored KEY" is 3 and "dump" is 1. As for
// every check, an empty result means the line is well formed.
std::optional<std::string> expect_words(const ScriptLine& line, std::size_t count, std::string_view usage) {
  if (line.words.size() != count) return fmt::format("expected: {}", usage);
  return std::nullopt;
}

// Infinity and NaN are already turned away by parse_number, so a word that passes is a finite
// number. Fractions are accepted, even for a frame count.
std::optional<std::string> check_number(std::string_view word, std::string_view what) {
  double v = 0;
  if (!ScriptRunner::parse_number(word, v) || v < 0) return fmt::format("{} must be a number of 0 or more", what);
  return std::nullopt;
}

// A store value as a script writes it: 12, 4.5 or "text".
std::optional<StoreValue> parse_store_value(const ScriptLine& line, std::size_t index) {
  const std::string& word = line.words[index];
  // Quotes decide before the spelling does, so "4.5" in quotes stays text while a bare 4.5 becomes
  // a float. The size test lets a line without quote flags count as all bare words.
  if (index < line.quoted.size() && line.quoted[index]) return StoreValue{word};
  // The dot alone picks the type: 12 is an integer, 12.0 a float. A bare word such as a.b also
  // comes this way and is refused, because it isn't a number.
  if (word.find('.') != std::string::npos) {
    double v = 0;
    if (!ScriptRunner::parse_number(word, v)) return std::nullopt;
    return StoreValue{static_cast<float>(v)};
  }
  std::int32_t i = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), i);
  // The whole word must be used up and fit 32 bits. 12x stops at the x, 1e3 stops at the e, and
  // 3000000000 is out of range, so all three are refused.
  if (ec != std::errc{} || ptr != word.data() + word.size()) return std::nullopt;
  return StoreValue{i};
}

// Compares a found value a with a wanted value b. The types must match first, so a stored integer
// 12 doesn't equal a wanted 12.0.
bool same_value(const StoreValue& a, const StoreValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    // The tolerance grows with the wanted value but doesn't shrink below 0.0001. For 4.5 it is
    // 0.00045, for 200 it is 0.02, and for 0.1 it is still 0.0001.
    return std::abs(*fa - fb) <= 1e-4f * std::max(1.0f, std::abs(fb));
  }
  return a == b;
}

}  // namespace

// A quote opens a quoted word only at the start of a word; later in a bare word it is an ordinary
// character. A closing quote ends the word even with no blank after it, so "a"b gives the two
// words a and b. An empty pair of quotes gives an empty word, which still counts. On failure the
// words read so far stay in the output.
bool split_script_words(std::string_view line, std::vector<std::string>& words, std::vector<bool>* quoted) {
  words.clear();
  if (quoted) quoted->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    const bool is_quoted = line[i] == '"';
    // Pushed before the word is read, so after a successful split both vectors have the same
    // length and share their indices.
    if (quoted) quoted->push_back(is_quoted);
    if (is_quoted) {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char c = line[i++];
        if (c == '\\' && i < line.size()) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

bool ScriptRunner::parse_number(std::string_view word, double& out) {
  if (word.empty()) return false;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
  // Trailing characters make the word invalid, as do inf and nan, which from_chars itself accepts.
  // Since 12x may already have written 12 to out, out means something only when this returns true.
  return ec == std::errc{} && ptr == word.data() + word.size() && std::isfinite(out);
}

// The core commands go in first, so a later add_command under the same name replaces one of them.
ScriptRunner::ScriptRunner(World& world) : world_(world) { register_core_commands(); }

// The check may be empty, as load_text tests for that. The run function must not be, as tick calls
// it directly.
void ScriptRunner::add_command(std::string name, Check check, Command run) {
  commands_.insert_or_assign(std::move(name), Entry{std::move(check), std::move(run)});
}

// Tries the two-word name before the one-word name. "expect store lives 3" matches "expect store",
// while "store lives 3" finds no "store lives" and falls back to "store". Both load_text and tick
// use this, so a line is checked and run under the same rule.
const ScriptRunner::Entry* ScriptRunner::lookup(const ScriptLine& line) const {
  if (line.words.empty()) return nullptr;
  if (line.words.size() >= 2) {
    auto two = commands_.find(line.words[0] + " " + line.words[1]);
    if (two != commands_.end()) return &two->second;
  }
  auto one = commands_.find(line.words[0]);
  return one == commands_.end() ? nullptr : &one->second;
}

bool ScriptRunner::load_file(const std::filesystem::path& path) {
  // A folder opens as a stream that reads nothing, and a device or a pipe
  // may never end: only a file of a sensible size is a script.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A missing path passes this test and the size test, and is reported when opening it fails.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error_ = fmt::format("{}: {}", path.string(),
                         std::filesystem::is_directory(status) ? "a folder, not a script file"
                                                               : "not a regular file, which a script must be");
    return false;
  }
  // Exactly kMaxScriptBytes is still accepted. If the size can't be read, file_size returns the
  // largest possible value, so the file is refused here too.
  if (std::filesystem::exists(status) && std::filesystem::file_size(path, ec) > kMaxScriptBytes) {
    error_ = fmt::format("{}: larger than a script may be ({} bytes)", path.string(), kMaxScriptBytes);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error_ = fmt::format("{}: cannot read the script", path.string());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return load_text(text.str(), path.string());
}

// Stops at the first bad line and leaves its message in error_. Lines are stored only after their
// check passes, which is what lets the run functions index words and dereference parsed values
// without testing again.
bool ScriptRunner::load_text(std::string_view text, std::string_view source_name) {
  source_ = source_name;
  lines_.clear();
  next_ = 0;
  // Some editors begin a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  std::size_t start = 0;
  // The test is <= so that text after the last newline, even empty text, is taken as a line. Once
  // no newline is left, start becomes size + 1 and ends the loop.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view raw = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    // Counted before blank and comment lines are skipped, so messages give the line number an
    // editor shows.
    ++number;
    // Files with Windows line ends are read in binary, so the carriage return is still here and
    // would otherwise stick to the last word.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // A '#' outside quotes starts a comment.
    bool in_quotes = false;
    std::size_t cut = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Steps over the escaped character, so that \" doesn't end the quoted part and a later # in
      // the same text isn't taken for a comment.
      if (raw[i] == '\\' && in_quotes) {
        ++i;
      } else if (raw[i] == '"') {
        in_quotes = !in_quotes;
      } else if (raw[i] == '#' && !in_quotes) {
        // For "key down W # go" the cut is at 11, which leaves "key down W " for splitting and for
        // messages.
        cut = i;
        break;
      }
    }
    raw = raw.substr(0, cut);
    ScriptLine line;
    line.number = number;
    line.text = std::string(raw);
    if (!split_script_words(raw, line.words, &line.quoted)) {
      error_ = fmt::format("{}:{}: unterminated quote", source_, number);
      return false;
    }
    if (line.words.empty()) continue;
    const Entry* entry = lookup(line);
    if (!entry) {
      error_ = fmt::format("{}:{}: unknown command {}", source_, number, log_quote(line.text));
      return false;
    }
    if (entry->check) {
      if (auto problem = entry->check(line)) {
        error_ = fmt::format("{}:{}: {}", source_, number, *problem);
        return false;
      }
    }
    lines_.push_back(std::move(line));
  }
  return true;
}

void ScriptRunner::attach() {
  // The hook holds a plain pointer to this runner, so the runner must stay alive and in place for
  // as long as the world calls its hooks.
  world_.add_frame_hook([this] { tick(); });
}

// Commands that finish at once share a frame. With "key down W", "frames 2", "key up W" started at
// frame 10, the first two run in frame 10, the second waits until frame 12, and the key goes up in
// that same tick. A script with no lines passes on its first tick.
void ScriptRunner::tick() {
  if (finished_) return;
  while (next_ < lines_.size()) {
    const ScriptLine& line = lines_[next_];
    const Entry* entry = lookup(line);
    // The entry isn't tested for null, because load_text found it and commands are replaced but
    // not removed. The line refers into lines_, so a command must not load another script while it
    // runs.
    const Step step = entry->run(*this, line, !current_started_);
    current_started_ = true;
    // The position stays put and current_started_ stays true, so the next frame calls the same
    // command with first set to false.
    if (step == Step::waiting) return;
    if (step == Step::failed) {
      failed_ = true;
      break;
    }
    ++next_;
    current_started_ = false;
  }
  finished_ = true;
  if (!failed_) world_.log().info("script {} passed", source_);
  // Quits after a failure as well as after a pass; exit_code tells the two apart.
  if (quit_when_done_) world_.request_quit();
}

Object* ScriptRunner::resolve(std::string_view path) const {
  Scene& scene = world_.scene();
  // A slash hands the whole path to the scene; without one, every object's name is compared.
  if (path.find('/') != std::string_view::npos) return scene.find(path);
  Object* first = nullptr;
  Object* shown = nullptr;
  scene.each_object([&](Object& o) {
    if (o.name() != path) return;
    if (!first) first = &o;
    if (!shown && o.active_in_hierarchy()) shown = &o;
  });
  // A shown object wins over an earlier hidden one. So for a bare name, "expect shown" passes if
  // any object of that name is shown, and "expect hidden" passes only if none is.
  return shown ? shown : first;
}

// Writes the message and nothing more. The script stops because the command then returns
// Step::failed, so the two belong together.
void ScriptRunner::fail(const ScriptLine& line, std::string_view what) {
  world_.log().error("script {}:{}: {}: {}", source_, line.number, line.text, what);
}

void ScriptRunner::dump() const {
  std::string out = fmt::format("scene \"{}\":\n", world_.scene().active_scene_name());
  // Held in a std::function so that the lambda can call itself for the children. Objects being
  // destroyed are left out together with everything below them.
  std::function<void(Object&, int)> walk = [&](Object& o, int depth) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    out += o.name();
    if (o.tag() != "Untagged") out += fmt::format(" [{}]", o.tag());
    // Tells an object switched off itself from one that is on but has a switched-off ancestor.
    if (!o.active_self()) {
      out += " (hidden)";
    } else if (!o.active_in_hierarchy()) {
      out += " (under hidden)";
    }
    for (const auto& detail : dump_details_) {
      const std::string d = detail(o);
      if (!d.empty()) out += " " + d;
    }
    out += '\n';
    for (Object* c : o.children()) {
      if (!c->destroying()) walk(*c, depth + 1);
    }
  };
  for (Object* root : world_.scene().roots()) {
    if (!root->destroying()) walk(*root, 1);
  }
  std::fputs(out.c_str(), stdout);
  // Flushed so the tree comes out at once, even when stdout is a file or a pipe.
  std::fflush(stdout);
}

void ScriptRunner::register_core_commands() {
  // The end time is fixed on the first call and kept in scratch, which works because one command
  // runs at a time. The 1e-9 absorbs rounding in the sum, which could otherwise cost an extra
  // frame. "wait 0" is done in the same tick.
  add_command(
      "wait",
      [](const ScriptLine& l) {
    return l.words.size() != 2 ? std::optional<std::string>("expected: wait SECONDS")
                               : check_number(l.words[1], "the wait");
      },
      [](ScriptRunner& r, const ScriptLine& l, bool first) {
    double s = 0;
    parse_number(l.words[1], s);
    if (first) r.scratch() = r.world().time().time() + s;
    return r.world().time().time() + 1e-9 >= r.scratch() ? Step::done : Step::waiting;
  });
  add_command(
      "wait-real",
      [](const ScriptLine& l) {
    return l.words.size() != 2 ? std::optional<std::string>("expected: wait-real SECONDS")
                               : check_number(l.words[1], "the wait");
      },
      [](ScriptRunner& r, const ScriptLine& l, bool first) {
    double s = 0;
    parse_number(l.words[1], s);
    if (first) r.scratch() = r.world().time().real_time() + s;
    return r.world().time().real_time() + 1e-9 >= r.scratch() ? Step::done : Step::waiting;
  });
  // The target is a frame number, so a fraction rounds up: 1.5 from frame 10 aims at 11.5 and ends
  // at frame 12.
  add_command(
      "frames",
      [](const ScriptLine& l) {
    return l.words.size() != 2 ? std::optional<std::string>("expected: frames COUNT")
                               : check_number(l.words[1], "the frame count");
      },
      [](ScriptRunner& r, const ScriptLine& l, bool first) {
    double n = 0;
    parse_number(l.words[1], n);
    if (first) r.scratch() = static_cast<double>(r.world().time().frame()) + n;
    return static_cast<double>(r.world().time().frame()) >= r.scratch() ? Step::done : Step::waiting;
  });
  add_command(
      "key",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3 || (l.words[1] != "down" && l.words[1] != "up")) return "expected: key down|up NAME";
        if (!key_from_name(l.words[2])) return fmt::format("unknown key {}", log_quote(l.words[2]));
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    r.world().input().key_event(*key_from_name(l.words[2]), l.words[1] == "down");
    return Step::done;
      });
  // The first call presses the key and waits whatever the time, so even "hold W 0" keeps it down
  // until the next tick.
  add_command(
      "hold",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3) return "expected: hold NAME SECONDS";
        if (!key_from_name(l.words[1])) return fmt::format("unknown key {}", log_quote(l.words[1]));
        return check_number(l.words[2], "the hold");
      },
      [](ScriptRunner& r, const ScriptLine& l, bool first) {
    const Key key = *key_from_name(l.words[1]);
    double s = 0;
    parse_number(l.words[2], s);
    if (first) {
      r.world().input().key_event(key, true);
      r.scratch() = r.world().time().time() + s;
      return Step::waiting;
    }
    if (r.world().time().time() + 1e-9 < r.scratch()) return Step::waiting;
    r.world().input().key_event(key, false);
    return Step::done;
      });
  // Saves straight after setting, so the value doesn't depend on a later save.
  add_command(
      "store",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3) return "expected: store KEY VALUE";
        if (!parse_store_value(l, 2)) return "the value must be an integer, a number with a dot, or quoted text";
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    r.world().store().set(l.words[1], *parse_store_value(l, 2));
    r.world().store().save();
    return Step::done;
      });
  // Like the other expectations, this looks once and doesn't wait for the value to appear, so a
  // script has to wait beforehand. A missing key and a different value get separate messages.
  add_command(
      "expect store",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 4) return "expected: expect store KEY VALUE";
        if (!parse_store_value(l, 3)) return "the value must be an integer, a number with a dot, or quoted text";
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    const StoreValue want = *parse_store_value(l, 3);
    const auto got = r.world().store().value(l.words[2]);
    if (!got) {
      r.fail(l, "the key is not stored");
      return Step::failed;
    }
    if (!same_value(*got, want)) {
      r.fail(l, fmt::format("found {}", store_value_text(*got)));
      return Step::failed;
    }
    return Step::done;
      });
  add_command(
      "expect no-store", [](const ScriptLine& l) { return expect_words(l, 3, "expect no-store KEY"); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    if (const auto got = r.world().store().value(l.words[2])) {
      r.fail(l, fmt::format("found {}", store_value_text(*got)));
      return Step::failed;
    }
    return Step::done;
      });
  add_command(
      "expect stored", [](const ScriptLine& l) { return expect_words(l, 3, "expect stored KEY"); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    if (!r.world().store().has(l.words[2])) {
      r.fail(l, "the key is not stored");
      return Step::failed;
    }
    return Step::done;
      });
  // A world without audio counts as one where nothing has played, so this fails there.
  add_command(
      "expect played", [](const ScriptLine& l) { return expect_words(l, 3, "expect played CLIP"); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    if (!r.world().has_audio() || r.world().audio().times_played(l.words[2]) == 0) {
      r.fail(l, "that sound has not played");
      return Step::failed;
    }
    return Step::done;
      });
  add_command(
      "expect log", [](const ScriptLine& l) { return expect_words(l, 3, "expect log \"TEXT\""); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    if (!r.world().log().contains(l.words[2])) {
      r.fail(l, "no log line contains it");
      return Step::failed;
    }
    return Step::done;
      });
  add_command(
      "expect shown", [](const ScriptLine& l) { return expect_words(l, 3, "expect shown PATH"); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    Object* o = r.resolve(l.words[2]);
    if (!o) {
      r.fail(l, "no such object");
      return Step::failed;
    }
    if (!o->active_in_hierarchy()) {
      r.fail(l, o->active_self() ? "it is under a hidden parent" : "it is hidden");
      return Step::failed;
    }
    return Step::done;
      });
  // A missing object passes, so a misspelt path passes as well.
  add_command(
      "expect hidden", [](const ScriptLine& l) { return expect_words(l, 3, "expect hidden PATH"); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    Object* o = r.resolve(l.words[2]);
    if (o && o->active_in_hierarchy()) {
      r.fail(l, "it is shown");
      return Step::failed;
    }
    return Step::done;
      });
  add_command(
      "dump", [](const ScriptLine& l) { return expect_words(l, 1, "dump"); },
      [](ScriptRunner& r, const ScriptLine&, bool) {
    r.dump();
    return Step::done;
      });
}

}  // namespace engine
