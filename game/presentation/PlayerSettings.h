#pragma once

// The three switches of the settings panel as the player left them, read at start-up and written at
// every change. Sound and Vibration are the player's record's `Sound` and `Vibrate` fields (so the
// haptics, which obey `Vibrate`, follow the switch); Music has a preference key of its own, which
// leaves the record's stored form as it always was. A switch never touched reads as on, and so does
// one whose game manager is gone (only while the application quits).
class PlayerSettings {
public:
    static constexpr const char* MUSIC_KEY = "Music";

    static bool SoundOn();
    static bool MusicOn();
    static bool VibrationOn();

    // Each writes its value and saves it at once (a "save" trace event names the key and says whether
    // the file was written).
    static void SetSoundOn(bool on);
    static void SetMusicOn(bool on);
    static void SetVibrationOn(bool on);
};
