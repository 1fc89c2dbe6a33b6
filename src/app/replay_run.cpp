/*
 * Serves both ways of replaying a ride from a file. verify_replay reads the file, runs a headless
 * world of its own frame by frame until the ReplayStage ends or a frame limit is reached, then
 * prints one line and returns 0 or 1. watch_replay instead works in the caller's world: it loads
 * the Game scene and leaves a frame hook that hands the ride to MenuManager::Instance.
 * watch_report later reads the result from that same instance, so it has something to tell only
 * after the hook has started the replay and while the manager still exists.
 */
#include "app/replay_run.h"

#include "app/backends.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "game_flow/replay_stage.h"
#include "platform/store.h"
#include "replay/replay_file.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdio>

namespace app {

namespace {

// Phrased to fit after "ridden again" and "the file claims it", so verify_replay can use it for
// both the new ride and the claimed one. A win at 42.5 gives "reaches the finish in 42.5 s"; the
// time is ignored for the other endings.
std::string what_it_comes_to(replay::Ending ending, float time) {
  switch (ending) {
    case replay::Ending::win:
    case replay::Ending::early_win: return fmt::format("reaches the finish in {} s", time);
    case replay::Ending::crash: return "crashes";
    case replay::Ending::none: break;
  }
  return "does not reach the finish";
}

// The outcome words of the JSON report. An ending of none falls out of the switch and reads
// "running".
const char* outcome(replay::Ending ending) {
  switch (ending) {
    case replay::Ending::win:
    case replay::Ending::early_win: return "finished";
    case replay::Ending::crash: return "crashed";
    case replay::Ending::none: break;
  }
  return "running";
}

}  // namespace

int verify_replay(const std::filesystem::path& file) {
  const std::string name = file.string();
  replay::DecodeResult read = replay::read_file(file);
  if (!read) {
    std::printf("%s: refused: %s\n", name.c_str(), read.error.c_str());
    return 1;
  }
  // Shared because the stage keeps a reference while this function still reads the level, frame
  // count and claims for its messages.
  const auto ride = std::make_shared<const replay::Replay>(std::move(*read.replay));

  // A world of its own: the ride's level and bike, and nothing else that
  // could take a frame's time. Its store is in memory: nothing is kept.
  engine::Log log;
  log.set_echo(false);
  engine::WorldConfig config;
  engine::World world(config, &log);
  world.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), log));
  if (!install_backends(world, BackendOptions{.headless = true})) {
    std::printf("%s: the physics cannot start here\n", name.c_str());
    return 1;
  }
  content::register_resources(world);
  auto& stage = world.scene().create("ReplayStage").add_component<ReplayStage>();
  // Set before the first run_frame below, so the stage has its ride when the frames begin.
  stage.ride = ride;
  // Its frames, the few that build the stage, and a margin; never more.
  const std::uint64_t limit = std::uint64_t{ride->frame_count()} + 8;
  // The limit also covers a stage that does not end: a ride of 600 frames gets at most 608.
  for (std::uint64_t i = 0; i < limit && !stage.ended(); ++i) world.run_frame();

  const ReplayStage::Result& r = stage.result();
  // Tested before the result's fields are judged, since a stage cut off by the limit has no final
  // ending to compare.
  if (!stage.ended()) {
    std::printf("%s: Level %d does not end within its frames: not verified\n", name.c_str(), ride->level);
    return 1;
  }
  if (!r.refused.empty()) {
    std::printf("%s: refused: %s\n", name.c_str(), r.refused.c_str());
    return 1;
  }
  const std::string ridden = what_it_comes_to(r.ending, r.time);
  if (r.verified()) {
    std::printf("%s: Level %d ridden again %s, as the file claims: verified\n", name.c_str(), ride->level,
                ridden.c_str());
    return 0;
  }
  std::printf("%s: Level %d ridden again %s; the file claims it %s (%s): not verified\n", name.c_str(), ride->level,
              ridden.c_str(), what_it_comes_to(ride->ending, ride->time).c_str(), r.mismatch.c_str());
  return 1;
}

void watch_replay(engine::World& world, std::shared_ptr<const replay::Replay> ride) {
  engine::Scene& scene = world.scene();
  {
    // The inner braces close the batch before load_now runs, so the lasting objects are complete
    // when the Game scene loads.
    engine::Scene::Batch batch(scene);
    content::add_lasting_objects(scene);
  }
  scene.load_now("Game");
  // Shared so the hook, whose own captures are const, can clear it; without it the replay would
  // start again on each later frame.
  auto pending = std::make_shared<bool>(true);
  world.add_frame_hook([&world, pending, ride] {
    MenuManager* manager = MenuManager::Instance.get();
    if (!*pending || !manager || !manager->is_active_and_enabled()) return;
    *pending = false;
    // Subscribed before WatchReplay, so an end reported during that call would still quit the run.
    manager->on_watch_ended.add([&world] { world.request_quit(); });
    manager->WatchReplay(ride);
  });
}

std::string watch_report(const std::filesystem::path& file, double wall_seconds) {
  nlohmann::json report;
  report["replay"] = file.string();
  const MenuManager* manager = MenuManager::Instance.get();
  // Null without a manager, and an empty optional without a result; both lead to the "running"
  // report below.
  const std::optional<ReplayStage::Result>* watched = manager ? &manager->watched() : nullptr;
  if (watched && watched->has_value()) {
    const ReplayStage::Result& r = **watched;
    report["outcome"] = r.refused.empty() ? outcome(r.ending) : "refused";
    if (!r.refused.empty()) report["refused"] = r.refused;
    // Only the two winning endings carry a time; the others write null, so the key is present in
    // each report.
    report["time"] = r.ending == replay::Ending::win || r.ending == replay::Ending::early_win ? nlohmann::json(r.time)
                                                                                              : nlohmann::json(nullptr);
    report["verified"] = r.verified();
    if (!r.mismatch.empty()) report["mismatch"] = r.mismatch;
    report["frames"] = r.frames;
  } else {
    report["outcome"] = "running";
    report["time"] = nullptr;
    report["verified"] = false;
  }
  report["wall_seconds"] = wall_seconds;
  return report.dump();
}

}  // namespace app
