#include "servers/register_server_types.h"

// Each server adds its registration here as it arrives; the order matters only where one
// server's class names another's in its script interface.

void register_server_types() {
}

void unregister_server_types() {
}
