/*
 * Turns a level's JSON text into a LevelData, or into one error line of the form "source: field:
 * message". read_level_file loads the bytes and hands them to parse_level, where SyntaxWatch
 * follows the parser's events and LevelReader then walks the finished tree. The reader fills
 * defaults first and lets fields in the file overwrite them, then runs the checks that need the
 * whole level: names and tags, then the budget of moving pieces. It stops at the first failure,
 * whose message is kept while false travels back up the calls. split_level_error takes such a line
 * apart again and relies on the same punctuation.
 */
#include "content/level_format.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace content {
namespace {

using json = nlohmann::json;

// JSON nests at most this deep; a level needs about four levels per object
// depth, so this leaves room without letting a hostile file go deep.
constexpr std::size_t kMaxJsonDepth = 64;

// Bounds that keep every number a level can hold within what physics and
// rendering handle well; anything further out is a typo or a broken file.
constexpr float kMaxCoordinate = 10000.0f;
constexpr float kMaxSize = 1000.0f;
// Above zero, so that no size or depth read from a file can collapse a shape to nothing.
constexpr float kMinSize = 0.01f;
// In degrees, ten full turns either way. It bounds an object's rotation and also the speed of a
// rotating animation.
constexpr float kMaxAngle = 3600.0f;
// A loop the bike can ride round: tighter and the rider's head meets the
// far side, wider and the bike cannot keep its speed up to the top.
constexpr float kMinLoopRadius = 3.0f;
constexpr float kMaxLoopRadius = 12.0f;

// The one list that look hints and objects' own materials are checked against. Error messages
// print it in this order.
constexpr std::array kMaterialNames = {
    std::string_view("ground_grass"), std::string_view("ground_dirt"),    std::string_view("ground_sand"),
    std::string_view("ground_rock"),  std::string_view("ramp_wood"),      std::string_view("metal"),
    std::string_view("crate"),        std::string_view("hazard"),         std::string_view("stone"),
    std::string_view("leaves"),       std::string_view("bark"),           std::string_view("bomb"),
    std::string_view("finish"),       std::string_view("checkpoint_lit"), std::string_view("checkpoint_unlit"),
};

using Names = std::span<const std::string_view>;

// Accepted on every kind, next to the kind's own field list. "tag" and "physics" are not here, so
// a kind takes them only if its own list has them.
constexpr std::array kCommonFields = {std::string_view("name"), std::string_view("kind"), std::string_view("position"),
                                      std::string_view("rotation"), std::string_view("children")};

// A file's text in a message: short, and without bytes that would break a
// log line.
std::string printable(std::string_view text, std::size_t limit = 40) {
  std::string out;
  // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 letter would be negative
  // there, count as below 0x20 and all turn into question marks.
  for (char c : text.substr(0, limit)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (text.size() > limit) out += "...";
  return out;
}

// A key as a path shows it: plain when it is a word, else in quotes (with
// quotes and backslashes in it escaped), so that an empty key, or one that
// holds ": ", a dot or a bracket, cannot be mistaken for the path's own
// punctuation or the message after it.
std::string shown_key(std::string_view key) {
  // all_of is true for an empty range, so the empty key needs its own test to end up in quotes.
  const bool word = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  if (word) return std::string(key);
  std::string out = "\"";
  // The text is shortened first and escaped afterwards, so the cut cannot fall between a backslash
  // and the character it escapes.
  for (char c : printable(key)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// A field's path: "objects[3].size".
std::string join(const std::string& path, std::string_view key) {
  // At the top level the path is empty and the key stands alone, without a leading dot.
  const std::string shown = shown_key(key);
  return path.empty() ? shown : fmt::format("{}.{}", path, shown);
}

std::string list(Names names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

bool contains(Names names, std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); }

// "box, wedge or bomb".
std::string either(Names names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names, the second is preceded by ", " and the last by " or "; with two names only
    // " or " appears.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

// The names of the kinds in table order: all, or those a scripted zone may move.
std::vector<std::string_view> kind_names(bool movable_only = false) {
  // The views point into the table of kinds, so the vector can be a temporary in a message while
  // the names stay valid.
  std::vector<std::string_view> names;
  for (const LevelKindInfo& k : level_kinds()) {
    if (!movable_only || k.movable) names.push_back(k.name);
  }
  return names;
}

// Null for an unknown name. Otherwise the pointer leads into the table itself, and read_object
// goes on to take the kind's fields, tags, default size and material from it.
const LevelKindInfo* find_kind(std::string_view name) {
  for (const LevelKindInfo& k : level_kinds()) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// --- Syntax --------------------------------------------------------------------------

struct SyntaxFault {
  // Already starts with the field's path, so parse_level puts only the source in front. The type
  // is unrelated to the JSON library's exceptions and therefore needs a catch of its own.
  std::string message;
};

// Watches the parser's events to give duplicated fields and runaway nesting
// a field path: nlohmann keeps the last of two equal keys silently, which
// would hide an edit a designer thought they made.
class SyntaxWatch {
 public:
  // Called by the parser for each event while it reads. It returns true throughout because false
  // would tell the parser to drop the element; faults leave by exception instead, which ends the
  // parse at once.
  bool operator()(int /*depth*/, json::parse_event_t event, const json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start: {
        // Worked out before the new frame is pushed, because element_path() describes a position
        // inside the innermost open container, which at this moment is still the parent.
        std::string path = stack_.empty() ? std::string() : element_path();
        // The stack holds the containers already open, so 64 may be open at once and the opening
        // of the 65th throws before its contents are read.
        if (stack_.size() >= kMaxJsonDepth)
          throw SyntaxFault{
              fmt::format("{}: nested deeper than {} levels", path.empty() ? "top level" : path, kMaxJsonDepth)};
        Frame frame;
        frame.array = event == json::parse_event_t::array_start;
        frame.path = std::move(path);
        stack_.push_back(std::move(frame));
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        // The closed container is popped first, so that element_done() counts it as one element of
        // its parent. In [[1, 2], 3] the inner end moves the outer count from 0 to 1, and the 3 is
        // then named [1].
        if (!stack_.empty()) stack_.pop_back();
        element_done();
        break;
      case json::parse_event_t::key: {
        if (stack_.empty()) break;
        Frame& top = stack_.back();
        const std::string key = parsed.is_string() ? parsed.get<std::string>() : std::string();
        // The set belongs to the one open object, so the same key in two different objects is
        // fine. insert() reports false in its second member when the key was already there.
        if (!top.keys.insert(key).second) throw SyntaxFault{fmt::format("{}: appears twice", join(top.path, key))};
        // Remembered so that the value that follows, or a container opened as that value, gets
        // this key in its path.
        top.key = key;
        break;
      }
      case json::parse_event_t::value: element_done(); break;
    }
    return true;
  }

  /// The element being read: where a value the parser refuses sits.
  std::string where() const { return stack_.empty() ? std::string("top level") : element_path(); }

 private:
  // One open object or array. path is the container's own place; count is the index of the element
  // being read, used for arrays; key is the last key read and keys all those seen so far, used for
  // objects.
  struct Frame {
    bool array = false;
    std::string path;
    std::size_t count = 0;
    std::string key;
    std::set<std::string, std::less<>> keys;
  };

  // Needs at least one open container, so callers test the stack first. Inside the third entry of
  // "objects", with the key "size" just read, it gives objects[2].size.
  std::string element_path() const {
    const Frame& top = stack_.back();
    return top.array ? fmt::format("{}[{}]", top.path, top.count) : join(top.path, top.key);
  }
  // Moves to the next index only when the innermost container is an array. A value in an object
  // needs no step, since the next key event replaces the name.
  void element_done() {
    if (!stack_.empty() && stack_.back().array) ++stack_.back().count;
  }

  // Outermost container first. Each frame already carries its full path, so only the last one is
  // needed to name a place.
  std::vector<Frame> stack_;
};

// "[json.exception.parse_error.101] parse error at line 2, column 7: ..." to
// "line 2, column 7: ...".
std::string syntax_message(const std::string& what) {
  std::string_view text = what;
  // Each prefix is removed only if it is found, so a message in another shape still comes through,
  // shortened and with control characters replaced.
  if (const auto bracket = text.find("] "); bracket != std::string_view::npos) text.remove_prefix(bracket + 2);
  constexpr std::string_view prefix = "parse error at ";
  if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
  return printable(text, 200);
}

// --- Reading the tree ------------------------------------------------------------

class LevelReader {
 public:
  // One reader serves one level: the error and the object count are not reset between reads. The
  // source is copied, so the caller's text need not outlive the constructor.
  explicit LevelReader(std::string_view source) : source_(source) {}

  // Returns the level only after all checks have passed. On the first failure it returns nothing
  // and error() has the reason, so a half-filled level does not reach the caller.
  std::optional<LevelData> read(const json& root) {
    LevelData level;
    if (!root.is_object()) {
      fail("top level", "expected an object with \"format\" and \"objects\"");
      return std::nullopt;
    }
    static constexpr std::array top = {std::string_view("format"), std::string_view("name"),
                                       std::string_view("look"),   std::string_view("bounds"),
                                       std::string_view("medals"), std::string_view("objects")};
    if (!only_fields(root, "", top, "a level")) return std::nullopt;

    const auto format = root.find("format");
    if (format == root.end()) {
      fail("format", fmt::format("missing (this reader reads format {})", kLevelFormatVersion));
      return std::nullopt;
    }
    // The type is tested before the value is fetched, because get() on text would throw out of the
    // reader. A version written with a decimal point counts as a floating number and is refused
    // too.
    if (!format->is_number_integer() || format->get<std::int64_t>() != kLevelFormatVersion) {
      fail("format", fmt::format("{} is not a version this reader reads (it reads {})", printable(format->dump()),
                                 kLevelFormatVersion));
      return std::nullopt;
    }
    if (!text(root, "name", "", level.name)) return std::nullopt;
    // Must come before the objects, which take their default materials from it. The order of
    // fields in the file does not matter, since they are looked up by key.
    if (!read_look(root, level.look)) return std::nullopt;
    if (!read_bounds(root, level.bounds)) return std::nullopt;
    if (!read_medals(root, level.medals)) return std::nullopt;

    const auto objects = root.find("objects");
    if (objects == root.end()) {
      fail("objects", "missing");
      return std::nullopt;
    }
    // An empty list is refused here as well; it could hold neither a start nor a finish.
    if (!objects->is_array() || objects->empty()) {
      fail("objects", "expected a list of objects");
      return std::nullopt;
    }
    level.objects.reserve(objects->size());
    for (std::size_t i = 0; i < objects->size(); ++i) {
      LevelObject object;
      // Top-level objects are depth 1, and read_object adds one for each level of children it
      // enters.
      if (!read_object((*objects)[i], fmt::format("objects[{}]", i), 1, level.look, object)) return std::nullopt;
      level.objects.push_back(std::move(object));
    }
    // These run once the list is complete, because both collect pointers to objects inside it,
    // which further growth could invalidate. check_budget also records what it counted in
    // level.budget.
    if (!check_level(level) || !check_budget(level)) return std::nullopt;
    return level;
  }

  const std::string& error() const { return error_; }

 private:
  // Returning false lets a check end with "return fail(...)". The first message is kept and later
  // ones are ignored, so the most specific place, reported deepest in the calls, is what the user
  // sees.
  bool fail(std::string_view field, std::string_view message) {
    if (error_.empty()) error_ = fmt::format("{}: {}: {}", source_, field, message);
    return false;
  }

  // Refuses misspelt fields that would otherwise be ignored without a word. "notes" is accepted in
  // any object checked here, as a place for free remarks. The JSON library keeps keys sorted, so
  // of several unknown fields the alphabetically first is reported.
  bool only_fields(const json& object, const std::string& path, Names allowed, std::string_view what, Names also = {}) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string& key = it.key();
      if (key == "notes" || contains(allowed, key) || contains(also, key)) continue;
      std::string known = list(also);
      // The separator is wanted only when both lists have entries. For an object kind the common
      // fields come first, then the kind's own.
      if (!known.empty() && !allowed.empty()) known += ", ";
      known += list(allowed);
      return fail(join(path, key), fmt::format("unknown field for {} (it has: {}, notes)", what, known));
    }
    return true;
  }

  // A missing field counts as success and leaves out untouched, so the caller puts the default
  // there beforehand. Where a field is required, the caller has to test for its presence itself.
  // The range applies to values from the file, not to defaults.
  bool number(const json& object, std::string_view key, const std::string& path, float lo, float hi, float& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    return number_value(*it, join(path, key), lo, hi, out);
  }

  // out is written only on success. Text that looks like a number, such as "5" in quotes, is
  // refused rather than converted.
  bool number_value(const json& value, const std::string& field, float lo, float hi, float& out) {
    if (!value.is_number()) return fail(field, "expected a number");
    const double v = value.get<double>();
    // The value is kept as a float, so the float is what must lie within
    // the (float) bounds: "0.05" reads as a double a little under 0.05f.
    // Anything past a float's range is out of range before it is narrowed.
    if (!std::isfinite(v) || std::abs(v) > static_cast<double>(std::numeric_limits<float>::max()) ||
        static_cast<float>(v) < lo || static_cast<float>(v) > hi)
      return fail(field, fmt::format("{:g} is out of range ({:g} to {:g})", v, lo, hi));
    out = static_cast<float>(v);
    return true;
  }

  // The range holds for each component, and the message names the one that failed, such as
  // position[1] for y.
  bool vec3(const json& object, std::string_view key, const std::string& path, float lo, float hi, engine::Vec3& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string field = join(path, key);
    if (!it->is_array() || it->size() != 3) return fail(field, "expected 3 numbers");
    // Collected in a local first, so a bad third number does not leave out with two new components
    // and an old one.
    engine::Vec3 v;
    for (int i = 0; i < 3; ++i) {
      if (!number_value((*it)[static_cast<std::size_t>(i)], fmt::format("{}[{}]", field, i), lo, hi, v[i]))
        return false;
    }
    out = v;
    return true;
  }

  // Follows number() in treating a missing field as success. An empty text passes, so callers that
  // need words check for them afterwards.
  bool text(const json& object, std::string_view key, const std::string& path, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) return fail(join(path, key), "expected text");
    out = it->get<std::string>();
    return true;
  }

  bool flag(const json& object, std::string_view key, const std::string& path, bool& out) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    // 0 and 1 are numbers in JSON and are refused; only true and false pass.
    if (!it->is_boolean()) return fail(join(path, key), "expected true or false");
    out = it->get<bool>();
    return true;
  }

  bool material(const json& object, const std::string& path, std::string& out) {
    // out must already hold the default when this is called. The name is checked even if the
    // object gives none, so a default has to be in the palette too.
    if (!text(object, "material", path, out)) return false;
    if (!contains(level_material_names(), out)) {
      // A look hint names the material only when the object does not.
      const bool own = object.contains("material");
      return fail(own ? join(path, "material") : path,
                  fmt::format("unknown material \"{}\" (known: {})", printable(out), list(level_material_names())));
    }
    return true;
  }

  // Both fields are optional and independent of each other. One that is missing keeps the state
  // LevelBounds gave it.
  bool read_bounds(const json& root, LevelBounds& bounds) {
    const auto it = root.find("bounds");
    if (it == root.end()) return true;
    if (!it->is_object()) return fail("bounds", "expected an object");
    static constexpr std::array fields = {std::string_view("back"), std::string_view("bottom")};
    if (!only_fields(*it, "bounds", fields, "the bounds")) return false;
    // The list of pairs compiles only while both members have the same type. The key serves for
    // the lookup and for the error path alike.
    for (auto [key, target] : {std::pair{"back", &bounds.back}, std::pair{"bottom", &bounds.bottom}}) {
      if (!it->contains(key)) continue;
      // number() needs a float to write to, so the value passes through a local and is stored once
      // it is known to be in range.
      float v = 0.0f;
      if (!number(*it, key, "bounds", -kMaxCoordinate, kMaxCoordinate, v)) return false;
      *target = v;
    }
    return true;
  }

  // Three times, each a star's target: "three" the quickest, "one" the
  // slowest, and all three given.
  bool read_medals(const json& root, std::optional<medals::Targets>& out) {
    const auto it = root.find("medals");
    if (it == root.end()) return true;
    if (!it->is_object()) return fail("medals", "expected an object");
    static constexpr std::array fields = {std::string_view("three"), std::string_view("two"), std::string_view("one")};
    if (!only_fields(*it, "medals", fields, "the medals")) return false;
    medals::Targets t;
    for (auto [key, target] :
         {std::pair{"three", &t.three_stars}, std::pair{"two", &t.two_stars}, std::pair{"one", &t.one_star}}) {
      // Needed because number() accepts a missing field in silence, which would leave a target at
      // its default.
      if (!it->contains(key)) return fail(join("medals", key), "missing (a level has three targets)");
      if (!number(*it, key, "medals", kMinMedalSeconds, kMaxMedalSeconds, *target)) return false;
    }
    // Strict on both sides: 30, 45, 60 passes, while 30, 30, 60 fails because 30 < 30 is false.
    if (!(t.three_stars < t.two_stars && t.two_stars < t.one_star)) {
      return fail("medals", fmt::format("the targets must grow from three stars to one ({:g}, {:g}, {:g})",
                                        t.three_stars, t.two_stars, t.one_star));
    }
    // Set only once all three are valid, so a level without medals is told apart by an empty
    // optional.
    out = t;
    return true;
  }

  // A hint that is left out keeps the default from LevelLook. Objects without a material of their
  // own pick these up in read_object.
  bool read_look(const json& root, LevelLook& look) {
    const auto it = root.find("look");
    if (it == root.end()) return true;
    if (!it->is_object()) return fail("look", "expected an object");
    static constexpr std::array fields = {std::string_view("ground"), std::string_view("ramp"),
                                          std::string_view("block")};
    if (!only_fields(*it, "look", fields, "the look")) return false;
    for (auto [key, target] :
         {std::pair{"ground", &look.ground}, std::pair{"ramp", &look.ramp}, std::pair{"block", &look.block}}) {
      if (!text(*it, key, "look", *target)) return false;
      // Checking here puts the blame on the look's own field, rather than on each object that
      // would later inherit the bad name.
      if (!contains(level_material_names(), *target)) {
        return fail(join("look", key), fmt::format("unknown material \"{}\" (known: {})", printable(*target),
                                                   list(level_material_names())));
      }
    }
    return true;
  }

  bool read_name(const json& object, const std::string& path, LevelObject& out) {
    // The kind must be set before this call, since it supplies the default name. Two checkpoints
    // left unnamed therefore share one name, which check_level refuses.
    out.name = std::string(level_kind_name(out.kind));
    if (!text(object, "name", path, out.name)) return false;
    const std::string field = join(path, "name");
    if (out.name.empty()) return fail(field, "must not be empty");
    if (out.name.size() > 64) return fail(field, "longer than 64 characters");
    // Objects are found by path ("Level1(Clone)/CheckPoint2"), so a slash
    // would make the object unfindable; control characters break log lines.
    for (char c : out.name) {
      if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        return fail(field, fmt::format("\"{}\" holds a slash or a control character", printable(out.name)));
      }
    }
    return true;
  }

  bool read_physics(const json& object, const std::string& path, LevelKind kind, LevelPhysics& out) {
    // Set before the lookup, so a ground gets this friction with or without a "physics" object,
    // while a friction given in the file still replaces it.
    if (kind == LevelKind::ground) out.friction = 1.0f;
    const auto it = object.find("physics");
    if (it == object.end()) return true;
    const std::string field = join(path, "physics");
    if (!it->is_object()) return fail(field, "expected an object");
    static constexpr std::array fields = {std::string_view("body"), std::string_view("mass"),
                                          std::string_view("friction"), std::string_view("bounciness")};
    if (!only_fields(*it, field, fields, "physics")) return false;
    // A "physics" object that sets only friction, say, still means a static body.
    std::string body = "static";
    if (!text(*it, "body", field, body)) return false;
    if (body == "static") {
      out.body = BodyType::fixed;
    } else if (body == "kinematic") {
      out.body = BodyType::kinematic;
    } else if (body == "dynamic") {
      out.body = BodyType::dynamic;
    } else {
      return fail(join(field, "body"),
                  fmt::format("unknown body \"{}\" (known: static, kinematic, dynamic)", printable(body)));
    }
    // The profile becomes a single static mesh collider, so a body that moves is refused here
    // instead of being ignored.
    if (kind == LevelKind::ground && out.body != BodyType::fixed) {
      return fail(join(field, "body"), "a ground profile is always static");
    }
    // The && stops at the first bad number, in this order. Mass has a lower bound above zero,
    // while friction and bounciness may be zero.
    return number(*it, "mass", field, 0.01f, 100000.0f, out.mass) &&
           number(*it, "friction", field, 0.0f, 10.0f, out.friction) &&
           number(*it, "bounciness", field, 0.0f, 1.0f, out.bounciness);
  }

  bool read_animation(const json& object, const std::string& path, std::optional<LevelAnimation>& out) {
    const auto it = object.find("animation");
    if (it == object.end()) return true;
    const std::string field = join(path, "animation");
    if (!it->is_object()) return fail(field, "expected an object");
    LevelAnimation a;
    std::string motion;
    // Tested first because the motion decides which other fields are allowed.
    if (!it->contains("motion")) return fail(join(field, "motion"), "missing (rotate, swing or slide)");
    if (!text(*it, "motion", field, motion)) return false;
    static constexpr std::array rotate = {std::string_view("axis"), std::string_view("speed")};
    static constexpr std::array swing = {std::string_view("axis"), std::string_view("angle"),
                                         std::string_view("period")};
    static constexpr std::array slide = {std::string_view("offset"), std::string_view("period")};
    // Passed as the second list of only_fields, so these are accepted for each motion and come
    // first in its message.
    static constexpr std::array always = {std::string_view("motion"), std::string_view("autostart")};
    Names fields;
    if (motion == "rotate") {
      a.motion = MotionKind::rotate;
      fields = rotate;
    } else if (motion == "swing") {
      a.motion = MotionKind::swing;
      fields = swing;
    } else if (motion == "slide") {
      a.motion = MotionKind::slide;
      fields = slide;
    } else {
      return fail(join(field, "motion"),
                  fmt::format("unknown motion \"{}\" (known: rotate, swing, slide)", printable(motion)));
    }
    // This is what ties fields to motions: a "speed" on a swing fails here. The reads below can
    // then go through all fields, because those of other motions are known to be absent and keep
    // their defaults.
    if (!only_fields(*it, field, fields, fmt::format("a {} animation", motion), always)) return false;
    if (!vec3(*it, "axis", field, -1000.0f, 1000.0f, a.axis)) return false;
    const float length = glm::length(a.axis);
    // Written as a negated comparison so that a length that is not a number would fail as well.
    // The division below needs a length clear of zero.
    if (!(length > 1e-3f)) return fail(join(field, "axis"), "must not be zero");
    // Kept as a unit vector: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The file can give
    // the axis at any convenient length.
    a.axis /= length;
    // The period's lower bound keeps it above zero, so it can be divided by. A negative speed is
    // allowed and turns the other way.
    if (!number(*it, "speed", field, -kMaxAngle, kMaxAngle, a.speed_degrees) ||
        !number(*it, "angle", field, 0.0f, 180.0f, a.angle_degrees) ||
        !number(*it, "period", field, 0.05f, 3600.0f, a.period) ||
        !vec3(*it, "offset", field, -kMaxSize, kMaxSize, a.offset) || !flag(*it, "autostart", field, a.autostart)) {
      return false;
    }
    out = a;
    return true;
  }

  bool read_ground(const json& object, const std::string& path, LevelObject& out) {
    const auto it = object.find("points");
    const std::string field = join(path, "points");
    if (it == object.end()) return fail(field, "missing (a ground needs its profile)");
    if (!it->is_array() || it->size() < 2) return fail(field, "expected a list of at least 2 points");
    // Tested before anything is reserved or read, so an overlong list costs no further work.
    if (it->size() > kMaxGroundPoints) return fail(field, fmt::format("more than {} points", kMaxGroundPoints));
    out.points.reserve(it->size());
    // Starts at the highest y a point may have, so the first point already replaces or equals it.
    float lowest = kMaxCoordinate;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      const std::string at = fmt::format("{}[{}]", field, i);
      if (!p.is_array() || p.size() != 2) return fail(at, "expected 2 numbers");
      engine::Vec2 v;
      if (!number_value(p[0], at + "[0]", -kMaxCoordinate, kMaxCoordinate, v.x) ||
          !number_value(p[1], at + "[1]", -kMaxCoordinate, kMaxCoordinate, v.y)) {
        return false;
      }
      // Rising x keeps the outline simple, so it extrudes into a solid.
      if (!out.points.empty() && !(v.x > out.points.back().x + 1e-3f)) {
        return fail(at, fmt::format("x must be greater than the point before ({:g})", out.points.back().x));
      }
      lowest = std::min(lowest, v.y);
      out.points.push_back(v);
    }
    // The default is 2 m under the lowest point: a profile whose lowest y is -1 gets a bottom at
    // -3. A "bottom" in the file overrides it below.
    out.bottom = lowest - 2.0f;
    if (!number(object, "depth", path, kMinSize, 100.0f, out.depth) ||
        !number(object, "bottom", path, -kMaxCoordinate, kMaxCoordinate, out.bottom) ||
        !number(object, "round", path, 0.0f, 50.0f, out.round)) {
      return false;
    }
    // The solid needs some thickness even at its lowest point. With that point at y = 0, a bottom
    // of -0.05 is refused and -0.1 passes. The default always clears this margin.
    if (!(out.bottom < lowest - 0.05f)) {
      return fail(join(path, "bottom"), fmt::format("must lie below the lowest point (y = {:g})", lowest));
    }
    return true;
  }

