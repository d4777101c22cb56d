#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The query parameters of a link: every "?" or "&" followed by a name of one or more characters
// other than "&" and "=", an "=", and a value that ends before the next "&", "=" or "#", found left
// to right; names and values percent-decoded ("+" stays "+"). A parameter without "=" is skipped.
// Nothing when a name occurs twice.
std::optional<std::map<std::string, std::string>> ParseLinkParams(std::string_view uri);
