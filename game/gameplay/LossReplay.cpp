/*
 * Keeps a sliding record of object placements and later moves still copies along it. Begin sets
 * the object list, Record adds a frame per step until Freeze supplies the copies, and Show then
 * poses them for a given time. Objects, the entries of a frame and the stills share one index, so
 * their order must stay the same throughout.
 */
#include "game/gameplay/LossReplay.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

void LossReplay::Clear() {
    objects.clear();
    frames.clear();
    stills.clear();
    hidden.clear();
    playing = false;
}

void LossReplay::Begin(std::vector<engine::GameObject*> list) {
    Clear();
    for (engine::GameObject* object : list) objects.emplace_back(object);
}

void LossReplay::Record(float step) {
    if (objects.empty() || Frozen()) return;
    stepSeconds = step;
    std::vector<Placement> frame;
    // An object that has gone still gets a default entry, which keeps the indices of the others in
    // line.
    frame.reserve(objects.size());
    for (auto& object : objects)
        frame.push_back(object ? Placement{object->transform().position(), object->transform().rotation()}
                               : Placement{});
    frames.push_back(std::move(frame));
    while (float(frames.size()) * stepSeconds > SECONDS) frames.pop_front();
}

void LossReplay::Freeze(const std::vector<engine::GameObject*>& copies, std::vector<engine::Renderer*> lines) {
    stills.clear();
    for (size_t i = 0; i < objects.size(); ++i) {
        // A missing copy still takes up a slot, for the same index; Show passes over it.
        engine::GameObject* copy = i < copies.size() ? copies[i] : nullptr;
        Placement now;
        if (objects[i]) now = {objects[i]->transform().position(), objects[i]->transform().rotation()};
        stills.push_back({engine::Ref<engine::GameObject>(copy), now});
    }
    for (engine::Renderer* line : lines) hidden.emplace_back(line);
}

bool LossReplay::Show(float time) {
    if (!Frozen() || frames.empty()) return false;
    // The level has gone (its copies with it): nothing left to show.
    if (std::none_of(stills.begin(), stills.end(), [](const Still& s) { return static_cast<bool>(s.copy); }))
        return false;
    const float length = Length();
    // With a full record of 3.6 s the loop is 5.0 s long: time 4.0 holds the last picture, and
    // time 5.5 plays from 0.5.
    const float t = std::fmod(std::max(time, 0.0f), length + HOLD_SECONDS);
    playing = t < length;
    const size_t last = frames.size() - 1;
    const float at = playing ? t / stepSeconds : float(last);
    // A position between two frames is blended: at 0.02 s a step, t = 0.05 gives 2.5, halfway from
    // frame 2 to frame 3. The limits keep both indices inside the record at its end.
    const size_t a = std::min(size_t(at), last), b = std::min(a + 1, last);
    const float mix = std::clamp(at - float(a), 0.0f, 1.0f);
    for (size_t i = 0; i < stills.size(); ++i) {
        Still& still = stills[i];
        if (!still.copy) continue;
        // The copy's parts stand where the object is now; the whole copy is moved by the step
        // from now back to then.
        const glm::vec3 p = glm::mix(frames[a][i].position, frames[b][i].position, mix);
        const glm::quat q = glm::slerp(frames[a][i].rotation, frames[b][i].rotation, mix);
        glm::quat delta = playing ? q * glm::inverse(still.now.rotation) : glm::quat(1, 0, 0, 0);
        // Turning the copy about the origin also swings the place it was copied at, so that swing
        // is subtracted and the place lands on p. In the hold, no turn and no shift show the copy
        // as it was taken.
        glm::vec3 shift = playing ? p - delta * still.now.position : glm::vec3(0);
        still.copy->transform().SetRotation(delta);
        still.copy->transform().SetPosition(shift);
    }
    for (auto& line : hidden)
        if (line) line->SetEnabled(!playing);
    return true;
}
