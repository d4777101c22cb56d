/*
 * Restarts its clock on each activation, so an object switched off by DISABLE gets a full timeOut
 * when it is reused. Update polls the clock, so the action comes on the first frame past the
 * limit.
 */
#include "game/gameplay/AutoDestroy.h"

#include "engine/app/Time.h"
#include "engine/data/ComponentRegistry.h"

HAUL_COMPONENT(AutoDestroy) {
    t.Field("timeOut", &AutoDestroy::timeOut);
    t.Field("typeDestroy", &AutoDestroy::typeDestroy);
    t.Method("Action", &AutoDestroy::Action);
}

void AutoDestroy::OnEnable() { timeStart = engine::Time::time; }

void AutoDestroy::Update() {
    if (engine::Time::time - timeStart > timeOut) Action();
}

void AutoDestroy::Action() {
    switch (typeDestroy) {
        case TYPE_DESTROY::DESTROY: engine::Object::Destroy(&gameObject()); break;
        case TYPE_DESTROY::DISABLE: gameObject().SetActive(false); break;
        case TYPE_DESTROY::DESPAWN: break;  // no pool to return to: nothing happens
    }
}
