#pragma once
#include <map>
#include <string>
#include <string_view>

#include "sdk/backend/ConfigValue.h"

namespace sdk::backend {

// What a remote-configuration source answered: a JSON object of key -> boolean, number or text.
struct RemoteConfigReply {
    std::map<std::string, ConfigValue> values;
    std::string error;  // empty when the reply is usable
    bool ok() const { return error.empty(); }
};

// Reads a reply. Anything but a JSON object, or a member that is null, an object or an array, or a
// whole number beyond 64 bits, makes the whole reply unusable (the error says why) and no value is kept.
RemoteConfigReply ParseRemoteConfigReply(std::string_view text);

// Fetched values must have the kind of the defaults they replace: a key whose default is a whole
// number needs a whole number. Returns why they do not fit, or an empty text.
std::string CheckAgainstDefaults(const std::map<std::string, ConfigValue>& values,
                                 const std::map<std::string, ConfigValue>& defaults);

}  // namespace sdk::backend
