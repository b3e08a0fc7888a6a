// ClassDB: the class registry, instantiation, method binding and lookup, and teardown.
// Properties, signals, constants and enums are in class_db_members.cpp.

#include "core/object/class_db.h"

#include "core/os/global_lock.h"

// Guards the class records and the compatibility remaps: changes hold it for writing, queries go
// through ReadScope. Where the global lock is needed too, it is taken first and this one inside
// it; the reverse order could deadlock.
RWLock ClassDB::classes_lock;
// While true, changes to the classes are refused. It is stored with release order after the lookup
// tables are built, so a thread that sees it with acquire order sees complete tables.
std::atomic<bool> ClassDB::sealed{ false };
// Owns the records: _add_class2 allocates them and cleanup frees them. Because the map holds
// pointers, a record keeps its address when the map grows, so parent_info and the per-class slots
// can keep raw pointers to it.
HashMap<StringName, ClassDB::ClassInfo *> ClassDB::classes;
HashMap<StringName, StringName> ClassDB::resource_extensions;
// Maps a class name to the name that stands in for it. The target is looked up only on use, so it
// may be registered later than the entry.
HashMap<StringName, StringName> ClassDB::compatibility_classes;
HashMap<StringName, ClassDB::NativeStruct> ClassDB::native_structs;
// Stamped on each record when it is created and again when the class is registered, so it has to
// be set before the classes it applies to.
ClassDB::APIType ClassDB::current_api = ClassDB::API_CORE;

namespace {
// Holds the engine-wide recursive lock for a scope.
struct GlobalLockScope {
	// The lock must be recursive: _initialize_class_level holds it while initializing the parent,
	// which enters the same function and takes it again.
	GlobalLockScope() { _global_lock(); }
	~GlobalLockScope() { _global_unlock(); }
	// A copy would release the lock a second time when it is destroyed.
	GlobalLockScope(const GlobalLockScope &) = delete;
	GlobalLockScope &operator=(const GlobalLockScope &) = delete;
};

// p_before + the name + p_after: the reports that name a class or a method.
String name_message(const char *p_before, const StringName &p_name, const char *p_after) {
	return p_before + String(p_name) + p_after;
}

String cannot_get_class(const StringName &p_class) {
	return name_message("Cannot get class '", p_class, "'.");
}

// The extra text of a leaked object's line in ObjectDB's verbose report: the path of a
// leaked node or resource, through their bound "get_path".
String leak_detail(Object *p_object) {
	static const char *const kinds[][2] = {
		{ "Node", " - Node path: " },
		{ "Resource", " - Resource path: " },
	};
	// Stays empty for an object of neither kind, and when the kind has no "get_path" bound.
	String detail;
	for (const auto &kind : kinds) {
		if (!p_object->is_class(kind[0])) {
			continue;
		}
		// Looked up on the kind itself and not on the object's own class, so a derived class that
		// binds another "get_path" does not change the report.
		MethodBind *get_path = ClassDB::get_method(StringName(kind[0]), StringName("get_path"));
		if (get_path != nullptr) {
			Callable::CallError error;
			detail = kind[1] + String(get_path->call(p_object, nullptr, 0, error));
		}
	}
	return detail;
}

String sealed_message(const StringName &p_class) {
	return name_message("Class '", p_class, "' can't change: it was sealed, with the class database, once its registration ended.");
}

// Ascending character codes of the names' texts.
struct StringNameTextOrder {
	// Compares the texts so that a sorted list reads alphabetically and does not depend on the
	// hash map's iteration order.
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};
} // namespace

// --- Sealing -----------------------------------------------------------------------------

bool ClassDB::_refuse_sealed(const StringName &p_class) {
	// True means refused: the report has been made and the caller must return without changing
	// anything, after deleting a bind it was given.
	ERR_FAIL_COND_V_MSG(is_sealed(), true, sealed_message(p_class));
	return false;
}

