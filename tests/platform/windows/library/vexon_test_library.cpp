// A DLL for the dynamic-library tests: two exported functions, one answering a fixed number
// and one doubling its argument, so that a test can tell a resolved symbol from a stray
// pointer by calling it. C linkage and nothing of the C++ library, so that it needs no
// run time beside it.

extern "C" {
__declspec(dllexport) int vexon_test_library_answer();
__declspec(dllexport) int vexon_test_library_twice(int p_value);
}

int vexon_test_library_answer() {
	return 42;
}

int vexon_test_library_twice(int p_value) {
	return p_value * 2;
}
