/*
 * Serves Java classes and objects built in memory and records how they are used. Objects made here
 * carry an observer that passes field reads and calls to Note(), while FindClass reports lookups
 * itself, so counting and scripted failures meet in one place. A test adds classes, scripts
 * failures or haptic answers, runs its code and then reads the counts and requests. One mutex
 * guards the tables; it is not recursive, so Note() must be called without it held.
 */
#include "sdk/android/FakeAndroidBridge.h"

#include "sdk/android/EnginePlayer.h"

namespace sdk {

namespace {
const char* KindName(FakeAndroidBridge::Touch kind) {
    switch (kind) {
        case FakeAndroidBridge::Touch::CLASS: return "class";
        case FakeAndroidBridge::Touch::FIELD: return "field";
        case FakeAndroidBridge::Touch::CALL: return "method";
    }
    return "";
}
}  // namespace

void FakeAndroidBridge::Note(Touch kind, const std::string& member) {
    std::unique_lock lock(mutex);
    // Counted before the failure is looked up, so a scripted failure still shows in Count(). After
    // FailNext(kind, member, 2) the entry goes from 2 to 1 to 0 and is erased: two touches throw,
    // the third passes.
    ++counts[{kind, member}];
    auto it = failures.find({kind, member});
    if (it == failures.end() || it->second <= 0) return;
    if (--it->second == 0) failures.erase(it);
    lock.unlock();
    throw AndroidJavaException("java.lang.RuntimeException",
                               std::string("scripted failure of ") + KindName(kind) + " '" + member + "'");
}

PlainJavaObject::Observer FakeAndroidBridge::MakeObserver() {
    // The bridge owns its classes and view, and they own their observers, so a strong pointer here
    // would form a cycle and keep them all alive. weak_from_this() needs a shared_ptr owner, which
    // Create() provides.
    std::weak_ptr<FakeAndroidBridge> owner = weak_from_this();
    return [owner](PlainJavaObject::Touch touch, const PlainJavaObject&, const std::string& member) {
        if (auto self = owner.lock()) self->Note(touch == PlainJavaObject::Touch::FIELD ? Touch::FIELD : Touch::CALL, member);
    };
}

std::shared_ptr<FakeAndroidBridge> FakeAndroidBridge::Create() {
    return std::shared_ptr<FakeAndroidBridge>(new FakeAndroidBridge());
}

std::shared_ptr<JavaObject> FakeAndroidBridge::FindClass(const std::string& className) {
    // Comes before the lock because Note() takes the same mutex. Lookups of unknown classes are
    // counted too.
    Note(Touch::CLASS, className);
    std::lock_guard lock(mutex);
    auto it = classes.find(className);
    if (it == classes.end()) throw AndroidJavaException("java.lang.ClassNotFoundException", className);
    return it->second;
}

PlainJavaObject& FakeAndroidBridge::AddClass(const std::string& className) {
    auto object = std::make_shared<PlainJavaObject>(className, true);
    object->SetObserver(MakeObserver());
    std::lock_guard lock(mutex);
    // Replaces a class of the same name. Pointers from earlier lookups keep the old object alive,
    // but the plain reference AddClass returned does not.
    classes[className] = object;
    return *object;
}

void FakeAndroidBridge::RemoveClass(const std::string& className) {
    std::lock_guard lock(mutex);
    classes.erase(className);
}

std::shared_ptr<PlainJavaObject> FakeAndroidBridge::NewObject(const std::string& className) {
    auto object = std::make_shared<PlainJavaObject>(className);
    object->SetObserver(MakeObserver());
    return object;
}

void FakeAndroidBridge::FailNext(Touch kind, const std::string& member, int times) {
    std::lock_guard lock(mutex);
    // Adds to what is left: 2 and then 1 make three failures.
    failures[{kind, member}] += times;
}

int FakeAndroidBridge::Count(Touch kind, const std::string& member) const {
    std::lock_guard lock(mutex);
    int total = 0;
    for (auto& [key, n] : counts)
        if (key.first == kind && (member.empty() || key.second == member)) total += n;
    return total;
}

int FakeAndroidBridge::TotalTouches() const {
    return Count(Touch::CLASS) + Count(Touch::FIELD) + Count(Touch::CALL);
}

void FakeAndroidBridge::ClearCounts() {
    std::lock_guard lock(mutex);
    counts.clear();
}

std::shared_ptr<FakeAndroidBridge> FakeAndroidBridge::WithHaptics() {
    auto bridge = Create();
    using H = HapticFeedbackConstants;
    PlainJavaObject& constants = bridge->AddClass(H::CLASS_NAME);
    // SetField and SetMethod do not notify the observer, so the counts start at zero.
    constants.SetField("LONG_PRESS", int32_t{H::LONG_PRESS})
        .SetField("VIRTUAL_KEY", int32_t{H::VIRTUAL_KEY})
        .SetField("KEYBOARD_TAP", int32_t{H::KEYBOARD_TAP})
        .SetField("CONTEXT_CLICK", int32_t{H::CONTEXT_CLICK});

    std::weak_ptr<FakeAndroidBridge> owner = bridge;
    bridge->view = bridge->NewObject(EnginePlayer::VIEW_CLASS);
    bridge->view->SetMethod("performHapticFeedback", [owner](const JavaArgs& args) -> JavaValue {
        // The observer has already run, so a scripted failure of this call records no request and
        // uses up no answer. Wrong arguments are counted as a call but not recorded as a request.
        if (args.size() != 1 || !std::holds_alternative<int32_t>(args[0]))
            throw AndroidJavaException("java.lang.NoSuchMethodError", "performHapticFeedback takes one int");
        auto self = owner.lock();
        if (!self) return true;
        std::lock_guard lock(self->mutex);
        self->hapticRequests.push_back(std::get<int32_t>(args[0]));
        if (self->hapticResults.empty()) return true;
        bool result = self->hapticResults.front();
        self->hapticResults.pop_front();
        return result;
    });
    auto activity = bridge->NewObject(EnginePlayer::ACTIVITY_CLASS);
    activity->SetField(EnginePlayer::VIEW_FIELD, std::shared_ptr<JavaObject>(bridge->view));
    bridge->AddClass(EnginePlayer::CLASS_NAME)
        .SetField(EnginePlayer::CURRENT_ACTIVITY, std::shared_ptr<JavaObject>(activity));
    return bridge;
}

void FakeAndroidBridge::ScriptHapticResults(std::vector<bool> results) {
    std::lock_guard lock(mutex);
    // Drops answers left from an earlier script. After {false, true} the view answers false, then
    // true, then true by default.
    hapticResults.assign(results.begin(), results.end());
}

std::vector<int> FakeAndroidBridge::HapticRequests() const {
    std::lock_guard lock(mutex);
    return hapticRequests;
}

}  // namespace sdk
