#pragma once
#include <atomic>
#include <mutex>
#include <string>

#include "engine/app/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/core/TypeName.h"

// Base of the process-wide managers: one component of T, reached from anywhere through Instance().
// The accessor finds the component in the loaded scenes, or creates "(singleton) T" when there is
// none, and keeps it alive across scene loads. Once the application quits it hands out nothing.
template <class T>
class Singleton : public engine::Component {
public:
    // Set when the application quits; from then on Instance() returns null. Never cleared.
    static inline std::atomic<bool> applicationIsQuitting{false};

    static T* Instance() {
        if (applicationIsQuitting.load()) {
            engine::Log::Warning("[Singleton] Instance '" + TypeNameOf<T>() +
                                 "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) {
            _instance = engine::Ref<T>(engine::FindObjectOfType<T>());
            if (_instance) engine::SceneManager::Get().DontDestroyOnLoad(&_instance->gameObject());

            if (engine::FindObjectsOfType<T>().size() > 1) {
                engine::Log::Error(
                    "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                    "Reopening the scene might fix it.");
                return _instance.Get();
            }

            if (!_instance && !applicationIsQuitting.load()) {
                engine::GameObject* singleton = engine::GameObject::Create("(singleton) " + TypeNameOf<T>());
                T* created = singleton->AddComponent<T>();
                _instance = engine::Ref<T>(created);
                engine::SceneManager::Get().DontDestroyOnLoad(singleton);
            }
        }
        return _instance.Get();
    }

    // Quit hook: from now on no instance of T is handed out or created.
    void OnApplicationQuit() override { applicationIsQuitting.store(true); }

protected:
    // Creation hook: the component of T on this object becomes the instance (a later copy that
    // wakes up replaces an earlier one) and its object survives scene loads.
    void Awake() override {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _instance = engine::Ref<T>(gameObject().template GetComponent<T>());
        if (_instance) engine::SceneManager::Get().DontDestroyOnLoad(&gameObject());
    }

private:
    static inline engine::Ref<T> _instance;
    // Recursive so that a creation hook that asks for Instance() on the creating thread cannot deadlock.
    static inline std::recursive_mutex _lock;
};
