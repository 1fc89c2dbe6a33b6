// level-check: reads level files the way the game does and says, for each,
// "ok" with how much of the level's budget it uses, or the first thing wrong
// with it (file, field and what is wrong).
//
//   level-check resources/levels/*.json
//
// Exit code 0 when every file is a valid level, 1 otherwise, 2 without files.
#include "content/level_format.h"

#include <cstdio>
#include <vector>

namespace {

std::size_t count_objects(const std::vector<content::LevelObject>& objects) {
  std::size_t n = objects.size();
  for (const auto& o : objects) n += count_objects(o.children);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: level-check FILE...\n", stderr);
    return 2;
  }
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    const auto result = content::read_level_file(argv[i]);
    if (result) {
      const content::LevelBudgetUse& use = result.level->budget;
      std::printf(
          "%s: ok, \"%s\", %zu objects; budget: %zu of %zu loose bodies, %zu of %zu overlaps at the start, "
          "%zu of %zu ground surface points, %zu of %zu kinematic-trigger pairs\n",
          argv[i], result.level->name.c_str(), count_objects(result.level->objects), use.loose_bodies,
          content::kMaxLooseBodies, use.start_overlaps, content::kMaxStartOverlaps, use.surface_points,
          content::kMaxGroundSurfacePoints, use.kinematic_trigger_pairs, content::kMaxKinematicTriggerPairs);
    } else {
      std::printf("%s\n", result.error.c_str());
      ++bad;
    }
  }
  return bad == 0 ? 0 : 1;
}
