#include "game/services/SocialLoginDialog.h"

#include <SDL.h>

#include <chrono>
#include <future>
#include <memory>

#include "engine/app/Application.h"
#include "engine/app/Engine.h"

sdk::social::LoginDecision AskLoginInWindow(const std::vector<std::string>& permissions) {
    using sdk::social::LoginDecision;
    auto answer = std::make_shared<std::promise<LoginDecision>>();
    auto decided = answer->get_future();
    std::string text = "Haulstrap would like to use your social profile:\n";
    for (auto& p : permissions) text += "  - " + p + "\n";
    engine::Engine::Get().Post([answer, text] {
        const SDL_MessageBoxButtonData buttons[] = {
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Allow"},
        };
        SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Log in", text.c_str(), 2, buttons, nullptr};
        int pressed = 0;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) pressed = 0;
        answer->set_value(pressed == 1 ? LoginDecision::ALLOW : LoginDecision::CANCEL);
    });
    while (decided.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (engine::Application::IsQuitRequested()) return LoginDecision::CANCEL;
    return decided.get();
}
