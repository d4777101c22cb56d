/*
 * Sends login, invite, share and friend requests to the social SDK and turns its answers into
 * events or callbacks. Login and logout go out on the event streams of _facebookWrapper; the other
 * answers are parsed and handed to an action the caller may have set. Lists are published to
 * _listNode before the success action runs. Callbacks hold the manager weakly, so it must be owned
 * by a shared_ptr, and an answer that comes after its end is dropped.
 */
#include "game/services/FBManager.h"

#include <algorithm>

#include "engine/app/Log.h"
#include "engine/store/PreferenceStore.h"
#include "game/services/LinkParams.h"
#include "sdk/social/UrlCoding.h"

using namespace Script::Common::FB::FacebookEvent;
using sdk::social::SocialResult;

namespace {

std::string Format(const char* pattern, const std::string& error) { return std::string(pattern) + error; }

// A request id is a path of its own in a DELETE: only plain ids (digits and underscores) go there.
bool IsPlainId(const std::string& id) {
    // "123_456" passes; "12/likes" and an empty id do not, the latter because all_of alone would
    // accept it.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '_'; });
}

}  // namespace

// The list starts out empty and not null, so it can be read before the first answer arrives.
FBManager::FBManager(std::shared_ptr<sdk::social::ISocialSdk> sdk_, FBSettings settings_)
    : sdk(std::move(sdk_)), settings(std::move(settings_)), _listNode(std::make_shared<const JsonNodes>()) {}

// Wraps a member function as an SDK callback. The lock keeps the manager alive while the method
// runs. It must not be used in the constructor, where weak_from_this is still empty and the
// callback would never do anything.
template <class M>
sdk::social::ResultCallback FBManager::Bind(M method) {
    std::weak_ptr<FBManager> weak = weak_from_this();
    return [weak, method](const SocialResult& result) {
        if (auto alive = weak.lock()) ((*alive).*method)(result);
    };
}

// An SDK error takes precedence, and the body is parsed only when there is none. An empty return
// means the failure has been logged and passed to fail, so callers simply stop; a list without
// entries is not a failure.
std::optional<JsonNodes> FBManager::ReadList(const SocialResult& result, const std::function<void(const std::string&)>& fail) {
    ListReply reply = result.Error.empty() ? ParseListReply(result.RawResult) : ListReply{};
    std::string error = result.Error.empty() ? reply.error : result.Error;
    if (error.empty()) return std::move(reply.data);
    engine::Log::Info(Format("Apprequest Error:", error));
    if (fail) fail(error);
    return std::nullopt;
}

// Swaps in a new constant list and leaves the old one alone, so whoever still holds an earlier
// list sees no change.
JsonList FBManager::Publish(JsonNodes nodes) {
    JsonList list = std::make_shared<const JsonNodes>(std::move(nodes));
    _listNode.store(list);
    return list;
}

// Carries successful and failed logins alike; a cancelled login sends nothing.
sdk::rx::Observable<std::shared_ptr<const LoginEvent>> FBManager::LoginObservable() const {
    return _facebookWrapper.EventStream<LoginEvent>();
}

sdk::rx::Observable<sdk::rx::Unit> FBManager::LoginFBObservable() const {
    return _facebookWrapper.EventStream<LoginFBEvent>().Select([](const auto&) { return sdk::rx::Unit{}; });
}

// This one sends the LoginFB event that LoginFBObservable delivers; it does not subscribe to
// anything.
void FBManager::OnLoginFBObservable() { _facebookWrapper.OnEventStream(std::make_shared<LoginFBEvent>()); }

sdk::rx::Observable<sdk::rx::Unit> FBManager::LogoutObservable() const {
    return _facebookWrapper.EventStream<LogoutEvent>().Select([](const auto&) { return sdk::rx::Unit{}; });
}

// Read and write overloads share this name. The cursor lives in the preference store, so it can
// outlast this object; empty means the first page.
std::string FBManager::_nextInvitableFriends() const {
    return engine::PreferenceStore::Get().GetString(NEXT_INVITABLE_FRIENDS_KEY, "");
}

