#pragma once

// Registration of the server classes with ClassDB, and of the servers' singletons with the
// Engine, in the order start-up needs them; undone in reverse at shutdown. Start-up calls
// these once each, after the core types are registered.

void register_server_types();
void unregister_server_types();

// Publishes the servers that exist by now (the display server, the native menu server) as
// engine singletons, so scripts reach them by name. Start-up calls it once the display
// server is made; unregister_server_types withdraws them.
void register_server_singletons();
