#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

// Like SingletonDestroy, except that an object created by the accessor survives scene loads (one
// found in a scene does not). There is no creation hook. Main thread only.
template <class T>
class SingletonDontDestroy : public engine::Component {
public:
    static T* Instance() {
        if (!_instance) {
            _instance = engine::Ref<T>(engine::FindObjectOfType<T>());
            if (!_instance) {
                engine::GameObject* go = engine::GameObject::Create("");
                _instance = engine::Ref<T>(go->AddComponent<T>());
                engine::SceneManager::Get().DontDestroyOnLoad(go);
            }
        }
        return _instance.Get();
    }
    static void SetInstance(T* value) { _instance = engine::Ref<T>(value); }

private:
    static inline engine::Ref<T> _instance;
};
