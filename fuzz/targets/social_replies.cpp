// The social network's replies and the sandbox network's fixture file. The first byte picks the
// reader, the rest is the text. Every text parses or is refused with a reason, nothing throws; the
// app requests of a list reply are deleted only by plain ids (digits and underscores), so no reply
// can steer a DELETE to another path; a next-page cursor goes back to the server percent-encoded and
// arrives as the same text.
#include <algorithm>

#include "FuzzTarget.h"
#include "game/services/FBManager.h"
#include "game/services/LinkParams.h"
#include "game/services/SocialReplies.h"
#include "sdk/social/FakeSocialSdk.h"
#include "sdk/social/SandboxFixture.h"
#include "sdk/social/UrlCoding.h"

namespace {

bool PlainId(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '_'; });
}

void List(const std::string& text) {
    auto reply = ParseListReply(text);
    if (!reply.error.empty()) FUZZ_CHECK(reply.data.empty());
    // Answered as the app requests of a link: the elements it deletes are plain ids, each one once per element.
    auto sdk = std::make_shared<sdk::social::FakeSocialSdk>();
    auto manager = std::make_shared<FBManager>(sdk, FBSettings{});
    sdk::social::SocialResult result;
    result.RawResult = text;
    manager->HandleAppRequest(result);
    size_t deletes = 0;
    for (const auto& call : sdk->calls) {
        FUZZ_CHECK(call.what == "query" && call.method == sdk::social::HttpMethod::DELETE);
        FUZZ_CHECK(PlainId(call.path));
        ++deletes;
    }
    FUZZ_CHECK(deletes <= reply.data.size());
}

void Invitable(const std::string& text) {
    auto reply = ParseInvitableFriendsReply(text);
    if (!reply.error.empty()) {
        FUZZ_CHECK(reply.data.empty() && reply.nextCursor.empty());
        return;
    }
    if (reply.nextCursor.empty()) return;
    auto params = ParseLinkParams(FBManager::INVITABLE_FRIENDS_QUERY + "&after=" + sdk::social::PercentEncode(reply.nextCursor));
    FUZZ_CHECK(params && params->at("after") == reply.nextCursor);
}

void Avatar(const std::string& text) {
    auto reply = ParseAvatarReply(text);
    if (!reply.error.empty()) FUZZ_CHECK(reply.url.empty());
}

void Fixture(const std::string& text) {
    std::string error;
    auto fixture = sdk::social::ParseSandboxFixture(text, error);
    if (!fixture) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(fixture->pageSize >= 1 && fixture->pageSize <= 100);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietHeadless();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text = fuzz::Text(data + 1, size - 1);
    switch (data[0] % 4) {
        case 0: List(text); break;
        case 1: Invitable(text); break;
        case 2: Avatar(text); break;
        default: Fixture(text); break;
    }
    return 0;
}
