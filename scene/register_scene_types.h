#pragma once
// The scene layer's start-up and shut-down. Main start-up calls register_scene_types once,
// then register_scene_singletons; main clean-up calls unregister_scene_types. All three run
// on the main thread and never stop early: a failing step is reported and the rest goes on.

// Creates the scene string names, installs the scene's resource formats, registers every
// scene class with the class database, defines the scene settings and records the old class
// names. A repeated call (without unregister_scene_types in between) registers again and
// keeps the names and formats it made the first time.
void register_scene_types();
// Publishes the scene layer's engine singletons.
void register_scene_singletons();
// Releases what register_scene_types keeps: the formats leave their lists, and the scene
// string names go last. The class database is left as it is.
void unregister_scene_types();
