/*
 * Builds the text of the report from a record opened read-only. For each service it counts events
 * and refusals in maps keyed by the columns to print, tally orders those counts, and table lays
 * them out. Totals over the services are summed along the way for the last line.
 */
#include "platform/local_analytics/analytics_report.h"

#include "platform/local_analytics/analytics_record.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace engine {
namespace {

using Row = std::pair<std::vector<std::string>, std::size_t>;  // key columns, count

// Rows by count, most frequent first, then by their texts.
std::vector<Row> tally(const std::map<std::vector<std::string>, std::size_t>& counts) {
  // The map already yields its keys in text order, and the stable sort keeps that order among
  // equal counts: crash 1, jump 3, land 3 becomes jump, land, crash.
  std::vector<Row> rows(counts.begin(), counts.end());
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.second > b.second; });
  return rows;
}

// A table with the first column padded to its widest entry, the count right
// aligned after it, and any further column left as it is (reasons are long).
void table(std::string& out, std::string_view title, std::string_view extra_title, const std::vector<Row>& rows) {
  // Each row needs at least one key column, since front() is read without a check. The width is in
  // bytes: under the title "accepted" (8), a longest name "level_start" (11) makes the column 11
  // wide.
  std::size_t width = title.size();
  for (const Row& r : rows) width = std::max(width, r.first.front().size());
  out += fmt::format("  {:<{}}  {:>5}{}\n", title, width, "count",
                     extra_title.empty() ? "" : fmt::format("  {}", extra_title));
  for (const Row& r : rows) {
    out += fmt::format("  {:<{}}  {:>5}", r.first.front(), width, r.second);
    // Starts at 1 because column 0 was printed padded above.
    for (std::size_t i = 1; i < r.first.size(); ++i) out += "  " + r.first[i];
    out += "\n";
  }
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", n, n == 1 ? one : many);
}

}  // namespace

AnalyticsReport analytics_report(const std::filesystem::path& path) {
  AnalyticsReport report;
  std::string why;
  const auto record = AnalyticsRecord::open_read_only(path, why);
  if (!record) {
    // Matches the exact text set by open_read_only. Here ok stays true, as having no record yet is
    // not an error.
    if (why == "missing") {
      report.text = fmt::format("No analytics record at {}: nothing has been recorded yet.\n", path.string());
    } else {
      report.text = fmt::format("The analytics record {} cannot be read: {}.\n", path.string(), why);
      report.ok = false;
    }
    return report;
  }

  const std::vector<std::string> services = record->services();
  std::string& out = report.text;
  out += fmt::format("Analytics record {}\n", path.string());
  if (services.empty()) {
    out += "The record is empty: no event has been accepted or refused.\n";
    return report;
  }

  std::size_t all_accepted = 0;
  std::size_t all_refused = 0;
  for (const std::string& service : services) {
    const auto events = record->events(service);
    const auto refusals = record->refusals(service);
    std::map<std::vector<std::string>, std::size_t> accepted;
    // A set, so events from sessions 1, 1 and 2 count as two sessions. Refusals carry no session
    // number, so a service with refusals alone shows 0 sessions.
    std::set<std::int64_t> sessions;
    for (const RecordedEvent& e : events) {
      ++accepted[{e.name}];
      sessions.insert(e.session);
    }
    std::map<std::vector<std::string>, std::size_t> refused;
    // The key holds name and reason, so one event refused for two reasons gets two rows, each with
    // its own count.
    for (const RecordedRefusal& r : refusals) ++refused[{r.name, r.reason}];
    all_accepted += events.size();
    all_refused += refusals.size();

    out += fmt::format("\n{}: {} accepted, {} refused, {}\n", service, plural(events.size(), "event", "events"),
                       refusals.size(), plural(sessions.size(), "session", "sessions"));
    if (!accepted.empty()) table(out, "accepted", "", tally(accepted));
    if (!refused.empty()) {
      // The blank line only separates two tables; without accepted events the refused table
      // follows the heading directly.
      if (!accepted.empty()) out += "\n";
      table(out, "refused", "reason", tally(refused));
    }
    const auto properties = record->user_properties(service);
    if (!properties.empty()) {
      out += "  user properties:";
      for (const auto& [name, value] : properties) out += fmt::format(" {} = \"{}\"", name, value);
      out += "\n";
    }
  }
  out += fmt::format("\nIn all: {} accepted, {} refused.\n", plural(all_accepted, "event", "events"), all_refused);
  return report;
}

}  // namespace engine
