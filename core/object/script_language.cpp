// Script languages and the script server (see script_language.h): the base language's
// default answers, the completion option's characteristics, the language table with its
// initialisation and per-thread notifications, and the global class table.

#include "core/object/script_language.h"

#include "core/object/method_bind_templates.h"
#include "core/os/thread.h"
#include "core/variant/typed_array.h"
#include "core/variant/vformat.h"

// Lets the engine drive several script languages through one table: register_language fills it,
// initialize_languages loads the global classes and then starts the languages, and _notify_threads
// passes on thread starts and ends once that is done. Table changes happen under languages_mutex,
// while languages_entered is kept per thread so that enter and exit stay paired. The global class
// functions use a separate map without a lock and follow base names from entry to entry until one
// is not in the map. Completion options stand apart and cache the sort key computed from their
// match runs.
VARIANT_ENUM_CAST(ScriptLanguage::ScriptNameCasing)

// --- ScriptLanguage ------------------------------------------------------------------------

void ScriptLanguage::_bind_methods() {
	const StringName casing = BindType<ScriptNameCasing>::get_info().class_name;
	ClassDB::bind_integer_constant(get_class_static(), casing, "SCRIPT_NAME_CASING_AUTO", SCRIPT_NAME_CASING_AUTO);
	ClassDB::bind_integer_constant(get_class_static(), casing, "SCRIPT_NAME_CASING_PASCAL_CASE", SCRIPT_NAME_CASING_PASCAL_CASE);
	ClassDB::bind_integer_constant(get_class_static(), casing, "SCRIPT_NAME_CASING_SNAKE_CASE", SCRIPT_NAME_CASING_SNAKE_CASE);
	ClassDB::bind_integer_constant(get_class_static(), casing, "SCRIPT_NAME_CASING_KEBAB_CASE", SCRIPT_NAME_CASING_KEBAB_CASE);
}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguage::get_built_in_templates(const StringName &) {
	return Vector<ScriptTemplate>();
}

String ScriptLanguage::validate_path(const String &) const {
	return String();
}

Error ScriptLanguage::open_in_external_editor(const Ref<Script> &, int32_t, int32_t) {
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::complete_code(const String &, const String &, Object *, List<CodeCompletionOption> *, bool &, String &) {
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::lookup_code(const String &, const String &, const String &, Object *, LookupResult &) {
	return ERR_UNAVAILABLE;
}

void ScriptLanguage::add_named_global_constant(const StringName &, const Variant &) {
}

void ScriptLanguage::remove_named_global_constant(const StringName &) {
}

ScriptInstance *ScriptLanguage::debug_get_stack_level_instance(int32_t) {
	return nullptr;
}

Vector<ScriptLanguage::StackInfo> ScriptLanguage::debug_get_current_stack_info() {
	return Vector<StackInfo>();
}

bool ScriptLanguage::handles_global_class_type(const String &) const {
	return false;
}

String ScriptLanguage::get_global_class_name(const String &, String *, String *, bool *, bool *) const {
	return String();
}

// --- Code-completion options -------------------------------------------------------------

ScriptLanguage::CodeCompletionOption::CodeCompletionOption() :
	cached_characteristics(TypedArray<int64_t>()) {
	// An empty list here would equal the empty `matches` of a new option, and the first request
	// would return the still empty array.
	cached_matches.push_back(Pair<int32_t, int32_t>(-1, -1));
}

// Delegating to the default constructor seeds the cache marker and the typed array. The shown and
// the inserted text start out equal and can be set apart afterwards.
ScriptLanguage::CodeCompletionOption::CodeCompletionOption(const String &p_text, CodeCompletionKind p_kind, int32_t p_location) :
	CodeCompletionOption() {
	kind = p_kind;
	display = p_text;
	insert_text = p_text;
	location = p_location;
}

// Example: display "get_node", typed text "GN", runs (0, 1) and (4, 1), default location 1024.
// There are 2 runs, the first starts at 0, and both 'g' and 'n' differ from the typed letters, so
// the answer is [2, 0, 2, 1024, 0].
Array ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	// The cache key is `matches` alone, so set the location before the first request: a later
	// change to it does not trigger a new computation.
	if (matches == cached_matches) {
		return cached_characteristics;
	}
	// A new array rather than the old one cleared: copies of this option, and callers that
	// kept an earlier answer, share the old one's body.
	cached_characteristics = TypedArray<int64_t>();
	if (p_base.is_empty()) {
		cached_matches = matches;
		cached_characteristics.push_back(location);
		return cached_characteristics;
	}
	// The push order is the sort priority: fewer runs first, then a match at the very start, then
	// fewer differing characters. The location decides only between options equal in all of these.
	cached_characteristics.push_back(matches.size());
	if (!matches.is_empty()) {
		const Pair<int32_t, int32_t> first = matches[0];
		cached_characteristics.push_back(first.first != 0 ? 1 : 0);
		// One cursor into the typed text runs along all the runs. Runs reaching beyond the
		// display text or the typed text count only as far as both go.
		int64_t mismatches = 0;
		int64_t cursor = 0;
		for (int64_t i = 0; i < matches.size(); i++) {
			const int64_t start = matches[i].first;
			// The sum is made in 64 bits, so a large start plus a large length cannot overflow.
			const int64_t end = start + matches[i].second;
			// A negative start is raised to 0 while the end stays as computed: the run (-2, 5)
			// reads positions 0 to 2.
			for (int64_t position = MAX(start, int64_t(0)); position < end && position < display.length() && cursor < p_base.length(); position++) {
				if (display[position] != p_base[cursor]) {
					mismatches++;
				}
				cursor++;
			}
		}
		cached_characteristics.push_back(mismatches);
		cached_characteristics.push_back(location);
		cached_characteristics.push_back(first.first);
	} else {
		// Without a match only the run count and the location can be given.
		cached_characteristics.push_back(location);
	}
	cached_matches = matches;
	return cached_characteristics;
}

Array ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	// A const method cannot refresh the cache, so the old array is still returned after the
	// warning.
	if (matches != cached_matches) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return cached_characteristics;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	cached_characteristics = TypedArray<int64_t>();
}

