#pragma once
#include <string>
#include <vector>

#include "sdk/social/SandboxSocialNetwork.h"

// Asks the player in a small window dialog (allow / cancel) whether the game may log in with
// `permissions`. Called on the social network's thread; the dialog runs on the main thread, and an
// application that quits meanwhile counts as cancel.
sdk::social::LoginDecision AskLoginInWindow(const std::vector<std::string>& permissions);
