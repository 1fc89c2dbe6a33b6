// Programming-error checks that stay on in optimised builds.
//
// A failed MR_ASSERT is a bug in the game or engine, never bad data: bad data
// (a level file, the store, a device) is reported through a result and a log
// line instead. The handler can be replaced, so tests can turn a failed assert
// into a test failure instead of an abort.
#pragma once

namespace engine {

/// Called with the failed expression, its file and line. The default prints
/// one line to standard error and aborts. Must not return if the caller is to
/// be protected from the consequences; a test handler may throw.
using AssertHandler = void (*)(const char* expression, const char* file, int line);

/// Replaces the assert handler; returns the previous one.
AssertHandler set_assert_handler(AssertHandler handler);

[[noreturn]] void assert_failed(const char* expression, const char* file, int line);

}  // namespace engine

#define MR_ASSERT(expression) \
  ((expression) ? static_cast<void>(0) : ::engine::assert_failed(#expression, __FILE__, __LINE__))
