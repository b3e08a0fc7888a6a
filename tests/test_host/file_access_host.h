#pragma once
// The test executables' file accessors, written on the C++ standard library only, so that
// every test of the file layer runs natively and under Wine alike.

// Registers the accessors for every access type; test_main calls it after the OS layer is up.
void register_test_host_file_access();
