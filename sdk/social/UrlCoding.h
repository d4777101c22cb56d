#pragma once
#include <string>
#include <string_view>

namespace sdk::social {

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
std::string PercentEncode(std::string_view text);
// %XX sequences back to bytes; a "%" not followed by two hex digits stays as it is, "+" stays "+".
std::string PercentDecode(std::string_view text);

}  // namespace sdk::social
