// The persistent key-value store: the game's progress, checkpoints and
// settings.
//
// String keys hold an integer, a float or a text. Reads and writes work on an
// in-memory view, so a write is seen by reads at once; save() makes every
// write so far durable through the store's file. A save that returned true is
// never lost, even if the process is killed right after.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Log;

using StoreValue = std::variant<std::int32_t, float, std::string>;

/// One pending change for the file: a new value, or a deletion (no value).
struct StoreChange {
  std::string key;
  std::optional<StoreValue> value;
};

/// Where a store keeps its values. The SQLite file is the real one; tests
/// may use the in-memory one.
class StoreFile {
 public:
  virtual ~StoreFile() = default;
  /// Every stored key and value, read once when the store opens.
  virtual std::map<std::string, StoreValue, std::less<>> load() = 0;
  /// Applies `changes` in order as one durable transaction. False if the
  /// device refused (one log line when saving starts to fail, not one per
  /// save); the changes are then kept for the next save.
  virtual bool commit(const std::vector<StoreChange>& changes) = 0;
};

/// A StoreFile that keeps its values in memory only: tests, tools, and a run
/// whose store file the device refused (it then starts with what the file
/// held, if it could be read).
class MemoryStoreFile final : public StoreFile {
 public:
  std::map<std::string, StoreValue, std::less<>> load() override { return values; }
  bool commit(const std::vector<StoreChange>& changes) override;
  std::map<std::string, StoreValue, std::less<>> values;  ///< what "disk" holds
};

class Store {
 public:
  /// Opens the store over `file`, reading what it holds. `log` must outlive
  /// the store; it hears about type mismatches and failed saves.
  Store(std::unique_ptr<StoreFile> file, Log& log);
  ~Store();

  bool has(std::string_view key) const;

  /// The value under `key`, or `fallback` if the key is absent. A key that
  /// holds another type also gives `fallback`, with one log line.
  std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;

  /// Writes replace any earlier value of the key, whatever its type.
  void set_int(std::string_view key, std::int32_t value);
  void set_float(std::string_view key, float value);
  void set_string(std::string_view key, std::string_view value);
  void set(std::string_view key, StoreValue value);

  /// Deletes the key if present.
  void remove(std::string_view key);

  /// Makes every write so far durable. Returns false if the file refused;
  /// the writes stay pending and the next save tries again.
  bool save();

  /// The current value, if any (for tools and the script runner).
  std::optional<StoreValue> value(std::string_view key) const;
  /// Every key, sorted.
  std::vector<std::string> keys() const;
  /// Writes not yet saved.
  std::size_t unsaved_changes() const { return pending_.size(); }

 private:
  template <class T>
  T get(std::string_view key, T fallback, const char* type_name) const;

  std::unique_ptr<StoreFile> file_;
  Log& log_;
  std::map<std::string, StoreValue, std::less<>> values_;
  std::map<std::string, std::optional<StoreValue>, std::less<>> pending_;  ///< last write per key
};

/// Text of a value as the script runner and tools print it: integers plain,
/// floats with a dot, texts in double quotes.
std::string store_value_text(const StoreValue& value);

}  // namespace engine
