#include "tests/test_host/file_access_host.h"

void register_test_host_file_access() {
}
