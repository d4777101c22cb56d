// The social manager against the sandbox network and the fixture the game ships, end to end:
// every answer comes on the sandbox's own thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "ServicesFixture.h"
#include "engine/data/Assets.h"
#include "game/services/FBManager.h"
#include "sdk/social/SandboxSocialNetwork.h"

namespace {

using Script::Common::FB::FacebookEvent::LoginEvent;

class SocialSandboxTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        sandbox = sdk::social::MakeSandboxFromFile(engine::Assets::Path("social/sandbox.json"));
        ASSERT_NE(sandbox, nullptr);
        manager = std::make_shared<FBManager>(sandbox);
        manager->GetAvatarLinkSuccessAction = [this](const std::string& url) { Note("avatar " + url); };
        manager->GetAllFriendsSuccessAction = [this](JsonList l) { Note("friends " + Ids(l)); };
        manager->GetAllFriendsFailAction = [this](const std::string& e) { Note("friends failed " + e); };
        manager->GetInvitableFriendsSuccessAction = [this](JsonList l) { Note("invitable " + Ids(l)); };
        manager->AppRequestSuccessAction = [this](JsonList l) { Note("requests " + Ids(l)); };
        manager->AppRequestFailAction = [this](const std::string& e) { Note("requests failed " + e); };
        manager->SendInviteSuccessAction = [this] { Note("invited"); };
    }
    void TearDown() override {
        manager.reset();
        sandbox.reset();
        ServicesFixture::TearDown();
    }
    static std::string Ids(const JsonList& l) {
        std::string ids;
        for (auto& n : *l) ids += (ids.empty() ? "" : ",") + n.value("id", std::string("?"));
        return ids;
    }
    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back(what);
    }
    std::vector<std::string> Seen() {
        sandbox->Drain();
        std::lock_guard lock(mutex);
        auto out = seen;
        seen.clear();
        return out;
    }
    std::vector<std::string> SocialCalls() {
        std::vector<std::string> calls;
        for (auto& e : Events("social")) calls.push_back(e["call"].get<std::string>() + " -> " + e["result"].get<std::string>());
        return calls;
    }

    std::shared_ptr<sdk::social::SandboxSocialNetwork> sandbox;
    std::shared_ptr<FBManager> manager;
    std::mutex mutex;
    std::vector<std::string> seen;
};

TEST_F(SocialSandboxTest, InitLoginFriendsTwoPagesAppLinkAndDeletes) {
    manager->OnInitSuccess->Add([this] { Note("init"); });
    manager->FirstInit();
    EXPECT_EQ(Seen(), std::vector<std::string>{"init"});
    EXPECT_TRUE(manager->IsInit());
    EXPECT_EQ(sandbox->Activations(), 1);

    // Login: the event and the avatar link (the order is the fake SDK tests' business: here the
    // sandbox may answer both before the test has subscribed, and the stream replays the event).
    auto login = manager->Login().Subscribe([this](const std::shared_ptr<const LoginEvent>& e) {
        Note(std::string("login ") + (e->IsSuccess() ? "ok" : "failed"));
    });
    auto loggedIn = Seen();
    std::sort(loggedIn.begin(), loggedIn.end());
    EXPECT_EQ(loggedIn, (std::vector<std::string>{"avatar https://sandbox.invalid/pictures/10001.png", "login ok"}));
    EXPECT_EQ(manager->UserId(), "10001");

    // Friends need a permission the first login did not ask for: the manager asks, the sandbox grants.
    manager->GetAllFriends();
    EXPECT_EQ(Seen(), std::vector<std::string>{"friends 10002,10003,10004"});
    EXPECT_TRUE(manager->CheckPermisssion("user_friends"));

    // Invitable friends: two pages, then the first again.
    manager->GetInvitableFriends();
    EXPECT_EQ(Seen(), std::vector<std::string>{"invitable AVkX1,AVkX2"});
    EXPECT_FALSE(manager->_nextInvitableFriends().empty());
    manager->GetInvitableFriends();
    EXPECT_EQ(Seen(), std::vector<std::string>{"invitable AVkX3"});
    EXPECT_EQ(manager->_nextInvitableFriends(), "");
    manager->GetInvitableFriends();
    EXPECT_EQ(Seen(), std::vector<std::string>{"invitable AVkX1,AVkX2"});

    // The app link names requests: the one with data is passed on, every one is deleted.
    EXPECT_EQ(sandbox->PendingRequestIds().size(), 3u);
    manager->CheckAppLink();
    EXPECT_EQ(Seen(), std::vector<std::string>{"requests failed No app request."});
    sandbox->SetAppLink("https://haulstrap.example/open?request_ids=501_10001%2C502_10001&ref=notif");
    manager->CheckAppLink();
    EXPECT_EQ(Seen(), std::vector<std::string>{"requests 501_10001"});
    EXPECT_TRUE(sandbox->PendingRequestIds().empty());

    manager->SendInvite("level:4", {"AVkX1"});
    EXPECT_EQ(Seen(), std::vector<std::string>{"invited"});
    EXPECT_TRUE(manager->ListNode()->empty());

    auto calls = SocialCalls();
    for (const char* expected : {"init -> ok", "activate_app -> ok", "login -> ok", "DELETE 501_10001 -> ok",
                                 "DELETE 503_10001 -> ok", "app_request -> ok"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
}

TEST_F(SocialSandboxTest, CancelledAndFailedLogins) {
    manager->FirstInit();
    Seen();
    sandbox->SetLoginPrompt([](const auto&) { return sdk::social::LoginDecision::CANCEL; });
    int ends = 0;
    auto cancelled = manager->Login().Subscribe([this](const auto&) { Note("login"); }, [&](std::exception_ptr) { ++ends; });
    EXPECT_TRUE(Seen().empty());
    EXPECT_FALSE(manager->IsLogin());

    sandbox->SetLoginPrompt([](const auto&) { return sdk::social::LoginDecision::ERROR; });
    std::string error;
    auto failed = manager->Login().Subscribe([](const auto&) {}, [&](std::exception_ptr e) { error = FacebookError(e); });
    Seen();
    EXPECT_NE(error.find("sandbox login error"), std::string::npos) << error;
    EXPECT_EQ(ends, 1);  // the earlier subscriber of the login stream ends too
    EXPECT_FALSE(manager->IsLogin());

    // Queries about the player need a login.
    manager->GetInvitableFriendsFailAction = [this](const std::string& e) { Note("invitable failed"); };
    manager->GetInvitableFriends();
    EXPECT_EQ(Seen(), std::vector<std::string>{"invitable failed"});
}

}  // namespace
