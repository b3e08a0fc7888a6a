// Fuzz target for the walks of nested arrays and dictionaries that scripts can build into any
// shape, cycles included: hashing, the text form and deep duplication, and the scratch slots
// of read-only containers.
//
// The input is a short program over a pool of four arrays and two dictionaries: each byte
// appends a number or one pool container to another, stores one under a key, or writes a
// fresh read-only container into itself. Then every pool container is hashed, written as
// text and deep-duplicated. Beyond never crashing, hanging or leaking (a container that holds
// itself many times once took 2^100 steps):
// - a duplicate holds no cycle: its text needs no cut, and freeing it frees everything;
// - a hash does not depend on which of two equal acyclic copies is hashed: the duplicate of
//   a container whose walk met no cycle hashes like it.

#include "tests/fuzz/fuzz_support.h"

#include "core/os/error_macros.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

constexpr int ARRAY_COUNT = 4;
constexpr int DICTIONARY_COUNT = 2;
// Acyclic sharing still multiplies the walks legitimately (an array holding another twice,
// which holds a third twice ...), so programs stay short.
constexpr int MAX_STEPS = 32;

int32_t cycle_reports = 0;

void count_cycle_report(void *, const char *, const char *, int32_t, const char *, const char *, bool, ErrorReportType) {
	cycle_reports++;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool ready = false;
	static ErrorHandlerEntry handler;
	if (!ready) {
		handler.errfunc = count_cycle_report;
		add_error_handler(&handler);
		ready = true;
	}
	FuzzInput input(p_data, p_size);
	Array arrays[ARRAY_COUNT];
	Dictionary dictionaries[DICTIONARY_COUNT];

	for (int step = 0; step < MAX_STEPS && input.rest_size() > 0; step++) {
		const uint8_t code = input.take_byte();
		const uint8_t operand = input.take_byte();
		Array &array = arrays[operand % ARRAY_COUNT];
		Dictionary &dictionary = dictionaries[(operand >> 2) % DICTIONARY_COUNT];
		const Array &other_array = arrays[(operand >> 3) % ARRAY_COUNT];
		const Dictionary &other_dictionary = dictionaries[(operand >> 5) % DICTIONARY_COUNT];
		switch (code % 6) {
			case 0:
				array.push_back(Variant(int64_t(operand)));
				break;
			case 1:
				array.push_back(Variant(other_array));
				break;
			case 2:
				array.push_back(Variant(other_dictionary));
				break;
			case 3:
				dictionary[Variant(int64_t(operand & 3))] = Variant(other_array);
				break;
			case 4:
				dictionary[Variant(int64_t(operand & 3))] = Variant(other_dictionary);
				break;
			default: {
				// Refused writes into scratch slots must leave no cycle behind.
				Array locked;
				locked.push_back(Variant(other_array));
				locked.make_read_only();
				locked[0] = Variant(locked);
				Dictionary locked_dictionary;
				locked_dictionary.make_read_only();
				locked_dictionary[Variant(1)] = Variant(locked_dictionary);
			} break;
		}
	}

	for (int i = 0; i < ARRAY_COUNT + DICTIONARY_COUNT; i++) {
		const Variant value = i < ARRAY_COUNT ? Variant(arrays[i]) : Variant(dictionaries[i - ARRAY_COUNT]);
		cycle_reports = 0;
		const uint32_t hash = value.hash();
		const bool acyclic = cycle_reports == 0;
		value.stringify();
		const Variant copy = value.duplicate(true);
		cycle_reports = 0;
		copy.stringify();
		copy.hash();
		FUZZ_CHECK(cycle_reports == 0);
		if (acyclic) {
			FUZZ_CHECK(copy.hash() == hash);
		}
	}

	// Break the pool's cycles so that the leak checker sees everything freed.
	for (Array &array : arrays) {
		array.clear();
	}
	for (Dictionary &dictionary : dictionaries) {
		dictionary.clear();
	}
	return 0;
}
