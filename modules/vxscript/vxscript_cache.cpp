// The script cache's maps: declaring and compiling scripts by path, sharing parser
// references, and following scripts through renames and teardown.
//
// Releasing a script reference can tear the script down, and a teardown calls back into
// the cache (forget_script) on the same thread. So no script reference is released while a
// map is being changed: entries are moved into locals first and dropped once the maps are
// consistent again.

#include "modules/vxscript/vxscript_cache.h"

#include "modules/vxscript/vxscript.h"
#include "modules/vxscript/vxscript_parser.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/object_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/templates/rb_set.h"

#include <new>

namespace {

// This thread's hold on the cache lock: the mutex is locked once per thread and nested
// holds only count, so that the worker pool can really release it while the thread waits.
thread_local int32_t vxscript_cache_hold_depth = 0;
thread_local MutexLock<BinaryMutex> *vxscript_cache_hold = nullptr;

} // namespace

class VXScriptCache::Hold {
	alignas(MutexLock<BinaryMutex>) uint8_t storage[sizeof(MutexLock<BinaryMutex>)];
	bool outermost = false;

public:
	explicit Hold(const BinaryMutex &p_mutex) {
		if (vxscript_cache_hold_depth == 0) {
			vxscript_cache_hold = new (storage) MutexLock<BinaryMutex>(p_mutex);
			outermost = true;
		}
		vxscript_cache_hold_depth++;
	}
	~Hold() {
		vxscript_cache_hold_depth--;
		if (outermost) {
			DEV_ASSERT(vxscript_cache_hold_depth == 0);
			vxscript_cache_hold->~MutexLock<BinaryMutex>();
			vxscript_cache_hold = nullptr;
		}
	}
	Hold(const Hold &) = delete;
	Hold &operator=(const Hold &) = delete;

	static MutexLock<BinaryMutex> &current() { return *vxscript_cache_hold; }
};

VXScriptCache *VXScriptCache::singleton = nullptr;
VXScriptCache::ShellBuilder VXScriptCache::shell_builder = nullptr;

Ref<VXScriptParserRef> VXScriptCache::_take_ref(VXScriptParserRef *p_ref) {
	// Fails (null) for a reference whose count already reached zero: it is being destroyed.
	return Ref<VXScriptParserRef>(p_ref);
}

void VXScriptCache::_forget_parser_ref(const String &p_path, const VXScriptParserRef *p_ref) {
	if (singleton == nullptr) {
		return;
	}
	Hold hold(singleton->cache_lock);
	VXScriptParserRef **current = singleton->parser_refs.getptr(p_path);
	if (!p_ref->detached && current != nullptr && *current == p_ref) {
		singleton->parser_refs.erase(p_path);
	}
}

void VXScriptCache::_discard_detached(const Vector<ObjectID> &p_ids) {
	for (const ObjectID &id : p_ids) {
		VXScriptParserRef *ref = Object::cast_to<VXScriptParserRef>(ObjectDB::get_instance(id));
		if (ref == nullptr) {
			continue;
		}
		const Ref<VXScriptParserRef> alive = _take_ref(ref);
		if (alive.is_valid()) {
			alive->discard();
		}
	}
}

Error VXScriptCache::_load_into(VXScript *p_script, const String &p_path) {
	const String remapped = ResourceLoader::_path_remap(p_path);
	if (!is_token_stream_path(remapped)) {
		return p_script->load_source_code(remapped);
	}
	const Vector<uint8_t> bytes = get_binary_tokens(remapped);
	if (bytes.is_empty()) {
		return ERR_FILE_CANT_READ;
	}
	p_script->set_token_stream_source(bytes);
	return OK;
}

