#pragma once
// CoreStringNames: names that core code compares against often enough that interning them
// on every use would cost (signal names, iteration and conversion hooks, member names of
// the math types). One table, made by the core registration before any class registers and
// freed near the end of shutdown, after the resource cache and before the name table.
//
// Threads: built and freed on the main thread during start-up and shutdown; in between its
// members are only read, from any thread.

#include "core/string/string_name.h"

class CoreStringNames {
	static CoreStringNames *singleton;

	CoreStringNames();

public:
	static void create();
	static void free();
	// Null before create and after free.
	static CoreStringNames *get_singleton() { return singleton; }

	const StringName free_; // "free": `free` is taken by the C library.
	const StringName changed;
	const StringName script;
	const StringName script_changed;
	const StringName _iter_init;
	const StringName _iter_next;
	const StringName _iter_get;
	const StringName get_rid;
	const StringName _to_string;
	const StringName _custom_features;
	const StringName x;
	const StringName y;
	const StringName z;
	const StringName w;
	const StringName r;
	const StringName g;
	const StringName b;
	const StringName a;
	const StringName position;
	const StringName size;
	const StringName end;
	const StringName basis;
	const StringName origin;
	const StringName normal;
	const StringName d;
	const StringName h;
	const StringName s;
	const StringName v;
	const StringName r8;
	const StringName g8;
	const StringName b8;
	const StringName a8;
	const StringName call;
	const StringName call_deferred;
	const StringName bind;
	const StringName notification;
	const StringName property_list_changed;
};

// The table's member for a name, as `CoreStringName(changed)`.
#define CoreStringName(m_name) CoreStringNames::get_singleton()->m_name
