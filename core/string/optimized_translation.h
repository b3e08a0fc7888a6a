#pragma once
// OptimizedTranslation: a read-only translation kept in three compact stored tables.
//
// The source texts are not stored. A lookup hashes the source's UTF-8 bytes once to choose a
// slot of hash_table, which names a bucket in bucket_table; it hashes them again from the
// bucket's seed and takes the first element whose stored hash matches. The element gives
// the bytes of its translation in strings, raw or smaz-compressed. Words of a bucket:
//   count, seed, then per element: hash, offset in strings, stored size, expanded size.
// An element whose stored size equals its expanded size is raw; a NUL byte ends a text.
//
// The tables come from stored resources, so nothing in them is trusted: every position and
// size is checked against the arrays before use, and a table that breaks the format answers
// as a miss (the empty StringName) rather than reading outside the arrays. The engine does
// not build tables: generate and the editor's "load_from" do nothing.
//
// Threads: lookups only read; the tables change only when a resource sets them.

#include "core/string/translation.h"

class OptimizedTranslation : public Translation {
	VXCLASS(OptimizedTranslation, Translation);

	PackedInt32Array hash_table;
	PackedInt32Array bucket_table;
	PackedByteArray strings;

	// The text of the element whose four words start at p_element in bucket_table; false
	// when the element points outside strings or its compressed bytes are malformed.
	bool _element_text(int64_t p_element, String &r_text) const;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	// The table hash: FNV-style multiply then xor of each byte, sign-extended as the stored
	// tables were built; a seed of 0 stands for the default start value.
	static uint32_t hash(uint32_t p_seed, const char *p_bytes);

	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int32_t p_n, const StringName &p_context = StringName()) const override;
	PackedStringArray get_translated_message_list() const override;

	// Kept for scripts that build tables in the editor; the engine has no table builder.
	void generate(const Ref<Translation> &p_from);
};