void FBManager::_nextInvitableFriends(const std::string& cursor) {
    auto& store = engine::PreferenceStore::Get();
    store.SetString(NEXT_INVITABLE_FRIENDS_KEY, cursor);
    store.SaveInBackground();
}

bool FBManager::IsInit() { return sdk->IsInitialized(); }

// The order matters: the login state is asked for only once the SDK is initialised.
bool FBManager::IsLogin() { return sdk->IsInitialized() && sdk->IsLoggedIn(); }

// Empty when not logged in and also when the SDK has no token, so callers must test it before use.
std::optional<std::string> FBManager::UserId() {
    if (!IsLogin()) return std::nullopt;
    auto token = sdk->CurrentAccessToken();
    return token ? std::optional<std::string>(token->UserId) : std::nullopt;
}

// When the SDK is already initialised the app is only activated and OnInitSuccess is not raised;
// listeners hear it just after an initialisation started here.
void FBManager::FirstInit() {
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    std::weak_ptr<FBManager> weak = weak_from_this();
    sdk->Init([weak] {
        auto alive = weak.lock();
        if (!alive) return;
        alive->sdk->ActivateApp();
        alive->OnInitSuccess->Invoke();
    });
}

void FBManager::FirstLogin() {
    if (sdk->IsLoggedIn()) return;
    sdk->LogInWithReadPermissions(LOGIN_PERMISSIONS, Bind(&FBManager::HandleLogin));
}

sdk::rx::Observable<std::shared_ptr<const LoginEvent>> FBManager::Login() {
    // Someone already logged in gets an empty stream and no LoginEvent, so callers should not wait
    // for one.
    if (sdk->IsLoggedIn()) return sdk::rx::Empty<std::shared_ptr<const LoginEvent>>();
    // The SDK may answer on its thread before the caller subscribes: the stream follows the channel
    // from before the request and replays what came in the meantime, so no outcome is lost.
    auto stream = sdk::rx::Replay(LoginObservable());
    sdk->LogInWithReadPermissions(LOGIN_PERMISSIONS, Bind(&FBManager::HandleLogin));
    return stream;
}

void FBManager::HandleLogin(const SocialResult& result) {
    if (result.Error.empty()) {
        // Cancelling is neither success nor failure: nothing is published, and a subscriber of
        // Login gets no event for it.
        if (result.Cancelled) return;
        // Listeners hear of the login before the avatar is requested, so they cannot receive the
        // avatar's answer first.
        _facebookWrapper.OnEventStream(std::make_shared<LoginEvent>(result, true));
        GetAvatarLink();
        return;
    }
    engine::Log::Info(Format("Login Error:", result.Error));
    _facebookWrapper.OnEventStream(std::make_shared<LoginEvent>(result, false));
}

void FBManager::Logout() {
    sdk->LogOut();
    _facebookWrapper.OnEventStream(std::make_shared<LogoutEvent>());
}

// The three public invite methods differ only in the ids they pass; the list goes to the SDK
// whole, next to the INVITE_MAX_RECIPIENTS limit.
void FBManager::SendRequest(const std::string& data, const std::vector<std::string>& ids) {
    sdk->AppRequest(INVITE_MESSAGE, ids, {}, {}, INVITE_MAX_RECIPIENTS, data, "", Bind(&FBManager::HandleSendInvite));
}

void FBManager::SendInvite(const std::string& data) { SendRequest(data, {}); }
void FBManager::SendInvite(const std::string& data, const std::vector<std::string>& ids) { SendRequest(data, ids); }
void FBManager::Send50InviteWithHandle(const std::string& data, const std::vector<std::string>& ids) { SendRequest(data, ids); }

