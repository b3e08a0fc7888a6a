#pragma once
// PropertyInfo and MethodInfo: the two plain records that describe the members of classes
// everywhere in the engine. A PropertyInfo describes one property, one method argument or
// one return value; a MethodInfo one method, script callback or signal. The class database
// stores them, method binds produce them, and scripts receive them as Dictionaries whose
// keys come in a fixed insertion order (scripts see that order).
//
// MethodInfo::compatibility_hash condenses the shape of a method (result, argument types and
// their classes, defaults, const and vararg flags) into 32 bits with MurmurHash3 block steps,
// so that a native extension built against an older signature finds the bind it was
// compiled for. Names, hints and usage bits other than NIL_IS_VARIANT on the result take no
// part in it.
//
// Both records are values without locks; copies share their counted text buffers.

#include "core/templates/list.h"
#include "core/variant/variant.h"

// What a property's hint string means.
enum PropertyHint : int32_t {
	PROPERTY_HINT_NONE = 0,
	PROPERTY_HINT_RANGE = 1,
	PROPERTY_HINT_ENUM = 2,
	PROPERTY_HINT_ENUM_SUGGESTION = 3,
	PROPERTY_HINT_EXP_EASING = 4,
	PROPERTY_HINT_LINK = 5,
	PROPERTY_HINT_FLAGS = 6,
	PROPERTY_HINT_LAYERS_2D_RENDER = 7,
	PROPERTY_HINT_LAYERS_2D_PHYSICS = 8,
	PROPERTY_HINT_LAYERS_2D_NAVIGATION = 9,
	PROPERTY_HINT_LAYERS_3D_RENDER = 10,
	PROPERTY_HINT_LAYERS_3D_PHYSICS = 11,
	PROPERTY_HINT_LAYERS_3D_NAVIGATION = 12,
	PROPERTY_HINT_FILE = 13,
	PROPERTY_HINT_DIR = 14,
	PROPERTY_HINT_GLOBAL_FILE = 15,
	PROPERTY_HINT_GLOBAL_DIR = 16,
	PROPERTY_HINT_RESOURCE_TYPE = 17, // The hint string is a class name, which becomes class_name.
	PROPERTY_HINT_MULTILINE_TEXT = 18,
	PROPERTY_HINT_EXPRESSION = 19,
	PROPERTY_HINT_PLACEHOLDER_TEXT = 20,
	PROPERTY_HINT_COLOR_NO_ALPHA = 21,
	PROPERTY_HINT_OBJECT_ID = 22,
	PROPERTY_HINT_TYPE_STRING = 23,
	PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE = 24,
	PROPERTY_HINT_OBJECT_TOO_BIG = 25,
	PROPERTY_HINT_NODE_PATH_VALID_TYPES = 26,
	PROPERTY_HINT_SAVE_FILE = 27,
	PROPERTY_HINT_GLOBAL_SAVE_FILE = 28,
	PROPERTY_HINT_INT_IS_OBJECTID = 29,
	PROPERTY_HINT_INT_IS_POINTER = 30,
	PROPERTY_HINT_ARRAY_TYPE = 31, // The hint string names the element type.
	PROPERTY_HINT_LOCALE_ID = 32,
	PROPERTY_HINT_LOCALIZABLE_STRING = 33,
	PROPERTY_HINT_NODE_TYPE = 34,
	PROPERTY_HINT_HIDE_QUATERNION_EDIT = 35,
	PROPERTY_HINT_PASSWORD = 36,
	PROPERTY_HINT_LAYERS_AVOIDANCE = 37,
	PROPERTY_HINT_DICTIONARY_TYPE = 38,
	PROPERTY_HINT_TOOL_BUTTON = 39,
	PROPERTY_HINT_ONESHOT = 40,
	// 41 has no name; the bound is 42.
	PROPERTY_HINT_MAX = 42,
};

