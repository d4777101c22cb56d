// An app link: any text gives its parameters (or nothing, when a name occurs twice) without
// overflowing the stack, a 1 MiB value included. Names and values that went out percent-encoded
// come back exactly, "request_ids" with its commas as one value.
#include <set>

#include "FuzzTarget.h"
#include "game/services/LinkParams.h"
#include "sdk/social/UrlCoding.h"

namespace {

bool Unreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_' || c == '~';
}

// Encoding keeps only unreserved bytes and %XX, and decoding it gives the text back.
void CheckCoding(const std::string& text) {
    std::string encoded = sdk::social::PercentEncode(text);
    for (size_t i = 0; i < encoded.size(); ++i)
        if (encoded[i] == '%') i += 2;
        else FUZZ_CHECK(Unreserved(static_cast<unsigned char>(encoded[i])));
    FUZZ_CHECK(sdk::social::PercentDecode(encoded) == text);
    FUZZ_CHECK(sdk::social::PercentDecode(text).size() <= text.size());
}

void LongValueOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string value(1 << 20, 'x');
    for (size_t i = 0; i < value.size(); i += 97) value[i] = ',';
    auto params = ParseLinkParams("haulstrap://open?request_ids=" + value + "&ref=notif#frag");
    FUZZ_CHECK(params && params->at("request_ids") == value && params->at("ref") == "notif");
    auto encoded = ParseLinkParams("haulstrap://open?v=" + sdk::social::PercentEncode(value));
    FUZZ_CHECK(encoded && encoded->at("v") == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LongValueOnce();
    std::string text = fuzz::Text(data, size);
    auto raw = ParseLinkParams(text);
    if (raw)
        for (auto& [name, value] : *raw) {
            FUZZ_CHECK(!name.empty());
            FUZZ_CHECK(value.size() <= text.size());
        }
    CheckCoding(text);

    // The input as parts split at zero bytes, alternately names and values, sent as a link.
    std::vector<std::string> parts{""};
    for (char c : text)
        if (c == '\0') parts.emplace_back();
        else parts.back() += c;
    std::map<std::string, std::string> sent;
    std::set<std::string> names;
    bool twice = false;
    std::string link = "haulstrap://open";
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) continue;
        link += (link.find('?') == std::string::npos ? "?" : "&") + sdk::social::PercentEncode(parts[i]) + "=" +
                sdk::social::PercentEncode(parts[i + 1]);
        twice |= !names.insert(parts[i]).second;
        sent.emplace(parts[i], parts[i + 1]);
    }
    auto got = ParseLinkParams(link + "#after");
    if (twice) FUZZ_CHECK(!got);
    else FUZZ_CHECK(got && *got == sent);
    return 0;
}
