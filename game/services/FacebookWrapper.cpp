/*
 * Creates the channel's handler list and gives it a handler that does nothing.
 */
#include "game/services/FacebookWrapper.h"

FacebookWrapper::FacebookWrapper() : eventStream(std::make_shared<sdk::rx::HandlerList<FacebookEventPtr>>()) {
    static const auto nothing = [](FacebookEventPtr) {};
    eventStream->Add(nothing);
}
