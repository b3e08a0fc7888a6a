#pragma once
// Start-up's door to the PNG driver: registers the ".png" image loader and the PNG saver
// (which also fill Image's PNG hooks). Start-up calls register_png_driver_types right
// after the core classes are registered, before the project settings exist, and
// unregister_png_driver_types at shutdown; both run on the main thread.

void register_png_driver_types();
void unregister_png_driver_types();
