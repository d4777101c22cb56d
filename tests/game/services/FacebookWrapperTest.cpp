/*
 * Tests the channel that carries Facebook events to typed streams. Events go in through
 * OnEventStream, and a stream made for one event class delivers that class alone; a failed login
 * arrives as an error and ends the subscriptions to the login stream. The handler count of the
 * underlying list shows when subscriptions join and leave it. The last test changes that list from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "game/services/FacebookWrapper.h"

namespace {

using namespace Script::Common::FB::FacebookEvent;

sdk::social::SocialResult Failure(const std::string& error) {
    sdk::social::SocialResult r;
    r.Error = error;
    return r;
}

// Counts what one subscriber receives. The handlers made by Follow keep a pointer to this object,
// so it must stay in place for as long as its subscription can deliver.
struct Seen {
    int values = 0, completions = 0;
    std::vector<std::string> errors;
    template <class T>
    sdk::rx::Subscription Follow(const sdk::rx::Observable<T>& stream) {
        return stream.Subscribe([this](const T&) { ++values; },
                                [this](std::exception_ptr e) {
                                    try {
                                        // Rethrowing gives access to the type of the stored
                                        // exception. "<other>" marks anything but a
                                        // FacebookException, so comparing errors also checks the
                                        // type.
                                        std::rethrow_exception(e);
                                    } catch (const FacebookException& f) {
                                        errors.push_back(f.what());
                                    } catch (...) {
                                        errors.push_back("<other>");
                                    }
                                },
                                [this] { ++completions; });
    }
};

TEST(FacebookWrapperTest, EachStreamSeesOnlyItsClassAndAFailedLoginEndsOnlyTheLoginSubscribers) {
    FacebookWrapper channel;
    channel.OnEventStream(std::make_shared<LoginEvent>(sdk::social::SocialResult{}, true));  // nobody listens: lost
    Seen login1, login2, logout, loginFB;
    auto s1 = login1.Follow(channel.EventStream<LoginEvent>());
    auto s2 = login2.Follow(channel.EventStream<LoginEvent>());
    auto s3 = logout.Follow(channel.EventStream<LogoutEvent>());
    auto s4 = loginFB.Follow(channel.EventStream<LoginFBEvent>());
    EXPECT_EQ(channel.eventStream->Count(), 5u);  // the do-nothing handler and one per subscription

    channel.OnEventStream(std::make_shared<LogoutEvent>());
    channel.OnEventStream(std::make_shared<LoginEvent>(sdk::social::SocialResult{}, true));
    channel.OnEventStream(std::make_shared<LoginFBEvent>());
    // One event of each class was sent, so a count of 1 everywhere shows that a LoginFBEvent does
    // not reach the LoginEvent streams, nor the other way round.
    EXPECT_EQ(login1.values, 1);
    EXPECT_EQ(login2.values, 1);
    EXPECT_EQ(logout.values, 1);
    EXPECT_EQ(loginFB.values, 1);

    // The result carries an error, so both login subscribers get "boom" and are removed: 5
    // handlers become 3, the do-nothing one plus logout and loginFB.
    channel.OnEventStream(std::make_shared<LoginEvent>(Failure("boom"), false));
    EXPECT_EQ(login1.errors, std::vector<std::string>{"boom"});
    EXPECT_EQ(login2.errors, std::vector<std::string>{"boom"});
    EXPECT_EQ(channel.eventStream->Count(), 3u);  // the ended login subscriptions left the list
    channel.OnEventStream(std::make_shared<LoginEvent>(sdk::social::SocialResult{}, true));
    channel.OnEventStream(std::make_shared<LogoutEvent>());
    // The successful login sent after the failure finds no login subscriber, so the count stays at
    // 1; a new subscription would be needed to hear later logins.
    EXPECT_EQ(login1.values, 1);
    EXPECT_EQ(logout.values, 2);
    EXPECT_TRUE(logout.errors.empty());
    EXPECT_TRUE(loginFB.errors.empty());
    // Nothing completes by itself.
    EXPECT_EQ(login1.completions + logout.completions + loginFB.completions, 0);
}

TEST(FacebookWrapperTest, EndingOneOfTwoSubscriptionsLeavesTheOther) {
    FacebookWrapper channel;
    Seen a, b;
    auto sa = a.Follow(channel.EventStream<LogoutEvent>());
    auto sb = b.Follow(channel.EventStream<LogoutEvent>());
    channel.OnEventStream(std::make_shared<LogoutEvent>());
    sa.Unsubscribe();
    channel.OnEventStream(std::make_shared<LogoutEvent>());
    EXPECT_EQ(a.values, 1);
    EXPECT_EQ(b.values, 2);
    // What is left is the do-nothing handler and b's. Unsubscribing is silent: a gets no
    // completion.
    EXPECT_EQ(channel.eventStream->Count(), 2u);
    EXPECT_EQ(a.completions, 0);
}

TEST(FacebookWrapperTest, HandlersAddedAndRemovedFromManyThreadsAreNeitherLostNorKeptTwice) {
    FacebookWrapper channel;
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> threads;
    std::atomic<int> calls{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Each thread keeps its own ids and removes every second one while other threads are
            // still adding, so an id must keep naming the same handler however the list changes.
            std::vector<sdk::rx::HandlerList<FacebookEventPtr>::Id> mine;
            for (int i = 0; i < kEach; ++i) mine.push_back(channel.eventStream->Add([&](FacebookEventPtr) { ++calls; }));
            for (int i = 0; i < kEach; i += 2) channel.eventStream->Remove(mine[i]);
        });
    for (auto& t : threads) t.join();
    // Counted after the joins, when the list is at rest: 4 threads add 200 each, half of the 800
    // are removed, and with the do-nothing handler 401 remain. One event then runs the 400
    // counting handlers once each.
    EXPECT_EQ(channel.eventStream->Count(), 1u + kThreads * kEach / 2);
    channel.OnEventStream(std::make_shared<LogoutEvent>());
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

}  // namespace