Ref<VXScriptParserRef> VXScriptCache::get_parser_ref(const String &p_path, VXScriptParserRef::Stage p_target, Error &r_error, const String &p_owner) {
	r_error = ERR_UNCONFIGURED;
	ERR_FAIL_NULL_V(singleton, Ref<VXScriptParserRef>());
	Hold hold(singleton->cache_lock);
	if (!p_owner.is_empty()) {
		singleton->script_dependencies[p_owner].insert(p_path);
		singleton->parser_dependents[p_path].insert(p_owner);
	}

	Ref<VXScriptParserRef> ref;
	VXScriptParserRef **current = singleton->parser_refs.getptr(p_path);
	if (current != nullptr) {
		ref = _take_ref(*current);
		if (ref.is_null()) {
			r_error = ERR_INVALID_DATA;
			return ref;
		}
	} else {
		if (!FileAccess::exists(ResourceLoader::_path_remap(p_path))) {
			r_error = ERR_FILE_NOT_FOUND;
			return ref;
		}
		ref.instantiate();
		ref->script_path = p_path;
		singleton->parser_refs.insert(p_path, ref.ptr());
	}
	r_error = ref->raise_status(p_target);
	return ref;
}

bool VXScriptCache::has_parser_ref(const String &p_path) {
	if (singleton == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	return singleton->parser_refs.has(p_path);
}

void VXScriptCache::drop_parser_ref(const String &p_path) {
	if (singleton == nullptr) {
		return;
	}
	Hold hold(singleton->cache_lock);
	VXScriptParserRef **current = singleton->parser_refs.getptr(p_path);
	if (current != nullptr) {
		(*current)->detached = true;
		singleton->detached_refs[p_path].push_back((*current)->get_instance_id());
	}
	singleton->parser_refs.erase(p_path);

	// The entry goes before its members are visited, which ends the recursion on cycles.
	HashSet<String> dependents;
	HashSet<String> *found = singleton->parser_dependents.getptr(p_path);
	if (found != nullptr) {
		dependents = *found;
		singleton->parser_dependents.erase(p_path);
	}
	for (const String &dependent : dependents) {
		drop_parser_ref(dependent);
	}
}

Ref<VXScript> VXScriptCache::find_script(const String &p_path) {
	if (singleton == nullptr) {
		return Ref<VXScript>();
	}
	Hold hold(singleton->cache_lock);
	const Ref<VXScript> *found = singleton->compiled_scripts.getptr(p_path);
	if (found == nullptr) {
		found = singleton->declared_scripts.getptr(p_path);
	}
	return found != nullptr ? *found : Ref<VXScript>();
}

bool VXScriptCache::declare_script_if_unknown(const String &p_path, VXScript *p_script) {
	// The reference is made only when it is kept: a script nobody held yet would otherwise
	// be freed by the release of a reference taken and dropped here.
	if (singleton == nullptr || p_script == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	if (singleton->compiled_scripts.has(p_path) || singleton->declared_scripts.has(p_path)) {
		return false;
	}
	singleton->declared_scripts.insert(p_path, Ref<VXScript>(p_script));
	return true;
}

Ref<VXScript> VXScriptCache::get_declared_script(const String &p_path, Error &r_error, const String &p_owner) {
	if (singleton == nullptr) {
		r_error = ERR_UNCONFIGURED;
		ERR_FAIL_V(Ref<VXScript>());
	}
	Hold hold(singleton->cache_lock);
	if (!p_owner.is_empty()) {
		singleton->script_dependencies[p_owner].insert(p_path);
	}
	const Ref<VXScript> *known = singleton->compiled_scripts.getptr(p_path);
	if (known == nullptr) {
		known = singleton->declared_scripts.getptr(p_path);
	}
	if (known != nullptr) {
		return *known;
	}

	Ref<VXScript> script;
	script.instantiate();
	script->set_path(p_path, true);
	r_error = _load_into(script.ptr(), p_path);
	if (r_error != OK) {
		return Ref<VXScript>();
	}

	const Ref<VXScriptParserRef> ref = get_parser_ref(p_path, VXScriptParserRef::SYNTAX_DONE, r_error);
	if (r_error == OK && shell_builder != nullptr) {
		shell_builder(script.ptr(), ref->ensure_parser(), true);
	}
	// Also a script whose parse failed: it stays an empty shell that others can name.
	singleton->declared_scripts.insert(p_path, script);
	return script;
}

Ref<VXScript> VXScriptCache::get_compiled_script(const String &p_path, Error &r_error, const String &p_owner, bool p_update_from_disk) {
	if (singleton == nullptr) {
		r_error = ERR_UNCONFIGURED;
		ERR_FAIL_V(Ref<VXScript>());
	}
	Hold hold(singleton->cache_lock);
	if (!p_owner.is_empty()) {
		singleton->script_dependencies[p_owner].insert(p_path);
	}
	r_error = OK;

	Ref<VXScript> script;
	const Ref<VXScript> *compiled = singleton->compiled_scripts.getptr(p_path);
	if (compiled != nullptr) {
		script = *compiled;
		if (!p_update_from_disk) {
			return script;
		}
	}
	if (script.is_null()) {
		script = get_declared_script(p_path, r_error);
		if (script.is_null()) {
			return script;
		}
	}
	if (p_update_from_disk) {
		const Error load_error = _load_into(script.ptr(), p_path);
		if (load_error != OK) {
			r_error = load_error;
			return script;
		}
	}

	// The worker pool may let go of this thread's hold while the compile waits inside it
	// for a resource another thread is loading, so that thread can use the cache meanwhile.
	const uint32_t zone = WorkerThreadPool::_thread_enter_unlock_allowance_zone(Hold::current());
	r_error = script->reload(true);
	WorkerThreadPool::_thread_exit_unlock_allowance_zone(zone);

	if (r_error == OK) {
		singleton->compiled_scripts.insert(p_path, script);
		singleton->declared_scripts.erase(p_path);
	}
	return script;
}

Error VXScriptCache::complete_compilation(const String &p_owner) {
	ERR_FAIL_NULL_V(singleton, ERR_UNCONFIGURED);
	Hold hold(singleton->cache_lock);
	// Registered as compiled before its dependencies compile: one that refers back finds it
	// compiled and starts no second compilation.
	const Ref<VXScript> owner = find_script(p_owner);
	if (owner.is_valid()) {
		singleton->compiled_scripts.insert(p_owner, owner);
	}
	singleton->declared_scripts.erase(p_owner);

	const HashSet<String> dependencies = singleton->script_dependencies[p_owner];
	Error result = OK;
	for (const String &dependency : dependencies) {
		Error err = OK;
		get_compiled_script(dependency, err);
		if (err != OK) {
			result = err;
		}
	}
	singleton->script_dependencies.erase(p_owner);
	return result;
}

void VXScriptCache::add_static_script(const Ref<VXScript> &p_script) {
	ERR_FAIL_COND_MSG(p_script.is_null(), "Trying to cache empty script as static.");
	ERR_FAIL_COND_MSG(!p_script->is_valid(), "Trying to cache non-compiled script as static.");
	ERR_FAIL_NULL(singleton);
	Hold hold(singleton->cache_lock);
	Ref<VXScript> replaced;
	Ref<VXScript> *current = singleton->static_scripts.getptr(p_script->fully_qualified_name);
	if (current != nullptr) {
		replaced = *current;
		*current = p_script;
	} else {
		singleton->static_scripts.insert(p_script->fully_qualified_name, p_script);
	}
}

void VXScriptCache::forget_script(const String &p_path) {
	if (singleton == nullptr) {
		return;
	}
	Hold hold(singleton->cache_lock);
	if (singleton->closed) {
		return;
	}
	Vector<ObjectID> *detached = singleton->detached_refs.getptr(p_path);
	if (detached != nullptr) {
		const Vector<ObjectID> ids = *detached;
		singleton->detached_refs.erase(p_path);
		_discard_detached(ids);
	}
	VXScriptParserRef **current = singleton->parser_refs.getptr(p_path);
	if (current != nullptr) {
		const Ref<VXScriptParserRef> ref = _take_ref(*current);
		if (ref.is_valid()) {
			ref->discard();
		}
	}
	drop_parser_ref(p_path);
	singleton->script_dependencies.erase(p_path);

	Ref<VXScript> declared;
	Ref<VXScript> compiled;
	if (const Ref<VXScript> *found = singleton->declared_scripts.getptr(p_path)) {
		declared = *found;
		singleton->declared_scripts.erase(p_path);
	}
	if (const Ref<VXScript> *found = singleton->compiled_scripts.getptr(p_path)) {
		compiled = *found;
		singleton->compiled_scripts.erase(p_path);
	}
}

void VXScriptCache::rename_script(const String &p_old_path, const String &p_new_path) {
	if (singleton == nullptr || p_old_path == p_new_path) {
		return;
	}
	Hold hold(singleton->cache_lock);
	if (singleton->closed) {
		return;
	}
	drop_parser_ref(p_old_path);
	if (p_old_path.is_empty()) {
		return;
	}
	Ref<VXScript> replaced[2];
	HashMap<String, Ref<VXScript>> *maps[2] = { &singleton->declared_scripts, &singleton->compiled_scripts };
	for (int32_t i = 0; i < 2; i++) {
		HashMap<String, Ref<VXScript>> &map = *maps[i];
		const Ref<VXScript> *found = map.getptr(p_old_path);
		if (found == nullptr) {
			continue;
		}
		const Ref<VXScript> moved = *found;
		map.erase(p_old_path);
		Ref<VXScript> *taken = map.getptr(p_new_path);
		if (taken != nullptr) {
			replaced[i] = *taken;
			*taken = moved;
		} else {
			map.insert(p_new_path, moved);
		}
	}
}

void VXScriptCache::clear_all() {
	if (singleton == nullptr) {
		return;
	}
	Hold hold(singleton->cache_lock);
	if (singleton->closed) {
		return;
	}
	singleton->closed = true;
	singleton->parser_dependents.clear();
	for (const auto &E : singleton->detached_refs) {
		_discard_detached(E.value);
	}
	singleton->detached_refs.clear();

	RBSet<Ref<VXScriptParserRef>> refs; // In address order.
	for (const auto &E : singleton->parser_refs) {
		const Ref<VXScriptParserRef> ref = _take_ref(E.value);
		if (ref.is_valid()) {
			refs.insert(ref);
		}
	}
	singleton->parser_refs.clear();
	for (const Ref<VXScriptParserRef> &ref : refs) {
		ref->discard();
	}
	refs.clear();

	// Scripts torn down by these releases find the cache closed and leave it alone.
	{
		const HashMap<String, Ref<VXScript>> declared = singleton->declared_scripts;
		singleton->declared_scripts.clear();
	}
	{
		const HashMap<String, Ref<VXScript>> compiled = singleton->compiled_scripts;
		singleton->compiled_scripts.clear();
	}
}

bool VXScriptCache::is_declared(const String &p_path) {
	if (singleton == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	return singleton->declared_scripts.has(p_path);
}

bool VXScriptCache::is_compiled(const String &p_path) {
	if (singleton == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	return singleton->compiled_scripts.has(p_path);
}

bool VXScriptCache::has_static_script(const String &p_fully_qualified_name) {
	if (singleton == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	return singleton->static_scripts.has(p_fully_qualified_name);
}

bool VXScriptCache::has_dependency(const String &p_owner, const String &p_path) {
	if (singleton == nullptr) {
		return false;
	}
	Hold hold(singleton->cache_lock);
	const HashSet<String> *paths = singleton->script_dependencies.getptr(p_owner);
	return paths != nullptr && paths->has(p_path);
}

VXScriptCache::VXScriptCache() {
	ERR_FAIL_COND_MSG(singleton != nullptr, "Only one script cache may exist at a time.");
	singleton = this;
}

VXScriptCache::~VXScriptCache() {
	if (singleton != this) {
		return;
	}
	if (!closed) {
		clear_all();
	}
	singleton = nullptr;
	// Scripts torn down from here on (those kept for their static variables) see no cache.
	parser_dependents.clear();
	script_dependencies.clear();
	static_scripts.clear();
	compiled_scripts.clear();
	declared_scripts.clear();
	detached_refs.clear();
	parser_refs.clear();
}