// --- ScriptServer: the language table ------------------------------------------------------

Mutex ScriptServer::languages_mutex;
ScriptLanguage *ScriptServer::_languages[MAX_LANGUAGES] = {};
std::atomic<int32_t> ScriptServer::_language_count(0);
bool ScriptServer::languages_initialized = false;
thread_local bool ScriptServer::languages_entered = false;
HashMap<StringName, ScriptServer::GlobalScriptClass> ScriptServer::global_classes;

Error ScriptServer::register_language(ScriptLanguage *p_language) {
	// Taken before the checks, so two threads registering at once cannot claim the same slot or
	// both pass the duplicate test.
	MutexLock lock(languages_mutex);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	const int32_t count = _language_count.load(std::memory_order_relaxed);
	for (int32_t i = 0; i < count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}
	_languages[count] = p_language;
	// Stored after the table entry with release order, so a thread that acquires the new count
	// also sees the pointer written before it.
	_language_count.store(count + 1, std::memory_order_release);
	return OK;
}

Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	const int32_t count = _language_count.load(std::memory_order_relaxed);
	for (int32_t i = 0; i < count; i++) {
		if (_languages[i] != p_language) {
			continue;
		}
		const int32_t last = count - 1;
		if (i < last) {
			// Removing A from [A, B, C] leaves [C, B]. An index kept from before the call may
			// therefore name another language or be out of range.
			_languages[i] = _languages[last];
		}
		_languages[last] = nullptr;
		_language_count.store(last, std::memory_order_release);
		return OK;
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptServer::get_language(int32_t p_idx) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

// The copy lets callers run language code without holding the lock, and changes to the table
// meanwhile do not disturb their walk.
LocalVector<ScriptLanguage *> ScriptServer::_copy_languages() {
	LocalVector<ScriptLanguage *> languages;
	MutexLock lock(languages_mutex);
	const int32_t count = _language_count.load(std::memory_order_relaxed);
	for (int32_t i = 0; i < count; i++) {
		ScriptLanguage *language = _languages[i];
		if (language != nullptr && languages.find(language) < 0) {
			languages.push_back(language);
		}
	}
	return languages;
}

void ScriptServer::initialize_languages(const Array &p_legacy_classes, const Array &p_class_list) {
	// From here on every started thread tells the languages it entered and left; threads
	// started earlier are told nothing, as the languages were not ready for them anyway.
	Thread::set_lifecycle_hooks(&ScriptServer::thread_enter, &ScriptServer::thread_exit);
	global_classes.clear();
	_add_global_classes_from(p_legacy_classes);
	// Loaded second, so where both lists name a class, this list's base, path and language replace
	// the earlier ones unless the entry is refused as cyclic.
	_add_global_classes_from(p_class_list);
	// Outside the lock: a language's init may register more of itself, start threads that
	// enter the languages, or ask the server anything.
	for (ScriptLanguage *language : _copy_languages()) {
		// The walk covers the copy taken before the first init, so a language registered during
		// this loop is not initialised by it.
		language->init();
	}
	MutexLock lock(languages_mutex);
	// Set only after the walk has ended: a thread started by some init is not entered until it
	// calls thread_enter again.
	languages_initialized = true;
}

void ScriptServer::finalize_languages() {
	for (ScriptLanguage *language : _copy_languages()) {
		// The initialised flag is still true here, so a thread that ends during this walk still
		// delivers its thread_exit.
		language->finish();
	}
	{
		MutexLock lock(languages_mutex);
		// From here on thread_exit delivers nothing either, and a thread that had entered keeps
		// its mark.
		languages_initialized = false;
	}
	global_classes.clear();
}

bool ScriptServer::are_languages_initialized() {
	MutexLock lock(languages_mutex);
	return languages_initialized;
}

void ScriptServer::_notify_threads(bool p_enter) {
	// The flag belongs to the calling thread, so it can be read before locking. A repeated enter,
	// or an exit without an enter, ends here.
	if (languages_entered == p_enter) {
		return;
	}
	MutexLock lock(languages_mutex);
	// Before the languages are ready the thread stays as it was, so that a later call
	// delivers the notification.
	if (!languages_initialized) {
		return;
	}
	const int32_t count = _language_count.load(std::memory_order_relaxed);
	for (int32_t i = 0; i < count; i++) {
		if (p_enter) {
			// The lock stays held through the whole walk, so no other thread can add or remove a
			// language between two callbacks, and other threads' notifications wait.
			_languages[i]->thread_enter();
		} else {
			_languages[i]->thread_exit();
		}
	}
	languages_entered = p_enter;
}

void ScriptServer::thread_enter() {
	_notify_threads(true);
}

void ScriptServer::thread_exit() {
	_notify_threads(false);
}

// --- ScriptServer: global script classes -------------------------------------------------

void ScriptServer::_add_global_classes_from(const Array &p_list) {
	for (int32_t i = 0; i < p_list.size(); i++) {
		const Dictionary entry = p_list[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		// Going through add_global_class applies its duplicate and cycle checks. They see only the
		// classes added so far, so a class listed before its base is accepted with the base still
		// unknown.
		add_global_class(StringName(entry["class"]), StringName(entry["base"]), StringName(entry["language"]), String(entry["path"]),
				entry["is_abstract"].booleanize(), entry["is_tool"].booleanize());
	}
}

void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	// If A extends B is added while B is unknown, A's chain ends at B. Adding B extends A then
	// finds B as A's native base and is refused. The has() test comes first so that an ordinary
	// native base is not reported as an unknown class.
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");
	GlobalScriptClass *existing = global_classes.getptr(p_class);
	if (existing != nullptr && existing->base == p_base && existing->path == p_path && existing->language == p_language) {
		return;
	}
	GlobalScriptClass entry;
	entry.language = p_language;
	entry.path = p_path;
	entry.base = p_base;
	entry.is_abstract = p_is_abstract;
	entry.is_tool = p_is_tool;
	// Nothing was inserted since the lookup, so the pointer still holds. Overwriting in place also
	// keeps the class's position in the map.
	if (existing != nullptr) {
		*existing = entry;
	} else {
		global_classes.insert(p_class, entry);
	}
}

bool ScriptServer::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes.getptr(p_class)->path;
}

