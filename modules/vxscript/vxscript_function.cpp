// The record's own bookkeeping: caching its tables once it is built, freeing what it owns,
// and replaying the debugger's scope events. The interpreter itself is vxscript_vm*.cpp.

#include "modules/vxscript/vxscript_function.h"

#include "modules/vxscript/vxscript_opcodes.h"

#include "core/os/error_macros.h"
#include "core/templates/sort_array.h"

namespace {
// The cached pointer aliases the vector's own buffer, so it holds only until that vector is next
// changed. An empty table gives a count of 0 and a null pointer.
template <typename T>
void function_cache_table(Vector<T> &p_vector, int32_t &r_count, const T *&r_ptr) {
	r_count = int32_t(p_vector.size());
	r_ptr = p_vector.is_empty() ? nullptr : p_vector.ptr();
}

// The scope state of one name while the events are replayed.
struct _VXFKC {
	int32_t order = 0; // Rank of the name's first still-live declaration.
	List<int32_t> pos; // Slots of the nested live declarations, innermost last.
};

// A live name flattened for sorting. Ranks are handed out once each, so no two items tie.
struct _VXFKCS {
	int32_t order = 0;
	StringName id;
	int32_t pos = 0;

	bool operator<(const _VXFKCS &p_other) const { return order < p_other.order; }
};
} // namespace

// The header spells this number out again as ADDR_FIXED_SLOTS_COUNT for the initial stack_size;
// the build stops if the two drift apart.
static_assert(ADDR_FIXED_SLOTS == 3);

// May run again on the same record: each count, pointer and slot table is rebuilt and the old call
// sites are freed. It has to run again after any table changes, or the cached pointers go stale.
void VXScriptFunction::cache_tables() {
	_code_size = int32_t(code.size());
	_code_ptr = code.is_empty() ? nullptr : code.ptrw();
	// The table has one entry more than there are optional parameters: three entry points mean two
	// defaults. An empty table must give 0, not -1.
	_default_arg_count = default_arguments.is_empty() ? 0 : int32_t(default_arguments.size()) - 1;
	_default_arg_ptr = default_arguments.is_empty() ? nullptr : default_arguments.ptr();
	_constant_count = int32_t(constants.size());
	_constants_ptr = constants.is_empty() ? nullptr : constants.ptrw();
	function_cache_table(global_names, _global_names_count, _global_names_ptr);
	function_cache_table(operator_funcs, _operator_funcs_count, _operator_funcs_ptr);
	function_cache_table(setters, _setters_count, _setters_ptr);
	function_cache_table(getters, _getters_count, _getters_ptr);
	function_cache_table(keyed_setters, _keyed_setters_count, _keyed_setters_ptr);
	function_cache_table(keyed_getters, _keyed_getters_count, _keyed_getters_ptr);
	function_cache_table(indexed_setters, _indexed_setters_count, _indexed_setters_ptr);
	function_cache_table(indexed_getters, _indexed_getters_count, _indexed_getters_ptr);
	function_cache_table(builtin_methods, _builtin_methods_count, _builtin_methods_ptr);
	function_cache_table(constructors, _constructors_count, _constructors_ptr);
	function_cache_table(utilities, _utilities_count, _utilities_ptr);
	function_cache_table(language_utilities, _language_utilities_count, _language_utilities_ptr);
	_methods_count = int32_t(methods.size());
	_methods_ptr = methods.is_empty() ? nullptr : methods.ptr();
	_lambdas_count = int32_t(lambdas.size());
	_lambdas_ptr = lambdas.is_empty() ? nullptr : lambdas.ptr();
	_slot_types.resize(MAX(stack_size, 0));
	_slot_types.fill(uint8_t(Variant::NIL));
	// Entries outside the frame or with an invalid type are reported and skipped, leaving their
	// slot nil. The range check also keeps the write below in bounds.
	for (const auto &E : temporary_slots) {
		// Only locals and temporaries start typed: the fixed slots and passed arguments are
		// filled by the call.
		ERR_CONTINUE(E.key < ADDR_FIXED_SLOTS || E.key >= stack_size || E.value < 0 || E.value >= Variant::VARIANT_MAX);
		_slot_types.write[E.key] = uint8_t(E.value);
	}
	_slot_types_count = int32_t(_slot_types.size());
	bool trivial_start = true;
	// The fixed slots are left out because the call fills them. A single slot of another type,
	// such as a String, rules out the block copy for the whole frame.
	for (int32_t i = ADDR_FIXED_SLOTS; i < _slot_types_count; i++) {
		const uint8_t type = _slot_types[i];
		trivial_start = trivial_start && (type == Variant::NIL || type == Variant::BOOL || type == Variant::INT || type == Variant::FLOAT);
	}
	// Cleared before resizing so that every entry starts as nil; the switch below writes nothing
	// for nil slots and would otherwise keep values from an earlier run.
	_slot_start_values.clear();
	if (trivial_start) {
		_slot_start_values.resize(_slot_types_count);
		Variant *values = _slot_start_values.ptrw();
		for (int32_t i = ADDR_FIXED_SLOTS; i < _slot_types_count; i++) {
			switch (_slot_types[i]) {
				case Variant::BOOL:
					values[i] = false;
					break;
				case Variant::INT:
					values[i] = int64_t(0);
					break;
				case Variant::FLOAT:
					values[i] = 0.0;
					break;
				default:
					break;
			}
		}
	}
	_slot_start_values_ptr = _slot_start_values.is_empty() ? nullptr : _slot_start_values.ptr();
	// Freed first so that a repeated call neither leaks the array nor keeps one sized for an older
	// name table.
	if (_call_sites != nullptr) {
		memdelete_arr(_call_sites);
		_call_sites = nullptr;
	}
	if (_global_names_count > 0) {
		_call_sites = memnew_arr(VXScriptCallSite, _global_names_count);
	}
	_slot_types_ptr = _slot_types.is_empty() ? nullptr : _slot_types.ptr();
	DEV_ASSERT(code.is_empty() || code[code.size() - 1] == OPCODE_END);
}

