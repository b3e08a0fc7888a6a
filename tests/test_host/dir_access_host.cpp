#include "tests/test_host/dir_access_host.h"

void register_test_host_dir_access() {
}