  bool read_sign_text(const json& object, const std::string& path, LevelObject& out) {
    const std::string field = join(path, "text");
    // text() accepts a missing field, so the required one is tested for first, which also gives a
    // clearer message than "must not be empty".
    if (!object.contains("text")) return fail(field, "missing (a sign needs its words)");
    if (!text(object, "text", path, out.text)) return false;
    if (out.text.empty()) return fail(field, "must not be empty");
    if (out.text.size() > kMaxSignText) return fail(field, fmt::format("longer than {} characters", kMaxSignText));
    for (char c : out.text) {
      // A line break is let through because a sign may have several lines; in names it is refused.
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) {
        return fail(field, "holds a control character other than a line break");
      }
    }
    return true;
  }

  bool read_object(const json& object, const std::string& path, int depth, const LevelLook& look, LevelObject& out) {
    // Counted before anything else and across the whole tree, so children count as much as
    // top-level objects and reading stops at the first one over the limit.
    if (++object_count_ > kMaxLevelObjects)
      return fail(path, fmt::format("more than {} objects in the level", kMaxLevelObjects));
    // Kept in the object so that check_level and check_budget, which see no JSON, can still name
    // its place in the file.
    out.field = path;
    if (!object.is_object()) return fail(path, "expected an object");

    const auto kind = object.find("kind");
    if (kind == object.end()) return fail(join(path, "kind"), fmt::format("missing (known: {})", list(kind_names())));
    if (!kind->is_string()) return fail(join(path, "kind"), "expected text");
    const std::string kind_text = kind->get<std::string>();
    const LevelKindInfo* info = find_kind(kind_text);
    if (!info) {
      return fail(join(path, "kind"),
                  fmt::format("unknown kind \"{}\" (known: {})", printable(kind_text), list(kind_names())));
    }
    // Set before the name and physics are read, as both take defaults from it.
    out.kind = info->kind;
    if (!only_fields(object, path, info->fields, fmt::format("a {}", kind_text), kCommonFields)) return false;

    if (!read_name(object, path, out)) return false;
    const Names tags = info->tags;
    // The first tag in the table is the kind's default, so each kind needs at least one entry
    // there.
    out.tag = std::string(tags.front());
    if (!text(object, "tag", path, out.tag)) return false;
    if (!contains(tags, out.tag)) {
      return fail(join(path, "tag"),
                  fmt::format("\"{}\" is not a tag a {} can carry ({})", printable(out.tag), kind_text, list(tags)));
    }

    // The kind's own size goes in first, because vec3() leaves it alone when the file gives none.
    out.size = info->size;
    if (!vec3(object, "position", path, -kMaxCoordinate, kMaxCoordinate, out.position) ||
        !vec3(object, "rotation", path, -kMaxAngle, kMaxAngle, out.rotation_degrees) ||
        !vec3(object, "size", path, kMinSize, kMaxSize, out.size)) {
      return false;
    }

    // look_material is a pointer to a member of LevelLook, so this picks the look's ground, ramp
    // or block name. A kind without one uses the fixed material from the table.
    out.material = info->look_material ? look.*info->look_material : std::string(info->material);
    // Kinds without a "material" field skip the check and keep what the line above gave them.
    if (contains(info->fields, "material") && !material(object, path, out.material)) return false;
    if (!read_physics(object, path, out.kind, out.physics)) return false;
    if (!read_animation(object, path, out.animation)) return false;
    // Both would set the same object's position, so the combination is refused. Kinematic bodies
    // may be animated.
    if (out.animation && out.physics.body == BodyType::dynamic) {
      return fail(join(path, "animation"), "a dynamic body is moved by physics, not by an animation");
    }
    if (out.kind == LevelKind::ground && !read_ground(object, path, out)) return false;
    if (out.kind == LevelKind::loop && !(number(object, "radius", path, kMinLoopRadius, kMaxLoopRadius, out.radius) &&
                                         number(object, "depth", path, kMinSize, 100.0f, out.depth))) {
      return false;
    }
    if (out.kind == LevelKind::sign && !read_sign_text(object, path, out)) return false;

    if (const auto children = object.find("children"); children != object.end()) {
      const std::string field = join(path, "children");
      if (!children->is_array()) return fail(field, "expected a list of objects");
      // An empty list is allowed even at the deepest level, because it adds no object below it.
      if (!children->empty() && depth >= kMaxObjectDepth) {
        return fail(field, fmt::format("objects nest deeper than {} levels", kMaxObjectDepth));
      }
      out.children.reserve(children->size());
      for (std::size_t i = 0; i < children->size(); ++i) {
        LevelObject child;
        // The same look is handed down, so children get the level's material hints just as
        // top-level objects do.
        if (!read_object((*children)[i], fmt::format("{}[{}]", field, i), depth + 1, look, child)) return false;
        out.children.push_back(std::move(child));
      }
    }
    // Comes last because it inspects the first child, which must have been read in full by then.
    return check_scripted(out, path);
  }

  // The scripted zones act on their first child, so it must be there and be
  // something that can move.
  bool check_scripted(LevelObject& out, const std::string& path) {
    if (out.kind != LevelKind::animated && out.kind != LevelKind::falling) return true;
    const std::string field = join(path, "children");
    const char* what = out.kind == LevelKind::animated ? "an animated zone" : "a falling zone";
    // The order of the two tests matters: front() may not be called on an empty list. Children
    // after the first are free to be of any kind.
    if (out.children.empty() || !level_kind_info(out.children.front().kind).movable) {
      return fail(field, fmt::format("{} needs a {} as its first child", what, either(kind_names(true))));
    }
    LevelObject& piece = out.children.front();
    if (out.kind == LevelKind::animated) {
      if (!piece.animation) return fail(field + "[0]", "the first child of an animated zone needs an \"animation\"");
      return true;
    }
    if (piece.animation) return fail(field + "[0].animation", "a falling piece hangs still until it falls");
    if (piece.physics.body == BodyType::dynamic) {
      return fail(field + "[0].physics.body", "a falling piece is kinematic until the rider reaches its zone");
    }
    // Changes what was read: a falling piece left static, by default or in so many words, is made
    // kinematic, so it has a body that can be let go later.
    piece.physics.body = BodyType::kinematic;
    return true;
  }

  // The rules of a whole level: the loader needs one start and one finish,
  // and a stored checkpoint is found again by its name.
  bool check_level(const LevelData& level) {
    // Start is recognised by its name alone and the finish by its tag, at any depth in the tree.
    const LevelObject* start = nullptr;
    const LevelObject* finish = nullptr;
    std::map<std::string, const LevelObject*, std::less<>> checkpoints;
    std::vector<const LevelObject*> pending;
    // A stack instead of recursion. Pushing in reverse makes objects come off in file order,
    // parents before children, so "the first is" in a message really names the earlier one.
    for (auto it = level.objects.rbegin(); it != level.objects.rend(); ++it) pending.push_back(&*it);
    while (!pending.empty()) {
      const LevelObject* o = pending.back();
      pending.pop_back();
      if (o->name == "Start") {
        if (start)
          return fail(join(o->field, "name"), fmt::format("a second \"Start\" (the first is {})", start->field));
        start = o;
      }
      if (o->tag == "Finish") {
        if (finish)
          return fail(join(o->field, "tag"), fmt::format("a second \"Finish\" (the first is {})", finish->field));
        finish = o;
      }
      if (o->kind == LevelKind::checkpoint) {
        // emplace() does not replace an existing entry. If the name is taken, fresh is false and
        // at leads to the earlier checkpoint, which the message names.
        const auto [at, fresh] = checkpoints.emplace(o->name, o);
        if (!fresh) {
          return fail(join(o->field, "name"),
                      fmt::format("checkpoint name \"{}\" is used by {} too", printable(o->name), at->second->field));
        }
      }
      for (auto c = o->children.rbegin(); c != o->children.rend(); ++c) pending.push_back(&*c);
    }
    // No single object is to blame for something absent, so the message points at the whole list.
    if (!start) return fail("objects", "no object named \"Start\" (where the bike starts)");
    if (!finish) return fail("objects", "no trigger tagged \"Finish\" (the finish line)");
    return true;
  }

  // What moves in the level, and what its bounds overlap at the start.
  enum class Motion { none, fixed, trigger, kinematic, loose };
  // The object pointer leads into the level being checked and is valid only while its lists do not
  // change. low and high are the corners of an axis-aligned box in level space.
  struct Placed {
    const LevelObject* object;
    Motion motion;
    engine::Vec3 low;
    engine::Vec3 high;
  };

  // What a parent passes down comes first: anything carried by a moving piece moves with it, even
  // a trigger. After that a trigger volume counts as one whatever its body says, and an animation
  // makes an otherwise static object kinematic.
  static Motion motion_of(const LevelObject& o, bool trigger, Motion inherited) {
    if (inherited == Motion::loose || inherited == Motion::kinematic) return inherited;
    if (trigger) return Motion::trigger;
    if (o.physics.body == BodyType::dynamic) return Motion::loose;
    if (o.animation || o.physics.body == BodyType::kinematic) return Motion::kinematic;
    return Motion::fixed;
  }

  // Every object with a shape or a volume, with its bounds in level space.
  static void place(const LevelObject& o, engine::Vec3 at, engine::Quat turn, Motion inherited,
                    std::vector<Placed>& out) {
    // The position is in the parent's frame, so it is turned by the parent's rotation before being
    // added. The object's own rotation affects only its shape and its children.
    const engine::Vec3 here = at + turn * o.position;
    const engine::Quat rotation = turn * engine::quat_from_euler_degrees(o.rotation_degrees);
    const glm::mat3 axes = glm::mat3_cast(rotation);
    // The absolute values of the axes give the extent of a turned box. With size (4, 2, 1) turned
    // 90 degrees about z, the half size (2, 1, 0.5) becomes (1, 2, 0.5) in level space. Without
    // them, opposite signs would cancel and the box would come out too small.
    const glm::mat3 spread(glm::abs(axes[0]), glm::abs(axes[1]), glm::abs(axes[2]));
    // A box of `size` about `centre` (object space), turned and placed.
    auto bounds_of = [&](engine::Vec3 centre, engine::Vec3 size) {
      const engine::Vec3 mid = here + rotation * centre;
      const engine::Vec3 half = spread * (0.5f * size);
      return std::pair{mid - half, mid + half};
    };
    bool trigger = false;
    // Stays empty for markers and signs. They are not counted, but their children are still
    // visited below.
    std::optional<std::pair<engine::Vec3, engine::Vec3>> box;
    switch (o.kind) {
      case LevelKind::box:
      case LevelKind::wedge:
      case LevelKind::bomb: box = bounds_of(engine::Vec3(0.0f), o.size); break;
      case LevelKind::trigger:
      case LevelKind::animated:
      case LevelKind::falling:
      case LevelKind::removable:
        trigger = true;
        box = bounds_of(engine::Vec3(0.0f), o.size);
        break;
      case LevelKind::checkpoint:
        trigger = true;
        // A checkpoint stands on its position rather than being centred on it, so the box is
        // raised by half its height: a size of 4 in y reaches from 0 to 4.
        box = bounds_of({0.0f, 0.5f * o.size.y, 0.0f}, o.size);
        break;
      case LevelKind::ground: {
        // read_ground guarantees at least two points, so front() exists.
        engine::Vec2 low = o.points.front();
        engine::Vec2 high = low;
        for (engine::Vec2 p : o.points) {
          low = glm::min(low, p);
          high = glm::max(high, p);
        }
        // The solid reaches down to its bottom, not just to the lowest point. For points (0, 1)
        // and (10, 3) with bottom -1, the box is centred at (5, 1) and measures 10 by 4.
        low.y = o.bottom;
        box = bounds_of({0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.0f},
                        {high.x - low.x, high.y - low.y, o.depth});
        break;
      }
      case LevelKind::loop:
        // The loop also stands on its position. The extra 2 leaves a metre beyond the radius on
        // each side: radius 3 gives a box from -1 to 7 in height.
        box = bounds_of({0.0f, o.radius, 0.0f}, {2.0f * o.radius + 2.0f, 2.0f * o.radius + 2.0f, o.depth});
        break;
      case LevelKind::marker:
      case LevelKind::sign: break;
    }
    const Motion motion = motion_of(o, trigger, inherited);
    if (box) out.push_back({&o, motion, box->first, box->second});
    for (std::size_t i = 0; i < o.children.size(); ++i) {
      // A falling zone's piece falls loose once the rider reaches the zone.
      const Motion passed = o.kind == LevelKind::falling && i == 0 ? Motion::loose : motion;
      // Only loose and kinematic are handed down. The child of a fixed object or a trigger volume
      // is judged by its own settings, so a plain box under a trigger stays fixed.
      place(o.children[i], here, rotation, passed == Motion::loose || passed == Motion::kinematic ? passed : inherited,
            out);
    }
  }

  // Whether physics tracks the pair from the start.
  static bool paired(Motion a, Motion b) {
    // A loose piece pairs with everything, even fixed ground. Two kinematic pieces, two triggers,
    // or a kinematic and a fixed piece do not count.
    if (a == Motion::loose || b == Motion::loose) return true;
    return (a == Motion::kinematic && b == Motion::trigger) || (a == Motion::trigger && b == Motion::kinematic);
  }

  // The budget of what moves, and of the ground's surface.
  bool check_budget(LevelData& level) {
    // One flat list of the whole tree in level space, which all the counts below share.
    std::vector<Placed> placed;
    for (const LevelObject& o : level.objects)
      place(o, engine::Vec3(0.0f), engine::identity_rotation(), Motion::none, placed);
    LevelBudgetUse& use = level.budget;
    for (const Placed& p : placed) {
      if (p.object->kind == LevelKind::ground) {
        // Counts the points after rounding, since each rounded corner can turn one point into
        // several. The sum runs over all grounds and is tested after each, so the message names
        // the one that went over.
        use.surface_points += ground_surface(p.object->points, p.object->round).size();
        if (use.surface_points > kMaxGroundSurfacePoints) {
          return fail(join(p.object->field, "points"),
                      fmt::format("the level's ground surfaces, corners rounded, have more than {} points in all "
                                  "(fewer points or less rounding)",
                                  kMaxGroundSurfacePoints));
        }
      }
      if (p.motion != Motion::loose) continue;
      // Shapes carried by a dynamic body are counted one by one as well, because place() marks
      // them loose too.
      if (++use.loose_bodies > kMaxLooseBodies) {
        return fail(p.object->field, fmt::format("more than {} loose bodies (dynamic bodies and falling pieces) in "
                                                 "the level",
                                                 kMaxLooseBodies));
      }
      const engine::Vec3 size = p.object->size;
      // The longest side decides, and exactly the limit is still allowed.
      if (std::max({size.x, size.y, size.z}) > kMaxLooseSize) {
        return fail(
            join(p.object->field, "size"),
            fmt::format("a loose body (dynamic, or a falling piece) is at most {:g} m on every side", kMaxLooseSize));
      }
    }
    const auto count = [&](Motion m) {
      return static_cast<std::size_t>(
          std::count_if(placed.begin(), placed.end(), [m](const Placed& p) { return p.motion == m; }));
    };
    // Every combination counts wherever the pieces stand, because an animated piece can travel: 10
    // kinematic pieces and 20 triggers make 200 pairs.
    use.kinematic_trigger_pairs = count(Motion::kinematic) * count(Motion::trigger);
    if (use.kinematic_trigger_pairs > kMaxKinematicTriggerPairs) {
      return fail("objects", fmt::format("{} kinematic (animated) pieces and {} trigger volumes: together more than "
                                         "{} pairs that could meet",
                                         count(Motion::kinematic), count(Motion::trigger), kMaxKinematicTriggerPairs));
    }
    // Sweep along x: only objects whose x ranges meet can overlap.
    // (Stable, so that the message names the same pair every time.)
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.low.x < b.low.x; });
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Placed& a = placed[i];
      // The list is sorted by low.x, so the first object that starts beyond a's far end, margin
      // included, ends the search: the ones after it start no nearer. Each pair is met once, since
      // k starts after i.
      for (std::size_t k = i + 1; k < placed.size() && placed[k].low.x <= a.high.x + kBoundsMargin; ++k) {
        const Placed& b = placed[k];
        if (!paired(a.motion, b.motion)) continue;
        // Two boxes meet only if their ranges meet on all three axes. The margin is added to each
        // component, so near misses count as overlaps.
        if (!glm::all(glm::lessThanEqual(a.low, b.high + kBoundsMargin)) ||
            !glm::all(glm::lessThanEqual(b.low, a.high + kBoundsMargin))) {
          continue;
        }
        if (++use.start_overlaps > kMaxStartOverlaps) {
          // paired() has made sure that at least one of the two moves, so if a does not, b does.
          // Both names are references into the list, which is why comparing addresses tells them
          // apart.
          const Placed& mover = a.motion == Motion::loose || a.motion == Motion::kinematic ? a : b;
          const Placed& other = &mover == &a ? b : a;
          return fail(mover.object->field,
                      fmt::format("overlaps {} at the start, and more than {} pairs of a moving piece and another "
                                  "object overlap in the level; spread them apart",
                                  other.object->field, kMaxStartOverlaps));
        }
      }
    }
    return true;
  }

  std::string source_;
  // Empty until the first failure, which is how fail() knows whether a message is already held.
  std::string error_;
  std::size_t object_count_ = 0;
};

}  // namespace

