// Analytics figures: what one logged event costs the main thread, recorded
// into analytics.db on disk, accepted or refused.
#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_firebase_analytics.h"
#include "platform/local_analytics/local_game_analytics.h"
#include "platform/log.h"
#include "platform/main_thread.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

namespace {

// A fresh record in a folder of its own, removed afterwards.
struct BenchRecord {
  BenchRecord() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    log.set_echo(false);
    record = engine::AnalyticsRecord::open(dir / "analytics.db", log);
  }
  ~BenchRecord() {
    record.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mr-bench-analytics-" + std::to_string(::getpid()));
  engine::Log log;
  std::shared_ptr<engine::AnalyticsRecord> record;
};

void BM_FirebaseEventWithOneParameter(benchmark::State& state) {
  BenchRecord bench;
  engine::LocalFirebaseAnalytics firebase(bench.record, std::make_shared<engine::MainThreadQueue>(),
                                          [] { return 1.0; });
  for (auto _ : state) firebase.log_event("level_end", "level", "12");
}
BENCHMARK(BM_FirebaseEventWithOneParameter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The ad manager's revenue record: refused, so an error event and a refusal
// are written instead.
void BM_FirebaseRefusedRevenueRecord(benchmark::State& state) {
  BenchRecord bench;
  engine::LocalFirebaseAnalytics firebase(bench.record, std::make_shared<engine::MainThreadQueue>(),
                                          [] { return 1.0; });
  for (auto _ : state) {
    firebase.log_event("adValue.CurrencyCode = USD", ", adValue.Value = 1234",
                       ", Formate = Banner, Banner Ad Id = ca-app-pub-3940256099942544/6300978111");
  }
}
BENCHMARK(BM_FirebaseRefusedRevenueRecord)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GameAnalyticsAdEvent(benchmark::State& state) {
  BenchRecord bench;
  engine::LocalGameAnalytics game(bench.record, bench.log, [] { return 1.0; });
  game.initialize();
  for (auto _ : state)
    game.add_ad_event(engine::AdAction::show, engine::AdType::interstitial, "Admob", "<InterStitial>");
}
BENCHMARK(BM_GameAnalyticsAdEvent)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
