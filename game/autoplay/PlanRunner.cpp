#include "game/autoplay/PlanRunner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Time.h"
#include "engine/app/Trace.h"
#include "engine/math/Polyline.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneQueries.h"
#include "game/autoplay/ScriptPlayer.h"
#include "game/core/GameController.h"
#include "game/gameplay/GroundBehavior.h"
#include "game/gameplay/MyLineRenderer.h"
#include "game/gameplay/SpringBoneSpawner.h"

namespace {

constexpr double DUE_SLACK = 1e-9;  // as a script player: an action at t runs in the frame that reaches t
// An item on the road this long before the drive's end is reported lost before the end (the loss
// waits GroundBehavior::LOSS_DELAY; the margin covers frame and step rounding).
constexpr double CERTAIN_MARGIN = 0.25;

}  // namespace

std::optional<std::vector<PlanRunner::Plan>> PlanRunner::Parse(const std::string& text, const std::string& fileName,
                                                               std::string& error) {
    std::vector<Plan> out;
    bool read = ForEachScriptLine(text, [&](int number, const std::string& line) {
        std::string where = fileName + " line " + std::to_string(number);
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_array()) {
            error = where + ": not a JSON array of script actions";
            return false;
        }
        std::string lines;
        for (auto& action : j) lines += action.dump() + "\n";
        auto script = InputScript::Parse(lines, where + ", action", error);
        if (!script) return false;
        out.push_back({std::move(script->actions)});
        return true;
    });
    if (!read) return std::nullopt;
    if (out.empty()) {
        error = fileName + ": holds no plan";
        return std::nullopt;
    }
    return out;
}

std::optional<std::vector<PlanRunner::Plan>> PlanRunner::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), path, error);
}

PlanRunner::PlanRunner(std::vector<Plan> p, bool whole) : plans(std::move(p)), wholeDrives(whole) {
    for (size_t i = 0; i < plans.size(); ++i) group.push_back(i);
    engine::Engine::Get().AddSystem(this);
    engine::Trace::SetListener([this](const std::string& line) { OnTraceLine(line); });
    // Nobody sees the lobby's frames: the straps are drawn again once the drive begins, to be measured.
    MyLineRenderer::drawEachFrame = false;
}

PlanRunner::~PlanRunner() {
    MyLineRenderer::drawEachFrame = true;
    engine::Trace::SetListener(nullptr);
    engine::Engine::Get().RemoveSystem(this);
}

bool PlanRunner::Same(const ScriptAction& a, const ScriptAction& b) {
    return a.t == b.t && a.kind == b.kind && a.pointer == b.pointer && a.at == b.at && a.target == b.target && a.to == b.to &&
           a.over == b.over;
}

void PlanRunner::Fire(const ScriptAction& a) { ScriptPlayer::Start(a, gestures); }

void PlanRunner::OnFrameStart() {
    const double now = engine::Time::timeAsDouble + DUE_SLACK;
    while (!group.empty()) {
        // The plans whose next action is due now, split by what that action is.
        std::vector<std::vector<size_t>> due;
        for (size_t i : group) {
            const auto& actions = plans[i].actions;
            if (next >= actions.size() || actions[next].t > now) continue;
            auto same = std::find_if(due.begin(), due.end(), [&](auto& d) { return Same(plans[d[0]].actions[next], actions[next]); });
            if (same == due.end()) due.push_back({i});
            else same->push_back(i);
        }
        if (due.empty()) return;
        for (auto& part : due) {
            if (part.size() == group.size()) {  // every plan left here takes this action: no branch
                group = part;
                break;
            }
            std::fflush(stdout);  // nothing buffered may be printed twice
            pid_t child = fork();
            if (child == 0) {
                group = part;
                branch = true;
                break;
            }
            if (child < 0) {
                engine::Log::Error("--plans: a branch could not be started; its plans are played one after the other");
                group = part;  // this process plays them; the rest are not reported and the checker says so
                break;
            }
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                engine::Log::Error("--plans: a branch ended abnormally; its plans are not reported");
            std::erase_if(group, [&](size_t i) { return std::find(part.begin(), part.end(), i) != part.end(); });
        }
        // Whoever is left here shares the next action only if it was due; else they wait for a later frame.
        if (group.empty()) return;
        const auto& actions = plans[group[0]].actions;
        if (next >= actions.size() || actions[next].t > now) return;
        Fire(actions[next]);
        ++next;
    }
}

float PlanRunner::RopeOf(const SpringBoneSpawner& strap) {
    // A clip may be buckled a little beyond the chain's own length, its joints opened a little.
    return std::max(strap.ChainLength(), strap.Holding() ? engine::PolylineLength(strap.TautPath()) : 0.0f);
}

void PlanRunner::OnFrameEnd() {
    if (!drivingAt || (!endState.empty() && stretch)) return;
    float longest = stretch.value_or(0.0f);
    for (auto& [strap, length] : rope) {
        const auto* line = strap ? strap->GetComponent<engine::LineRenderer>() : nullptr;
        if (line) longest = std::max(longest, engine::PolylineLength(line->positions()) / length);
    }
    stretch = longest;
}

void PlanRunner::OnTraceLine(const std::string& line) {
    const bool state = line.find("\"event\":\"level_state\"") != std::string::npos;
    const bool down = line.find("\"event\":\"cargo_down\"") != std::string::npos;
    if (!state && !down) return;
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) return;
    double t = j.value("t", 0.0);
    if (state) {
        std::string s = j.value("state", "");
        if (s == "Driving" && !drivingAt) {
            drivingAt = t;
            MyLineRenderer::drawEachFrame = true;
            // The ropes as the lobby left them are the ones the drive starts with.
            for (SpringBoneSpawner* strap : engine::FindObjectsOfType<SpringBoneSpawner>(false))
                if (const float length = RopeOf(*strap); length > 0) rope.emplace_back(strap, length);
        }
        if ((s == "Won" || s == "Lost") && endState.empty()) endState = s;
    } else if (drivingAt && !downAt) {
        downAt = t;
        downItem = j.value("item", "");
    }
}

bool PlanRunner::OutcomeCertain() const {
    if (!endState.empty() || group.empty()) return true;
    if (wholeDrives || !downAt || !drivingAt || group.empty()) return false;
    // Only a plan with nothing left to do: a later action could still change what happens.
    for (size_t i : group)
        if (next < plans[i].actions.size()) return false;
    if (!gestures.Idle()) return false;
    return *downAt - *drivingAt < GameController::DRIVE_SECONDS - GroundBehavior::LOSS_DELAY - CERTAIN_MARGIN;
}

void PlanRunner::Report() const {
    std::string outcome = !endState.empty() ? endState : OutcomeCertain() ? "Lost" : "none";
    for (size_t i : group) {
        nlohmann::json r{{"plan", i}, {"outcome", outcome}};
        if (drivingAt) r["driving"] = *drivingAt;
        if (downAt) {
            r["down"] = *downAt;
            r["item"] = downItem;
        }
        if (stretch) r["stretch"] = std::round(*stretch * 1000.0f) / 1000.0;
        std::printf("%s\n", r.dump().c_str());
    }
    std::fflush(stdout);
}