std::span<const std::string_view> level_material_names() { return kMaterialNames; }

LevelReadResult parse_level(std::string_view text, std::string_view source) {
  LevelReadResult result;
  // Tested before parsing, so an oversized text costs no time or memory in the parser.
  if (text.size() > kMaxLevelFileBytes) {
    result.error = fmt::format("{}: top level: {} bytes, more than the {} a level may have", source, text.size(),
                               kMaxLevelFileBytes);
    return result;
  }
  json root;
  SyntaxWatch watch;
  try {
    // Passed by reference because the parser keeps its own copy of the callback. With a plain
    // copy, watch would remain empty here and where() below would always say "top level".
    root = json::parse(text.begin(), text.end(), std::ref(watch));
  } catch (const SyntaxFault& fault) {
    result.error = fmt::format("{}: {}", source, fault.message);
    return result;
  } catch (const json::parse_error& e) {
    // The line and column take the field's place in the message, so split_level_error can divide
    // it like the others. This catch must precede the one for json::exception, which is the base
    // class.
    result.error = fmt::format("{}: {}", source, syntax_message(e.what()));
    return result;
  } catch (const json::exception& e) {
    // A number too large for any type has no text position; name the
    // element it was meant for instead.
    result.error = fmt::format("{}: {}: {}", source, watch.where(), syntax_message(e.what()));
    return result;
  }
  LevelReader reader(source);
  result.level = reader.read(root);
  // Either the level or the error is set: each path on which read() returns nothing has gone
  // through fail().
  if (!result.level) result.error = reader.error();
  return result;
}

