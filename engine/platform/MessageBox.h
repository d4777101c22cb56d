#pragma once
#include <string>
#include <vector>

namespace engine {

// A small modal dialog of the platform with a line of buttons; returns the index of the button
// pressed, or -1 when no dialog could be shown. Escape picks `escapeButton`, Return `returnButton`.
// Call on the main thread.
int AskWithButtons(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
                   int escapeButton, int returnButton);

}  // namespace engine
