// The UI's script commands: click, touch, expect text, expect match, and
// the label texts and button states in dump.
#include "platform/ui.h"

#include "platform/log.h"
#include "platform/script.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace engine {
namespace {

using Step = ScriptRunner::Step;

// Pointer ids of scripted taps: far from the mouse (0) and from the small
// finger ids a touch screen hands out.
constexpr std::int64_t kClickPointer = 1'000'000;
constexpr std::int64_t kFirstTouchPointer = 1'000'001;

struct ScriptPointers {
  Vec2 click_at{0.0f};
  std::map<std::string, std::int64_t, std::less<>> ids;  // one pointer per path, kept for the run
  std::map<std::string, Vec2, std::less<>> held;         // paths with a pointer down, and where
  std::int64_t next_id = kFirstTouchPointer;
};

// Where a scripted pointer goes down on PATH: the centre of its rectangle in
// window pixels. Fails the line (and returns nothing) when no finger could
// press it.
std::optional<Vec2> pointer_target(ScriptRunner& r, const ScriptLine& l, std::string_view path) {
  World& world = r.world();
  if (!world.has_ui()) {
    r.fail(l, "there is no UI");
    return std::nullopt;
  }
  Object* o = r.resolve(path);
  if (!o) {
    r.fail(l, "no such object");
    return std::nullopt;
  }
  auto* button = o->get_component<UiButton>();
  if (!button && !o->get_component<UiPointerRelay>()) {
    r.fail(l, "it has no button");
    return std::nullopt;
  }
  if (!o->active_in_hierarchy()) {
    r.fail(l, o->active_self() ? "it is under a hidden parent" : "it is hidden");
    return std::nullopt;
  }
  if (button && !button->interactable_in_hierarchy()) {
    r.fail(l, "it is not interactable");
    return std::nullopt;
  }
  const auto* canvas = o->get_component_in_parent<UiCanvas>();
  if (!canvas) {
    r.fail(l, "it is not under a canvas");
    return std::nullopt;
  }
  const auto* rect = o->get_component<UiRect>();
  const Vec2 centre = world.ui().to_window(*canvas, rect ? rect->box().centre() : canvas->size() * 0.5f);
  // A covered button is not pressed, as under a finger; say so, since a
  // script that taps it usually did not mean that.
  Ui& ui = world.ui();
  ui.layout();
  Object* hit = ui.hit_test(centre);
  if (Ui::pointer_handler(hit) != o) {
    world.log().warning("script: {}: the pointer lands on \"{}\", not on \"{}\"", l.text,
                        hit ? hit->path() : std::string("nothing"), o->path());
  }
  return centre;
}

std::optional<std::string> words_or(const ScriptLine& l, std::size_t count, std::string_view usage) {
  if (l.words.size() != count) return fmt::format("expected: {}", usage);
  return std::nullopt;
}

UiText* label_of(Object& o) { return o.get_component_in_children<UiText>(true); }

// The label a script line's PATH names, or nullptr after reporting why not.
const UiText* script_label(ScriptRunner& r, const ScriptLine& l) {
  Object* o = r.resolve(l.words[2]);
  if (!o) {
    r.fail(l, "no such object");
    return nullptr;
  }
  const UiText* label = label_of(*o);
  if (!label) r.fail(l, "it has no text label");
  return label;
}

}  // namespace

void add_ui_script_commands(ScriptRunner& runner) {
  auto pointers = std::make_shared<ScriptPointers>();

  runner.add_command(
      "click", [](const ScriptLine& l) { return words_or(l, 2, "click PATH"); },
      [pointers](ScriptRunner& r, const ScriptLine& l, bool first) {
    // Down in one frame, up in the next, at the same place; the line
    // after it runs once the UI has seen the release.
    if (first) {
      const auto at = pointer_target(r, l, l.words[1]);
      if (!at) return Step::failed;
      pointers->click_at = *at;
      r.scratch() = 0;
      r.world().input().pointer_down(kClickPointer, *at);
      return Step::waiting;
    }
    if (r.scratch() == 0) {
      r.scratch() = 1;
      r.world().input().pointer_up(kClickPointer, pointers->click_at);
      return Step::waiting;
    }
    return Step::done;
      });

  runner.add_command(
      "touch",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 3 || (l.words[1] != "down" && l.words[1] != "up")) return "expected: touch down|up PATH";
        return std::nullopt;
      },
      [pointers](ScriptRunner& r, const ScriptLine& l, bool first) {
    // The line after it runs once the UI has seen the pointer.
    if (!first) return Step::done;
    const std::string& path = l.words[2];
    auto id = pointers->ids.find(path);
    if (id == pointers->ids.end()) id = pointers->ids.emplace(path, pointers->next_id++).first;
    if (l.words[1] == "down") {
      if (pointers->held.contains(path)) {
        r.fail(l, "a pointer is already down on it");
        return Step::failed;
      }
      const auto at = pointer_target(r, l, path);
      if (!at) return Step::failed;
      pointers->held.emplace(path, *at);
      r.world().input().pointer_down(id->second, *at);
      return Step::waiting;
    }
    auto held = pointers->held.find(path);
    if (held == pointers->held.end()) {
      r.fail(l, "no pointer is down on it");
      return Step::failed;
    }
    r.world().input().pointer_up(id->second, held->second);
    pointers->held.erase(held);
    return Step::waiting;
      });

  runner.add_command(
      "expect text", [](const ScriptLine& l) { return words_or(l, 4, "expect text PATH \"TEXT\""); },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    const UiText* label = script_label(r, l);
    if (!label) return Step::failed;
    if (label->text != l.words[3]) {
      r.fail(l, fmt::format("found \"{}\"", label->text));
      return Step::failed;
    }
    return Step::done;
      });

  runner.add_command(
      "expect match",
      [](const ScriptLine& l) -> std::optional<std::string> {
        if (l.words.size() != 4) return "expected: expect match PATH \"REGEX\"";
        try {
          std::regex check(l.words[3], std::regex::ECMAScript);
        } catch (const std::regex_error& e) { return fmt::format("not a regular expression: {}", e.what()); }
        return std::nullopt;
      },
      [](ScriptRunner& r, const ScriptLine& l, bool) {
    const UiText* label = script_label(r, l);
    if (!label) return Step::failed;
    // Checked when the script was read, so this cannot throw.
    const std::regex pattern(l.words[3], std::regex::ECMAScript);
    if (!std::regex_search(label->text, pattern)) {
      r.fail(l, fmt::format("found \"{}\"", label->text));
      return Step::failed;
    }
    return Step::done;
      });

  runner.add_dump_detail([](Object& o) {
    std::string out;
    if (const auto* t = o.get_component<UiText>()) out = fmt::format("\"{}\"", t->text);
    if (const auto* b = o.get_component<UiButton>()) {
      if (!out.empty()) out += ' ';
      out += b->interactable_in_hierarchy() ? "[button]" : "[button, not interactable]";
    }
    return out;
  });
}

}  // namespace engine
