// The player's record as stored under "GameData": any text either reads or is refused, and a
// record that reads is written back to a text that reads as the same record.
#include "FuzzTarget.h"
#include "game/core/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto record = GameData::FromJson(fuzz::Text(data, size), error);
    if (!record) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    auto again = GameData::FromJson(record->ToJson(), error);
    FUZZ_CHECK(again && *again == *record);
    return 0;
}
