// The utility function registry: one table from name to record, filled at start with the
// families in a fixed order (math, random, general), the call by name with its count check,
// and the queries that scripts' analyzers and native callers ask.
//
// The table is keyed like the built-in method tables (a static text and its hash, compared as
// text only on a full hash match), for the same reason: it must not hold StringNames across
// a restart of the name table. The names also keep their registration order in a list.

#include "core/variant/variant_utility.h"

#include "core/object/property_info.h"
#include "core/templates/murmur3.h"
#include "core/variant/vformat.h"

#include <cstdio>

namespace {

// The records are stored by value, so a pointer from utility_lookup holds only until the table is
// cleared or changed.
typedef OAHashMap<BuiltinMethodKey, UtilityFunctionRecord, HashMapHasherDefault, BuiltinMethodKeyComparator> UtilityFunctionTable;

// Built on first use, so that it needs no static initialiser; lives until the process ends.
UtilityFunctionTable &utility_table() {
	static UtilityFunctionTable *table = memnew(UtilityFunctionTable);
	return *table;
}
// Holds the same names as the table in registration order, which the hash table cannot be relied
// on to give. The pointers are not owned, so the texts must outlive the list.
LocalVector<const char *> utility_function_names;

VariantUtilityEncoding utility_encoding;
// Null means that print_raw writes to the standard output.
void (*utility_raw_printer)(const String &p_text) = nullptr;

// Gives null for an unknown name. The queries below each turn that into their own neutral answer.
const UtilityFunctionRecord *utility_lookup(const StringName &p_name) {
	return utility_table().lookup_ptr(BuiltinMethodKey::of_name(p_name));
}

uint32_t utility_hash_step(uint32_t p_value, uint32_t p_hash) {
	return hash_murmur3_one_32(p_value, p_hash);
}

} // namespace

namespace variant_utility_internal {

void register_utility_function(const char *p_name, const UtilityFunctionRecord &p_record) {
	// Steps past the underscore within the same text instead of copying it, so the pointer stored
	// below is only good while the caller's literal lives.
	const char *name = p_name[0] == '_' ? p_name + 1 : p_name;
	// Named as the reports name them.
	UtilityFunctionTable &utility_function_table = utility_table();
	const BuiltinMethodKey sname = BuiltinMethodKey::of_text(name);
	// Tested before anything is stored, so with a duplicate the first record stays and the name is
	// not listed twice.
	ERR_FAIL_COND(utility_function_table.has(sname));
	const UtilityFunctionRecord &bfi = p_record;
	const Vector<String> &argnames = p_record.argnames;
	// Vararg functions are exempt because they declare a count but carry no argument names.
	if (!bfi.is_vararg) {
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}
	utility_function_table.insert(sname, p_record);
	// Reached only after the insert, which keeps the list and the table at the same functions.
	utility_function_names.push_back(name);
}

// The record is copied, so the caller's own may go away. Its function pointers may still be null,
// and users of get_encoding must test them before calling.
void set_encoding(const VariantUtilityEncoding &p_encoding) {
	utility_encoding = p_encoding;
}

const VariantUtilityEncoding &get_encoding() {
	return utility_encoding;
}

void set_raw_printer(void (*p_printer)(const String &p_text)) {
	utility_raw_printer = p_printer;
}

void print_raw(const String &p_text) {
	if (utility_raw_printer != nullptr) {
		utility_raw_printer(p_text);
		return;
	}
	// The converted bytes need a named owner, since get_data points into them until fputs is done.
	// fputs adds no line break.
	const CharString utf8 = p_text.utf8();
	fputs(utf8.get_data(), stdout);
}

} // namespace variant_utility_internal

// The order of the families shows in get_utility_function_list, so changing it changes what
// callers see.
void Variant::register_utility_functions() {
	variant_utility_internal::register_math_utility_functions();
	variant_utility_internal::register_random_utility_functions();
	variant_utility_internal::register_general_utility_functions();
}