// A record made or destroyed may change what a name calls: every call-site cache goes stale.
VXScriptFunction::VXScriptFunction() {
	VXScriptCallSite::advance_epoch();
}

VXScriptFunction::~VXScriptFunction() {
	VXScriptCallSite::advance_epoch();
	// Lambdas are owned, so deleting one runs this destructor again for the lambdas nested inside
	// it.
	for (VXScriptFunction *lambda : lambdas) {
		memdelete(lambda);
	}
	lambdas.clear();
	if (_call_sites != nullptr) {
		memdelete_arr(_call_sites);
	}
}

void VXScriptFunction::debug_get_stack_member_state(int32_t p_line, List<Pair<StringName, int32_t>> *r_stackvars) const {
	ERR_FAIL_NULL(r_stackvars);
	int32_t order = 0;
	HashMap<StringName, _VXFKC> sdmap;
	for (const StackDebug &sd : stack_debug) {
		// Stopping at the first later event relies on stack_debug being in line order. An event on
		// p_line itself has not happened yet.
		if (sd.line >= p_line) {
			break;
		}
		if (sd.added) {
			_VXFKC *entry = sdmap.getptr(sd.identifier);
			if (entry == nullptr) {
				_VXFKC fresh;
				fresh.order = order++;
				fresh.pos.push_back(sd.pos);
				sdmap.insert(sd.identifier, fresh);
			} else {
				// A shadowing declaration keeps the rank of the outer one, so the name holds its
				// place in the list.
				entry->pos.push_back(sd.pos);
			}
		} else {
			// A leave event with no live declaration is reported and skipped.
			ERR_CONTINUE(!sdmap.has(sd.identifier));
			_VXFKC &entry = sdmap[sd.identifier];
			entry.pos.pop_back();
			// Erasing the emptied name keeps every remaining slot list non-empty, which the back()
			// call below needs. A later declaration of the same name then gets a new rank.
			if (entry.pos.is_empty()) {
				sdmap.erase(sd.identifier);
			}
		}
	}

	Vector<_VXFKCS> live;
	for (const auto &E : sdmap) {
		_VXFKCS item;
		item.order = E.value.order;
		item.id = E.key;
		item.pos = E.value.pos.back()->get();
		live.push_back(item);
	}
	// Puts the names in declaration order, whatever order the map was walked in.
	live.sort();
	for (const _VXFKCS &item : live) {
		r_stackvars->push_back(Pair<StringName, int32_t>(item.id, item.pos));
	}
}
