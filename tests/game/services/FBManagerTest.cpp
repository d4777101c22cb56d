/*
 * Drives FBManager against a fake social SDK that records each call and holds its callback. A test
 * typically starts an operation, checks the recorded call, lets the fake answer it, and then looks
 * at the manager's callbacks, log lines and follow-up queries. Answers are handed out in call
 * order unless a test moves the fake's answered index, so calls left open matter to later steps.
 * The last test feeds link strings straight to ParseLinkParams, without a manager.
 */
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "game/services/FBManager.h"
#include "game/services/LinkParams.h"

namespace {

using Script::Common::FB::FacebookEvent::LoginEvent;
using sdk::social::FakeSocialSdk;
using sdk::social::HttpMethod;

class FBManagerTest : public ServicesFixture {
protected:
    // The base SetUp has to run first: it creates the fake in social that the manager is built on.
    // The last setting, "42", comes back in the likes query as me/likes/42.
    void SetUp() override {
        ServicesFixture::SetUp();
        manager = std::make_shared<FBManager>(social, FBSettings{"Title", "https://share.example/x", "https://share.example/p.png", "42"});
    }
    // Writes the logged-in state straight into the fake without recording a call, so a test can
    // still expect an empty call list afterwards. The permissions given here decide whether
    // reading friends needs another login first.
    void LogIn(std::vector<std::string> permissions = {"public_profile"}) {
        social->initialised = true;
        social->token = sdk::social::AccessToken{"10001", std::move(permissions)};
    }
    // Copies the queries out in the order they were sent. Logins and invitations are filtered out,
    // so they do not shift the indexes, and the copies stay valid when the manager makes further
    // calls.
    std::vector<FakeSocialSdk::Call> Queries() const {
        std::vector<FakeSocialSdk::Call> out;
        for (auto& c : social->calls)
            if (c.what == "query") out.push_back(c);
        return out;
    }
    std::shared_ptr<FBManager> manager;
};

TEST_F(FBManagerTest, FirstInitOnAnInitialisedSdkOnlyReportsActivation) {
    int fired = 0;
    manager->OnInitSuccess->Add([&] { ++fired; });
    social->initialised = true;
    manager->FirstInit();
    EXPECT_EQ(social->initCalls, 0);
    EXPECT_EQ(social->activations, 1);
    EXPECT_EQ(fired, 0);

    // A second fake that is not initialised takes the other path: here the activation and the
    // stream's value are checked once CompleteInit has answered.
    auto fresh = std::make_shared<sdk::social::FakeSocialSdk>();
    auto other = std::make_shared<FBManager>(fresh);
    int seen = 0;
    auto s = other->InitObservable().Subscribe([&](const sdk::rx::Unit&) { ++seen; });
    other->FirstInit();
    fresh->CompleteInit();
    EXPECT_EQ(fresh->activations, 1);
    EXPECT_EQ(seen, 1);
}

TEST_F(FBManagerTest, LoginWhenLoggedInCompletesAtOnceWithoutAskingTheSdk) {
    LogIn();
    bool completed = false;
    int values = 0;
    // The stream completes without a value, so a subscriber that waits for a login event gets none
    // when the player is already logged in; it has to react to completion.
    manager->Login().Subscribe([&](const auto&) { ++values; }, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(values, 0);
    EXPECT_TRUE(social->calls.empty());
    manager->FirstLogin();
    EXPECT_TRUE(social->calls.empty());
}

TEST_F(FBManagerTest, LoginOutcomes) {
    social->initialised = true;
    // Cancelled: nothing at all.
    int values = 0, ends = 0;
    std::vector<std::string> order;
    auto s = manager->Login().Subscribe([&](const auto& e) { ++values; order.push_back("event"); },
                                        [&](std::exception_ptr) { ++ends; }, [&] { ++ends; });
    ASSERT_EQ(social->calls.size(), 1u);
    EXPECT_EQ(social->calls[0].permissions, FBManager::LOGIN_PERMISSIONS);
    // A cancelled login neither sends a value nor ends the stream. The subscription s therefore
    // stays alive and is the one that records "event" for the second login below, whose own
    // returned stream nobody follows.
    sdk::social::SocialResult cancelled;
    cancelled.Cancelled = true;
    // Cleared here so that the empty-log check covers the cancelled answer alone.
    log.Clear();
    social->Answer(cancelled);
    EXPECT_EQ(values + ends, 0);
    EXPECT_TRUE(log.Entries().empty());

    // Success: the event first, then the avatar query.
    manager->Login();
    // Wraps the recorded callback to look at the queries directly after the manager's handler
    // returns. The expected order is "event" from the subscriber and then the avatar path, which
    // shows that the query was sent inside the handler and after the event.
    social->calls.back().callback = [&, cb = social->calls.back().callback](const sdk::social::SocialResult& r) {
        cb(r);
        order.push_back(Queries().empty() ? "no query" : Queries().back().path);
    };
    social->Answer(FakeSocialSdk::Ok());
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "event");
    EXPECT_EQ(order[1], FBManager::AVATAR_QUERY);

    // Error: logged, and the login stream ends with the SDK's text.
    std::string error;
    auto failed = manager->Login().Subscribe([](const auto&) {}, [&](std::exception_ptr e) { error = FacebookError(e); });
    social->answered = social->calls.size() - 1;  // the avatar query stays unanswered
    social->Answer(FakeSocialSdk::Failed("denied"));
    // FacebookError returns "<other>" for a foreign exception type, so this comparison checks the
    // type as well as the text.
    EXPECT_EQ(error, "denied");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Login Error:denied"));
}

TEST_F(FBManagerTest, AppLinkRequestIdsDecideWhetherRequestsAreRead) {
    // One request_ids parameter is enough for a query, even with an empty value. Any repeated name
    // in the link stops it: in the last row request_ids appears once, but x appears twice. That
    // agrees with ParseLinkParams, which gives no map for a repeated name.
    struct Case {
        const char* url;
        bool queries;
    } cases[] = {
        {"https://app.example/open?request_ids=", true},
        {"https://app.example/open?request_ids=1,2&x=y", true},
        {"https://app.example/open?from=ad", false},
        {"https://app.example/open?request_ids=1&request_ids=2", false},
        {"https://app.example/open?x=1&x=2&request_ids=3", false},
    };
    int fails = 0;
    manager->AppRequestFailAction = [&](const std::string&) { ++fails; };
    for (const auto& c : cases) {
        // Queries pile up over the rows, so each row is judged by the growth in their number and
        // not by the total.
        size_t before = Queries().size();
        manager->GetRequestInvite(c.url);
        EXPECT_EQ(Queries().size() - before, c.queries ? 1u : 0u) << c.url;
        if (c.queries) {
            EXPECT_EQ(Queries().back().path, FBManager::APP_REQUESTS_QUERY);
        }
    }
    // A link that leads to no query is not a failure: the three rows without one leave the failure
    // callback untouched.
    EXPECT_EQ(fails, 0);

    // No link (or an error): the failure callback with "No app request.".
    std::string message;
    manager->AppRequestFailAction = [&](const std::string& m) { message = m; };
    manager->CheckAppLink();
    // The queries from the table were never answered. Moving the index to the last call makes the
    // next answer go to CheckAppLink's request instead of one of those.
    social->answered = social->calls.size() - 1;
    social->Answer(FakeSocialSdk::Ok());
    EXPECT_EQ(message, "No app request.");
}

TEST_F(FBManagerTest, AppRequestsWithoutDataAreDeletedButNotPassedOn) {
    JsonList received;
    manager->AppRequestSuccessAction = [&](JsonList l) { received = l; };
    manager->HandleAppRequest(FakeSocialSdk::Ok(R"({"data":[
        {"id":"11_1","data":"level:3","from":{"id":"2"}},
        {"id":"12_1"},
        {"id":"13_1","data":""},
        {"id":"../me/friends?x=","data":"odd"}]})"));
    ASSERT_NE(received, nullptr);
    // Two of the four elements have non-empty data: 11_1 and the one with the odd id. 12_1 has no
    // data and 13_1 has an empty string, so neither is passed on, though both are still deleted.
    ASSERT_EQ(received->size(), 2u);
    EXPECT_EQ((*received)[0]["id"], "11_1");
    EXPECT_EQ((*received)[0]["from"]["id"], "2");  // elements are passed on whole
    EXPECT_EQ((*received)[1]["id"], "../me/friends?x=");
    std::vector<std::string> deleted;
    for (auto& q : Queries()) {
        EXPECT_EQ(q.method, HttpMethod::DELETE);
        // Deletions are sent without a callback, so their outcome has no effect on the list
        // already passed on.
        EXPECT_FALSE(q.callback);
        deleted.push_back(q.path);
    }
    // The id is used as the whole path of the DELETE query, so an id with slashes or a question
    // mark would address something other than a request. The fourth element is therefore delivered
    // but not deleted, and a warning is logged.
    EXPECT_EQ(deleted, (std::vector<std::string>{"11_1", "12_1", "13_1"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "not a plain id was not deleted"));

    // Missing "data" still succeeds, with an empty list; an error is logged and reported.
    manager->HandleAppRequest(FakeSocialSdk::Ok(R"({"paging":{}})"));
    // received still held two elements from the first reply, so it can be empty here only if the
    // callback ran again with a new list.
    EXPECT_TRUE(received->empty());
    std::string error;
    manager->AppRequestFailAction = [&](const std::string& e) { error = e; };
    manager->HandleAppRequest(FakeSocialSdk::Failed("gone"));
    EXPECT_EQ(error, "gone");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Apprequest Error:gone"));
}

TEST_F(FBManagerTest, AHostileReplyNestingDeeperThanAnyRealOneIsRefusedNotCopied) {
    // Passing the list on copies it, once per level: this deep a reply would overflow the stack.
    std::string deep = R"({"data":[)" + std::string(200000, '[') + std::string(200000, ']') + "]}";
    std::string error;
    manager->AppRequestFailAction = [&](const std::string& e) { error = e; };
    manager->HandleAppRequest(FakeSocialSdk::Ok(deep));
    EXPECT_EQ(error, "The reply nests deeper than 64 levels");
    // The reply is refused before any element is handled, so no deletion goes out either.
    EXPECT_TRUE(Queries().empty());
    // A deeply but plausibly nested request still goes through.
    std::string nested = R"({"data":[{"id":"11_1","data":"x","extra":)" + std::string(40, '[') + std::string(40, ']') + "}]}";
    // By plain count this reply is 43 levels deep: the outer object, the data array, the element
    // and 40 arrays, which is under the limit of 64.
    JsonList received;
    manager->AppRequestSuccessAction = [&](JsonList l) { received = l; };
    manager->HandleAppRequest(FakeSocialSdk::Ok(nested));
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->size(), 1u);
}

