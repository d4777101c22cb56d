#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sdk::social {

// The current login of the player.
struct AccessToken {
    std::string UserId;
    std::vector<std::string> Permissions;
};

// What the social-network SDK hands to a callback. Error is empty on success.
struct SocialResult {
    std::string Error;
    std::string RawResult;  // a query's JSON reply
    bool Cancelled = false;
    std::map<std::string, std::string> ResultDictionary;
    std::optional<AccessToken> Token;  // login
    std::string Url;                   // app link
    std::string RequestId;             // app request
    std::vector<std::string> To;       // app request recipients
    std::string PostId;                // share
};

}  // namespace sdk::social