// Flattens each class's inherited methods into one open-addressing hash table, so a sealed lookup
// needs no walk up the parents. With p_clear it only empties the tables. The caller holds the
// write lock.
void ClassDB::_build_sealed_methods(bool p_clear) {
	for (auto &E : classes) {
		ClassInfo *info = E.value;
		info->sealed_methods.clear();
		if (p_clear) {
			continue;
		}
		// An upper bound on the distinct names: a method that a derived class binds again is
		// counted at both levels but takes one slot.
		uint32_t count = 0;
		for (const ClassInfo *ti = info; ti != nullptr; ti = ti->parent_info) {
			count += ti->method_map.size();
		}
		if (count == 0) {
			continue; // Lookups walk the (empty) chain.
		}
		// The size is a power of two, so that a mask can replace the modulo, and at least twice
		// the count: 5 methods need 10 slots and get 16. At least half the slots stay free, which
		// guarantees that the probe loop below ends.
		uint32_t size = 4;
		while (size < count * 2) {
			size <<= 1;
		}
		info->sealed_methods.resize(size);
		const uint32_t mask = size - 1;
		// Derived levels first: the first bind filed under a name is the one a walk finds.
		for (const ClassInfo *ti = info; ti != nullptr; ti = ti->parent_info) {
			for (const auto &F : ti->method_map) {
				if (F.value == nullptr) {
					continue;
				}
				uint32_t i = F.key.hash() & mask;
				// Linear probing: step to the next slot, wrapping at the end, until a free slot or
				// the same name turns up. Names are compared by their interned data pointer, not
				// by text.
				while (info->sealed_methods[i].name != nullptr && info->sealed_methods[i].name != F.key.data_unique_pointer()) {
					i = (i + 1) & mask;
				}
				// A slot already filled here belongs to the same name from a more derived level,
				// so the inherited bind is dropped.
				if (info->sealed_methods[i].name == nullptr) {
					info->sealed_methods[i].name = F.key.data_unique_pointer();
					info->sealed_methods[i].bind = F.value;
				}
			}
		}
	}
}

void ClassDB::seal() {
	RWLockWrite write(classes_lock);
	// A database that is already sealed cannot have changed, so its tables are still current and
	// are not rebuilt.
	if (!is_sealed()) {
		_build_sealed_methods(false);
	}
	sealed.store(true, std::memory_order_release);
}

void ClassDB::unseal() {
	RWLockWrite write(classes_lock);
	// The tables must go before new binds are accepted: they are snapshots, and a method bound
	// later would be missing from them.
	_build_sealed_methods(true);
	sealed.store(false, std::memory_order_release);
}

ClassDB::RegistrationScope::RegistrationScope() {
	// Opens the database for the lifetime of the scope. Scopes are not counted: when a nested one
	// ends, the database is sealed even though the outer scope is still open.
	unseal();
}

ClassDB::RegistrationScope::~RegistrationScope() {
	seal();
}

// --- Registration ------------------------------------------------------------------------

void ClassDB::_add_class2(const StringName &p_class, const StringName &p_inherits) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	// The duplicate check comes before the allocation, so a refused class leaves the first record
	// of that name untouched.
	const StringName &name = p_class;
	ERR_FAIL_COND_MSG(classes.has(name), name_message("Class '", name, "' already exists."));

	// The first class makes the database able to describe leaked objects.
	ObjectDB::leak_detail_func = &leak_detail;

	ClassInfo &ti = *memnew(ClassInfo);
	classes.insert(name, &ti);
	ti.name = name;
	ti.inherits = p_inherits;
	ti.api = current_api;
	// An empty parent name marks a root of the hierarchy, which ends every walk over parent_info.
	if (ti.inherits.is_empty()) {
		ti.parent_info = nullptr;
		return;
	}
	// A parent registered later does not adopt the class: it stays a root.
	ERR_FAIL_COND(!classes.has(ti.inherits));
	// Parents therefore have to be registered before their children. When the check above fails,
	// the record still exists and inherits still holds the parent's name, but walks stop at this
	// class.
	ti.parent_info = classes[ti.inherits];
}

