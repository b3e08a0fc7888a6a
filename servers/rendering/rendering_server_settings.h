#pragma once
// The rendering project settings: every key under "rendering/" that the renderers, the
// compositor, the texture and shader-cache code and the shader-language warnings read, with
// its default, its editor hint and its flags, defined in one fixed order so that the
// built-in order the project settings show is always the same.
//
// The rendering server registers them once, before any renderer exists; until that server
// is built, the server registration calls this at start-up. Defining them again is harmless:
// a value the project set is kept, and only the default is recorded again.

// Defines the settings in the project settings store; reports and does nothing without one.
void register_rendering_server_settings();
