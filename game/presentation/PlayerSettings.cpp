/*
 * Keeps the switches in two stores: a pointer to a GameData field tells the shared helpers which
 * record switch to read or write, while music goes straight to the preference store.
 */
#include "game/presentation/PlayerSettings.h"

#include "engine/app/Trace.h"
#include "engine/store/PreferenceStore.h"
#include "game/core/Database.h"
#include "game/core/GameManager.h"

namespace {

// Reads one integer field of the record; on when there is no record to read.
bool RecordSwitch(int GameData::*field) {
    GameManager* gm = GameManager::Instance();
    return !gm || gm->Data.*field != 0;
}

void SetRecordSwitch(int GameData::*field, bool on) {
    GameManager* gm = GameManager::Instance();
    // Without a game manager the change is dropped and nothing is saved.
    if (!gm) return;
    gm->Data.*field = on ? 1 : 0;
    Database::SaveData();
}

}  // namespace

bool PlayerSettings::SoundOn() { return RecordSwitch(&GameData::Sound); }
bool PlayerSettings::VibrationOn() { return RecordSwitch(&GameData::Vibrate); }
// The default of 1 is what makes a missing key read as on.
bool PlayerSettings::MusicOn() { return engine::PreferenceStore::Get().GetInt(MUSIC_KEY, 1) != 0; }

void PlayerSettings::SetSoundOn(bool on) { SetRecordSwitch(&GameData::Sound, on); }
void PlayerSettings::SetVibrationOn(bool on) { SetRecordSwitch(&GameData::Vibrate, on); }

void PlayerSettings::SetMusicOn(bool on) {
    auto& store = engine::PreferenceStore::Get();
    store.SetInt(MUSIC_KEY, on ? 1 : 0);
    // The callback captures nothing, so it can run after this method has returned.
    store.SaveInBackground([](bool saved) { engine::Trace::Emit("save", {{"key", MUSIC_KEY}, {"ok", saved}}); });
}