void ClassDB::_register_class(const Registration &p_registration) {
	GlobalLockScope global_lock;
	// Has to run before the write lock is taken: initializing a class files its record and its
	// binds through functions that take that lock themselves.
	p_registration.initialize();
	const StringName name(StaticCString::create(p_registration.class_name));
	bool found = false;
	{
		RWLockWrite write(classes_lock);
		if (_refuse_sealed(name)) {
			return;
		}
		// Initialization creates the record and this function only completes it. A null result
		// means that no class of this name was filed.
		ClassInfo *t = _find(name);
		found = t != nullptr;
		if (found) {
			_fill_registered_record(t, p_registration);
		}
	}
	if (!found) {
		// Under the template's own name, as the users of the class database know it; after
		// the lock, since error handlers may query the database.
		const bool abstract = p_registration.creator == nullptr;
		err_print_error_no_message(abstract ? "ClassDB::register_abstract_class" : "ClassDB::register_class",
				"core/object/class_db.h", abstract ? 229 : 214, "Parameter \"t\" is null.");
		return;
	}
	// The hook records into the extension table, which takes no lock of the database.
	if (p_registration.custom_data_hook != nullptr) {
		p_registration.custom_data_hook();
	}
}

void ClassDB::_fill_registered_record(ClassInfo *t, const Registration &p_registration) {
	// Set here and not when the record is created, so a class that was only initialized, for
	// example as another class's parent, has a record but does not count as exposed.
	t->exposed = true;
	// An abstract registration leaves a creator that a concrete one stored.
	if (p_registration.creator != nullptr) {
		t->creation_func = p_registration.creator;
	}
	t->class_tag = p_registration.tag;
	// VIRTUAL_KEEP leaves the flag of an earlier registration alone; the other modes overwrite it.
	if (p_registration.virtual_mode != VIRTUAL_KEEP) {
		t->is_virtual = p_registration.virtual_mode == VIRTUAL_SET;
	}
	// Stamped again because the record may have been created earlier, while another API was
	// current.
	t->api = current_api;
}

void Object::_initialize_class_level(ClassRecordSlot &r_slot, void (*p_initialize_parent)(), const char *p_class, const char *p_parent, void (*p_bind)(), void (*p_bind_legacy)()) {
	GlobalLockScope global_lock;
	// Read once, under the lock, and stored in the slot at the end. cleanup advances the
	// generation, which makes every slot stale and lets the class register again in the next
	// lifetime.
	const uint32_t generation = get_class_db_generation();
	if (r_slot.generation.load(std::memory_order_acquire) == generation) {
		return; // Another thread registered it while this one waited for the lock.
	}
	// The parent goes first, so that its record exists when _add_class2 links this class to it.
	if (p_initialize_parent != nullptr) {
		p_initialize_parent();
	}
	// The class names are literals of the class declarations: interned without a copy.
	const StringName name(StaticCString::create(p_class));
	ClassDB::ClassInfo *record = nullptr;
	// A refusal is reported once: the slot is marked current, with no record, so the class
	// does not try again (and its binds are not refused one by one).
	if (!ClassDB::_refuse_sealed(name)) {
		ClassDB::_add_class2(name, p_parent[0] != 0 ? StringName(StaticCString::create(p_parent)) : StringName());
		// Runs after the record is filed, because binding a method looks up the record of its
		// class and deletes the bind when there is none.
		if (p_bind != nullptr) {
			p_bind();
		}
		if (p_bind_legacy != nullptr) {
			p_bind_legacy();
		}
		// The record of that name, whichever class made it: a second class of the same name
		// (refused above) calls through the first one's record, as a lookup by name would.
		ClassDB::ReadScope read;
		record = ClassDB::_find(name);
	}
	// The order of these two stores matters: the record is written first and the generation is
	// published with release order, so a thread that reads the current generation with acquire
	// order also sees the matching record.
	r_slot.record.store(record, std::memory_order_relaxed);
	r_slot.generation.store(generation, std::memory_order_release);
}

// --- Hierarchy ---------------------------------------------------------------------------

bool ClassDB::class_exists(const StringName &p_class) {
	ReadScope read;
	return classes.has(p_class);
}

void ClassDB::get_class_list(List<StringName> *p_classes) {
	{
		ReadScope read;
		for (const auto &E : classes) {
			p_classes->push_back(E.key);
		}
	}
	// Sorted after the read scope has ended, so the lock is not held during the sort. The whole
	// list is sorted, including entries the caller already had in it.
	p_classes->sort_custom<StringNameTextOrder>();
}

