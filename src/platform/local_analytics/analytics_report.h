// The readable report of an analytics record (moto-ridge --analytics-report):
// per service, the accepted events by name and the refused ones by name and
// reason, each with its count, then the user properties.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct AnalyticsReport {
  std::string text;  ///< the report, ready to print
  bool ok = true;    ///< false if the record exists but cannot be read
};

/// Reads the record at `path` without changing it. A missing or empty
/// record gives a report that says so.
AnalyticsReport analytics_report(const std::filesystem::path& path);

}  // namespace engine
