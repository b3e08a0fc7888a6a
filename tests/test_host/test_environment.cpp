/*
 * Only the exact value "1" counts; unset, empty or "true" gives false.
 */
#include "tests/test_host/test_environment.h"

#include <cstdlib>
#include <cstring>

bool running_under_wine() {
	const char *flag = getenv("VEXON_TEST_UNDER_WINE");
	return flag != nullptr && strcmp(flag, "1") == 0;
}