// Collects descendants at every depth, without the class itself: with C derived from B and B from
// A, asking for A gives B and C. The order is that of the hash map, and an unknown name adds
// nothing.
void ClassDB::get_inheriters_from_class(const StringName &p_class, List<StringName> *p_classes) {
	ReadScope read;
	for (const auto &E : classes) {
		if (E.key == p_class) {
			continue;
		}
		for (const ClassInfo *ti = E.value; ti != nullptr; ti = ti->parent_info) {
			if (ti->name == p_class) {
				p_classes->push_back(E.key);
				break;
			}
		}
	}
}

StringName ClassDB::_get_parent_class(const StringName &p_class) {
	const ClassInfo *ti = _find(p_class);
	ERR_FAIL_NULL_V_MSG(ti, StringName(), cannot_get_class(p_class));
	return ti->inherits;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	ReadScope read;
	return _get_parent_class(p_class);
}

// The quiet form of get_parent_class: an unknown class gives an empty name without an error
// report, just like a root class.
StringName ClassDB::get_parent_class_or_empty(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	return ti != nullptr ? ti->inherits : StringName();
}

// Appends the class itself first and then its ancestors up to the root. For an unknown class it
// returns false and leaves r_result unchanged.
bool ClassDB::get_inheritance_chain(const StringName &p_class, Vector<StringName> &r_result) {
	ReadScope read;
	const ClassInfo *start = _find(p_class);
	if (start == nullptr) {
		return false;
	}
	for (const ClassInfo *ti = start; ti != nullptr; ti = ti->parent_info) {
		r_result.push_back(ti->name);
	}
	return true;
}

// The walk starts at the class itself, so a registered class counts as its own parent. An unknown
// p_class gives false without a report.
bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->name == p_inherits) {
			return true;
		}
	}
	return false;
}

// --- API tagging -------------------------------------------------------------------------

ClassDB::APIType ClassDB::get_api_type(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	ERR_FAIL_NULL_V_MSG(ti, API_NONE, cannot_get_class(p_class));
	return ti->api;
}

uint64_t ClassDB::get_api_hash(APIType p_api) {
	(void)p_api;
	return 0;
}

// --- Resource file extensions and native structures --------------------------------------

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
	// The first class filed for an extension keeps it; later calls for the same extension are
	// ignored.
	if (resource_extensions.has(p_extension)) {
		return;
	}
	resource_extensions[p_extension] = p_class;
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
	for (const auto &E : resource_extensions) {
		p_extensions->push_back(E.key);
	}
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
	return resource_extensions.has(p_extension);
}

// An extension matches in both directions of the hierarchy. If it is filed for B, and B derives
// from A, then asking for A finds it through the second test, and asking for a class derived from
// B finds it through the walk.
void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
	for (const auto &E : resource_extensions) {
		bool found = false;
		{
			ReadScope read;
			for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
				if (ti->name == E.value) {
					found = true;
					break;
				}
			}
		}
		// Called outside the block above because is_parent_class opens a read scope of its own,
		// and the two should not nest.
		if (found || is_parent_class(E.value, p_class)) {
			p_extensions->push_back(E.key);
		}
	}
}

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
	NativeStruct ns;
	ns.code = p_code;
	ns.size = p_current_size;
	// Unlike a resource extension, registering the same name again replaces the earlier entry.
	native_structs[p_name] = ns;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
	ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
	return native_structs[p_name].size;
}

// --- Instantiation and capabilities ------------------------------------------------------

bool ClassDB::_can_instantiate(const ClassInfo *p_info) {
	// An extension class also needs one of its record's creation callbacks; native-extension
	// classes do not exist yet, so every record here is a native one.
	return !p_info->disabled && p_info->creation_func != nullptr;
}

// Picks the creation function under the read lock and calls it after releasing the lock. The flag
// is handed on to the creator, and it is the only thing that separates the public variants.
Object *ClassDB::_instantiate_internal(const StringName &p_class, bool p_notify_postinitialize) {
	Object *(*creation_func)(bool) = nullptr;
	{
		ReadScope read;
		const ClassInfo *ti = _find(p_class);
		// The remap is tried when the class is unknown and also when it exists but is disabled or
		// has no creator. Without a remap entry, ti stays as it was and the checks below report
		// the precise reason.
		if (ti == nullptr || !_can_instantiate(ti)) {
			const StringName *fallback = compatibility_classes.getptr(p_class);
			if (fallback != nullptr) {
				ti = _find(*fallback);
			}
		}
		// After a remap these checks apply to the fallback's record, while the messages still name
		// the class that was asked for.
		ERR_FAIL_NULL_V_MSG(ti, nullptr, cannot_get_class(p_class));
		ERR_FAIL_COND_V_MSG(ti->disabled, nullptr, name_message("Class '", p_class, "' is disabled."));
		ERR_FAIL_NULL_V_MSG(ti->creation_func, nullptr, name_message("Class '", p_class, "' or its base class cannot be instantiated."));
		creation_func = ti->creation_func;
	}
	// Constructors may register or look up classes: the lock is released by now. An
	// extension class's creation callbacks are called here once extension classes exist.
	return creation_func(p_notify_postinitialize);
}