TEST_F(FBManagerTest, InvitableFriendsCursorIsStoredEncodedAndResetAfterTheLastPageOrAnError) {
    LogIn();
    int pages = 0;
    manager->GetInvitableFriendsSuccessAction = [&](JsonList) { ++pages; };
    manager->GetInvitableFriends();
    EXPECT_EQ(Queries().back().path, FBManager::INVITABLE_FRIENDS_QUERY);
    social->Answer(FakeSocialSdk::Ok(
        R"({"data":[{"id":"a"}],"paging":{"cursors":{"before":"b0","after":"QVE+/x=&limit=1"},"next":"https://n"}})"));
    // The cursor is kept exactly as received, both in the manager and in the preference store;
    // encoding waits until the next path is built.
    EXPECT_EQ(manager->_nextInvitableFriends(), "QVE+/x=&limit=1");
    EXPECT_EQ(engine::PreferenceStore::Get().GetString("FBNextInvitableFriends"), "QVE+/x=&limit=1");

    manager->GetInvitableFriends();
    // The encoding turns + into %2B, / into %2F, = into %3D and & into %26. Without it the
    // "&limit=1" inside the cursor would become a parameter of its own.
    EXPECT_EQ(Queries().back().path, FBManager::INVITABLE_FRIENDS_QUERY + "&after=QVE%2B%2Fx%3D%26limit%3D1");
    social->Answer(FakeSocialSdk::Ok(R"({"data":[{"id":"b"}],"paging":{"cursors":{"after":"zz"}}})"));
    // This page has an "after" cursor but no "next" link, and it counts as the last one. "next"
    // decides whether the cursor is kept, and the following request starts again from the first
    // page.
    EXPECT_EQ(manager->_nextInvitableFriends(), "");
    manager->GetInvitableFriends();
    EXPECT_EQ(Queries().back().path, FBManager::INVITABLE_FRIENDS_QUERY);

    // The cursor is already empty after the last page, so one is planted while the request is
    // still open. Otherwise the check after the failure could not show that an error resets it.
    manager->_nextInvitableFriends("c1");
    std::string error;
    manager->GetInvitableFriendsFailAction = [&](const std::string& e) { error = e; };
    social->Answer(FakeSocialSdk::Failed("rate limited"));
    EXPECT_EQ(error, "rate limited");
    EXPECT_EQ(manager->_nextInvitableFriends(), "");
    EXPECT_EQ(pages, 2);
}

TEST_F(FBManagerTest, SuccessfulInvitationEmptiesTheListAndAListHandedOutStaysWhole) {
    // With user_friends granted from the start, GetAllFriends can query at once and the first
    // answer belongs to that query.
    LogIn({"user_friends"});
    JsonList friends;
    manager->GetAllFriendsSuccessAction = [&](JsonList l) { friends = l; };
    manager->GetAllFriends();
    social->Answer(FakeSocialSdk::Ok(R"({"data":[{"id":"1"},{"id":"2"}]})"));
    ASSERT_EQ(manager->ListNode()->size(), 2u);

    int sent = 0, cancelled = 0;
    manager->SendInviteSuccessAction = [&] { ++sent; };
    manager->SendInviteCancelledAction = [&] { ++cancelled; };
    manager->SendInvite("level:3", {"1", "2"});
    auto call = social->calls.back();
    EXPECT_EQ(call.message, "Come to play with me.");
    EXPECT_EQ(call.maxRecipients, 50);
    EXPECT_EQ(call.data, "level:3");
    EXPECT_EQ(call.title, "");
    social->Answer(FakeSocialSdk::Ok());
    EXPECT_EQ(sent, 1);
    // JsonList is a handle to a list, so if the manager had handed out its own list, emptying it
    // here would empty friends as well.
    EXPECT_TRUE(manager->ListNode()->empty());
    EXPECT_EQ(friends->size(), 2u);  // the friends callback's list is its own

    sdk::social::SocialResult dismissed;
    dismissed.Cancelled = true;
    manager->SendInvite("x");
    social->Answer(dismissed);
    // Dismissing the dialog has its own callback, apart from both success and failure.
    EXPECT_EQ(cancelled, 1);
    std::string error;
    manager->SendInviteFailAction = [&](const std::string& e) { error = e; };
    manager->SendInvite("x");
    social->Answer(FakeSocialSdk::Failed("no"));
    EXPECT_EQ(error, "no");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SendInvite Error:no"));
}

TEST_F(FBManagerTest, FriendsWithoutPermissionAskForItOnce) {
    LogIn({"public_profile"});
    std::string error;
    manager->GetAllFriendsFailAction = [&](const std::string& e) { error = e; };
    manager->GetAllFriends();
    ASSERT_EQ(social->calls.back().what, "login");
    EXPECT_EQ(social->calls.back().permissions, FBManager::FRIENDS_LOGIN_PERMISSIONS);
    social->Answer(FakeSocialSdk::Ok());  // the player did not grant it
    // A login that succeeds is not proof of the permission. The token is looked at again after the
    // answer, and if user_friends is still absent the call fails instead of opening a second
    // dialog.
    EXPECT_EQ(error, "Dont have permission.");
    EXPECT_TRUE(Queries().empty());

    manager->GetAllFriends();
    // The permission is added between the request and its answer, as when the player grants it in
    // the dialog. The friends query then follows without another call from the game.
    social->token->Permissions.push_back("user_friends");
    social->Answer(FakeSocialSdk::Ok());
    ASSERT_EQ(Queries().size(), 1u);
    EXPECT_EQ(Queries()[0].path, FBManager::ALL_FRIENDS_QUERY);
}

TEST_F(FBManagerTest, AvatarLikesAndShare) {
    LogIn();
    std::string url, avatarError;
    manager->GetAvatarLinkSuccessAction = [&](const std::string& u) { url = u; };
    manager->GetAvatarLinkFailAction = [&](const std::string& e) { avatarError = e; };
    manager->GetAvatarLink();
    social->Answer(FakeSocialSdk::Ok(R"({"picture":{"data":{"url":"https://p/1.png"}},"name":"Sam"})"));
    EXPECT_EQ(url, "https://p/1.png");
    manager->GetAvatarLink();
    social->Answer(FakeSocialSdk::Ok("not json"));
    // A reply that is not JSON ends in the failure callback and a log line instead of an exception
    // that reaches the caller. The two spaces in the logged text are part of what is matched.
    EXPECT_FALSE(avatarError.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "AvatarQuery  Error:"));

    JsonList likes;
    manager->CheckUserLike = [&](JsonList l) { likes = l; };
    manager->CheckUserLikes();
    EXPECT_EQ(Queries().back().path, "me/likes/42");
    social->Answer(FakeSocialSdk::Ok(R"({"data":[{"id":"42"}]})"));
    EXPECT_EQ(likes->size(), 1u);

    bool shared = false;
    manager->GetShareResult = [&](const sdk::social::SocialResult&) { shared = true; };
    manager->ShareFacebook();
    EXPECT_EQ(social->shareMode, sdk::social::ShareDialogMode::FEED);
    auto share = social->calls.back();
    // For a share the fake keeps the link in path, so this is the share link from the settings
    // given in SetUp.
    EXPECT_EQ(share.path, "https://share.example/x");
    EXPECT_EQ(share.message, "Lets have a great adventure.");
    social->Answer(FakeSocialSdk::Ok());
    EXPECT_TRUE(shared);
}

TEST(LinkParamsTest, ParametersAsTheLinkGrammarFindsThem) {
    using Map = std::map<std::string, std::string>;
    // want separates two results: nullopt when a name occurs twice, and an empty map when the link
    // has no parameters. The rows also fix the decoding: %2C becomes a comma and %6B becomes k,
    // while a plus sign and the malformed %ZZ stay as they are. A value stops at "=" or "#", so
    // k=v=w gives v. A parameter without a name is skipped, but an empty value is kept.
    struct Case {
        const char* uri;
        std::optional<Map> want;
    } cases[] = {
        {"https://a/b?request_ids=1%2C2&x=y+z", Map{{"request_ids", "1,2"}, {"x", "y+z"}}},
        {"https://a/b?flag&k=v", Map{{"k", "v"}}},                 // a parameter without "=" is skipped
        {"https://a/b?k=v#frag&m=n", Map{{"k", "v"}, {"m", "n"}}},  // the value ends at "#"
        {"https://a/b?k=v=w", Map{{"k", "v"}}},
        {"?=v&k=", Map{{"k", ""}}},
        {"https://a/b?k=1&k=2", std::nullopt},
        {"no query at all", Map{}},
        {"https://a/b?%6B=%ZZ", Map{{"k", "%ZZ"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseLinkParams(c.uri), c.want) << c.uri;
    // A value of 1,048,576 characters must come back whole; a parser whose call depth grew with
    // the length of its input could run out of stack here.
    std::string huge = "https://a/b?k=" + std::string(1 << 20, 'x');
    auto parsed = ParseLinkParams(huge);
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["k"].size(), size_t{1} << 20);
}

}  // namespace
