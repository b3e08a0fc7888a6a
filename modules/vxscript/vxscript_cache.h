#pragma once
// The script cache: the one place where script files become parse trees and VXScript
// objects, shared by path.
//
// Per path it keeps one current parser reference (a counted holder of a parser and an
// analyser raised stage by stage on demand, so a script named by many others is parsed once
// per change of its source and analysed only as far as someone asked), and one script
// object, first "declared" (its class shell built from its parse, usable as a type) and then
// "compiled". The same object moves from the declared map to the compiled map, so
// references handed out early stay valid. Compilation of what a script depends on waits
// until the script itself is registered as compiled, which is what ends cycles: a
// dependency that refers back finds its owner compiled and starts no second compilation.
//
// A parser reference is counted, but the map of current references holds no count: a
// dying reference removes its own entry (unless it was detached and a newer one took the
// path), and a lookup that meets a dying one takes no reference to it. References taken out
// of the map while callers may still use them are kept by ObjectID, so they can be
// discarded later only if they are still alive.
//
// Threads: one lock, re-entrant per thread (a thread locks the mutex once and counts its
// nested holds), guards every map for the whole of each operation. While a reload started
// by the cache runs, the thread's hold is offered to the worker pool, which may release it
// while the thread waits inside the pool for another thread's load. The file readers touch
// no shared state. A parser reference has no lock of its own: it is raised by the thread
// that holds the cache lock.

#include "core/object/object_id.h"
#include "core/object/ref_counted.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class VXScript;
class VXScriptParser;

// What the cache needs of the analyser: its three stages. The analyser proper comes later
// and takes this place; until then a factory may be installed (tests do), and without one
// the stages past parsing answer ERR_UNAVAILABLE.
class VXScriptCacheAnalyzer {
public:
	virtual Error solve_inheritance() = 0;
	virtual Error solve_interface() = 0;
	virtual Error solve_bodies() = 0;
	virtual ~VXScriptCacheAnalyzer() {}
};

// One path's parse and analysis, shared by every script that refers to the path.
class VXScriptParserRef : public RefCounted {
	VXCLASS(VXScriptParserRef, RefCounted);

public:
	enum Stage : int32_t {
		EMPTY,
		SYNTAX_DONE,
		INHERITANCE_DONE,
		INTERFACE_DONE,
		BODY_DONE,
	};

	typedef VXScriptCacheAnalyzer *(*AnalyzerFactory)(VXScriptParser *p_parser, VXScriptParserRef *p_ref);
	// Makes the analyser over a reference's parser; null until the analyser exists. Set
	// once before scripts load, then only read.
	static AnalyzerFactory analyzer_factory;

private:
	friend class VXScriptCache;

	VXScriptParser *parser = nullptr;				// Owned; made by ensure_parser.
	VXScriptCacheAnalyzer *code_analyzer = nullptr; // Owned; made by ensure_analyzer.
	Stage status = EMPTY;
	Error step_result = OK; // Once not OK, every later raise answers it: a failed step never retries.
	String script_path;
	uint32_t source_digest = 0; // Of the input last parsed.
	bool clearing = false;		// Only while discard detaches the parser and analyser.
	bool detached = false;		// Taken out of the cache's map; a newer reference may own the path.

public:
	// Runs the steps up to p_target: parsing, then the analyser's stages.
	Error raise_status(Stage p_target);
	VXScriptParser *ensure_parser();
	// Null when no analyser can be made yet.
	VXScriptCacheAnalyzer *ensure_analyzer();
	uint32_t get_source_digest() const { return source_digest; }
	Stage get_status() const { return status; }
	const String &get_script_path() const { return script_path; }
	bool is_detached() const { return detached; }
	// Frees the parser and analyser and returns to a new reference's state.
	void discard();

	~VXScriptParserRef() override;
};

class VXScriptCache {
public:
	// Builds a declared script's class shell (names, one object per inner class) from its
	// parse. The compiler provides it, once before scripts load; without one a declared
	// script stays a bare object.
	typedef void (*ShellBuilder)(VXScript *p_script, VXScriptParser *p_parser, bool p_keep_state);
	static ShellBuilder shell_builder;

private:
	static VXScriptCache *singleton;

