// ClassDB: properties and their default values, signals, integer constants and enums.

#include "core/object/class_db.h"

#include "core/config/engine.h"

// Registration calls write into the ClassInfo record of one class under the write lock, and
// lookups walk from that record up through parent_info under a read scope, so the nearest class
// that knows a name answers first. Object property access takes what it needs from the record,
// leaves the lock, and then calls the setter or getter. Default values live apart from the
// records, in the two maps below, and are filled on first request by reading a sample object.
// Enums hold only names of constants, whose values sit in a separate map.
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::property_defaults;
// Classes whose sample has already been read, or for which none could be had. Membership here, not
// the presence of an entry in property_defaults, decides whether sampling runs, because a default
// set by hand creates an entry too.
HashSet<StringName> ClassDB::defaults_collected;

// --- Properties ----------------------------------------------------------------------------

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter, const StringName &p_getter, int32_t p_index) {
	ClassInfo *type = nullptr;
	{
		ReadScope read;
		type = _find(p_class);
	}
	ERR_FAIL_NULL(type);

	// Resolved once, so that property access calls the binds directly. A method bound later
	// is still reached by name at access time.
	MethodBind *setter_bind = p_setter.is_empty() ? nullptr : get_method(p_class, p_setter);
	MethodBind *getter_bind = p_getter.is_empty() ? nullptr : get_method(p_class, p_getter);

	RWLockWrite write(classes_lock);
	// Tested with the write lock already held, so that no other writer can come between the check
	// and the changes below. A refused class keeps its record as it was.
	if (_refuse_sealed(p_class)) {
		return;
	}
	const StringName name(p_pinfo.name);
	// Three views of one property are kept: property_order drives listing, property_infos answers
	// lookups by name, and property_accessors serves reads and writes. Adding a name again
	// replaces the two keyed entries but appends another one to the order.
	type->property_order.push_back(p_pinfo);
	type->property_infos[name] = p_pinfo;
	PropertySetGet &accessors = type->property_accessors[name];
	// A negative index means the accessors take no index. Zero and above is passed to them as the
	// first argument, so one setter and getter pair can serve several properties.
	accessors.index = p_index;
	accessors.setter = p_setter;
	accessors.getter = p_getter;
	accessors.setter_bind = setter_bind;
	accessors.getter_bind = getter_bind;
	accessors.type = p_pinfo.type;
}

namespace {
// Packs the depth into the hint string after a comma: prefix "light_" with depth 2 gives
// "light_,2", while depth 0 or less leaves "light_" alone.
String group_hint(const String &p_prefix, int32_t p_depth) {
	return p_depth > 0 ? p_prefix + "," + String::num_int64(p_depth) : p_prefix;
}
} // namespace

// A group is a marker that exists only in property_order. It covers the properties registered
// after it by position, so the order of registration calls matters, and has_property or
// get_property_info does not find it.
void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix, int32_t p_depth) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	type->property_order.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_depth), PROPERTY_USAGE_GROUP));
}

// Same marker scheme as a group, told apart by its usage flag alone.
void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix, int32_t p_depth) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	type->property_order.push_back(PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE, group_hint(p_prefix, p_depth), PROPERTY_USAGE_SUBGROUP));
}

// Also an entry in the order only, with no accessors. The element prefix travels in the class name
// field of PropertyInfo, which is why it is turned into a StringName.
void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path, const String &p_array_element_prefix) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	type->property_order.push_back(PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY, StringName(p_array_element_prefix)));
}

// Unlike add_property_array, this registers a real integer property that can be read and written.
// Label and prefix share the class name field: label "Points" with prefix "point_" is stored as
// "Points,point_".
void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label, const StringName &p_count_property, const StringName &p_count_setter, const StringName &p_count_getter, const String &p_array_element_prefix, uint32_t p_count_usage) {
	add_property(p_class, PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(), p_count_usage | PROPERTY_USAGE_ARRAY, StringName(p_label + "," + p_array_element_prefix)), p_count_setter, p_count_getter);
}

