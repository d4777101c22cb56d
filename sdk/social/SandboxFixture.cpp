/*
 * Turns JSON text into a SandboxFixture, checking shape and types on the way. ParseSandboxFixture
 * reads the player, the lists of people, the page size and the app requests in that order, and the
 * helpers report failure by returning false with error filled in. The first problem ends the parse
 * with nullopt, so a half-filled fixture is never returned. On success error is left as the caller
 * passed it.
 */
#include "sdk/social/SandboxFixture.h"

#include <nlohmann/json.hpp>

namespace sdk::social {

namespace {

using nlohmann::json;

// True means the caller may go on, not that a text was read: a missing optional key leaves out
// unchanged. A key that is present with another type, null included, fails even when optional.
bool ReadText(const json& j, const char* key, std::string& out, std::string& error, const std::string& where, bool required = true) {
    if (!j.contains(key)) {
        if (required) error = where + ": \"" + key + "\" is missing";
        return !required;
    }
    if (!j[key].is_string()) {
        error = where + ": \"" + key + "\" is not a text";
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

bool ReadPerson(const json& j, SandboxPerson& p, std::string& error, const std::string& where) {
    if (!j.is_object()) {
        error = where + " is not an object";
        return false;
    }
    // The && chain stops at the first failure, so error names the earliest bad field.
    return ReadText(j, "id", p.id, error, where) && ReadText(j, "name", p.name, error, where) &&
           ReadText(j, "picture", p.picture, error, where, false);
}

bool ReadPeople(const json& root, const char* key, std::vector<SandboxPerson>& out, std::string& error) {
    // A missing list is accepted and leaves out as it was.
    if (!root.contains(key)) return true;
    if (!root[key].is_array()) {
        error = std::string("\"") + key + "\" is not a list";
        return false;
    }
    for (size_t i = 0; i < root[key].size(); ++i) {
        SandboxPerson p;
        // The index goes into the message: a second friend without an id gives friends[1]: "id" is
        // missing.
        if (!ReadPerson(root[key][i], p, error, std::string(key) + "[" + std::to_string(i) + "]")) return false;
        out.push_back(std::move(p));
    }
    return true;
}

}  // namespace

std::optional<SandboxFixture> ParseSandboxFixture(std::string_view text, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the fixture is not a JSON object";
        return std::nullopt;
    }
    SandboxFixture f;
    if (!root.contains("player")) {
        error = "\"player\" is missing";
        return std::nullopt;
    }
    if (!ReadPerson(root["player"], f.player, error, "player")) return std::nullopt;
    if (!ReadPeople(root, "friends", f.friends, error) || !ReadPeople(root, "invitable_friends", f.invitableFriends, error) ||
        !ReadPeople(root, "likes", f.likes, error))
        return std::nullopt;
    if (root.contains("page_size")) {
        // The type test must come first, since get would throw on a text. The range is checked as
        // int64_t before narrowing to int, so a huge number cannot wrap into range; 0, 101 and
        // 10.0 are all refused.
        if (!root["page_size"].is_number_integer() || root["page_size"].get<int64_t>() < 1 || root["page_size"].get<int64_t>() > 100) {
            error = "\"page_size\" is not a whole number from 1 to 100";
            return std::nullopt;
        }
        f.pageSize = root["page_size"].get<int>();
    }
    if (root.contains("app_requests")) {
        const json& list = root["app_requests"];
        if (!list.is_array()) {
            error = "\"app_requests\" is not a list";
            return std::nullopt;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            std::string where = "app_requests[" + std::to_string(i) + "]";
            const json& r = list[i];
            SandboxAppRequest req;
            if (!r.is_object()) {
                error = where + " is not an object";
                return std::nullopt;
            }
            // Only id is required; the other fields keep their initial values when absent.
            if (!ReadText(r, "id", req.id, error, where) || !ReadText(r, "from_id", req.fromId, error, where, false) ||
                !ReadText(r, "from_name", req.fromName, error, where, false) ||
                !ReadText(r, "created_time", req.createdTime, error, where, false))
                return std::nullopt;
            if (r.contains("data")) {
                // Assigned only when the key exists, so a request without data keeps the initial
                // value of that field.
                std::string data;
                if (!ReadText(r, "data", data, error, where)) return std::nullopt;
                req.data = data;
            }
            f.appRequests.push_back(std::move(req));
        }
    }
    return f;
}

}  // namespace sdk::social
