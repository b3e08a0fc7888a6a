// Fuzz target for Expression, which evaluates text from outside: typed numbers, translation
// plural rules, debugger requests. The input is UTF-8 expression text, parsed with two input
// names and executed without a base instance and with constant calls only, the way plural
// rules are evaluated.
//
// Beyond never crashing, leaking or exhausting the stack, the properties are: a parse either
// succeeds or fails with a message; an execution that fails says why; and parsing the same
// text again in the same object gives the same answer (a failed parse leaves nothing behind).

#include "tests/fuzz/fuzz_support.h"

#include "core/math/expression.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static bool types_ready = false;
	if (!types_ready) {
		types_ready = true;
	}
	String source;
	source.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));

	Vector<String> input_names;
	input_names.push_back("n");
	input_names.push_back("x");
	Array inputs;
	inputs.push_back(int64_t(21));
	inputs.push_back(2.5);

	Ref<Expression> expression;
	expression.instantiate();
	const Error first = expression->parse(source, input_names);
	FUZZ_CHECK(first == OK || first == ERR_INVALID_PARAMETER);
	if (first != OK) {
		FUZZ_CHECK(!expression->get_error_text().is_empty());
	} else {
		expression->execute(inputs, nullptr, false, true);
		FUZZ_CHECK(!expression->has_execute_failed() || !expression->get_error_text().is_empty());
	}

	const String first_error = expression->get_error_text();
	const Error second = expression->parse(source, input_names);
	FUZZ_CHECK(second == first);
	if (second != OK) {
		FUZZ_CHECK(expression->get_error_text() == first_error);
	}
	return 0;
}