// The return value says whether the property exists, and r_valid whether the write succeeded. A
// read-only property therefore returns true with r_valid false. For an unknown property the result
// is false and r_valid is left untouched.
bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
	ERR_FAIL_NULL_V(p_object, false);
	// Only what the call needs is taken out of the record, under the lock (the setter may use
	// the class database itself): the setter's name, whose copy costs an atomic count pair,
	// only when the call goes by name.
	int32_t index = -1;
	bool has_setter = false;
	MethodBind *setter_bind = nullptr;
	StringName setter_name;
	{
		ReadScope read;
		const PropertySetGet *found = nullptr;
		// The nearest class wins even when its accessor has no setter: a read-only property in a
		// derived class hides a writable one of the same name in a parent.
		for (const ClassInfo *ti = _record_or_find(p_object); ti != nullptr && found == nullptr; ti = ti->parent_info) {
			found = ti->property_accessors.getptr(p_property);
		}
		if (found == nullptr) {
			return false;
		}
		index = found->index;
		has_setter = !found->setter.is_empty();
		setter_bind = found->setter_bind;
		if (has_setter && setter_bind == nullptr) {
			setter_name = found->setter;
		}
	}
	if (!has_setter) {
		if (r_valid != nullptr) {
			*r_valid = false;
		}
		return true;
	}
	const Variant index_arg(index);
	const Variant *args[2] = { &index_arg, &p_value };
	// The array is laid out for the indexed case and the plain case skips its first slot. Index 3
	// passes both entries, 3 and the value, with a count of 2; index -1 starts at args + 1 and
	// passes the value alone with a count of 1.
	const Variant **argptrs = index >= 0 ? args : args + 1;
	const int32_t argcount = index >= 0 ? 2 : 1;
	Callable::CallError error;
	if (setter_bind != nullptr) {
		setter_bind->call(p_object, argptrs, argcount, error);
	} else {
		// By name, so that a script's override of the setter answers.
		p_object->call_by_name(setter_name, argptrs, argcount, error);
	}
	if (r_valid != nullptr) {
		*r_valid = error.error == Callable::CallError::CALL_OK;
	}
	return true;
}

// Resolves a name to a property value, a constant, a method or a signal. The lookup under the lock
// only records which kind was found and the data for it; the getter runs afterwards, with the lock
// released.
bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
	ERR_FAIL_NULL_V(p_object, false);
	enum Found {
		NOT_FOUND,
		ACCESSOR,
		CONSTANT,
		METHOD,
		SIGNAL,
	};
	Found found = NOT_FOUND;
	// As in set_property: the getter's name is copied only for a call by name.
	int32_t index = -1;
	bool has_getter = false;
	MethodBind *getter_bind = nullptr;
	StringName getter_name;
	int64_t constant = 0;
	{
		ReadScope read;
		// Each class is tried in full before its parent, in the order property, constant, method,
		// signal. So a signal in a derived class hides even a property of that name further up.
		for (const ClassInfo *ti = _record_or_find(p_object); ti != nullptr && found == NOT_FOUND; ti = ti->parent_info) {
			const PropertySetGet *property = ti->property_accessors.getptr(p_property);
			const int64_t *value = nullptr;
			if (property != nullptr) {
				index = property->index;
				has_getter = !property->getter.is_empty();
				getter_bind = property->getter_bind;
				// With an index the getter always goes by name.
				if (has_getter && (index >= 0 || getter_bind == nullptr)) {
					getter_name = property->getter;
				}
				found = ACCESSOR;
			} else if ((value = ti->constant_values.getptr(p_property)) != nullptr) {
				constant = *value;
				found = CONSTANT;
			} else if (ti->method_map.has(p_property)) {
				found = METHOD;
			} else if (ti->signals.has(p_property)) {
				found = SIGNAL;
			}
		}
	}

	switch (found) {
		case ACCESSOR: {
			if (!has_getter) {
				return true; // Write-only: the value is left as it was.
			}
			Callable::CallError error;
			Variant result;
			if (index >= 0) {
				// Always by name, with the index as the only argument.
				const Variant index_arg(index);
				const Variant *args[1] = { &index_arg };
				result = p_object->call_by_name(getter_name, args, 1, error);
			} else if (getter_bind != nullptr) {
				result = getter_bind->call(p_object, nullptr, 0, error);
			} else {
				result = p_object->call_by_name(getter_name, nullptr, 0, error);
			}
			// A getter that fails still counts as found: the caller gets true and a nil value, not
			// whatever r_value held before.
			r_value = error.error == Callable::CallError::CALL_OK ? result : Variant();
			return true;
		}
		case CONSTANT:
			r_value = constant;
			return true;
		case METHOD:
			r_value = Callable(p_object, p_property);
			return true;
		case SIGNAL:
			r_value = Signal(p_object, p_property);
			return true;
		case NOT_FOUND:
			break;
	}
	// Reached only when no class in the chain knows the name, so that the free method can still be
	// fetched as a Callable although no record lists it.
	if (p_property == Object::method_name_free.get()) {
		r_value = Callable(p_object, p_property);
		return true;
	}
	return false;
}

