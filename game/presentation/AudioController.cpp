/*
 * Turns the sound table read from scene data into one audio source per entry and routes requests
 * to those sources by name. Requests to play, stop or mute first make sure the sources exist, so
 * they may come before Start. Named requests go through SourceFor, which warns and yields nullptr
 * when there is nothing to act on. Two flags, one for everything and one for effects, are combined
 * into each source's mute state again whenever either is set.
 */
#include "game/presentation/AudioController.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ComponentRegistry.h"
#include "game/presentation/SoundBank.h"

namespace {
const char* const MUTE_TARGET = "all";        // "name" of mute events that apply to every entry
const char* const EFFECTS_TARGET = "effects";  // ... and of those that apply to every entry but the music
}

// A table entry in scene data: {"name":"Click","clip":"Click","volume":1,"pitch":1,"loop":false,
// "playOnAwake":false}. Members left out keep their defaults; unknown members are refused.
bool ReadValue(const nlohmann::json& j, Sound& out, engine::BindContext& ctx) {
    if (!j.is_object()) {
        ctx.error = "expected a sound entry (an object)";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool ok = true;
        if (key == "name") ok = engine::ReadValue(it.value(), out.name, ctx);
        else if (key == "clip") ok = engine::ReadValue(it.value(), out.clip, ctx);
        else if (key == "volume") ok = engine::ReadValue(it.value(), out.volume, ctx);
        else if (key == "pitch") ok = engine::ReadValue(it.value(), out.pitch, ctx);
        else if (key == "loop") ok = engine::ReadValue(it.value(), out.loop, ctx);
        else if (key == "playOnAwake") ok = engine::ReadValue(it.value(), out.playOnAwake, ctx);
        else if (key == "music") ok = engine::ReadValue(it.value(), out.music, ctx);
        else {
            ctx.error = "unknown member '" + key + "' of a sound entry";
            return false;
        }
        if (!ok) {
            // Puts the member's name in front of the nested message, so a bad volume is reported
            // as "volume: " and the reason.
            ctx.error = key + ": " + ctx.error;
            return false;
        }
    }
    // Tested after the loop because the members may come in any order; an empty object read into a
    // fresh entry also ends here.
    if (out.name.empty()) {
        ctx.error = "a sound entry needs a name";
        return false;
    }
    return true;
}

void AudioController::Start() { CreateSources(); }

void AudioController::CreateSources() {
    // The table is walked once only. An entry added to `sounds` afterwards has no source, and
    // SourceFor turns it down with a warning.
    if (sourcesCreated) return;
    sourcesCreated = true;
    // The sound bank registers its clips by name; make sure it is linked in even if no scene names it.
    (void)SoundBank::Names();
    for (Sound& s : sounds) {
        engine::AudioSource* source = gameObject().AddComponent<engine::AudioSource>();
        s.source = engine::Ref<engine::AudioSource>(source);
        source->SetClip(s.clip);
        source->SetVolume(s.volume);
        source->SetPitch(s.pitch);
        source->SetLoop(s.loop);
        source->SetPlayOnAwake(s.playOnAwake);
        // Gives the new source the current flags, so it starts out consistent with them.
        ApplyMute(s);
    }
}

void AudioController::ApplyMute(Sound& s) const {
    // With effectsOff alone, a click is muted and a music entry is heard; with allMuted both are
    // silent. Clearing one flag does not lift the other, so effects stay muted after
    // MuteSound(false) while effectsOff is set.
    if (s.source) s.source->SetMute(allMuted || (effectsOff && !s.music));
}

// When two entries share a name, the later one can't be reached by name; it still has its own
// source and follows the mute calls.
Sound* AudioController::Find(const std::string& name) {
    for (Sound& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

// `action` only completes the warning text. Callers return on nullptr before they emit, so a
// refused request leaves a warning in the log and no "sound" event.
engine::AudioSource* AudioController::SourceFor(const std::string& name, const char* action) {
    CreateSources();
    Sound* s = Find(name);
    if (!s) {
        engine::Log::Warning("AudioController: no sound named '" + name + "' to " + action);
        return nullptr;
    }
    if (!s->source) {
        engine::Log::Warning("AudioController: the channel of '" + name + "' is gone");
        return nullptr;
    }
    return s->source.Get();
}

void AudioController::Play(const std::string& name) {
    engine::AudioSource* source = SourceFor(name, "play");
    if (!source) return;
    engine::Trace::Emit("sound", {{"name", name}, {"action", "play"}});
    source->Play();
}

void AudioController::Play(const std::string& name, float delay) {
    engine::AudioSource* source = SourceFor(name, "play");
    if (!source) return;
    engine::Trace::Emit("sound", {{"name", name}, {"action", "play_delayed"}, {"delay", delay}});
    source->PlayDelayed(delay);
}

void AudioController::Stop(const std::string& name) {
    engine::AudioSource* source = SourceFor(name, "stop");
    if (!source) return;
    engine::Trace::Emit("sound", {{"name", name}, {"action", "stop"}});
    source->Stop();
}

void AudioController::MuteSound(bool mute) {
    CreateSources();
    engine::Trace::Emit("sound", {{"name", MUTE_TARGET}, {"action", mute ? "mute" : "unmute"}});
    // Set after CreateSources and before the loop, because ApplyMute reads the flag rather than
    // taking a parameter.
    allMuted = mute;
    for (Sound& s : sounds) ApplyMute(s);
}

void AudioController::MuteEffects(bool mute) {
    CreateSources();
    engine::Trace::Emit("sound", {{"name", EFFECTS_TARGET}, {"action", mute ? "mute" : "unmute"}});
    effectsOff = mute;
    for (Sound& s : sounds) ApplyMute(s);
}

void AudioController::PlayMusic() {
    CreateSources();
    for (Sound& s : sounds) {
        // Skipping a source that is already playing is what keeps the tune from starting over;
        // Play by name has no such check. An event is written only for entries really started
        // here.
        if (!s.music || !s.source || s.source->isPlaying()) continue;
        engine::Trace::Emit("sound", {{"name", s.name}, {"action", "play"}});
        s.source->Play();
    }
}

void AudioController::MuteMusic() {}

HAUL_COMPONENT(AudioController) {
    t.Field("sounds", &AudioController::sounds);
    // Play is overloaded, so the cast is needed to pick the version without a delay; the bare name
    // would be ambiguous.
    t.Method("Play", static_cast<void (AudioController::*)(const std::string&)>(&AudioController::Play));
    t.Method("Stop", &AudioController::Stop);
    t.Method("MuteSound", &AudioController::MuteSound);
    t.Method("MuteEffects", &AudioController::MuteEffects);
    t.Method("PlayMusic", &AudioController::PlayMusic);
    t.Method("MuteMusic", &AudioController::MuteMusic);
}
