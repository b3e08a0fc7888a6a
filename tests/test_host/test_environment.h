#pragma once
// Facts about where the tests run, for the few tests that cannot run everywhere.

// True when the Windows test executables run under Wine (set by the test runner), where
// death tests are skipped.
bool running_under_wine();
