#pragma once
#include <memory>

#include "game/services/FacebookEvent.h"
#include "sdk/rx/HandlerList.h"
#include "sdk/rx/Observable.h"

using FacebookEventPtr = std::shared_ptr<const IFacebookEvent>;

// The social layer's broadcast channel of login and logout outcomes. Handlers may be added and
// removed from any thread (the list is replaced by compare-and-swap); publishing calls them in order
// on the publishing thread.
class FacebookWrapper {
public:
    FacebookWrapper();

    // The handler list; it always holds one shared handler that does nothing.
    std::shared_ptr<sdk::rx::HandlerList<FacebookEventPtr>> eventStream;

    void OnEventStream(FacebookEventPtr event) const { eventStream->Invoke(std::move(event)); }

    // A stream of the events of class T: a successful one is a value, a failed one ends the stream
    // with a FacebookException. It never completes by itself.
    template <class T>
    sdk::rx::Observable<std::shared_ptr<const T>> EventStream() const {
        using Ptr = std::shared_ptr<const T>;
        return sdk::rx::FromEvent(eventStream).template OfType<T>().SelectMany([](const Ptr& e) {
            if (e->IsSuccess()) return sdk::rx::Return<Ptr>(e);
            return sdk::rx::Throw<Ptr>(std::make_exception_ptr(FacebookException(e->Result())));
        });
    }
};
