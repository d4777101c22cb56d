#pragma once
#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <ranges>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "game/util/NotSupportedException.h"

// A read-only view of a dictionary that others may still change. The wrapped dictionary is shared, not
// copied: keys added or removed through other references show through the view. Every read is
// forwarded; every write fails with NotSupportedException ("This dictionary is read-only") and changes
// nothing. Writing by index is Set(key, value); operator[] only reads.
//
// Map is any std::map-like container (std::map, std::unordered_map, ...).
template <class K, class V, class Map = std::map<K, V>>
class ReadOnlyDictionary {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = typename Map::value_type;  // std::pair<const K, V>
    using const_iterator = typename Map::const_iterator;
    using iterator = const_iterator;
    using size_type = typename Map::size_type;

    explicit ReadOnlyDictionary(std::shared_ptr<const Map> dictionary) : _dictionary(std::move(dictionary)) {
        if (!_dictionary) throw std::invalid_argument("ReadOnlyDictionary needs a dictionary to wrap");
    }

    // The error every refused write raises (a new one each time).
    static NotSupportedException ReadOnlyException() { return NotSupportedException("This dictionary is read-only"); }

    // Reads.
    bool ContainsKey(const K& key) const { return _dictionary->find(key) != _dictionary->end(); }
    // Live views of the wrapped dictionary's keys and values.
    auto Keys() const { return std::views::keys(*_dictionary); }
    auto Values() const { return std::views::values(*_dictionary); }
    bool TryGetValue(const K& key, V& value) const {
        auto it = _dictionary->find(key);
        if (it == _dictionary->end()) return false;
        value = it->second;
        return true;
    }
    // A missing key throws std::out_of_range, as the wrapped dictionary's at() does.
    const V& operator[](const K& key) const { return _dictionary->at(key); }
    bool Contains(const value_type& pair) const {
        auto it = _dictionary->find(pair.first);
        return it != _dictionary->end() && it->second == pair.second;
    }
    // Copies every pair into `array` from `arrayIndex` on, in iteration order. Throws std::out_of_range
    // (writing nothing) when the pairs do not fit.
    template <class Pair>
    void CopyTo(std::span<Pair> array, std::size_t arrayIndex) const {
        if (arrayIndex > array.size() || array.size() - arrayIndex < _dictionary->size())
            throw std::out_of_range("CopyTo: the array has no room for " + std::to_string(_dictionary->size()) +
                                    " pairs from index " + std::to_string(arrayIndex));
        std::copy(_dictionary->begin(), _dictionary->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
    }
    size_type Count() const { return _dictionary->size(); }
    bool IsReadOnly() const { return true; }
    const_iterator begin() const { return _dictionary->begin(); }
    const_iterator end() const { return _dictionary->end(); }

    // Writes: all refused.
    [[noreturn]] void Add(const K&, const V&) { throw ReadOnlyException(); }
    [[noreturn]] void Add(const value_type&) { throw ReadOnlyException(); }
    [[noreturn]] bool Remove(const K&) { throw ReadOnlyException(); }
    [[noreturn]] bool Remove(const value_type&) { throw ReadOnlyException(); }
    [[noreturn]] void Clear() { throw ReadOnlyException(); }
    [[noreturn]] void Set(const K&, const V&) { throw ReadOnlyException(); }

private:
    std::shared_ptr<const Map> _dictionary;
};
