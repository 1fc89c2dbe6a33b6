/*
 * Sends a failed check to one replaceable, process-wide handler, then aborts the process if that
 * handler returns.
 */
#include "platform/assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

void default_handler(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, file, line);
  std::fflush(stderr);
}

AssertHandler g_handler = default_handler;

}  // namespace

AssertHandler set_assert_handler(AssertHandler handler) {
  AssertHandler previous = g_handler;
  // Null brings back the default, so g_handler always holds something assert_failed can call.
  g_handler = handler ? handler : default_handler;
  return previous;
}

void assert_failed(const char* expression, const char* file, int line) {
  g_handler(expression, file, line);
  std::abort();
}

}  // namespace engine
