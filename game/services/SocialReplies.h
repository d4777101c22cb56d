#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Readers of the social network's JSON replies. Each takes the raw reply text and gives what the
// social manager needs, or an error when the text is not a JSON object; nothing else is assumed.

using JsonNodes = std::vector<nlohmann::json>;

struct ListReply {
    JsonNodes data;     // the elements of "data", whole (empty when it is missing or not a list)
    std::string error;  // empty when the text was readable
};
// Friends, likes and app requests.
ListReply ParseListReply(std::string_view raw);

struct InvitableFriendsReply {
    JsonNodes data;
    // "paging" -> "cursors" -> "after" when "paging" -> "next" is a non-empty text; else empty (last page).
    std::string nextCursor;
    std::string error;
};
InvitableFriendsReply ParseInvitableFriendsReply(std::string_view raw);

struct AvatarReply {
    std::string url;  // "picture" -> "data" -> "url"
    std::string error;
};
AvatarReply ParseAvatarReply(std::string_view raw);

// The text value of a member: a text as it is, a number or boolean written out, anything else empty.
std::string TextValue(const nlohmann::json& node, const char* key);