Object *ClassDB::instantiate(const StringName &p_class) {
	return _instantiate_internal(p_class, true);
}

Object *ClassDB::instantiate_direct(const StringName &p_class) {
	return _instantiate_internal(p_class, true);
}

Object *ClassDB::instantiate_without_postinitialization(const StringName &p_class) {
	return _instantiate_internal(p_class, false);
}

void ClassDB::add_compatibility_class(const StringName &p_class, const StringName &p_fallback) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	compatibility_classes[p_class] = p_fallback;
}

// A registered class wins over a remap entry of the same name, and a name known to neither comes
// back unchanged, so the result may still not exist.
StringName ClassDB::get_compatibility_remapped_class(const StringName &p_class) {
	ReadScope read;
	if (classes.has(p_class)) {
		return p_class;
	}
	const StringName *fallback = compatibility_classes.getptr(p_class);
	return fallback != nullptr ? *fallback : p_class;
}

bool ClassDB::can_instantiate(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	if (ti == nullptr) {
		// A global script class of that name answers here once the script server exists.
		ERR_FAIL_V_MSG(false, cannot_get_class(p_class));
	}
	return _can_instantiate(ti);
}

bool ClassDB::is_abstract(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	if (ti == nullptr) {
		// A global script class of that name answers here once the script server exists.
		ERR_FAIL_V_MSG(false, cannot_get_class(p_class));
	}
	// Depends only on the creator: a disabled class that has one is not abstract, although
	// can_instantiate returns false for it.
	return ti->creation_func == nullptr;
}

bool ClassDB::is_virtual(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	if (ti == nullptr) {
		// A global script class of that name answers here once the script server exists.
		ERR_FAIL_V_MSG(false, cannot_get_class(p_class));
	}
	return _can_instantiate(ti) && ti->is_virtual;
}

bool ClassDB::is_class_enabled(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	// Remaps only when the class is missing or has no creator. A class that has one but is
	// disabled is judged by its own record and gives false, even if a fallback exists.
	if (ti == nullptr || ti->creation_func == nullptr) {
		const StringName *fallback = compatibility_classes.getptr(p_class);
		if (fallback != nullptr) {
			ti = _find(*fallback);
		}
	}
	ERR_FAIL_NULL_V_MSG(ti, false, cannot_get_class(p_class));
	return !ti->disabled;
}

bool ClassDB::is_class_exposed(const StringName &p_class) {
	ReadScope read;
	const ClassInfo *ti = _find(p_class);
	ERR_FAIL_NULL_V_MSG(ti, false, cannot_get_class(p_class));
	return ti->exposed;
}

// --- Method binding ----------------------------------------------------------------------

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, bool p_compatibility, const char *p_name, const Variant **p_defs, int32_t p_defcount) {
	const StringName mdname(p_name);
	RWLockWrite write(classes_lock);
	ERR_FAIL_NULL_V(p_bind, nullptr);
	p_bind->set_name(mdname);

	// The bind itself knows the class it was made for, and that class's record receives it; the
	// caller passes no class name.
	const StringName instance_type = p_bind->get_instance_class();
	if (_refuse_sealed(instance_type)) {
		// This function owns p_bind from the call on: each refusal deletes it and returns null, so
		// a caller must use the returned pointer and not the one it passed in.
		memdelete(p_bind);
		return nullptr;
	}
	ClassInfo *type = _find(instance_type);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_V_MSG(nullptr, "Couldn't bind method '" + String(mdname) + "' for instance '" + String(instance_type) + "'.");
	}

	if (p_compatibility) {
		// Compatibility binds of one name pile up in a list with no duplicate check, since
		// get_method_with_compatibility tells them apart by hash.
		type->compatibility_methods[mdname].push_back(p_bind);
	} else {
		// Only this class's own map is checked: a derived class may bind a name its parent has,
		// and lookups then find the derived bind first.
		if (type->method_map.has(mdname)) {
			memdelete(p_bind);
			ERR_FAIL_V_MSG(nullptr, "Method already bound '" + String(instance_type) + "::" + String(mdname) + "'.");
		}
		type->method_map[mdname] = p_bind;
	}

	Vector<Variant> defvals;
	defvals.resize(p_defcount);
	for (int32_t i = 0; i < p_defcount; i++) {
		// Copies each value into the bind's own list, so the array behind p_defs only has to live
		// until this call returns.
		defvals.write[i] = *p_defs[i];
	}
	p_bind->set_default_arguments(defvals);
	p_bind->set_hint_flags(p_flags);
	return p_bind;
}