	HashMap<String, VXScriptParserRef *> parser_refs; // Holds no count.
	HashMap<String, Vector<ObjectID>> detached_refs;
	HashMap<String, Ref<VXScript>> declared_scripts;
	HashMap<String, Ref<VXScript>> compiled_scripts;
	HashMap<String, Ref<VXScript>> static_scripts;		  // By fully qualified name.
	HashMap<String, HashSet<String>> script_dependencies; // Owner path → paths it asked for.
	HashMap<String, HashSet<String>> parser_dependents;	  // Path → owners whose parsers asked for it.
	bool closed = false;
	BinaryMutex cache_lock; // Held through Hold, never directly.

	// A scoped hold of cache_lock, re-entrant per thread.
	class Hold;

	friend class VXScriptParserRef;

	static Ref<VXScriptParserRef> _take_ref(VXScriptParserRef *p_ref);
	// A dying reference's own entry leaves the map, unless a newer reference took the path.
	static void _forget_parser_ref(const String &p_path, const VXScriptParserRef *p_ref);
	static void _discard_detached(const Vector<ObjectID> &p_ids);
	// Reads the remapped file of p_path into the script: token bytes or text.
	static Error _load_into(VXScript *p_script, const String &p_path);

public:
	static VXScriptCache *get_singleton() { return singleton; }

	// The digests a script and its parser reference compare: djb2 with exclusive-or over the
	// bytes of a token stream, String::hash of text.
	static uint32_t token_stream_digest(const Vector<uint8_t> &p_bytes);
	static bool is_token_stream_path(const String &p_remapped_path);
	// The engine's description of an error code, as script load reports name it.
	static String describe_error(Error p_error);

	// Reads a script text file; empty, reported, when it cannot be read or is not UTF-8.
	static String get_source_code(const String &p_path);
	// Reads a compiled script file; empty, reported, when it cannot be read.
	static Vector<uint8_t> get_binary_tokens(const String &p_path);

	// The path's current parser reference raised to p_target (r_error carries the raise's
	// result; the reference comes back also when it failed), or null with ERR_FILE_NOT_FOUND
	// when there is no file, ERR_INVALID_DATA when the current one is being destroyed.
	static Ref<VXScriptParserRef> get_parser_ref(const String &p_path, VXScriptParserRef::Stage p_target, Error &r_error, const String &p_owner = String());
	static bool has_parser_ref(const String &p_path);
	// Detaches the path's reference and, recursively, those of the paths whose parsers
	// asked for it; their holders keep using them, the next request parses anew.
	static void drop_parser_ref(const String &p_path);

	// Compiled script, else declared script, else null.
	static Ref<VXScript> find_script(const String &p_path);
	// Enters p_script as the path's declared script unless the cache knows one; true when
	// it did. Used by a script that reloads itself.
	static bool declare_script_if_unknown(const String &p_path, VXScript *p_script);
	// The declared (or compiled) script of a path, reading and parsing the file when the path
	// is new. Null with the read error when the file cannot be read; a script that failed to
	// parse is still cached and returned, with the parse error.
	static Ref<VXScript> get_declared_script(const String &p_path, Error &r_error, const String &p_owner = String());
	// The compiled script of a path, compiling it on first request (or again when
	// p_update_from_disk). A script that failed to compile is returned with the error.
	static Ref<VXScript> get_compiled_script(const String &p_path, Error &r_error, const String &p_owner = String(), bool p_update_from_disk = false);
	// Called by the compiler at the end of compiling p_owner: marks it compiled, then
	// compiles what it asked for. The last dependency's error, or OK.
	static Error complete_compilation(const String &p_owner);
	// Keeps a compiled script with static variables alive until the cache goes.
	static void add_static_script(const Ref<VXScript> &p_script);

	// Removes a path's entries (script teardown).
	static void forget_script(const String &p_path);
	// Moves a path's entries when a script's path changes.
	static void rename_script(const String &p_old_path, const String &p_new_path);
	// Shuts the cache down: every entry goes, later forget/rename/clear_all do nothing.
	static void clear_all();

	// Queries for tests and tools.
	static bool is_declared(const String &p_path);
	static bool is_compiled(const String &p_path);
	static bool has_static_script(const String &p_fully_qualified_name);
	static bool has_dependency(const String &p_owner, const String &p_path);

	VXScriptCache();
	~VXScriptCache();
	VXScriptCache(const VXScriptCache &) = delete;
	VXScriptCache &operator=(const VXScriptCache &) = delete;
};
