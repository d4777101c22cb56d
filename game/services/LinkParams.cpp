#include "game/services/LinkParams.h"

#include "sdk/social/UrlCoding.h"

// A scan by hand rather than a regular expression: the matcher of the standard library recurses
// once per character and a long hostile link would overflow the stack.
std::optional<std::map<std::string, std::string>> ParseLinkParams(std::string_view uri) {
    std::map<std::string, std::string> params;
    size_t i = 0, n = uri.size();
    while (i < n) {
        if (uri[i] != '?' && uri[i] != '&') {
            ++i;
            continue;
        }
        size_t nameEnd = i + 1;
        while (nameEnd < n && uri[nameEnd] != '&' && uri[nameEnd] != '=') ++nameEnd;
        if (nameEnd == i + 1 || nameEnd >= n || uri[nameEnd] != '=') {
            ++i;
            continue;
        }
        size_t valueEnd = nameEnd + 1;
        while (valueEnd < n && uri[valueEnd] != '&' && uri[valueEnd] != '=' && uri[valueEnd] != '#') ++valueEnd;
        std::string name = sdk::social::PercentDecode(uri.substr(i + 1, nameEnd - i - 1));
        std::string value = sdk::social::PercentDecode(uri.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        if (!params.emplace(std::move(name), std::move(value)).second) return std::nullopt;
        i = valueEnd;
    }
    return params;
}
