#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "sdk/rx/EventLoop.h"
#include "sdk/rx/Observable.h"

namespace {

using namespace sdk::rx;

struct Log {
    std::vector<int> values;
    std::vector<std::string> ends;
    Observer<int> AsObserver() {
        return {[this](const int& v) { values.push_back(v); },
                [this](std::exception_ptr e) {
                    try {
                        std::rethrow_exception(e);
                    } catch (const std::exception& x) {
                        ends.push_back(std::string("error ") + x.what());
                    }
                },
                [this] { ends.push_back("completed"); }};
    }
};

TEST(ObservableTest, OneValueEmptyAndFailedStreams) {
    Log a, b, c;
    Return(7).Subscribe(a.AsObserver());
    Empty<int>().Subscribe(b.AsObserver());
    Throw<int>(std::make_exception_ptr(std::runtime_error("x"))).Subscribe(c.AsObserver());
    EXPECT_EQ(a.values, std::vector<int>{7});
    EXPECT_EQ(a.ends, std::vector<std::string>{"completed"});
    EXPECT_TRUE(b.values.empty());
    EXPECT_EQ(b.ends, std::vector<std::string>{"completed"});
    EXPECT_EQ(c.ends, std::vector<std::string>{"error x"});
}

TEST(ObservableTest, EventStreamFiltersFlatMapsAndEndsOnTheFirstError) {
    auto event = std::make_shared<HandlerList<int>>();
    auto stream = FromEvent(event).Where([](int v) { return v != 0; }).SelectMany([](const int& v) {
        return v > 0 ? Return(v * 10) : Throw<int>(std::make_exception_ptr(std::runtime_error("negative")));
    });
    Log log;
    auto subscription = stream.Subscribe(log.AsObserver());
    EXPECT_EQ(event->Count(), 1u);
    event->Invoke(1);
    event->Invoke(0);
    event->Invoke(2);
    event->Invoke(-1);
    event->Invoke(3);
    EXPECT_EQ(log.values, (std::vector<int>{10, 20}));
    EXPECT_EQ(log.ends, std::vector<std::string>{"error negative"});  // inner completions do not end it
    EXPECT_EQ(event->Count(), 0u);                                      // the error removed the handler
    EXPECT_FALSE(subscription.IsSubscribed() && event->Count() > 0);
}

TEST(ObservableTest, ReplayKeepsWhatCameBeforeTheSubscriber) {
    auto event = std::make_shared<HandlerList<int>>();
    auto replay = Replay(FromEvent(event));
    event->Invoke(1);
    Log early;
    auto s = replay.Subscribe(early.AsObserver());
    event->Invoke(2);
    EXPECT_EQ(early.values, (std::vector<int>{1, 2}));
    s.Unsubscribe();
    event->Invoke(3);
    EXPECT_EQ(early.values, (std::vector<int>{1, 2}));
    replay = Observable<int>([](Observer<int>) { return Subscription(); });  // the last holder lets go
    EXPECT_EQ(event->Count(), 0u);
}

TEST(EventLoopTest, RunsActionsInOrderOnItsOwnThreadAndFinishesThemBeforeItGoes) {
    std::vector<int> order;
    std::thread::id ran;
    {
        EventLoop loop;
        for (int i = 0; i < 50; ++i) loop.Post([&, i] { order.push_back(i); ran = std::this_thread::get_id(); });
        loop.Drain();
        EXPECT_EQ(order.size(), 50u);
        loop.Post([&] { order.push_back(99); });
    }
    EXPECT_EQ(order.back(), 99);
    EXPECT_NE(ran, std::this_thread::get_id());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// A service that owns a loop and posts work holding a reference to itself: when the game lets go of
// the service first (a quit at the first frame), the loop's own thread ends up destroying the loop.
// It must neither join itself (std::terminate) nor touch freed memory; later actions still run.
TEST(EventLoopTest, ALoopLetGoByOneOfItsOwnActionsFinishesTheQueueAndEnds) {
    struct Service {
        std::unique_ptr<EventLoop> loop = std::make_unique<EventLoop>();
        std::promise<std::thread::id>* destroyedOn = nullptr;
        ~Service() { destroyedOn->set_value(std::this_thread::get_id()); }
    };
    std::promise<std::thread::id> destroyedOn;
    std::promise<void> released;
    std::promise<void> laterActionRan;
    auto service = std::make_shared<Service>();
    service->destroyedOn = &destroyedOn;
    std::shared_future<void> releasedFuture = released.get_future().share();
    service->loop->Post([self = service, releasedFuture] { releasedFuture.wait(); });
    service->loop->Post([&laterActionRan] { laterActionRan.set_value(); });
    service.reset();  // only the posted action holds the service now
    released.set_value();
    auto destroyed = destroyedOn.get_future();
    EXPECT_NE(destroyed.get(), std::this_thread::get_id());
    laterActionRan.get_future().wait();
}

}  // namespace
