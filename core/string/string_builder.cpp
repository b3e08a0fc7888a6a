// StringBuilder: the pieces are only recorded while appending; to_string() sizes the result
// once from the running total and copies every piece once.

#include "core/string/string_builder.h"

#include <cstring>
#include <limits>

bool StringBuilder::_can_grow_by(int64_t p_length) const {
	// A String holds at most INT32_MAX characters; a builder past that could not be joined.
	ERR_FAIL_COND_V_MSG(int64_t(total_length) + p_length > int64_t(std::numeric_limits<int32_t>::max()), false,
			"The joined text would be too long for a String; the piece is not appended.");
	return true;
}

StringBuilder &StringBuilder::append(const String &p_string) {
	if (p_string.is_empty() || !_can_grow_by(p_string.length())) {
		return *this;
	}
	string_parts.push_back(p_string);
	part_order.push_back(-1);
	total_length += int32_t(p_string.length());
	return *this;
}

StringBuilder &StringBuilder::append(const char *p_cstring) {
	ERR_FAIL_NULL_V(p_cstring, *this);
	const size_t length = strlen(p_cstring);
	if (!_can_grow_by(int64_t(length))) {
		return *this;
	}
	c_string_parts.push_back(p_cstring);
	part_order.push_back(int32_t(length));
	total_length += int32_t(length);
	return *this;
}

String StringBuilder::to_string() const {
	if (total_length == 0) {
		return String();
	}
	String result;
	ERR_FAIL_COND_V(result.resize(total_length + 1) != OK, String());
	char32_t *out = result.ptrw();
	uint32_t next_string = 0;
	uint32_t next_c_string = 0;
	int32_t written = 0;
	for (uint32_t i = 0; i < part_order.size(); i++) {
		const int32_t entry = part_order[i];
		if (entry == -1) {
			const String &piece = string_parts[next_string++];
			memcpy(out + written, piece.get_data(), size_t(piece.length()) * sizeof(char32_t));
			written += int32_t(piece.length());
		} else {
			const unsigned char *piece = reinterpret_cast<const unsigned char *>(c_string_parts[next_c_string++]);
			for (int32_t j = 0; j < entry; j++) {
				out[written + j] = char32_t(piece[j]);
			}
			written += entry;
		}
	}
	DEV_ASSERT(written == total_length);
	out[written] = 0;
	return result;
}
