// A bounded map from a roman text to a search result, for the engine's
// search caches. It keeps two generations: when the newer one is full it
// becomes the older one and the oldest entries are dropped, so recently used
// texts (the earlier prefixes of the word being typed) stay while the memory
// stays bounded. A dropped entry is only searched again; results never
// depend on what the cache holds. Not locked: the engine guards it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kiv::core {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class V>
class WordCache {
 public:
  using Map = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

  explicit WordCache(size_t generation_size = 4096) : generation_size_(generation_size) {}

  // A copy of the entry, or none. An entry found in the older generation is
  // moved into the newer one.
  std::optional<V> find(std::string_view key) {
    if (auto it = newer_.find(key); it != newer_.end()) return it->second;
    auto it = older_.find(key);
    if (it == older_.end()) return std::nullopt;
    std::string moved_key = it->first;
    V value = std::move(it->second);
    older_.erase(it);
    put(std::move(moved_key), value);
    return value;
  }

  void put(std::string key, V value) {
    if (newer_.size() >= generation_size_ && !newer_.contains(key)) {
      older_ = std::move(newer_);
      newer_ = Map();
    }
    older_.erase(key);
    newer_.insert_or_assign(std::move(key), std::move(value));
  }

  void clear() {
    newer_.clear();
    older_.clear();
  }

  size_t size() const { return newer_.size() + older_.size(); }
  template <class F>
  void for_each(F&& f) const {
    for (const auto& [k, v] : older_) f(k, v);
    for (const auto& [k, v] : newer_) f(k, v);
  }

 private:
  size_t generation_size_;
  Map newer_;
  Map older_;
};

}  // namespace kiv::core
