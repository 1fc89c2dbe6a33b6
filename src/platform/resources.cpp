/*
 * Looks a name up in the cache first, then asks the loaders in turn and stores the first template
 * made.
 */
#include "platform/resources.h"

namespace engine {

ObjectTemplate Resources::load(std::string_view name) {
  if (auto it = cache_.find(name); it != cache_.end()) return it->second;
  for (const Loader& loader : loaders_) {
    ObjectTemplate made = loader(name);
    if (made) {
      cache_.emplace(std::string(name), made);
      return made;
    }
  }
  return {};
}

}  // namespace engine
