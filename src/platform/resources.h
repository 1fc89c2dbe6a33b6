// The app's resources by name: object templates that content registers
// (the bike, the level-select button) or that loaders make on demand (the
// levels, read from their files). Loading an unknown name gives an empty
// template.
#pragma once

#include "platform/scene.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources {
 public:
  /// Makes the template for `name`, or an empty one if it is not this
  /// loader's to make (or cannot be made; the loader then logs why).
  using Loader = std::function<ObjectTemplate(std::string_view name)>;

  /// Adds a loader, tried after those added before it.
  void add_loader(Loader loader) { loaders_.push_back(std::move(loader)); }
  /// Registers a ready template under its own name.
  void add(const ObjectTemplate& recipe) { cache_[recipe.name()] = recipe; }

  /// The template named `name`: a registered or cached one, else the first
  /// loader's that makes one (then cached). Empty if none does.
  ObjectTemplate load(std::string_view name);
  /// Forgets loaded templates (a level file changed on disk).
  void clear_cache() { cache_.clear(); }

 private:
  std::vector<Loader> loaders_;
  std::map<std::string, ObjectTemplate, std::less<>> cache_;
};

}  // namespace engine