// Where and how a property is used: bits of a 32-bit word (no flag has the value 1).
enum PropertyUsageFlags : uint32_t {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 1 << 1,
	PROPERTY_USAGE_EDITOR = 1 << 2,
	PROPERTY_USAGE_INTERNAL = 1 << 3,
	PROPERTY_USAGE_CHECKABLE = 1 << 4,
	PROPERTY_USAGE_CHECKED = 1 << 5,
	PROPERTY_USAGE_GROUP = 1 << 6,
	PROPERTY_USAGE_CATEGORY = 1 << 7,
	PROPERTY_USAGE_SUBGROUP = 1 << 8,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 1 << 9,
	PROPERTY_USAGE_NO_INSTANCE_STATE = 1 << 10,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 1 << 11,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 1 << 12,
	PROPERTY_USAGE_STORE_IF_NULL = 1 << 13,
	PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED = 1 << 14,
	PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE = 1 << 15,
	PROPERTY_USAGE_CLASS_IS_ENUM = 1 << 16,
	PROPERTY_USAGE_NIL_IS_VARIANT = 1 << 17, // With type NIL: any Variant rather than nothing.
	PROPERTY_USAGE_ARRAY = 1 << 18,
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 1 << 19,
	PROPERTY_USAGE_NEVER_DUPLICATE = 1 << 20,
	PROPERTY_USAGE_HIGH_END_GFX = 1 << 21,
	PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT = 1 << 22,
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 23,
	PROPERTY_USAGE_KEYING_INCREMENTS = 1 << 24,
	PROPERTY_USAGE_DEFERRED_SET_RESOURCE = 1 << 25,
	PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT = 1 << 26,
	PROPERTY_USAGE_EDITOR_BASIC_SETTING = 1 << 27,
	PROPERTY_USAGE_READ_ONLY = 1 << 28,
	PROPERTY_USAGE_SECRET = 1 << 29,

	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
	PROPERTY_USAGE_NO_EDITOR = PROPERTY_USAGE_STORAGE,
};

// What kind of method a description or bind stands for: bits of a 32-bit word.
enum MethodFlags : uint32_t {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

static_assert(PROPERTY_USAGE_DEFAULT == 6 && (PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT) == 131078,
		"the usage words that descriptions of Variant values carry");
static_assert((PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM) == 65542 && (PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD) == 518,
		"the usage words of enum and bitfield integers");

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name; // Empty in the descriptions that method binds produce.
	// For objects the class; for enum and bitfield integers the qualified enum name
	// ("Class.Enum").
	StringName class_name;
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	// Reads the keys "type", "name", "class_name", "hint", "hint_string" and "usage" when
	// present; the others keep their defaults. The resource-hint rule of the constructor is
	// not applied.
	static PropertyInfo from_dict(const Dictionary &p_dict);
	// Keys in this order: "name", "class_name", "type", "hint", "hint_string", "usage".
	operator Dictionary() const;

	bool operator==(const PropertyInfo &p_info) const;
	bool operator!=(const PropertyInfo &p_info) const { return !(*this == p_info); }

	PropertyInfo() {}
	// With PROPERTY_HINT_RESOURCE_TYPE the class name is the hint string, whatever
	// p_class_name says.
	PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE,
			const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT,
			const StringName &p_class_name = StringName());
	// An OBJECT description of the class.
	explicit PropertyInfo(const StringName &p_class_name);
};

struct MethodInfo {
	String name;
	PropertyInfo return_val; // TYPE_NIL without NIL_IS_VARIANT: the method returns nothing.
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int32_t id = 0; // The bind's method id, where the producer numbers its methods.
	List<PropertyInfo> arguments;
	// The defaults of the last arguments, in argument order: entry k belongs to argument
	// arguments.size() - default_arguments.size() + k.
	Vector<Variant> default_arguments;
	// Native width codes (0 none, 3 int32, 4 int64, 7 uint32, 8 uint64, 9 float, 10 double),
	// filled only by hand-built declarations of overridable methods; no Dictionary form.
	int32_t return_val_metadata = 0;
	Vector<int32_t> arguments_metadata;

	// "name", "args", "default_args", "flags", "id", "return"; the metadata has no form.
	operator Dictionary() const;
	// Reads "name", "args", "default_args", "return" and "flags"; the id and the metadata
	// are not read (a round trip resets the id to 0).
	static MethodInfo from_dict(const Dictionary &p_dict);

	uint32_t get_compatibility_hash() const { return compatibility_hash(); }
	// The signature hash that tells older signatures of a method apart.
	uint32_t compatibility_hash() const;

	bool operator==(const MethodInfo &p_method) const { return id == p_method.id && name == p_method.name; }

	MethodInfo() {}
	explicit MethodInfo(const String &p_name) :
		name(p_name) {}
	// The arguments are appended in the order given.
	template <typename... Args>
	MethodInfo(const String &p_name, const PropertyInfo &p_first, const Args &...p_rest) :
		name(p_name) {
		arguments.push_back(p_first);
		(arguments.push_back(p_rest), ...);
	}
};

// One Dictionary per entry, in list order, in an Array typed to Dictionary elements.
Array convert_property_list(const List<PropertyInfo> *p_list);
