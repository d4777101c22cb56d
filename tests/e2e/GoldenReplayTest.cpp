// Golden replays: a few headless runs with --seed 1 whose whole event trace (wall-clock time dropped)
// must match the one checked in under tests/golden/. Any change in simulated behaviour shows up as a
// diff of trace lines. When a change is intended, regenerate the files and review their diff:
//   HAUL_UPDATE_GOLDEN=1 ctest --preset release -R GoldenReplay
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/EngineTest.h"
#include "support/GameProcess.h"

namespace {

using Json = nlohmann::ordered_json;

const std::string _goldenDir = std::string(HAUL_SOURCE_DIR) + "/tests/golden/";
constexpr const char* UPDATE_COMMAND = "HAUL_UPDATE_GOLDEN=1 ctest --preset release -R GoldenReplay";

struct Replay {
    const char* name;
    std::vector<std::string> args;  // besides --headless --seed 1 --data-dir --trace
};

// Names the replay in test listings instead of dumping its bytes.
void PrintTo(const Replay& replay, std::ostream* out) { *out << replay.name; }

const Replay _replays[] = {
    {"won_level", {"--level", "1", "--bot", "strap", "--levels-played", "1"}},
    {"lost_level", {"--level", "2", "--bot", "idle", "--levels-played", "1"}},
    // Lost once, retry pressed on the end screen, lost again.
    {"retry", {"--level", "2", "--bot", "idle", "--levels-played", "2"}},
    // The skip button pressed while strapping level 3.
    {"skip", {"--level", "3", "--script", _goldenDir + "skip.script.jsonl", "--seconds", "8"}},
};

// The trace lines as they are compared and stored: no wall-clock time (the `wall` field, and
// calendar times that log lines quote), no lines whose moment depends on a service's thread, the run's own folder replaced by a placeholder, fields in
// the order the game wrote them.
const std::regex _calendarTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");

std::vector<std::string> Normalised(const std::string& path, const std::string& runDir) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            out.push_back("(not JSON) " + line);
            continue;
        }
        // What outside services report lands when their threads get to it: not pinned here.
        if (j.value("thread", "") == "worker" || j.value("event", "") == "remote_config") continue;
        j.erase("wall");
        std::string text = j.dump();
        for (size_t at; (at = text.find(runDir)) != std::string::npos;) text.replace(at, runDir.size(), "<run>");
        out.push_back(std::regex_replace(text, _calendarTime, "<time>"));
    }
    return out;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// A unified diff of two line lists (expected first), with two lines of context around each change;
// long diffs are cut after MAX_LINES lines.
std::string Diff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t n = a.size(), m = b.size();
    std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    struct Line {
        char mark;
        size_t lineA, lineB;
        const std::string* text;
    };
    std::vector<Line> script;
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            script.push_back({' ', i + 1, j + 1, &a[i]});
            ++i, ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] > lcs[i + 1][j])) {
            script.push_back({'+', i, j + 1, &b[j]});
            ++j;
        } else {
            script.push_back({'-', i + 1, j, &a[i]});
            ++i;
        }
    }
    // In a block of changed lines, pair each expected line with the actual line that replaced it, so
    // a shifted time or value reads line against line.
    for (size_t k = 0; k < script.size();) {
        size_t end = k;
        while (end < script.size() && script[end].mark != ' ') ++end;
        std::vector<Line> removed, added, paired;
        for (size_t x = k; x < end; ++x) (script[x].mark == '-' ? removed : added).push_back(script[x]);
        for (size_t x = 0; x < std::max(removed.size(), added.size()); ++x) {
            if (x < removed.size()) paired.push_back(removed[x]);
            if (x < added.size()) paired.push_back(added[x]);
        }
        std::copy(paired.begin(), paired.end(), script.begin() + k);
        k = end == k ? k + 1 : end;
    }
    std::ostringstream out;
    constexpr size_t CONTEXT = 2, MAX_LINES = 40;
    size_t lastShown = 0, shown = 0;
    bool any = false;
    for (size_t k = 0; k < script.size(); ++k) {
        if (shown == MAX_LINES) {
            size_t rest = std::count_if(script.begin() + k, script.end(), [](const Line& l) { return l.mark != ' '; });
            if (rest) out << "   ... and " << rest << " more changed lines\n";
            break;
        }
        bool near = false;
        for (size_t d = (k >= CONTEXT ? k - CONTEXT : 0); d <= std::min(script.size() - 1, k + CONTEXT); ++d)
            near = near || script[d].mark != ' ';
        if (!near) continue;
        if (any && k > lastShown + 1) out << "   ...\n";
        if (!any || k > lastShown + 1)
            out << "@@ expected line " << script[k].lineA + (script[k].mark == '+' ? 1 : 0) << ", actual line "
                << script[k].lineB + (script[k].mark == '-' ? 1 : 0) << " @@\n";
        out << script[k].mark << ' ' << *script[k].text << '\n';
        lastShown = k;
        any = true;
        ++shown;
    }
    return out.str();
}

class GoldenReplay : public EngineTest, public ::testing::WithParamInterface<Replay> {};

TEST_P(GoldenReplay, TraceMatchesTheCheckedInOne) {
    const Replay& replay = GetParam();
    std::string runDir = tempDir.string();
    std::string trace = runDir + "/trace.jsonl";
    std::vector<std::string> args = {"--headless", "--seed", "1", "--data-dir", runDir + "/data"};
    args.insert(args.end(), replay.args.begin(), replay.args.end());
    GameRun run = RunGame(args, trace);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> actual = Normalised(trace, runDir);
    ASSERT_FALSE(actual.empty()) << "the run left no trace:\n" << run.output;

    std::string goldenPath = _goldenDir + replay.name + ".jsonl";
    if (const char* update = std::getenv("HAUL_UPDATE_GOLDEN"); update && *update && std::string(update) != "0") {
        std::ofstream out(goldenPath, std::ios::binary | std::ios::trunc);
        for (const std::string& line : actual) out << line << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << goldenPath;
        std::cout << "wrote " << goldenPath << " (" << actual.size() << " lines)\n";
        return;
    }
    std::vector<std::string> expected = ReadLines(goldenPath);
    ASSERT_FALSE(expected.empty()) << goldenPath << " is missing or empty; write it with\n  " << UPDATE_COMMAND;
    if (actual != expected)
        ADD_FAILURE() << "The trace of '" << replay.name << "' (haulstrap --headless --seed 1 ...) differs from "
                      << goldenPath << " (- expected, + actual):\n"
                      << Diff(expected, actual) << "If the change is intended, regenerate the expected traces with\n  "
                      << UPDATE_COMMAND << "\nand commit them with the change.";
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenReplay, ::testing::ValuesIn(_replays),
                         [](const ::testing::TestParamInfo<Replay>& info) { return std::string(info.param.name); });

}  // namespace
