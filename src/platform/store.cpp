/*
 * Keeps typed values by key in memory and hands changes to a file object only on save. The
 * constructor loads values_ once, and reads are answered from it alone. Setting or removing a key
 * changes values_ at once and notes the change in pending_, which save passes on as one batch. The
 * destructor does not call save, so pending changes need that call first.
 */
#include "platform/store.h"

#include "platform/log.h"

#include <fmt/format.h>

namespace engine {

bool MemoryStoreFile::commit(const std::vector<StoreChange>& changes) {
  for (const StoreChange& c : changes) {
    if (c.value) {
      values.insert_or_assign(c.key, *c.value);
    } else {
      auto it = values.find(c.key);
      if (it != values.end()) values.erase(it);
    }
  }
  return true;
}

Store::Store(std::unique_ptr<StoreFile> file, Log& log) : file_(std::move(file)), log_(log) { values_ = file_->load(); }

Store::~Store() = default;

bool Store::has(std::string_view key) const { return values_.find(key) != values_.end(); }

template <class T>
T Store::get(std::string_view key, T fallback, const char* type_name) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The type must match exactly: a key holding the integer 3 and read with get_float gives the
  // fallback and a warning, and the 3 stays stored.
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  log_.warning("store: key \"{}\" holds {}, not {}; using the default", key, store_value_text(it->second), type_name);
  return fallback;
}

std::int32_t Store::get_int(std::string_view key, std::int32_t fallback) const {
  return get<std::int32_t>(key, fallback, "an integer");
}

float Store::get_float(std::string_view key, float fallback) const { return get<float>(key, fallback, "a float"); }

std::string Store::get_string(std::string_view key, std::string_view fallback) const {
  return get<std::string>(key, std::string(fallback), "a text");
}

void Store::set(std::string_view key, StoreValue value) {
  // This copy comes first because the next line moves value away. A later change to the same key
  // replaces the earlier one.
  pending_.insert_or_assign(std::string(key), value);
  values_.insert_or_assign(std::string(key), std::move(value));
}

void Store::set_int(std::string_view key, std::int32_t value) { set(key, StoreValue{value}); }
void Store::set_float(std::string_view key, float value) { set(key, StoreValue{value}); }
void Store::set_string(std::string_view key, std::string_view value) { set(key, StoreValue{std::string(value)}); }

void Store::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // An empty value marks a deletion and overrides an unsaved set of the same key.
  pending_.insert_or_assign(std::string(key), std::nullopt);
}

bool Store::save() {
  if (pending_.empty()) return true;
  std::vector<StoreChange> changes;
  changes.reserve(pending_.size());
  for (const auto& [key, value] : pending_) changes.push_back(StoreChange{key, value});
  // On failure pending_ stays, so the next save sends these changes again together with newer
  // ones.
  if (!file_->commit(changes)) return false;
  pending_.clear();
  return true;
}

std::optional<StoreValue> Store::value(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Store::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [k, v] : values_) out.push_back(k);
  return out;
}

std::string store_value_text(const StoreValue& value) {
  struct Visitor {
    std::string operator()(std::int32_t v) const { return fmt::format("{}", v); }
    std::string operator()(float v) const {
      std::string s = fmt::format("{}", v);
      // fmt prints 2.0f as "2", which would read as an integer, so it becomes "2.0"; "1.5",
      // "1e+20", "inf" and "nan" already contain one of these characters.
      if (s.find_first_of(".einf") == std::string::npos) s += ".0";
      return s;
    }
    std::string operator()(const std::string& v) const { return fmt::format("\"{}\"", v); }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace engine
