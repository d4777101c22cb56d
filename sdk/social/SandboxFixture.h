#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk::social {

struct SandboxPerson {
    std::string id, name, picture;  // picture: link of the profile picture
};

struct SandboxAppRequest {
    std::string id;
    std::optional<std::string> data;  // the payload given when the invitation was sent
    std::string fromId, fromName, createdTime;
};

// What the sandbox network knows: the player, their friends, people they can invite (served in
// pages of `pageSize`), pending app requests and the pages the player likes.
struct SandboxFixture {
    SandboxPerson player;
    std::vector<SandboxPerson> friends;
    std::vector<SandboxPerson> invitableFriends;
    int pageSize = 2;
    std::vector<SandboxAppRequest> appRequests;
    std::vector<SandboxPerson> likes;
};

// Reads a fixture file's text. Nothing of a text with a fault is kept: the error names the member.
std::optional<SandboxFixture> ParseSandboxFixture(std::string_view text, std::string& error);

}  // namespace sdk::social
