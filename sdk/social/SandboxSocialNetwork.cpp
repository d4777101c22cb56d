/*
 * Requests reach their outcome in two ways. App requests, shares, the app link and queries are
 * worked out on the caller's thread under `mutex`, and Reply then posts the finished result to the
 * loop, which traces it and runs the callback. Init and login do their work inside the posted
 * task, so their effect shows only once that task has run. The mutex guards the token, fixture,
 * prompt, link and id counter, and it is released before a prompt or callback runs. A usual
 * session goes Init, login, then queries, which fail without both.
 */
#include "sdk/social/SandboxSocialNetwork.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/SafeFile.h"
#include "engine/app/Trace.h"
#include "sdk/social/UrlCoding.h"

namespace sdk::social {

namespace {

using nlohmann::ordered_json;

const char* kNoToken = "An active access token must be used to query information about the current user.";

// A person without a picture link is reported as a silhouette with an empty url. `size` is only
// echoed as height and width. The ordered JSON type keeps the members in the order written here.
ordered_json Picture(const SandboxPerson& p, int size) {
    return {{"data", {{"height", size}, {"is_silhouette", p.picture.empty()}, {"url", p.picture}, {"width", size}}}};
}

ordered_json Person(const SandboxPerson& p, int pictureSize) {
    return {{"id", p.id}, {"name", p.name}, {"picture", Picture(p, pictureSize)}};
}

// `bits` is the number of bits waiting in `val`, less the six that one output character needs. For
// the single byte 65, bits becomes 2, 65 >> 2 gives 16 ('Q'), and bits drops to -4 with two bits
// left over.
std::string Base64(const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : in) {
        val = (val << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out += table[(val >> bits) & 0x3F];
            bits -= 6;
        }
    }
    // Left-over bits are padded with zeros on the right to make a last character: for byte 65, (65
    // << 8) >> 4, masked, is again 16, so the text is "QQ" and padding makes it "QQ==".
    if (bits > -6) out += table[((val << 8) >> (bits + 8)) & 0x3F];
    while (out.size() % 4) out += '=';
    return out;
}

// Reverses Base64; a character outside the alphabet gives an empty string, which IndexOfCursor
// then rejects for lacking the prefix. Here `bits` counts from -8 because an output byte needs
// eight bits.
std::string Unbase64(const std::string& in) {
    std::string out;
    int val = 0, bits = -8;
    for (char c : in) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also finds the terminating zero of the table, so a zero character must be kept
        // out or it would count as value 64.
        const char* at = c ? std::strchr(table, c) : nullptr;
        if (c == '=') break;
        if (!at) return "";
        val = (val << 6) + static_cast<int>(at - table);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>((val >> bits) & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

// "path?a=1&b=2" -> path without leading slash, and its parameters.
void SplitQuery(const std::string& full, std::string& path, std::map<std::string, std::string>& params) {
    // Without a '?', find gives npos and substr takes the whole text as the path. Only parameters
    // are percent-decoded; the path is compared as it came.
    size_t q = full.find('?');
    path = full.substr(0, q);
    while (!path.empty() && path.front() == '/') path.erase(path.begin());
    if (q == std::string::npos) return;
    std::stringstream rest(full.substr(q + 1));
    std::string pair;
    while (std::getline(rest, pair, '&')) {
        // The split is at the first '=', so the padding of an unencoded cursor stays in its value.
        // When a name is repeated, the last value wins.
        size_t eq = pair.find('=');
        if (eq == std::string::npos) params[PercentDecode(pair)] = "";
        else params[PercentDecode(pair.substr(0, eq))] = PercentDecode(pair.substr(eq + 1));
    }
}

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// An error takes precedence over a cancellation in the trace.
std::string Outcome(const SocialResult& r) {
    if (!r.Error.empty()) return "error: " + r.Error;
    return r.Cancelled ? "cancelled" : "ok";
}

}  // namespace

SandboxSocialNetwork::SandboxSocialNetwork(SandboxFixture f)
    : fixture(std::move(f)), loop(std::make_unique<rx::EventLoop>()) {}

// Posted tasks use `this`, so the loop is destroyed while the mutex, token and fixture they touch
// still exist.
SandboxSocialNetwork::~SandboxSocialNetwork() { loop.reset(); }

std::string SandboxSocialNetwork::CursorFor(size_t index) { return Base64("sandbox-cursor:" + std::to_string(index)); }

// Accepts the prefix followed by one to six decimal digits. The largest index is therefore 999999,
// which fits in a long, so the sum below cannot overflow.
long SandboxSocialNetwork::IndexOfCursor(const std::string& cursor) {
    std::string text = Unbase64(cursor);
    const std::string prefix = "sandbox-cursor:";
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 6) return -1;
    long index = 0;
    for (char c : text.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

void SandboxSocialNetwork::SetLoginPrompt(LoginPrompt p) {
    std::lock_guard lock(mutex);
    prompt = std::move(p);
}

void SandboxSocialNetwork::SetAppLink(std::string url) {
    std::lock_guard lock(mutex);
    appLink = std::move(url);
}

// The result is moved into the task, so later changes of state don't alter what the callback
// receives. An empty callback is allowed; the outcome is still traced.
void SandboxSocialNetwork::Reply(std::string call, ResultCallback callback, SocialResult result) {
    loop->Post([call = std::move(call), callback = std::move(callback), result = std::move(result)] {
        engine::Trace::Emit("social", {{"call", call}, {"result", Outcome(result)}});
        if (callback) callback(result);
    });
}

// The flag is set on the loop's thread, so a query made right after this call may still be told
// that the SDK is not initialised. Waiting for onInitComplete avoids that.
void SandboxSocialNetwork::Init(std::function<void()> onInitComplete) {
    loop->Post([this, onInitComplete = std::move(onInitComplete)] {
        initialised = true;
        engine::Trace::Emit("social", {{"call", "init"}, {"result", "ok"}});
        if (onInitComplete) onInitComplete();
    });
}

// Counts before Init too; only the traced result tells the difference.
void SandboxSocialNetwork::ActivateApp() {
    ++activations;
    engine::Trace::Emit("social", {{"call", "activate_app"}, {"result", initialised ? "ok" : "error: not initialised"}});
}

bool SandboxSocialNetwork::IsLoggedIn() {
    std::lock_guard lock(mutex);
    return initialised && token.has_value();
}

std::optional<AccessToken> SandboxSocialNetwork::CurrentAccessToken() {
    std::lock_guard lock(mutex);
    return token;
}

void SandboxSocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) {
    loop->Post([this, permissions, callback = std::move(callback)] {
        SocialResult result;
        LoginPrompt ask;
        {
            // The prompt is copied so that it can be called without the lock. The mutex is not
            // recursive, and a prompt that asked IsLoggedIn while it was held would deadlock.
            std::lock_guard lock(mutex);
            ask = prompt;
        }
        // Before initialisation the prompt isn't asked at all. With no prompt set, the login is
        // allowed.
        LoginDecision decision = !initialised ? LoginDecision::ERROR : ask ? ask(permissions) : LoginDecision::ALLOW;
        if (!initialised) result.Error = "The SDK is not initialised";
        else if (decision == LoginDecision::CANCEL) result.Cancelled = true;
        else if (decision == LoginDecision::ERROR) result.Error = "The player could not be logged in (sandbox login error)";
        else {
            std::lock_guard lock(mutex);
            // A second login adds to the current token instead of replacing it: with "a" granted,
            // asking for "a" and "b" leaves "a", "b". The reply lists all the permissions held,
            // not just the new ones.
            AccessToken t = token.value_or(AccessToken{fixture.player.id, {}});
            for (auto& p : permissions)
                if (!Has(t.Permissions, p)) t.Permissions.push_back(p);
            token = t;
            result.Token = t;
            result.RawResult = ordered_json{{"user_id", t.UserId}, {"granted_permissions", t.Permissions}}.dump();
        }
        engine::Trace::Emit("social", {{"call", "login"}, {"result", Outcome(result)}});
        if (callback) callback(result);
    });
}

// Takes effect at once on the caller's thread. A login already posted but not yet run will still
// set a token afterwards.
void SandboxSocialNetwork::LogOut() {
    {
        std::lock_guard lock(mutex);
        token.reset();
    }
    engine::Trace::Emit("social", {{"call", "logout"}, {"result", "ok"}});
}

void SandboxSocialNetwork::AppRequest(const std::string& message, const std::vector<std::string>& to,
                                      const std::vector<std::string>&, const std::vector<std::string>&,
                                      std::optional<int> maxRecipients, const std::string&, const std::string&,
                                      ResultCallback callback) {
    SocialResult result;
    {
        // Initialisation needs no check of its own, because a token is only ever set by a login
        // that found the SDK initialised. An accepted request is not added to the fixture's
        // pending ones.
        std::lock_guard lock(mutex);
        if (!token) result.Error = kNoToken;
        else if (message.empty()) result.Error = "An app request needs a message";
        else if (maxRecipients && static_cast<int>(to.size()) > *maxRecipients) result.Error = "Too many recipients";
        else {
            // The counter is shared with ShareLink, so a first app request gets 700001 and a share
            // after it ends in 800002.
            result.RequestId = std::to_string(700000 + nextRequestId++);
            result.To = to;
            result.RawResult = ordered_json{{"request", result.RequestId}, {"to", to}}.dump();
        }
    }
    Reply("app_request", std::move(callback), std::move(result));
}

// Needs neither initialisation nor login; with no link set, the result is a success with an empty
// Url.
void SandboxSocialNetwork::GetAppLink(ResultCallback callback) {
    SocialResult result;
    {
        std::lock_guard lock(mutex);
        result.Url = appLink;
        result.RawResult = ordered_json{{"url", appLink}}.dump();
    }
    Reply("app_link", std::move(callback), std::move(result));
}

void SandboxSocialNetwork::SetShareDialogMode(ShareDialogMode mode) {
    std::lock_guard lock(mutex);
    shareMode = mode;
}

void SandboxSocialNetwork::ShareLink(const std::string& contentUrl, const std::string&, const std::string&,
                                     const std::string&, ResultCallback callback) {
    SocialResult result;
    {
        // Sharing needs initialisation but no login. The scheme test is case-sensitive and looks
        // only at the start of the link.
        std::lock_guard lock(mutex);
        if (!initialised) result.Error = "The SDK is not initialised";
        else if (contentUrl.rfind("http://", 0) != 0 && contentUrl.rfind("https://", 0) != 0)
            result.Error = "The link to share is not an http(s) link";
        else {
            result.PostId = fixture.player.id + "_" + std::to_string(800000 + nextRequestId++);
            result.RawResult = ordered_json{{"post_id", result.PostId}}.dump();
        }
    }
    Reply("share_link", std::move(callback), std::move(result));
}

// The answer is computed before this returns, so a deleted request is already gone from
// PendingRequestIds while its callback is still waiting.
void SandboxSocialNetwork::Query(const std::string& path, HttpMethod method, ResultCallback callback) {
    SocialResult result = Answer(path, method);
    Reply(std::string(method == HttpMethod::DELETE ? "DELETE " : "GET ") + path, std::move(callback), std::move(result));
}

SocialResult SandboxSocialNetwork::Answer(const std::string& full, HttpMethod method) {
    // Held to the end, since the reply is built from the token and the fixture. Nothing called
    // from here may lock the mutex again.
    std::lock_guard lock(mutex);
    SocialResult r;
    std::string path;
    std::map<std::string, std::string> params;
    SplitQuery(full, path, params);
    if (!initialised) {
        r.Error = "The SDK is not initialised";
        return r;
    }
    if (!token) {
        r.Error = kNoToken;
        return r;
    }
    if (method == HttpMethod::DELETE) {
        auto& list = fixture.appRequests;
        // For a delete, the whole path is the request's id. The erase lasts for the life of this
        // object, so deleting the same id twice gives the error the second time.
        auto it = std::find_if(list.begin(), list.end(), [&](const SandboxAppRequest& q) { return q.id == path; });
        if (it == list.end()) {
            r.Error = "Unsupported delete request: no object with id '" + path + "'";
            return r;
        }
        list.erase(it);
        r.RawResult = R"({"success":true})";
        return r;
    }
    if (method != HttpMethod::GET) {
        r.Error = "The sandbox answers only GET and DELETE";
        return r;
    }
    ordered_json reply;
    if (path == "me/friends") {
        if (!Has(token->Permissions, "user_friends")) {
            r.Error = "Requires user_friends permission";
            return r;
        }
        reply["data"] = ordered_json::array();
        for (auto& f : fixture.friends) reply["data"].push_back(Person(f, 40));
        reply["summary"] = {{"total_count", fixture.friends.size()}};
    } else if (path == "me/invitable_friends") {
        size_t start = 0;
        if (auto a = params.find("after"); a != params.end()) {
            long index = IndexOfCursor(a->second);
            // An index equal to the size is valid: it is the "after" cursor of the last page and
            // yields an empty page.
            if (index < 0 || static_cast<size_t>(index) > fixture.invitableFriends.size()) {
                r.Error = "Invalid cursor for invitable friends";
                return r;
            }
            start = static_cast<size_t>(index);
        }
        // With five people and pages of two, start 0 ends at 2 and start 4 ends at 5. Only the
        // first of these gets a "next" link, so its absence marks the last page.
        size_t end = std::min(fixture.invitableFriends.size(), start + static_cast<size_t>(fixture.pageSize));
        reply["data"] = ordered_json::array();
        for (size_t i = start; i < end; ++i) reply["data"].push_back(Person(fixture.invitableFriends[i], 40));
        ordered_json paging = {{"cursors", {{"before", CursorFor(start)}, {"after", CursorFor(end)}}}};
        // The cursor is percent-encoded because Base64 can hold '+', '/' and '='. SplitQuery
        // decodes it when the link's query comes back. The limit is not read back; the page length
        // comes from the fixture.
        if (end < fixture.invitableFriends.size())
            paging["next"] = "https://sandbox.invalid/me/invitable_friends?limit=" + std::to_string(fixture.pageSize) +
                             "&after=" + PercentEncode(CursorFor(end));
        reply["paging"] = paging;
    } else if (path == "me" || path == "me/") {
        reply = {{"picture", Picture(fixture.player, 100)}, {"name", fixture.player.name}, {"id", fixture.player.id}};
    } else if (path == "me/apprequests") {
        reply["data"] = ordered_json::array();
        for (auto& q : fixture.appRequests) {
            ordered_json item = {{"created_time", q.createdTime}, {"from", {{"name", q.fromName}, {"id", q.fromId}}}, {"id", q.id}};
            // A request sent without a payload has no "data" member, which differs from one with
            // an empty payload.
            if (q.data) item["data"] = *q.data;
            reply["data"].push_back(item);
        }
    } else if (path.rfind("me/likes/", 0) == 0) {
        // Nine is the length of "me/likes/". A page the player doesn't like gives an empty list,
        // not an error.
        std::string page = path.substr(9);
        reply["data"] = ordered_json::array();
        for (auto& l : fixture.likes)
            if (l.id == page) reply["data"].push_back({{"id", l.id}, {"name", l.name}});
    } else {
        r.Error = "Unknown path components: /" + path;
        return r;
    }
    r.RawResult = reply.dump();
    return r;
}

std::vector<std::string> SandboxSocialNetwork::PendingRequestIds() {
    std::lock_guard lock(mutex);
    std::vector<std::string> ids;
    for (auto& q : fixture.appRequests) ids.push_back(q.id);
    return ids;
}

// Both failures end in a null pointer, so the caller must test the result before using it.
std::shared_ptr<SandboxSocialNetwork> MakeSandboxFromFile(const std::string& path) {
    std::string text, error;
    if (!engine::SafeFile::Read(path, engine::SafeFile::FIXTURE_CAP, text, error)) {
        engine::Log::Warning("Social sandbox: the fixture cannot be used (" + error + "); the social network is off");
        return nullptr;
    }
    auto fixture = ParseSandboxFixture(text, error);
    if (!fixture) {
        engine::Log::Warning("Social sandbox: the fixture " + path + " is not usable (" + error + "); the social network is off");
        return nullptr;
    }
    return std::make_shared<SandboxSocialNetwork>(std::move(*fixture));
}

}  // namespace sdk::social