void FBManager::HandleSendInvite(const SocialResult& result) {
    if (!result.Error.empty()) {
        engine::Log::Info(Format("SendInvite Error:", result.Error));
        if (SendInviteFailAction) SendInviteFailAction(result.Error);
        return;
    }
    // The published list is emptied after a sent and after a cancelled invite, before the action
    // runs; an error leaves it as it was.
    Publish({});
    if (result.Cancelled) {
        if (SendInviteCancelledAction) SendInviteCancelledAction();
    } else if (SendInviteSuccessAction) {
        SendInviteSuccessAction();
    }
}

void FBManager::CheckAppLink() {
    std::weak_ptr<FBManager> weak = weak_from_this();
    sdk->GetAppLink([weak](const SocialResult& result) {
        auto alive = weak.lock();
        if (!alive) return;
        FBManager& m = *alive;
        // An error and a missing link are reported alike, with the same fixed text.
        if (!result.Error.empty() || result.Url.empty()) {
            if (m.AppRequestFailAction) m.AppRequestFailAction("No app request.");
            return;
        }
        m.GetRequestInvite(result.Url);
    });
}

std::optional<std::map<std::string, std::string>> FBManager::GetParams(const std::string& uri) { return ParseLinkParams(uri); }

// Only the presence of request_ids counts, not its value. A link without it is ignored and no
// action is called.
void FBManager::GetRequestInvite(const std::string& url) {
    auto params = GetParams(url);
    if (!params) return;  // a name given twice: the link is not handled
    auto ids = params->find("request_ids");
    if (ids == params->end()) return;
    // Splitting at commas gives at least one id, even for an empty value; the query lists all requests.
    sdk->Query(APP_REQUESTS_QUERY, sdk::social::HttpMethod::GET, Bind(&FBManager::HandleAppRequest));
}

// Tells whether a request is worth keeping: its data text must not be empty.
bool FBManager::HanldeNode(const nlohmann::json& node) { return !TextValue(node, "data").empty(); }

// Keeping and deleting are decided separately. A request with id "12_34" and empty data is deleted
// but not listed; one with id "5/6" and some data is listed but not deleted, and a warning is
// logged.
void FBManager::HandleAppRequest(const SocialResult& result) {
    auto requests = ReadList(result, AppRequestFailAction);
    if (!requests) return;
    JsonNodes kept;
    for (const auto& element : *requests) {
        if (HanldeNode(element)) kept.push_back(element);
        std::string id = TextValue(element, "id");
        // No callback is given, so the outcome of the deletion is not followed up.
        if (IsPlainId(id)) sdk->Query(id, sdk::social::HttpMethod::DELETE, nullptr);
        else engine::Log::Warning("Apprequest: a request whose id is not a plain id was not deleted");
    }
    JsonList list = Publish(std::move(kept));
    if (AppRequestSuccessAction) AppRequestSuccessAction(list);
}

void FBManager::ShareFacebook() {
    // The dialog mode is set on the SDK before each share, so the share does not depend on a mode
    // left by other code.
    sdk->SetShareDialogMode(sdk::social::ShareDialogMode::FEED);
    sdk->ShareLink(settings.shareLink, settings.shareTitle, SHARE_DESCRIPTION, settings.sharePicture, Bind(&FBManager::FeedCallback));
}

// The result is passed on as it came, errors and cancellations included, so the receiver has to
// tell them apart.
void FBManager::FeedCallback(const SocialResult& result) {
    if (GetShareResult) GetShareResult(result);
}

void FBManager::CheckUserLikes() {
    sdk->Query("me/likes/" + settings.likedPageId, sdk::social::HttpMethod::GET, Bind(&FBManager::ShareCallback));
}

// CheckUserLike receives the list even when it has no entries; deciding what that means is left to
// the receiver.
void FBManager::ShareCallback(const SocialResult& result) {
    auto likes = ReadList(result, GetAllFriendsFailAction);
    if (!likes) return;
    JsonList list = Publish(std::move(*likes));
    if (CheckUserLike) CheckUserLike(list);
}