// The inheritance flag is tested after the class itself has been searched, so p_no_inheritance
// limits the walk to that one class. The other lookups with this flag follow the same pattern.
bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->property_accessors.has(p_property)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// An empty name comes back both for an unknown property and for one registered without a setter.
// Use has_property to tell the two apart.
StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const PropertySetGet *accessors = ti->property_accessors.getptr(p_property);
		if (accessors != nullptr) {
			return accessors->setter;
		}
	}
	return StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const PropertySetGet *accessors = ti->property_accessors.getptr(p_property);
		if (accessors != nullptr) {
			return accessors->getter;
		}
	}
	return StringName();
}

// The validator edits a local copy, so the stored info stays as registered. r_info may be null
// when only existence matters, but the validator still runs then.
bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info, bool p_no_inheritance, const Object *p_validator) {
	PropertyInfo info;
	bool found = false;
	{
		ReadScope read;
		for (const ClassInfo *ti = _find(p_class); ti != nullptr && !found; ti = ti->parent_info) {
			const PropertyInfo *stored = ti->property_infos.getptr(p_property);
			if (stored != nullptr) {
				info = *stored;
				found = true;
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (!found) {
		return false;
	}
	// Validators may query the class database: they run after the lock is released.
	if (p_validator != nullptr) {
		p_validator->validate_property(info);
	}
	if (r_info != nullptr) {
		*r_info = info;
	}
	return true;
}

// Lists the class's own entries first, then its parent's and so on, each class in registration
// order with group markers in place. Results are appended, so p_list is not emptied first, and an
// unknown class adds nothing.
void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance, const Object *p_validator) {
	List<PropertyInfo> copies;
	// Without a validator there is nothing to do after the lock, so entries go straight to the
	// caller's list and the extra copy is avoided.
	List<PropertyInfo> *target = p_validator != nullptr ? &copies : p_list;
	{
		ReadScope read;
		for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
			for (const PropertyInfo &info : ti->property_order) {
				target->push_back(info);
			}
			if (p_no_inheritance) {
				break;
			}
		}
	}
	if (p_validator == nullptr) {
		return;
	}
	// Validators may query the class database: they run after the lock is released. A
	// hidden entry is still listed.
	for (PropertyInfo &info : copies) {
		p_validator->validate_property(info);
		p_list->push_back(info);
	}
}

// Sets a default for exactly this class. Set before the first query, it takes precedence over the
// sampled value; set later, it replaces it. Derived classes do not see it, because the lookup does
// not walk to parents.
void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name, const Variant &p_default) {
	property_defaults[p_class][p_name] = p_default;
}

// The first query for a class reads all its defaults from one object, and later queries are plain
// map lookups. r_valid separates a default that is nil from a property with no recorded default,
// as both return a nil Variant.
Variant ClassDB::get_property_default_value(const StringName &p_class, const StringName &p_property, bool *r_valid) {
	if (!defaults_collected.has(p_class)) {
		HashMap<StringName, Variant> &defaults = property_defaults[p_class];
		Object *sample = nullptr;
		bool created = false;
		Engine *engine = Engine::get_singleton();
		// A registered singleton is read in place rather than creating a second instance, so its
		// values at the time of this first query become the defaults. It belongs to the engine,
		// hence created stays false and it is not deleted below.
		if (engine != nullptr && engine->has_singleton(p_class)) {
			sample = engine->get_singleton_object(p_class);
		} else if (can_instantiate(p_class) && !is_virtual(p_class)) {
			sample = _instantiate_internal(p_class, true);
			created = true;
		}
		if (sample != nullptr) {
			List<PropertyInfo> properties;
			sample->get_property_list(&properties);
			for (const PropertyInfo &info : properties) {
				// Either flag is enough. Entries with neither, such as group markers, carry no
				// value to read.
				if (!(info.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
					continue;
				}
				const StringName name(info.name);
				// Keeps values given through set_property_default_value, which would otherwise be
				// overwritten by what the sample holds.
				if (!defaults.has(name)) {
					defaults[name] = sample->get(name);
				}
			}
			if (created) {
				memdelete(sample);
			}
		}
		// Marked even when no sample was available, for instance for an abstract class, so that
		// later queries do not try again. Only defaults set by hand are then found.
		defaults_collected.insert(p_class);
	}

	const HashMap<StringName, Variant> *defaults = property_defaults.getptr(p_class);
	const Variant *value = defaults != nullptr ? defaults->getptr(p_property) : nullptr;
	if (r_valid != nullptr) {
		*r_valid = value != nullptr;
	}
	return value != nullptr ? *value : Variant();
}

// Both containers must be emptied together: if a class stayed marked as collected, its defaults
// would not be sampled again. Values set by hand are lost as well.
void ClassDB::cleanup_defaults() {
	property_defaults.clear();
	defaults_collected.clear();
}

// --- Signals, integer constants and enums ------------------------------------------------

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	type->signals[StringName(p_signal.name)] = p_signal;
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->signals.has(p_signal)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// The nearest declaration wins. It is copied out while the read scope is still held, so the caller
// keeps no pointer into the record; a null r_signal makes this a plain existence test.
bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const MethodInfo *signal = ti->signals.getptr(p_signal);
		if (signal != nullptr) {
			if (r_signal != nullptr) {
				*r_signal = *signal;
			}
			return true;
		}
	}
	return false;
}

