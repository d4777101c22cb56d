#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

// The process's OpenAL device and context, opened on first use. When there is no device (headless
// run, no sound card, the driver refuses) sounds stay silent and exactly one warning is logged;
// sources still keep their state so that game code and tests see the same behaviour.
class AudioDevice {
public:
    // Opens the device if that has not been tried yet; true when sound really reaches a device.
    static bool Available();
    // True once opening has been tried (successfully or not).
    static bool Tried();
    // Bumped every time a device is opened; OpenAL objects made under another generation are stale.
    static uint64_t Generation();
    static const std::string& DeviceName();
    // Gain of the listener (the whole mix), kept across device openings; does not open a device.
    static void SetListenerGain(float gain);
    static float ListenerGain();

    // Releases every OpenAL object and closes the device (application shutdown).
    static void Close();

    // Tests: closes the device and forgets the attempt and the warning. The next use opens again,
    // asking for `deviceName` (nullopt: the default device).
    static void ResetForTests(std::optional<std::string> deviceName = std::nullopt);

    // Bookkeeping of OpenAL objects so that Close can free them (used by clips and sources).
    static void TrackBuffer(unsigned id);
    static void ForgetBuffer(unsigned id);
    static void TrackSource(unsigned id);
    static void ForgetSource(unsigned id);
};

}  // namespace engine
