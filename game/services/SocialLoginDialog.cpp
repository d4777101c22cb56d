/*
 * Carries a blocking question from one thread to a dialog on another: a job posted to the engine
 * asks it and fills a promise, while the asking thread polls the matching future.
 */
#include "game/services/SocialLoginDialog.h"

#include <chrono>
#include <future>
#include <memory>

#include "engine/app/Application.h"
#include "engine/loop/Engine.h"
#include "engine/platform/MessageBox.h"

sdk::social::LoginDecision AskLoginInWindow(const std::vector<std::string>& permissions) {
    using sdk::social::LoginDecision;
    // Shared with the posted job, because this function may return on quit before the job runs;
    // the job then still has a live promise to fill.
    auto answer = std::make_shared<std::promise<LoginDecision>>();
    auto decided = answer->get_future();
    std::string text = "Haulstrap would like to use your social profile:\n";
    for (auto& p : permissions) text += "  - " + p + "\n";
#ifdef __EMSCRIPTEN__
    // The browser build has one thread, so this is the main thread already: the page's own dialog
    // asks at once.
    return engine::AskWithButtons("Log in", text, {"Cancel", "Allow"}, 0, 1) == 1 ? LoginDecision::ALLOW : LoginDecision::CANCEL;
#endif
    engine::Engine::Get().Post([answer, text] {
        int pressed = engine::AskWithButtons("Log in", text, {"Cancel", "Allow"}, 0, 1);
        answer->set_value(pressed == 1 ? LoginDecision::ALLOW : LoginDecision::CANCEL);
    });
    // Waiting in slices of 100 ms lets a quit request end the wait even if the job never runs.
    while (decided.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (engine::Application::IsQuitRequested()) return LoginDecision::CANCEL;
    return decided.get();
}
