#pragma once
// StringBuilder: collects many pieces of text and joins them into one String with a single
// allocation at the end (shader sources, editor text).
//
// Appending never copies text: a String piece is held by counted reference, a C string by
// pointer only, and a list of entries keeps their order (-1 for a String piece, else the
// byte length of a C-string piece). The C strings must therefore stay alive and unchanged
// until the last to_string(). Bytes of C strings become the characters of the same code
// (0 to 255), as in String's conversion from 8-bit text.
//
// A plain value, not thread-safe.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringBuilder {
	// Sum of the lengths, in characters, of all recorded pieces.
	int32_t total_length = 0;
	LocalVector<String> string_parts;
	// Not owned: see the note above.
	LocalVector<const char *> c_string_parts;
	// One entry per piece in append order: -1 for a String piece, else a C string's length.
	LocalVector<int32_t> part_order;

	bool _can_grow_by(int64_t p_length) const;

public:
	// An empty String adds no entry at all.
	StringBuilder &append(const String &p_string);
	// Measured up to its terminator; an empty C string is recorded as an entry of length 0.
	StringBuilder &append(const char *p_cstring);
	StringBuilder &operator+=(const String &p_string) { return append(p_string); }
	StringBuilder &operator+=(const char *p_cstring) { return append(p_cstring); }

	int32_t get_string_length() const { return total_length; }
	// All pieces joined in append order; the builder is left as it was.
	String to_string() const;
	operator String() const { return to_string(); }
};