// An unknown class is reported as an error here, whereas the constant and enum lists just stay
// empty. A signal declared in both a class and its parent is listed twice.
void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
	ReadScope read;
	const ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	for (const ClassInfo *ti = type; ti != nullptr; ti = ti->parent_info) {
		for (const auto &E : ti->signals) {
			p_signals->push_back(E.value);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name, int64_t p_constant, bool p_is_bitfield) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *type = _find(p_class);
	ERR_FAIL_NULL(type);
	// A duplicate within the class is refused before anything changes, so the first value stays
	// and the enum's name list gets no second entry. A name used by a parent is accepted and hides
	// the parent's value.
	if (type->constant_values.has(p_name)) {
		ERR_FAIL();
	}
	type->constant_values[p_name] = p_constant;
	// A constant without an enum is complete at this point: it has a value but appears in no enum.
	if (p_enum.is_empty()) {
		return;
	}
	String enum_name = p_enum;
	// Keeps only the part after the class qualifier: "Node.ProcessMode" is stored as
	// "ProcessMode", and a name without a dot is used unchanged. Enum lookups must therefore pass
	// the short name.
	if (enum_name.contains(".")) {
		enum_name = enum_name.get_slicec('.', 1);
	}
	// The first constant of an enum creates its entry, later ones extend it in binding order. The
	// bitfield flag is written each time, so the last constant bound decides it.
	ClassInfo::EnumInfo &info = type->enums[StringName(enum_name)];
	info.constant_names.push_back(p_name);
	info.is_bitfield = p_is_bitfield;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->constant_values.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// Zero is returned for a missing constant as well as for one whose value is 0, so p_success is the
// only way to tell them apart.
int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const int64_t *value = ti->constant_values.getptr(p_name);
		if (value != nullptr) {
			if (p_success != nullptr) {
				*p_success = true;
			}
			return *value;
		}
	}
	if (p_success != nullptr) {
		*p_success = false;
	}
	return 0;
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		for (const auto &E : ti->constant_values) {
			p_constants->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

// Enums store names but constants hold no link back, so this scans every enum of each class
// visited. The result is empty for an unknown constant and for one bound without an enum.
StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		for (const auto &E : ti->enums) {
			for (const StringName &constant : E.value.constant_names) {
				if (constant == p_name) {
					return E.key;
				}
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return StringName();
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->enums.has(p_name)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		for (const auto &E : ti->enums) {
			p_enums->push_back(E.key);
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

// The walk does not stop at the first match: if a parent has an enum of the same name, its
// constants are appended after those of the derived class.
void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const ClassInfo::EnumInfo *info = ti->enums.getptr(p_enum);
		if (info != nullptr) {
			for (const StringName &constant : info->constant_names) {
				p_constants->push_back(constant);
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const ClassInfo::EnumInfo *info = ti->enums.getptr(p_name);
		// An enum found without the flag does not end the search. With inheritance on, a parent's
		// enum of the same name that is a bitfield still gives true.
		if (info != nullptr && info->is_bitfield) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}
