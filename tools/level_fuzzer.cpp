// A libFuzzer target for the level reader: any input must be accepted as a
// level or refused with a message naming the source and a field, and never
// crash, hang or trip a sanitizer. A refused file is the normal outcome; a
// refusal whose message does not name a field is printed before the abort,
// so it reads apart from a crash. Built only with -DMR_LEVEL_FUZZER=ON and
// clang (see resources/levels/README.md).
#include "content/level_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = content::parse_level(text, "fuzz.json");
  if (!result && !content::split_level_error(result.error, "fuzz.json")) {
    std::fprintf(stderr, "level-fuzzer: refused with a message that names no field: %s\n", result.error.c_str());
    std::abort();
  }
  return 0;
}
