#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

// A light per-scene singleton: found or created on demand, gone with its scene. Main thread only.
template <class T>
class SingletonDestroy : public engine::Component {
public:
    static T* Instance() {
        if (!_instance) {
            _instance = engine::Ref<T>(engine::FindObjectOfType<T>());
            if (!_instance) {
                engine::GameObject* go = engine::GameObject::Create("");
                _instance = engine::Ref<T>(go->AddComponent<T>());
            }
        }
        return _instance.Get();
    }
    static void SetInstance(T* value) { _instance = engine::Ref<T>(value); }

protected:
    void Awake() override { _instance = engine::Ref<T>(gameObject().template GetComponent<T>()); }

private:
    static inline engine::Ref<T> _instance;
};