void FBManager::GetAllFriends() {
    // Asks for a new login only when the current token lacks the friends permission.
    if (CheckPermisssion(FRIENDS_PERMISSION)) {
        sdk->Query(ALL_FRIENDS_QUERY, sdk::social::HttpMethod::GET, Bind(&FBManager::HandleAllFriendsRequest));
        return;
    }
    std::weak_ptr<FBManager> weak = weak_from_this();
    // The login result itself is ignored. The token is checked again instead, which covers an
    // error, a cancellation and a user who logs in but declines this permission.
    sdk->LogInWithReadPermissions(FRIENDS_LOGIN_PERMISSIONS, [weak](const SocialResult&) {
        auto alive = weak.lock();
        if (!alive) return;
        FBManager& m = *alive;
        if (m.CheckPermisssion(FRIENDS_PERMISSION))
            m.sdk->Query(ALL_FRIENDS_QUERY, sdk::social::HttpMethod::GET, m.Bind(&FBManager::HandleAllFriendsRequest));
        else if (m.GetAllFriendsFailAction)
            m.GetAllFriendsFailAction("Dont have permission.");
    });
}

void FBManager::HandleAllFriendsRequest(const SocialResult& result) {
    auto friends = ReadList(result, GetAllFriendsFailAction);
    if (!friends) return;
    JsonList list = Publish(std::move(*friends));
    if (GetAllFriendsSuccessAction) GetAllFriendsSuccessAction(list);
}

// Each successful call moves on one page, since the stored cursor is added to the query. A cursor
// "a=b&c" is sent as "a%3Db%26c", so its & cannot start another parameter.
void FBManager::GetInvitableFriends() {
    std::string cursor = _nextInvitableFriends();
    // The cursor comes from the server: encoded, it stays one parameter value whatever it holds.
    std::string path = cursor.empty() ? INVITABLE_FRIENDS_QUERY : INVITABLE_FRIENDS_QUERY + "&after=" + sdk::social::PercentEncode(cursor);
    sdk->Query(path, sdk::social::HttpMethod::GET, Bind(&FBManager::HandleFriendInvite));
}

void FBManager::HandleFriendInvite(const SocialResult& result) {
    InvitableFriendsReply reply = result.Error.empty() ? ParseInvitableFriendsReply(result.RawResult) : InvitableFriendsReply{};
    std::string error = result.Error.empty() ? reply.error : result.Error;
    if (!error.empty()) {
        // Forgetting the cursor makes the next call start at the first page, so one the server no
        // longer accepts cannot fail again and again.
        _nextInvitableFriends("");
        if (GetInvitableFriendsFailAction) GetInvitableFriendsFailAction(error);
        return;
    }
    JsonList list = Publish(std::move(reply.data));
    // Stored before the success action, so an action that asks for more friends at once gets the
    // next page. An empty cursor makes the next call begin from the start.
    _nextInvitableFriends(reply.nextCursor);
    if (GetInvitableFriendsSuccessAction) GetInvitableFriendsSuccessAction(list);
}

void FBManager::GetAvatarLink() { sdk->Query(AVATAR_QUERY, sdk::social::HttpMethod::GET, Bind(&FBManager::HandleAvatarQuery)); }

// Follows the same error order as the lists but publishes nothing to _listNode: the address goes
// only to the success action.
void FBManager::HandleAvatarQuery(const SocialResult& result) {
    AvatarReply reply = result.Error.empty() ? ParseAvatarReply(result.RawResult) : AvatarReply{};
    std::string error = result.Error.empty() ? reply.error : result.Error;
    if (!error.empty()) {
        engine::Log::Info(Format("AvatarQuery  Error:", error));
        if (GetAvatarLinkFailAction) GetAvatarLinkFailAction(error);
        return;
    }
    if (GetAvatarLinkSuccessAction) GetAvatarLinkSuccessAction(reply.url);
}

// Reads the current token at every call, so nothing is remembered between logins. Names must match
// exactly, and having no token counts as not having the permission.
bool FBManager::CheckPermisssion(const std::string& permission) {
    auto token = sdk->CurrentAccessToken();
    if (!token) return false;
    for (const auto& p : token->Permissions)
        if (p == permission) return true;
    return false;
}
