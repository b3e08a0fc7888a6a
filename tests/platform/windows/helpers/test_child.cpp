// The child process of the Windows process tests: a small console program whose first
// argument says what to do, so that the tests can check what a child receives and what its
// parent reads back.
//   args ...      prints each further argument on a line of its own, in brackets
//   lines         prints "one", a newline, then "two" without one, flushing in between
//   streams       prints "out" on standard output and "err" on standard error
//   handles       says whether standard input and standard error are connected
//   cwd           prints its working folder
//   echo          copies standard input to standard output until it ends
//   exit N        ends with the exit code N
//   sleep MS      waits MS milliseconds, then ends with 0

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool child_handle_connected(DWORD p_which) {
	const HANDLE handle = GetStdHandle(p_which);
	return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

int main(int argc, char **argv) {
	if (argc < 2) {
		return 2;
	}
	const char *what = argv[1];
	if (strcmp(what, "args") == 0) {
		for (int i = 2; i < argc; i++) {
			printf("[%s]\n", argv[i]);
		}
	} else if (strcmp(what, "lines") == 0) {
		printf("one\n");
		fflush(stdout);
		Sleep(50);
		printf("two");
	} else if (strcmp(what, "streams") == 0) {
		printf("out\n");
		fflush(stdout);
		fprintf(stderr, "err\n");
	} else if (strcmp(what, "handles") == 0) {
		printf("stdin %s\nstderr %s\n", child_handle_connected(STD_INPUT_HANDLE) ? "connected" : "none",
				child_handle_connected(STD_ERROR_HANDLE) ? "connected" : "none");
	} else if (strcmp(what, "cwd") == 0) {
		wchar_t folder[MAX_PATH] = {};
		GetCurrentDirectoryW(MAX_PATH, folder);
		printf("%ls\n", folder);
	} else if (strcmp(what, "echo") == 0) {
		int c;
		while ((c = getchar()) != EOF) {
			putchar(c);
			if (c == '\n') {
				fflush(stdout);
			}
		}
	} else if (strcmp(what, "exit") == 0 && argc > 2) {
		return atoi(argv[2]);
	} else if (strcmp(what, "sleep") == 0 && argc > 2) {
		Sleep(DWORD(atoi(argv[2])));
	} else {
		return 2;
	}
	fflush(stdout);
	return 0;
}