void Variant::unregister_utility_functions() {
	// The table keeps its slots for a later registration.
	utility_table().clear();
	// Without this, a later registration would list each name twice.
	utility_function_names.clear();
}

// On an unknown name or a wrong count, r_ret is not touched and the function does not run.
void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	if (record == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	// The call entry of a fixed-count function reads its arguments without looking at the count,
	// so this check keeps it from reading past p_args. A function of 3 arguments called with 2
	// reports too few, with expected 3.
	if (!record->is_vararg && p_argcount != record->argcount) {
		r_error.error = p_argcount < record->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = record->argcount;
		return;
	}
	record->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_lookup(p_name) != nullptr;
}

// Gives null for an unknown name. The entry does no count check, so callers must pass the declared
// number of arguments themselves.
Variant::ValidatedUtilityCall Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->validated_call : nullptr;
}

Variant::PtrUtilityCall Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->ptr_call : nullptr;
}

// An unknown name answers UTILITY_MATH, just like a real math function; ask has_utility_function
// first to tell them apart.
Variant::UtilityCategory Variant::get_utility_function_category(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->category : UTILITY_MATH;
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	if (record == nullptr) {
		return info;
	}
	info.name = String(p_name);
	// NIL as a return type can mean no result or a result of any type. The usage flag marks the
	// second case for readers of the info.
	if (record->returns_value && record->return_type == NIL) {
		info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	info.return_val.type = record->return_type;
	if (record->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	// Runs over the names, not argcount, so a vararg function lists no arguments and is known by
	// its flag alone.
	for (int64_t i = 0; i < record->argnames.size(); i++) {
		PropertyInfo argument;
		argument.type = record->get_arg_type(int32_t(i));
		argument.name = record->argnames[i];
		info.arguments.push_back(argument);
	}
	return info;
}

// The result 0 means either no arguments or an unknown name. For a vararg function it is the
// declared count, not a limit on the call.
int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->get_arg_type(p_arg) : NIL;
}

String Variant::get_utility_function_argument_name(const StringName &p_name, int p_arg) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	// The bounds come from the names, so a vararg function gives an empty text even for an index
	// below its declared count.
	if (record == nullptr || p_arg < 0 || p_arg >= record->argnames.size()) {
		return String();
	}
	return record->argnames[p_arg];
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr && record->returns_value;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr ? record->return_type : NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionRecord *record = utility_lookup(p_name);
	return record != nullptr && record->is_vararg;
}

// A fingerprint of the signature alone: neither the function's name nor its argument names enter
// it, so two functions of the same shape share a hash. The order of the steps is part of the
// result.
uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionRecord *bfi = utility_lookup(p_name);
	ERR_FAIL_NULL_V(bfi, 0);
	// A fixed function from one float to a float feeds in 0, 1, FLOAT, 1, FLOAT, and is then
	// finalised.
	uint32_t hash = utility_hash_step(bfi->is_vararg ? 1 : 0, HASH_MURMUR3_SEED);
	hash = utility_hash_step(bfi->returns_value ? 1 : 0, hash);
	// A function without a result skips this step; the flag hashed just before keeps it distinct
	// from one that returns any type.
	if (bfi->returns_value) {
		hash = utility_hash_step(uint32_t(bfi->return_type), hash);
	}
	hash = utility_hash_step(uint32_t(bfi->argcount), hash);
	for (int32_t i = 0; i < bfi->argcount; i++) {
		hash = utility_hash_step(uint32_t(bfi->get_arg_type(i)), hash);
	}
	return hash_fmix32(hash);
}

// Appends in registration order and does not clear what the list already holds.
void Variant::get_utility_function_list(List<StringName> *r_functions) {
	for (const char *name : utility_function_names) {
		r_functions->push_back(StringName(name));
	}
}

int Variant::get_utility_function_count() {
	return int(utility_function_names.size());
}
