#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/services/FacebookWrapper.h"
#include "game/services/SocialReplies.h"
#include "sdk/rx/AtomicSharedPtr.h"
#include "sdk/rx/HandlerList.h"
#include "sdk/rx/Observable.h"
#include "sdk/social/SocialSdk.h"

// One list of result nodes as a callback receives it. Every list query publishes a new list and
// never changes one it has handed out, so a callback that keeps its list (or reads it on another
// thread) always sees it whole.
using JsonList = std::shared_ptr<const JsonNodes>;

// Settings of the sharing and like queries (from the services settings file).
struct FBSettings {
    std::string shareTitle, shareLink, sharePicture;
    std::string likedPageId;
};

// The game's one contact with the social network: start-up and activation, login and logout on the
// event channel, invitations, app requests from an app link (read, then deleted), sharing, likes,
// friends, invitable friends page by page and the avatar. Every answer comes through a callback
// field, on the SDK's callback thread; set the callbacks before starting the operations. Made with
// std::make_shared: the SDK's callbacks hold it alive while they run and do nothing once it is gone.
class FBManager : public std::enable_shared_from_this<FBManager> {
public:
    static inline const std::vector<std::string> LOGIN_PERMISSIONS = {"public_profile", "email", "gaming_user_picture"};
    static inline const std::string FRIENDS_PERMISSION = "user_friends";
    static inline const std::vector<std::string> FRIENDS_LOGIN_PERMISSIONS = {"public_profile", "email", "user_friends"};
    static inline const std::string INVITE_MESSAGE = "Come to play with me.";
    static constexpr int INVITE_MAX_RECIPIENTS = 50;
    static inline const std::string SHARE_DESCRIPTION = "Lets have a great adventure.";
    static inline const std::string NEXT_INVITABLE_FRIENDS_KEY = "FBNextInvitableFriends";

    static inline const std::string ALL_FRIENDS_QUERY = "/me/friends?fields=id,name,picture.width(40).height(40)&limit=100";
    static inline const std::string INVITABLE_FRIENDS_QUERY =
        "/me/invitable_friends?fields=id,name,picture.width(40).height(40)&limit=50";
    static inline const std::string AVATAR_QUERY = "/me/?fields=picture.width(100).height(100),name";
    static inline const std::string APP_REQUESTS_QUERY = "/me/apprequests?fields=created_time,data,from";

    explicit FBManager(std::shared_ptr<sdk::social::ISocialSdk> sdk = sdk::social::ISocialSdk::Current(), FBSettings settings = {});
    FBManager(const FBManager&) = delete;
    FBManager& operator=(const FBManager&) = delete;

    std::function<void()> SendInviteSuccessAction;
    std::function<void()> SendInviteCancelledAction;
    std::function<void(const std::string&)> SendInviteFailAction;
    std::function<void(JsonList)> AppRequestSuccessAction;
    std::function<void(const std::string&)> AppRequestFailAction;
    std::function<void(const std::string&)> GetAvatarLinkSuccessAction;
    std::function<void(const std::string&)> GetAvatarLinkFailAction;
    std::function<void(JsonList)> GetAllFriendsSuccessAction;
    std::function<void(const std::string&)> GetAllFriendsFailAction;
    std::function<void(JsonList)> GetInvitableFriendsSuccessAction;
    std::function<void(const std::string&)> GetInvitableFriendsFailAction;
    std::function<void(JsonList)> CheckUserLike;
    std::function<void(const sdk::social::SocialResult&)> GetShareResult;
    // Fires when the SDK has finished initialising; add and remove from any thread.
    std::shared_ptr<sdk::rx::HandlerList<>> OnInitSuccess = std::make_shared<sdk::rx::HandlerList<>>();

    sdk::rx::Observable<sdk::rx::Unit> InitObservable() const { return sdk::rx::FromEvent(OnInitSuccess); }
    sdk::rx::Observable<std::shared_ptr<const Script::Common::FB::FacebookEvent::LoginEvent>> LoginObservable() const;
    sdk::rx::Observable<sdk::rx::Unit> LoginFBObservable() const;
    void OnLoginFBObservable();
    sdk::rx::Observable<sdk::rx::Unit> LogoutObservable() const;

    std::string _nextInvitableFriends() const;
    void _nextInvitableFriends(const std::string& cursor);

    bool IsInit();
    bool IsLogin();
    std::optional<std::string> UserId();

    void FirstInit();
    void FirstLogin();
    sdk::rx::Observable<std::shared_ptr<const Script::Common::FB::FacebookEvent::LoginEvent>> Login();
    void Logout();
    void SendInvite(const std::string& data);
    void SendInvite(const std::string& data, const std::vector<std::string>& ids);
    void Send50InviteWithHandle(const std::string& data, const std::vector<std::string>& ids);
    void CheckAppLink();
    void GetRequestInvite(const std::string& url);
    static std::optional<std::map<std::string, std::string>> GetParams(const std::string& uri);
    void ShareFacebook();
    void CheckUserLikes();
    void GetAllFriends();
    void GetInvitableFriends();
    void GetAvatarLink();
    bool CheckPermisssion(const std::string& permission);

    void HandleLogin(const sdk::social::SocialResult& result);
    void HandleAvatarQuery(const sdk::social::SocialResult& result);
    void HandleAppRequest(const sdk::social::SocialResult& result);
    void HandleSendInvite(const sdk::social::SocialResult& result);
    void HandleFriendInvite(const sdk::social::SocialResult& result);
    void HandleAllFriendsRequest(const sdk::social::SocialResult& result);
    void FeedCallback(const sdk::social::SocialResult& result);
    void ShareCallback(const sdk::social::SocialResult& result);
    static bool HanldeNode(const nlohmann::json& node);

    // The shared result list as it stands now.
    JsonList ListNode() const { return _listNode.load(); }
    FacebookWrapper& Wrapper() { return _facebookWrapper; }

private:
    void SendRequest(const std::string& data, const std::vector<std::string>& ids);
    JsonList Publish(JsonNodes nodes);
    // The elements of a list reply; or nothing, after logging "Apprequest Error:{0}" and telling `fail`.
    std::optional<JsonNodes> ReadList(const sdk::social::SocialResult& result, const std::function<void(const std::string&)>& fail);
    template <class M>
    sdk::social::ResultCallback Bind(M method);

    std::shared_ptr<sdk::social::ISocialSdk> sdk;
    FBSettings settings;
    FacebookWrapper _facebookWrapper;
    sdk::rx::AtomicSharedPtr<const JsonNodes> _listNode;
};
