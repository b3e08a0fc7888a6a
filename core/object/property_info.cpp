// PropertyInfo and MethodInfo: construction, the Dictionary forms in both directions and the
// signature hash.

#include "core/object/property_info.h"

#include "core/templates/murmur3.h"

PropertyInfo::PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint, const String &p_hint_string, uint32_t p_usage, const StringName &p_class_name) :
	type(p_type), name(p_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {
	// Only this constructor derives class_name from the hint string; assigning hint or hint_string
	// later leaves class_name as it was.
	if (hint == PROPERTY_HINT_RESOURCE_TYPE) {
		class_name = StringName(hint_string);
	} else {
		class_name = p_class_name;
	}
}

PropertyInfo::PropertyInfo(const StringName &p_class_name) :
	type(Variant::OBJECT), class_name(p_class_name) {}

// All six fields take part, so two descriptions that differ only in usage, such as 6 against
// 131078, are unequal.
bool PropertyInfo::operator==(const PropertyInfo &p_info) const {
	return type == p_info.type && name == p_info.name && class_name == p_info.class_name && hint == p_info.hint &&
			hint_string == p_info.hint_string && usage == p_info.usage;
}

PropertyInfo::operator Dictionary() const {
	Dictionary dict;
	dict["name"] = name;
	dict["class_name"] = class_name;
	dict["type"] = int32_t(type);
	dict["hint"] = int32_t(hint);
	dict["hint_string"] = hint_string;
	dict["usage"] = int64_t(usage);
	return dict;
}

// Each key is tested on its own, so a partial Dictionary is accepted: one holding only "name"
// gives type NIL and usage 6.
PropertyInfo PropertyInfo::from_dict(const Dictionary &p_dict) {
	PropertyInfo info;
	if (p_dict.has("type")) {
		info.type = Variant::Type(int32_t(p_dict["type"]));
	}
	if (p_dict.has("name")) {
		info.name = p_dict["name"];
	}
	if (p_dict.has("class_name")) {
		info.class_name = StringName(p_dict["class_name"]);
	}
	if (p_dict.has("hint")) {
		info.hint = PropertyHint(int32_t(p_dict["hint"]));
	}
	if (p_dict.has("hint_string")) {
		info.hint_string = p_dict["hint_string"];
	}
	if (p_dict.has("usage")) {
		// The flags defined for usage end at bit 29, so a word made of them fits a positive
		// int32_t and survives the two casts: 131078 comes back as 131078.
		info.usage = uint32_t(int32_t(p_dict["usage"]));
	}
	return info;
}

// p_list is dereferenced at once and must not be null; an empty list still gives a typed Array.
Array convert_property_list(const List<PropertyInfo> *p_list) {
	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const PropertyInfo &info : *p_list) {
		result.push_back(Dictionary(info));
	}
	return result;
}

MethodInfo::operator Dictionary() const {
	Dictionary dict;
	dict["name"] = name;
	dict["args"] = convert_property_list(&arguments);
	Array defaults;
	for (int64_t i = 0; i < default_arguments.size(); i++) {
		defaults.push_back(default_arguments[i]);
	}
	dict["default_args"] = defaults;
	dict["flags"] = int64_t(flags);
	dict["id"] = id;
	dict["return"] = Dictionary(return_val);
	return dict;
}

MethodInfo MethodInfo::from_dict(const Dictionary &p_dict) {
	MethodInfo info;
	if (p_dict.has("name")) {
		info.name = p_dict["name"];
	}
	// A missing key gives a nil Variant, which converts to an Array without elements, so the loop
	// below does nothing.
	const Array args = Array(p_dict.get("args", Variant()));
	for (int32_t i = 0; i < args.size(); i++) {
		info.arguments.push_back(PropertyInfo::from_dict(Dictionary(args[i])));
	}
	// The order must be kept, since defaults are matched to arguments from the end: with 3
	// arguments and 2 defaults, entry 0 belongs to argument 3 - 2 + 0 = 1.
	const Array defaults = Array(p_dict.get("default_args", Variant()));
	for (int32_t i = 0; i < defaults.size(); i++) {
		info.default_arguments.push_back(defaults[i]);
	}
	if (p_dict.has("return")) {
		info.return_val = PropertyInfo::from_dict(Dictionary(p_dict["return"]));
	}
	if (p_dict.has("flags")) {
		info.flags = uint32_t(int32_t(p_dict["flags"]));
	}
	return info;
}

namespace {
// A type code, then the hash of the class name when there is one.
uint32_t hash_type(const PropertyInfo &p_info, uint32_t p_hash) {
	p_hash = hash_murmur3_one_32(uint32_t(p_info.type), p_hash);
	// An int argument adds one block to the hash, an object argument with a class two.
	if (!p_info.class_name.is_empty()) {
		p_hash = hash_murmur3_one_32(p_info.class_name.hash(), p_hash);
	}
	return p_hash;
}
} // namespace

// The order of the steps is part of the result: moving, adding or dropping one changes the hashes
// that extensions were built against.
uint32_t MethodInfo::compatibility_hash() const {
	// For a NIL result the usage decides: 6 means the method returns nothing, 131078 that it
	// returns any Variant.
	const bool has_return = return_val.type != Variant::NIL || (return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	uint32_t hash = hash_murmur3_one_32(has_return ? 1 : 0, HASH_MURMUR3_SEED);
	hash = hash_murmur3_one_32(uint32_t(arguments.size()), hash);
	if (has_return) {
		hash = hash_type(return_val, hash);
	}
	for (const PropertyInfo &argument : arguments) {
		hash = hash_type(argument, hash);
	}
	hash = hash_murmur3_one_32(uint32_t(default_arguments.size()), hash);
	for (int64_t i = 0; i < default_arguments.size(); i++) {
		hash = hash_murmur3_one_32(default_arguments[i].hash(), hash);
	}
	// Each flag is reduced to 0 or 1 and hashed alone, so other bits, such as METHOD_FLAG_STATIC,
	// do not affect the hash.
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_CONST) ? 1 : 0, hash);
	hash = hash_murmur3_one_32((flags & METHOD_FLAG_VARARG) ? 1 : 0, hash);
	return hash_fmix32(hash);
}
