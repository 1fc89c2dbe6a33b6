#include "content/resources.h"

#include "content/bike.h"
#include "content/level_builder.h"

#include <charconv>
#include <string_view>

namespace content {

void register_resources(engine::World& world) {
  world.resources().add(bike_template());
  engine::World* w = &world;
  world.resources().add_loader([w](std::string_view name) -> engine::ObjectTemplate {
    // "Level" followed by a decimal number is a level file.
    if (!name.starts_with("Level")) return {};
    const std::string_view digits = name.substr(5);
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || number <= 0) return {};
    return load_level_template(*w, number);
  });
}

}  // namespace content