MethodBind *ClassDB::_bind_method_with_defaults(MethodBind *p_bind, const char *p_name, const Variant *p_defaults, int32_t p_default_count) {
	// Turns an array of values into the array of pointers that bind_methodfi expects. The pointers
	// refer to p_defaults and are used only during the call.
	LocalVector<const Variant *> pointers;
	pointers.resize(uint32_t(p_default_count));
	for (int32_t i = 0; i < p_default_count; i++) {
		pointers[uint32_t(i)] = &p_defaults[i];
	}
	return bind_methodfi(METHOD_FLAGS_DEFAULT, p_bind, false, p_name, pointers.ptr(), p_default_count);
}

MethodBind *ClassDB::_bind_vararg_method_global(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults) {
	// The outer of two locks: _bind_vararg_method takes classes_lock inside it, the same order as
	// during class registration.
	GlobalLockScope global_lock;
	MethodBind *bind = p_bind;
	ERR_FAIL_NULL_V(bind, nullptr);
	return _bind_vararg_method(bind, p_name, p_defaults, false);
}

// Files the bind under a class named by the caller instead of the bind's own instance class. The
// bind must already carry its name, and it is deleted on each refusal.
void ClassDB::_bind_method_custom(const StringName &p_class, MethodBind *p_bind, bool p_compatibility) {
	RWLockWrite write(classes_lock);
	const StringName method_name = p_bind->get_name();
	if (_refuse_sealed(p_class)) {
		memdelete(p_bind);
		return;
	}
	ClassInfo *type = _find(p_class);
	if (type == nullptr) {
		memdelete(p_bind);
		ERR_FAIL_MSG("Couldn't bind custom method '" + String(method_name) + "' for instance '" + String(p_class) + "'.");
	}
	if (p_compatibility) {
		type->compatibility_methods[method_name].push_back(p_bind);
		return;
	}
	if (type->method_map.has(method_name)) {
		memdelete(p_bind);
		ERR_FAIL_MSG("Method already bound '" + String(p_class) + "::" + String(method_name) + "'.");
	}
	type->method_map[method_name] = p_bind;
}

MethodBind *ClassDB::_bind_vararg_method(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults, bool p_compatibility) {
	// Readers on other threads walk the same records: the filing takes the write lock too.
	RWLockWrite write(classes_lock);
	return _bind_vararg_method_unlocked(p_bind, p_name, p_defaults, p_compatibility);
}

// The caller must hold classes_lock for writing. On success the record owns the bind; on failure
// the bind is deleted and null returned.
MethodBind *ClassDB::_bind_vararg_method_unlocked(MethodBind *p_bind, const StringName &p_name, const Vector<Variant> &p_defaults, bool p_compatibility) {
	MethodBind *bind = p_bind;
	bind->set_name(p_name);
	bind->set_default_arguments(p_defaults);

	const StringName instance_type = bind->get_instance_class();
	if (_refuse_sealed(instance_type)) {
		memdelete(bind);
		return nullptr;
	}
	ClassInfo *type = _find(instance_type);
	if (type == nullptr) {
		memdelete(bind);
	}
	// Separate from the branch above because the macro reports and returns; the bind has to be
	// deleted before that.
	ERR_FAIL_NULL_V(type, nullptr);

	if (p_compatibility) {
		type->compatibility_methods[p_name].push_back(bind);
		return bind;
	}
	if (type->method_map.has(p_name)) {
		memdelete(bind);
		ERR_FAIL_V_MSG(nullptr, "Method already bound: '" + String(instance_type) + "::" + String(p_name) + "'.");
	}
	type->method_map[p_name] = bind;
	return bind;
}

