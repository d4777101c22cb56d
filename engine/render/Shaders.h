/*
 * Declares the shader sources; extern gives these const pointers external linkage, so all
 * includers share the single definitions in Shaders.cpp.
 */
#pragma once

namespace engine::shaders {

extern const char* const LIT_VS;
extern const char* const LIT_FS;
extern const char* const DEPTH_VS;
extern const char* const DEPTH_FS;
extern const char* const SKY_VS;
extern const char* const SKY_FS;
extern const char* const FX_VS;
extern const char* const FX_FS;
extern const char* const UI_VS;
extern const char* const UI_FS;

}  // namespace engine::shaders
