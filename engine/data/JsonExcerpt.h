#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

namespace json_excerpt_detail {

// `out` cut to at most `limit` bytes, never inside a UTF-8 character, and "..." added.
inline std::string Cut(std::string out, size_t limit) {
    size_t cut = std::min(limit, out.size());
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    return out + "...";
}

// Appends the compact text of `j` while `out` is shorter than `limit`; false once the text was cut.
// Goes one level deeper only after writing a character, so it never nests deeper than `limit`.
template <class J>
bool Append(std::string& out, const J& j, size_t limit) {
    if (out.size() >= limit) return false;
    auto quoted = [&](const std::string& text) {
        // Only as much of a long text as can be shown; a cut inside a character becomes U+FFFD.
        std::string head = text.size() > limit ? text.substr(0, limit) : text;
        out += J(head).dump(-1, ' ', false, J::error_handler_t::replace);
        return text.size() <= limit;
    };
    if (j.is_string()) return quoted(j.template get_ref<const std::string&>()) && out.size() <= limit;
    if (j.is_array() || j.is_object()) {
        out += j.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ',';
            first = false;
            if (j.is_object()) {
                if (!quoted(it.key())) return false;
                out += ':';
            }
            if (!Append(out, it.value(), limit)) return false;
        }
        out += j.is_array() ? ']' : '}';
        return out.size() <= limit;
    }
    out += j.dump(-1, ' ', false, J::error_handler_t::replace);
    return out.size() <= limit;
}

}  // namespace json_excerpt_detail

// A JSON value as a message quotes it: its compact text, cut after `limit` characters with "..."
// when longer. It reads no more of the value than it shows, so a value nested 100,000 deep or a
// text of many megabytes (from a hostile or broken file) costs a few dozen characters.
template <class J>
std::string JsonExcerpt(const J& j, size_t limit = 60) {
    std::string out;
    if (json_excerpt_detail::Append(out, j, limit)) return out;
    return json_excerpt_detail::Cut(std::move(out), limit);
}

// A text from outside (a name, a key) as a message quotes it: cut after `limit` bytes with "...".
inline std::string TextExcerpt(const std::string& text, size_t limit = 60) {
    if (text.size() <= limit) return text;
    return json_excerpt_detail::Cut(text.substr(0, limit + 1), limit);
}

}  // namespace engine
