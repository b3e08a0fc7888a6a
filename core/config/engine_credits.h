#pragma once
// The credits and licence tables compiled into the program, which Engine reports: the
// engine's own licence, the lists of people credited, the components whose code the
// program contains with the copyright and licence of each part, and the texts of the
// licences those parts name.
//
// Plain constant C arrays, so that the data costs no start-up work and no allocation: the
// name lists end with a null pointer, the other tables carry their counts. Every licence
// that a component part names is in the licence table (a test holds the two together).

#include <cstdint>

// One part of a component: files under one licence.
struct ComponentCopyrightPart {
	const char *license;	  // An identifier of the licence table.
	const char *const *files; // File patterns.
	const char *const *copyright_statements;
	int32_t file_count;
	int32_t copyright_count;
};

// A component of the program (the engine itself, or a library it contains).
struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int32_t part_count;
};

extern const ComponentCopyright COPYRIGHT_INFO[];
extern const int32_t COPYRIGHT_INFO_COUNT;

// The licences the components name, identifiers and full texts in one order.
extern const char *const LICENSE_NAMES[];
extern const char *const LICENSE_BODIES[];
constexpr int32_t LICENSE_COUNT = 17;

// The engine's own licence.
extern const char *const ENGINE_LICENSE_TEXT;

// The people credited, each list ending with a null pointer.
extern const char *const AUTHORS_LEAD_DEVELOPERS[];
extern const char *const AUTHORS_PROJECT_MANAGERS[];
extern const char *const AUTHORS_FOUNDERS[];
extern const char *const AUTHORS_DEVELOPERS[];

extern const char *const DONORS_PATRONS[];
extern const char *const DONORS_SPONSORS_PLATINUM[];
extern const char *const DONORS_SPONSORS_GOLD[];
extern const char *const DONORS_SPONSORS_SILVER[];
extern const char *const DONORS_MEMBERS_DIAMOND[];
extern const char *const DONORS_MEMBERS_TITANIUM[];
extern const char *const DONORS_MEMBERS_PLATINUM[];
extern const char *const DONORS_MEMBERS_GOLD[];
