/*
 * Checks the sandbox social network at four points: fixture parsing, percent coding of URL text,
 * queries with their answers, and paging cursors. The query test is the one with concurrency: its
 * callback writes to locals of the test under a mutex, and the test calls Drain before it reads
 * them. Everything runs from literals in the code, so no fixture file is needed.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "sdk/social/SandboxFixture.h"
#include "sdk/social/SandboxSocialNetwork.h"
#include "sdk/social/UrlCoding.h"

namespace {

using namespace sdk::social;

TEST(SandboxFixtureTest, FaultsAreNamedAndNothingOfAFaultyFixtureIsKept) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"nope", "not a JSON object"},
        {R"({"friends": []})", "\"player\" is missing"},
        {R"({"player": {"id": 1, "name": "x"}})", "player: \"id\" is not a text"},
        {R"({"player": {"id": "1", "name": "x"}, "friends": {}})", "\"friends\" is not a list"},
        {R"({"player": {"id": "1", "name": "x"}, "invitable_friends": [{"id": "a"}]})", "invitable_friends[0]: \"name\" is missing"},
        {R"({"player": {"id": "1", "name": "x"}, "page_size": 0})", "page_size"},
        {R"({"player": {"id": "1", "name": "x"}, "app_requests": [{"id": "1", "data": 3}]})", "app_requests[0]: \"data\" is not a text"},
    };
    // The expected text is looked for as a substring, so a case may name just the telling part, as
    // the page_size case does.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseSandboxFixture(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    // An app request needs no "data": the missing field comes back as an empty optional, while the
    // number 3 in the last case above is refused.
    auto ok = ParseSandboxFixture(R"({"player": {"id": "1", "name": "x"}, "app_requests": [{"id": "5"}]})", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_FALSE(ok->appRequests[0].data.has_value());
}

TEST(UrlCodingTest, EncodedTextDecodesBackAndKeepsOnlyUnreservedCharacters) {
    std::string text = "QVE+/x=&a b%~._-\xC3\xA9";
    std::string encoded = PercentEncode(text);
    // The two bytes C3 A9 are one character in UTF-8 but are encoded byte by byte, and a space
    // becomes %20 rather than a plus.
    EXPECT_EQ(encoded, "QVE%2B%2Fx%3D%26a%20b%25~._-%C3%A9");
    EXPECT_EQ(PercentDecode(encoded), text);
    // Malformed or foreign input passes through: the plus is not turned into a space, and the
    // cut-off escape "%2" stays as it is.
    EXPECT_EQ(PercentDecode("a+b%2"), "a+b%2");
}

TEST(SandboxSocialNetworkTest, AnswersOnItsOwnThreadAndDeleteRemovesARequest) {
    SandboxFixture fixture;
    fixture.player = {"1", "Sam", ""};
    fixture.appRequests = {{"9_1", std::string("d"), "2", "Kim", ""}};
    SandboxSocialNetwork sandbox(fixture);
    std::mutex m;
    std::vector<std::string> errors;
    std::thread::id caller = std::this_thread::get_id(), answered = caller;
    // Holds references to the locals above and runs on another thread, hence the lock. Each call
    // overwrites `answered`, so it ends up with the thread of the last answer.
    auto note = [&](const SocialResult& r) {
        std::lock_guard lock(m);
        errors.push_back(r.Error);
        answered = std::this_thread::get_id();
    };
    sandbox.Query("9_1", HttpMethod::DELETE, note);  // before init and login: refused
    sandbox.Init(nullptr);
    sandbox.LogInWithReadPermissions({"public_profile"}, note);
    // Lets the login be answered first, since a query made before it is refused like the one
    // above.
    sandbox.Drain();
    sandbox.Query("9_1", HttpMethod::DELETE, note);
    sandbox.Query("9_1", HttpMethod::DELETE, note);
    sandbox.Query("/me/nowhere", HttpMethod::GET, note);
    sandbox.Drain();
    std::lock_guard lock(m);
    // One entry per call, in call order: the refused delete, the login, the delete that works, the
    // repeated delete that finds nothing, and the unknown path.
    ASSERT_EQ(errors.size(), 5u);
    EXPECT_FALSE(errors[0].empty());
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(errors[2], "");
    EXPECT_NE(errors[3].find("no object with id"), std::string::npos);
    EXPECT_NE(errors[4].find("Unknown path"), std::string::npos);
    EXPECT_TRUE(sandbox.PendingRequestIds().empty());
    // `answered` started out equal to `caller`, so this also fails if no callback ever ran.
    EXPECT_NE(answered, caller);
}

TEST(SandboxSocialNetworkTest, CursorsRoundTripAndForeignTextIsNoCursor) {
    EXPECT_EQ(SandboxSocialNetwork::IndexOfCursor(SandboxSocialNetwork::CursorFor(2)), 2);
    EXPECT_EQ(SandboxSocialNetwork::IndexOfCursor("garbage"), -1);
    EXPECT_EQ(SandboxSocialNetwork::IndexOfCursor(""), -1);
}

}  // namespace
