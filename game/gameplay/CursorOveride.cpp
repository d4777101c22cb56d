/*
 * Sets the cursor once, at start, so a picture assigned to the field later is not picked up here.
 */
#include "game/gameplay/CursorOveride.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/render/Cursor.h"
#include "engine/render/Texture.h"

HAUL_COMPONENT(CursorOveride) { t.Field("cursor", &CursorOveride::cursor); }

void CursorOveride::Start() {
    engine::Cursor::SetCursor(cursor, glm::vec2(0, 0), engine::CursorMode::FORCE_SOFTWARE);
}
