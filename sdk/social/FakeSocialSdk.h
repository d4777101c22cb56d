/*
 * Queues the requests made through the SDK interface so that a test decides when, and with what
 * result, each callback runs. Requests that take a ResultCallback are appended to one list, and
 * Answer walks that list from the oldest, while Init's callback is held apart until CompleteInit.
 * Login state is whatever the test puts in the public token and initialised fields; answering a
 * login sets neither. There is no locking, so calls and answers belong on one thread.
 */
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "sdk/social/SocialSdk.h"

namespace sdk::social {

// A scriptable social SDK for tests: it records every call and keeps the callbacks until the test
// answers them (on the test's thread, standing in for the SDK's callback thread).
class FakeSocialSdk : public ISocialSdk {
public:
    struct Call {
        std::string what;  // "login", "query", "app_request", "app_link", "share_link"
        std::string path;  // query path
        HttpMethod method = HttpMethod::GET;
        std::vector<std::string> permissions;  // login
        std::vector<std::string> to;           // app request
        std::string message, data, title;      // app request
        std::optional<int> maxRecipients;
        ResultCallback callback;
    };

    void Init(std::function<void()> onInitComplete) override {
        // A second Init before CompleteInit replaces the callback of the first.
        ++initCalls;
        pendingInit = std::move(onInitComplete);
    }
    void ActivateApp() override { ++activations; }
    bool IsInitialized() override { return initialised; }
    // A token set before CompleteInit is already returned by CurrentAccessToken but does not yet
    // count as logged in.
    bool IsLoggedIn() override { return initialised && token.has_value(); }
    std::optional<AccessToken> CurrentAccessToken() override { return token; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, ResultCallback callback) override {
        calls.push_back({"login", "", HttpMethod::GET, permissions, {}, "", "", "", std::nullopt, std::move(callback)});
    }
    void LogOut() override {
        ++logouts;
        token.reset();
    }
    void AppRequest(const std::string& message, const std::vector<std::string>& to, const std::vector<std::string>&,
                    const std::vector<std::string>&, std::optional<int> maxRecipients, const std::string& data,
                    const std::string& title, ResultCallback callback) override {
        calls.push_back({"app_request", "", HttpMethod::GET, {}, to, message, data, title, maxRecipients, std::move(callback)});
    }
    void GetAppLink(ResultCallback callback) override {
        calls.push_back({"app_link", "", HttpMethod::GET, {}, {}, "", "", "", std::nullopt, std::move(callback)});
    }
    void SetShareDialogMode(ShareDialogMode mode) override { shareMode = mode; }
    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   const std::string& photoUrl, ResultCallback callback) override {
        // Shared fields are reused here: path holds the content URL, to holds the photo URL as its
        // one element, and message holds the description.
        calls.push_back({"share_link", contentUrl, HttpMethod::GET, {}, {photoUrl}, description, "", title, std::nullopt,
                         std::move(callback)});
    }
    void Query(const std::string& path, HttpMethod method, ResultCallback callback) override {
        calls.push_back({"query", path, method, {}, {}, "", "", "", std::nullopt, std::move(callback)});
    }

    // Finishes the pending Init.
    void CompleteInit() {
        initialised = true;
        // The member is emptied before the callback runs, so a callback that calls Init again
        // keeps its new callback.
        auto done = std::move(pendingInit);
        pendingInit = nullptr;
        if (done) done();
    }
    // Answers the oldest unanswered call and returns it.
    Call Answer(const SocialResult& result) {
        for (size_t i = answered; i < calls.size(); ++i) {
            // Queries without a callback are passed over; other kinds without one still use up an
            // answer. With such a query at 0 and a login at 1, Answer returns the login and
            // answered becomes 2.
            if (!calls[i].callback && calls[i].what == "query") continue;
            answered = i + 1;
            // A copy, because the callback may make new calls and the growing vector would
            // invalidate a reference.
            Call c = calls[i];
            if (c.callback) c.callback(result);
            return c;
        }
        throw std::logic_error("no call waits for an answer");
    }
    static SocialResult Ok(std::string raw = "") {
        SocialResult r;
        r.RawResult = std::move(raw);
        return r;
    }
    static SocialResult Failed(std::string error) {
        SocialResult r;
        r.Error = std::move(error);
        return r;
    }

    std::vector<Call> calls;
    // Index into calls where the next search starts; a test that clears calls must reset it to 0.
    size_t answered = 0;
    int initCalls = 0, activations = 0, logouts = 0;
    bool initialised = false;
    std::optional<AccessToken> token;
    ShareDialogMode shareMode = ShareDialogMode::AUTOMATIC;

private:
    std::function<void()> pendingInit;
};

}  // namespace sdk::social
