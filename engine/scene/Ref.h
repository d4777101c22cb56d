#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Shared liveness flag of one engine object; handles keep it alive after the object is gone.
struct Lifetime {
    bool alive = true;
};

// A handle to an engine object (a GameObject or a Component). It never owns the object: once the
// object is destroyed the handle compares equal to nullptr and must not be dereferenced.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object, std::shared_ptr<Lifetime> life) : ptr(object), lifetime(std::move(life)) {
        if (!ptr) lifetime.reset();
    }
    // Any engine object can be turned into a handle (see Object::LifetimeOf).
    Ref(T* object);
    Ref(T& object) : Ref(&object) {}

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.ptr), lifetime(other.lifetime) {}

    T* Get() const { return Alive() ? ptr : nullptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return Alive(); }
    bool Alive() const { return ptr && lifetime && lifetime->alive; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.Alive(); }
    friend bool operator!=(const Ref& a, std::nullptr_t) { return a.Alive(); }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    // Handle to the same object as another type (nullptr handle if it is not one).
    template <class U>
    Ref<U> As() const {
        U* cast = dynamic_cast<U*>(Get());
        return cast ? Ref<U>(cast, lifetime) : Ref<U>();
    }

    void Reset() { ptr = nullptr; lifetime.reset(); }

private:
    template <class U>
    friend class Ref;
    T* ptr = nullptr;
    std::shared_ptr<Lifetime> lifetime;
};

}  // namespace engine
