/*
 * Reads raw reply text in two steps: ReadObject parses it and checks that it is a JSON object of
 * limited depth, then the lookups pick out single members. Only the first step reports an error; a
 * member that is missing or of an unexpected type gives an empty result instead. The replies hold
 * copies, so they do not depend on the parsed tree afterwards.
 */
#include "game/services/SocialReplies.h"

namespace {

// The pointer refers into `node`, so it is valid only while that value lives unchanged.
const nlohmann::json* Member(const nlohmann::json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// Copying or writing out a value recurses once per level: a reply nesting deeper than any reply of
// the network would is refused as it is read, before it is built.
constexpr int MAX_NESTING = 64;

bool ReadObject(std::string_view raw, nlohmann::json& out, std::string& error) {
    bool tooDeep = false;
    auto depthCheck = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // Once set, the flag makes the callback refuse everything that follows, so the rest of the
        // text is not kept.
        if (depth > MAX_NESTING) tooDeep = true;
        return !tooDeep;
    };
    out = nlohmann::json::parse(raw, depthCheck, false);
    // Tested before the discarded check, because a refused value can come out discarded and would
    // then be reported as not an object.
    if (tooDeep) {
        out = nlohmann::json();
        error = "The reply nests deeper than " + std::to_string(MAX_NESTING) + " levels";
        return false;
    }
    if (out.is_discarded() || !out.is_object()) {
        error = "The reply is not a JSON object";
        return false;
    }
    return true;
}

JsonNodes DataOf(const nlohmann::json& root) {
    JsonNodes nodes;
    if (const auto* data = Member(root, "data"); data && data->is_array())
        for (const auto& element : *data) nodes.push_back(element);
    return nodes;
}

}  // namespace

std::string TextValue(const nlohmann::json& node, const char* key) {
    const auto* m = Member(node, key);
    if (!m) return "";
    if (m->is_string()) return m->get<std::string>();
    // 42 gives "42" and true gives "true"; null, lists and objects fall through to the empty text.
    if (m->is_number() || m->is_boolean()) return m->dump();
    return "";
}

ListReply ParseListReply(std::string_view raw) {
    ListReply reply;
    nlohmann::json root;
    if (ReadObject(raw, root, reply.error)) reply.data = DataOf(root);
    return reply;
}

InvitableFriendsReply ParseInvitableFriendsReply(std::string_view raw) {
    InvitableFriendsReply reply;
    nlohmann::json root;
    if (!ReadObject(raw, root, reply.error)) return reply;
    reply.data = DataOf(root);
    const auto* paging = Member(root, "paging");
    // A cursor alone is not enough: a page with "after" but no "next" counts as the last one.
    if (paging && !TextValue(*paging, "next").empty()) {
        const auto* cursors = Member(*paging, "cursors");
        reply.nextCursor = cursors ? TextValue(*cursors, "after") : "";
    }
    return reply;
}

AvatarReply ParseAvatarReply(std::string_view raw) {
    AvatarReply reply;
    nlohmann::json root;
    if (!ReadObject(raw, root, reply.error)) return reply;
    const auto* picture = Member(root, "picture");
    const auto* data = picture ? Member(*picture, "data") : nullptr;
    if (data) reply.url = TextValue(*data, "url");
    return reply;
}
