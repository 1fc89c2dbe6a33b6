// The level reader under attack: thousands of damaged copies of the shipped
// levels (flipped bytes, cut files, deleted and duplicated fields, wrong
// types, huge numbers, deep nesting). The reader must never crash, and must
// either accept the text or name the file and a field or text position.
#include "content/level_builder.h"
#include "content/level_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

std::vector<std::string> shipped_texts() {
  std::vector<std::string> out;
  for (const char* name : {"Level1.json", "Level16.json", "Level31.json"}) {
    std::ifstream in(std::filesystem::path(MR_SHIPPED_LEVELS) / name);
    std::ostringstream text;
    text << in.rdbuf();
    out.push_back(text.str());
  }
  return out;
}

// Every node of a JSON tree, so a mutation can pick one at random.
void collect(json& node, std::vector<json*>& all) {
  all.push_back(&node);
  if (node.is_object() || node.is_array()) {
    for (auto& child : node) collect(child, all);
  }
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : rng_(seed) {}

  std::string mutate(std::string text) {
    const int rounds = pick(1, 3);
    for (int i = 0; i < rounds; ++i) text = once(std::move(text));
    return text;
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::size_t at(std::size_t size) {
    return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(rng_);
  }

  std::string once(std::string text) {
    switch (pick(0, 6)) {
      case 0:  // flip bytes
        for (int n = pick(1, 4); n > 0 && !text.empty(); --n) text[at(text.size())] = static_cast<char>(pick(0, 255));
        return text;
      case 1:  // cut the file short
        return text.substr(0, at(text.size() + 1));
      case 2:  // deep nesting somewhere
      {
        const int depth = pick(10, 3000);
        const std::size_t where = at(text.size());
        return text.substr(0, where) + std::string(static_cast<std::size_t>(depth), pick(0, 1) ? '[' : '{') +
               text.substr(where);
      }
      default: return structural(std::move(text));
    }
  }

  // Mutations that keep the text valid JSON, so they reach the checks past
  // the syntax.
  std::string structural(std::string text) {
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return text;
    std::vector<json*> nodes;
    collect(root, nodes);
    json& node = *nodes[at(nodes.size())];
    switch (pick(0, 5)) {
      case 0:  // delete a field or an element
        if (node.is_object() && !node.empty()) {
          auto it = node.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(at(node.size())));
          node.erase(it);
        } else if (node.is_array() && !node.empty()) {
          node.erase(at(node.size()));
        }
        return root.dump();
      case 1:  // duplicate a field (nlohmann holds no duplicates: splice the text)
        if (node.is_object() && !node.empty()) {
          auto it = node.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(at(node.size())));
          const std::string key = it.key();
          const std::string value = it->dump();
          *it = "@@dup@@";
          std::string out = root.dump();
          const std::string mark = json(key).dump() + ":\"@@dup@@\"";
          if (const auto pos = out.find(mark); pos != std::string::npos) {
            const std::string pair = json(key).dump() + ":" + value;
            out.replace(pos, mark.size(), pair + "," + pair);
          }
          return out;
        }
        return root.dump();
      case 2: {  // a huge, tiny or negative number
        static const double values[] = {1e300, -1e300, 1e39, -3.5e38, 1e-300, 0.0, -1.0, 123456789.0, 1e20};
        node = values[at(std::size(values))];
        return root.dump();
      }
      case 3: {  // the wrong type
        static const json values[] = {json(nullptr), json("text"), json::array(), json::object(), json(true), json(7)};
        node = values[at(std::size(values))];
        return root.dump();
      }
      case 4:  // rename a field to a key that looks like a path's punctuation
        if (node.is_object() && !node.empty()) {
          static const char* keys[] = {": x", ": ", "a.b", "[0]", "\"", "\\", " "};
          auto it = node.begin();
          std::advance(it, static_cast<std::ptrdiff_t>(at(node.size())));
          json value = *it;
          const std::string key = it.key();
          node.erase(key);
          node[keys[at(std::size(keys))]] = std::move(value);
        }
        return root.dump();
      default:  // copy an object into its own children, many times over
        if (node.is_object()) {
          json inner = node;
          for (int n = pick(1, 12); n > 0; --n) inner = json{{"kind", "box"}, {"children", json::array({inner})}};
          node["children"] = json::array({inner});
        }
        return root.dump();
    }
  }

  std::mt19937 rng_;
};

// "fuzz.json: FIELD: message", where FIELD is a path into the file or a
// line and column.
bool names_a_field(const std::string& error) { return content::split_level_error(error, "fuzz.json").has_value(); }

TEST(LevelFuzz, ReaderAcceptsOrNamesAField) {
  const std::vector<std::string> levels = shipped_texts();
  int accepted = 0;
  int rejected = 0;
  Mutator mutator(20261223u);
  for (int i = 0; i < 5000; ++i) {
    const std::string& original = levels[static_cast<std::size_t>(i) % levels.size()];
    ASSERT_FALSE(original.empty());
    const std::string text = mutator.mutate(original);
    const auto result = content::parse_level(text, "fuzz.json");
    if (result) {
      ++accepted;
      EXPECT_TRUE(result.error.empty());
      // What the reader accepts, the builder can shape: every ground
      // outline stays finite.
      for (const auto& o : result.level->objects) {
        if (o.kind != content::LevelKind::ground) continue;
        for (engine::Vec2 p : content::ground_outline(o.points, o.bottom, o.round)) {
          ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << text;
        }
      }
    } else {
      ++rejected;
      ASSERT_TRUE(names_a_field(result.error)) << result.error << "\n" << text.substr(0, 400);
    }
  }
  // Both outcomes must be common, or the mutations test only one side.
  EXPECT_GT(accepted, 300);
  EXPECT_GT(rejected, 2500);
}

}  // namespace