void ClassDB::set_method_flags(const StringName &p_class, const StringName &p_method, uint32_t p_flags) {
	RWLockWrite write(classes_lock);
	if (_refuse_sealed(p_class)) {
		return;
	}
	ClassInfo *check = _find(p_class);
	ERR_FAIL_NULL(check);
	// Looks only at the class's own methods: an inherited one must be changed through the class
	// that bound it, since all derived classes share that bind.
	ERR_FAIL_COND(!check->method_map.has(p_method));
	check->method_map[p_method]->set_hint_flags(p_flags);
}

// --- Method lookup -----------------------------------------------------------------------

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_name) {
	ReadScope read;
	return _method_in_chain(_find(p_class), p_name);
}

ClassDB::ClassInfo *ClassDB::_record_or_find(const Object *p_object) {
	ClassInfo *record = _record_of(p_object);
	// Prefers the record already stored for the object's class and falls back to its name while
	// there is none.
	return record != nullptr ? record : _find(StringName(StaticCString::create(p_object->get_class_name_text())));
}

MethodBind *ClassDB::get_method_of(const Object *p_object, const StringName &p_name) {
	const ClassInfo *record = _record_of(p_object);
	if (record == nullptr) {
		// A class that has not registered (yet) in this lifetime: by its name.
		return get_method(StringName(StaticCString::create(p_object->get_class_name_text())), p_name);
	}
	if (is_sealed()) {
		return _method_in_chain(record, p_name); // The common case, kept free of the scope.
	}
	ReadScope read;
	return _method_in_chain(record, p_name);
}

// Finds the bind whose hash matches, at each level trying the current method before the older
// versions. A name match with another hash does not end the walk, so an ancestor can still supply
// it. The flags are only ever set to true: initialize them to false before the call.
MethodBind *ClassDB::get_method_with_compatibility(const StringName &p_class, const StringName &p_name, uint64_t p_hash, bool *r_method_exists, bool *r_is_deprecated) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		MethodBind *const *bind = ti->method_map.getptr(p_name);
		if (bind != nullptr && *bind != nullptr) {
			if (r_method_exists != nullptr) {
				*r_method_exists = true;
			}
			// r_method_exists is set even when this test fails, so a null result with the flag
			// true means the name exists but with a different signature hash.
			if (uint64_t((*bind)->get_hash()) == p_hash) {
				return *bind;
			}
		}
		const LocalVector<MethodBind *> *older = ti->compatibility_methods.getptr(p_name);
		if (older != nullptr) {
			if (r_method_exists != nullptr) {
				*r_method_exists = true;
			}
			for (MethodBind *candidate : *older) {
				if (uint64_t(candidate->get_hash()) == p_hash) {
					if (r_is_deprecated != nullptr) {
						*r_is_deprecated = true;
					}
					return candidate;
				}
			}
		}
	}
	return nullptr;
}

