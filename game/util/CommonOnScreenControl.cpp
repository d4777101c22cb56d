/*
 * Registers CommonOnScreenControl with an empty body, as it has no fields to bind.
 */
#include "game/util/CommonOnScreenControl.h"

#include "engine/data/ComponentRegistry.h"

HAUL_COMPONENT(CommonOnScreenControl) {}
