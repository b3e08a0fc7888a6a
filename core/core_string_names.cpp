/*
 * Builds and frees the single table behind the CoreStringName macro. The macro reads through the
 * singleton pointer without a null check, so create has to run before the first use and free after
 * the last. A repeated free does nothing.
 */
#include "core/core_string_names.h"

#include "core/os/memory.h"

CoreStringNames *CoreStringNames::singleton = nullptr;

// Members are built in declaration order and released in reverse.
CoreStringNames::CoreStringNames() :
	free_("free"),
	changed("changed"),
	script("script"),
	script_changed("script_changed"),
	_iter_init("_iter_init"),
	_iter_next("_iter_next"),
	_iter_get("_iter_get"),
	get_rid("get_rid"),
	_to_string("_to_string"),
	_custom_features("_custom_features"),
	x("x"),
	y("y"),
	z("z"),
	w("w"),
	r("r"),
	g("g"),
	b("b"),
	a("a"),
	position("position"),
	size("size"),
	end("end"),
	basis("basis"),
	origin("origin"),
	normal("normal"),
	d("d"),
	h("h"),
	s("s"),
	v("v"),
	r8("r8"),
	g8("g8"),
	b8("b8"),
	a8("a8"),
	call("call"),
	call_deferred("call_deferred"),
	bind("bind"),
	notification("notification"),
	property_list_changed("property_list_changed") {}

void CoreStringNames::create() {
	DEV_ASSERT(singleton == nullptr);
	singleton = memnew(CoreStringNames);
}

void CoreStringNames::free() {
	if (singleton != nullptr) {
		memdelete(singleton);
		// Resetting the pointer also lets a later create pass its assertion.
		singleton = nullptr;
	}
}