std::optional<LevelErrorParts> split_level_error(std::string_view error, std::string_view source) {
  // The caller passes the source because it cannot be found by searching: a path may itself
  // contain ": ". Any other beginning gives no result.
  if (error.substr(0, source.size()) != source || error.substr(source.size(), 2) != ": ") return std::nullopt;
  const std::string_view rest = error.substr(source.size() + 2);
  // The field ends at the first ": " outside a quoted key.
  bool quoted = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (quoted) {
      // Skips the character after a backslash, so an escaped quote does not end the key. In
      // objects[0]."a: b": unknown field, the first ": " is inside quotes and the split comes at
      // the second.
      if (rest[i] == '\\') {
        ++i;
      } else if (rest[i] == '"') {
        quoted = false;
      }
    } else if (rest[i] == '"') {
      quoted = true;
    } else if (rest.substr(i, 2) == ": ") {
      // A separator at the very start or end would leave the field or the message empty, which
      // counts as no match.
      if (i == 0 || i + 2 == rest.size()) return std::nullopt;
      return LevelErrorParts{rest.substr(0, i), rest.substr(i + 2)};
    }
  }
  // Reached when no separator follows the source, as with the "cannot be opened" message of
  // read_level_file.
  return std::nullopt;
}

LevelReadResult read_level_file(const std::filesystem::path& path) {
  LevelReadResult result;
  const std::string source = path.string();
  std::error_code ec;
  // The overload with an error code reports a missing file as a value instead of throwing, so it
  // becomes an ordinary message.
  const auto bytes = std::filesystem::file_size(path, ec);
  if (ec) {
    result.error = fmt::format("{}: cannot be read: {}", source, ec.message());
    return result;
  }
  // Looks at the size on disk so that a huge file is not loaded at all. parse_level tests the
  // bytes actually read once more.
  if (bytes > kMaxLevelFileBytes) {
    result.error =
        fmt::format("{}: top level: {} bytes, more than the {} a level may have", source, bytes, kMaxLevelFileBytes);
    return result;
  }
  // Binary mode keeps the bytes as they are on platforms that would otherwise translate line ends.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = fmt::format("{}: cannot be opened", source);
    return result;
  }
  std::ostringstream text;
  // An empty file inserts nothing, so the text stays empty and parse_level reports it as a syntax
  // error.
  text << in.rdbuf();
  return parse_level(text.str(), source);
}

}  // namespace content
