#pragma once
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/android/AndroidBridge.h"
#include "sdk/android/PlainJavaObject.h"

namespace sdk {

// A scriptable bridge for tests. It counts every class looked up, every field read and every method
// called, and can be told to fail the next touches of a given member. WithHaptics() builds the same
// classes as the desktop stand-in, with a player view whose answers can be scripted.
class FakeAndroidBridge : public AndroidBridge, public std::enable_shared_from_this<FakeAndroidBridge> {
public:
    enum class Touch { CLASS, FIELD, CALL };

    // An empty bridge (no classes). Objects it made stop counting once the bridge is gone.
    static std::shared_ptr<FakeAndroidBridge> Create();

    std::shared_ptr<JavaObject> FindClass(const std::string& className) override;

    // A class the bridge knows (static fields and methods go on the returned object).
    PlainJavaObject& AddClass(const std::string& className);
    void RemoveClass(const std::string& className);
    // A new instance whose touches are counted like the classes'.
    std::shared_ptr<PlainJavaObject> NewObject(const std::string& className);

    // The next `times` touches of `member` (a class name, field name or method name) throw
    // AndroidJavaException before doing anything else.
    void FailNext(Touch kind, const std::string& member, int times = 1);

    // Touch counts; with an empty name, all touches of that kind.
    int Count(Touch kind, const std::string& member = "") const;
    int TotalTouches() const;
    void ClearCounts();

    // --- The haptic set-up -------------------------------------------------------------------------
    static std::shared_ptr<FakeAndroidBridge> WithHaptics();
    // Answers of performHapticFeedback, used in order; when they run out the view answers true.
    void ScriptHapticResults(std::vector<bool> results);
    // Constants passed to performHapticFeedback, in call order.
    std::vector<int> HapticRequests() const;
    std::shared_ptr<PlainJavaObject> PlayerView() const { return view; }

private:
    FakeAndroidBridge() = default;
    void Note(Touch kind, const std::string& member);  // counts, then throws if scripted to
    PlainJavaObject::Observer MakeObserver();

    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<PlainJavaObject>> classes;
    std::map<std::pair<Touch, std::string>, int> counts;
    std::map<std::pair<Touch, std::string>, int> failures;
    std::deque<bool> hapticResults;
    std::vector<int> hapticRequests;
    std::shared_ptr<PlainJavaObject> view;
};

}  // namespace sdk
