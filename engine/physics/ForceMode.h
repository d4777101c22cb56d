#pragma once

namespace engine {

// How Rigidbody::AddForce interprets its vector.
enum class ForceMode {
    FORCE,            // continuous force (N): acts over the next physics step, v += F * h / m
    IMPULSE,          // instant impulse (N s): v += J / m
    VELOCITY_CHANGE,  // instant change of velocity, mass ignored: v += dv
    ACCELERATION,     // continuous acceleration, mass ignored: v += a * h
};

}  // namespace engine