StringName ScriptServer::get_global_class_native_base(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes.getptr(p_class)->base;
	// Each step reaches another class unless the chain loops, which an update of an existing
	// class's base can close: more steps than classes means it does.
	uint32_t steps = 0;
	while (const GlobalScriptClass *next = global_classes.getptr(base)) {
		// With A extends B and B extends A, a query for A visits B, A and B again; the third step
		// exceeds the 2 classes and is reported. A chain without a loop never gets there, since it
		// visits at most the classes other than p_class.
		if (++steps > global_classes.size()) {
			ERR_FAIL_V_MSG(StringName(), vformat("Cyclic inheritance in script class '%s'.", p_class));
		}
		base = next->base;
	}
	return base;
}

namespace {
struct NameTextLess {
	// Both names are converted to String so that the order follows their characters.
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};
} // namespace

void ScriptServer::get_global_class_list(List<StringName> *r_global_classes) {
	ERR_FAIL_NULL(r_global_classes);
	// Sorting happens in a local list, so names the caller already had in r_global_classes keep
	// their places ahead of the new ones.
	List<StringName> classes;
	for (const auto &E : global_classes) {
		classes.push_back(E.key);
	}
	classes.sort_custom<NameTextLess>();
	for (const StringName &name : classes) {
		r_global_classes->push_back(name);
	}
}
