/* A DLL for the dynamic-library tests: two exported functions, one answering a fixed
   number and one echoing its argument, so that a test can tell a resolved symbol from a
   stray pointer by calling it. Plain C, so that it needs no C++ run time. */

__declspec(dllexport) int vexon_test_library_answer(void);
__declspec(dllexport) int vexon_test_library_twice(int value);

int vexon_test_library_answer(void) {
	return 42;
}

int vexon_test_library_twice(int value) {
	return value * 2;
}
