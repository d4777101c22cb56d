#pragma once
#include "engine/scene/Component.h"

// Base of on-screen controls; it has no fields and no behaviour of its own.
class CommonOnScreenControl : public engine::Component {};
