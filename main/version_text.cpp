#include "main/version_text.h"

#include "core/version.h"

#include <cstdio>

const char *full_version_text() {
	// Built once; the inputs are constants, so the text never changes afterwards.
	static char text[64];
	static const bool built = [] {
		if (VEXON_VERSION_HASH[0] != '\0') {
			snprintf(text, sizeof(text), "%s.%.9s", VEXON_VERSION_FULL_BUILD, VEXON_VERSION_HASH);
		} else {
			snprintf(text, sizeof(text), "%s", VEXON_VERSION_FULL_BUILD);
		}
		return true;
	}();
	(void)built;
	return text;
}
