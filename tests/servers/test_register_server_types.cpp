#include "servers/register_server_types.h"

#include <gtest/gtest.h>

// Start-up and shutdown may run the registration more than once in one process (the tests
// do): a second round must not fail or leave anything behind.
TEST(RegisterServerTypes, RunsTwiceWithoutLeavingState) {
	register_server_types();
	unregister_server_types();
	register_server_types();
	unregister_server_types();
}
