// A libFuzzer target for the level reader: any input must be accepted as a
// level or refused with a message naming the source and a field, and never
// crash, hang or trip a sanitizer. Built only with -DMR_LEVEL_FUZZER=ON and
// clang (see resources/levels/README.md).
#include "content/level_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = content::parse_level(text, "fuzz.json");
  if (!result) {
    // "fuzz.json: FIELD: message"
    const std::string_view error = result.error;
    constexpr std::string_view prefix = "fuzz.json: ";
    const auto colon = error.find(": ", prefix.size());
    if (error.substr(0, prefix.size()) != prefix || colon == std::string_view::npos || colon == prefix.size())
      std::abort();
  }
  return 0;
}
