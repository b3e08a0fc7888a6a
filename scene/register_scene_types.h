#pragma once
// The scene layer's registration: its classes with the class database, and the state that
// must be reset once per start (the counter of automatic node names).

void register_scene_types();
void unregister_scene_types();