bool ClassDB::has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) {
	// Classes may register lazily on any thread: the walk takes the read lock like every
	// other query.
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (ti->method_map.has(p_method)) {
			return true;
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

// Returns 0 both for a method without parameters and for an unknown one; only r_is_valid tells
// them apart.
int32_t ClassDB::get_method_argument_count(const StringName &p_class, const StringName &p_method, bool *r_is_valid, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		MethodBind *const *bind = ti->method_map.getptr(p_method);
		if (bind != nullptr && *bind != nullptr) {
			if (r_is_valid != nullptr) {
				*r_is_valid = true;
			}
			return (*bind)->get_argument_count();
		}
		if (p_no_inheritance) {
			break;
		}
	}
	if (r_is_valid != nullptr) {
		*r_is_valid = false;
	}
	return 0;
}

MethodInfo ClassDB::method_info_from_bind(const MethodBind *p_bind) {
	MethodInfo info;
	info.name = p_bind->get_name();
	info.id = p_bind->get_method_id();
	for (int32_t i = 0; i < p_bind->get_argument_count(); i++) {
		info.arguments.push_back(p_bind->get_argument_info(i));
	}
	info.return_val = p_bind->get_return_info();
	info.flags = p_bind->get_hint_flags();
	if (p_bind->is_const()) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (p_bind->is_static()) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	if (p_bind->is_vararg()) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	// The defaults are packed in argument order without gaps: if only the second and third of
	// three arguments have one, the list has two entries, the first for argument 1.
	for (int32_t i = 0; i < p_bind->get_argument_count(); i++) {
		if (p_bind->has_default_argument(i)) {
			info.default_arguments.push_back(p_bind->get_default_argument(i));
		}
	}
	return info;
}

bool ClassDB::get_method_info(const StringName &p_class, const StringName &p_method, MethodInfo *r_info, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		// A disabled class hides only its own methods; the walk goes on, so methods of an enabled
		// ancestor are still found.
		if (!ti->disabled) {
			MethodBind *const *bind = ti->method_map.getptr(p_method);
			if (bind != nullptr && *bind != nullptr) {
				if (r_info != nullptr) {
					*r_info = method_info_from_bind(*bind);
				}
				return true;
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
	return false;
}

void ClassDB::get_method_list(const StringName &p_class, List<MethodInfo> *p_methods, bool p_no_inheritance) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		if (!ti->disabled) {
			// Nothing is filtered by name: a method bound again by a derived class appears once
			// per level, the derived entry first.
			for (const auto &E : ti->method_map) {
				p_methods->push_back(method_info_from_bind(E.value));
			}
		}
		if (p_no_inheritance) {
			break;
		}
	}
}

void ClassDB::add_virtual_method(const StringName &p_class, const MethodInfo &p_method, bool p_virtual, const Vector<String> &p_arg_names) {
	(void)p_method;
	(void)p_virtual;
	(void)p_arg_names;
	ReadScope read;
	ERR_FAIL_COND_MSG(!classes.has(p_class), name_message("Request for nonexistent class '", p_class, "'."));
}

void ClassDB::add_extension_class_virtual_method(const StringName &p_class, const MethodInfo &p_method) {
	(void)p_method;
	ReadScope read;
	ERR_FAIL_COND_MSG(!classes.has(p_class), name_message("Request for nonexistent class '", p_class, "'."));
}

Vector<uint32_t> ClassDB::get_virtual_method_compatibility_hashes(const StringName &p_class, const StringName &p_name) {
	ReadScope read;
	for (const ClassInfo *ti = _find(p_class); ti != nullptr; ti = ti->parent_info) {
		const Vector<uint32_t> *hashes = ti->virtual_compatibility_hashes.getptr(p_name);
		if (hashes != nullptr) {
			// The nearest class with an entry for the name wins outright; hashes from its
			// ancestors are not merged in.
			return *hashes;
		}
	}
	return Vector<uint32_t>();
}

const Array &ClassDB::get_shared_default_array() {
	// Made on first use and kept for the process: binds of every class-database lifetime
	// may hold copies of it.
	static const Array shared_default_array;
	return shared_default_array;
}

bool ClassDB::is_shared_default_array(const Array &p_array) {
	// Tests identity and not content: another empty array is not the shared one.
	return p_array.is_same_instance(get_shared_default_array());
}

// --- Teardown ----------------------------------------------------------------------------

void ClassDB::cleanup() {
	for (auto &E : classes) {
		for (auto &F : E.value->method_map) {
			// Each bind is filed in exactly one place, this map or a compatibility list, so it is
			// deleted once. The sealed tables only borrow the same pointers and need no deletion.
			memdelete(F.value);
		}
		for (auto &F : E.value->compatibility_methods) {
			for (MethodBind *bind : F.value) {
				memdelete(bind);
			}
		}
		memdelete(E.value);
	}
	classes.clear();
	resource_extensions.clear();
	compatibility_classes.clear();
	native_structs.clear();
	// Without this, the classes of the next lifetime would be refused when they register again.
	sealed.store(false, std::memory_order_release);
	// A new lifetime: classes register again when next used, and bind ids start over (no
	// bind of the old lifetime is left).
	Object::class_db_generation.fetch_add(1, std::memory_order_acq_rel);
	MethodBind::_reset_method_id_counter();
}
