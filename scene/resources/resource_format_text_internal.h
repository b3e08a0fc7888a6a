#pragma once
// Small steps that the text format's reader, rewriters and writer share: the uid texts (the
// id registry may not exist yet in a tool or test that runs without the full engine) and the
// quoting of tag values.

#include "core/io/resource_uid.h"
#include "core/string/ustring.h"

namespace resource_format_text_internal {

// The id of a "uid://" text, or INVALID_ID when the text is not one or no registry exists.
inline int64_t uid_from_text(const String &p_text) {
	const ResourceUID *uids = ResourceUID::get_singleton();
	return uids != nullptr ? uids->text_to_id(p_text) : ResourceUID::INVALID_ID;
}

// The "uid://" text of an id; empty without a registry.
inline String uid_to_text(int64_t p_id) {
	const ResourceUID *uids = ResourceUID::get_singleton();
	return uids != nullptr ? uids->id_to_text(p_id) : String();
}

// The path the registry gives for p_id, or empty when it does not know the id.
inline String uid_path(int64_t p_id) {
	const ResourceUID *uids = ResourceUID::get_singleton();
	if (uids == nullptr || p_id == ResourceUID::INVALID_ID || !uids->has_id(p_id)) {
		return String();
	}
	return uids->get_id_path(p_id);
}

// A tag value in double quotes, with C escapes inside.
inline String quoted_escaped(const String &p_text) {
	return "\"" + p_text.c_escape() + "\"";
}

} // namespace resource_format_text_internal
