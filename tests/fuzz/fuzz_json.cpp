// Fuzz target for the JSON reader, which reads text from files and the network, and for the
// conversion back from the JSON-safe form, which turns such text into engine values.
//
// The input is UTF-8 text (damaged bytes are repaired by the decoder, as for any file). Beyond
// never crashing or leaking, the reader is held to properties a fault would break:
// - every failure comes with a message and a line no greater than the text's line count;
// - a parsed value, written with full precision and read again, has the same shape: the same
//   types, strings, keys and container sizes (numbers may move: the writer's fixed-point text
//   rounds values far from 1, by design), unless it holds a number too large for a double,
//   which is written as a bare word that JSON cannot read.
// The parsed value is then passed to the native conversion without objects, which must
// neither crash nor leak, whatever the document holds.

#include "tests/fuzz/fuzz_support.h"

#include "core/io/json.h"
#include "core/string/ustring.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

bool json_same_shape(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	switch (p_a.get_type()) {
		case Variant::ARRAY: {
			const Array a = p_a;
			const Array b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			for (int32_t i = 0; i < a.size(); i++) {
				if (!json_same_shape(a[i], b[i])) {
					return false;
				}
			}
			return true;
		}
		case Variant::DICTIONARY: {
			const Dictionary a = p_a;
			const Dictionary b = p_b;
			if (a.size() != b.size()) {
				return false;
			}
			const Variant *key_b = b.next();
			for (const Variant *key_a = a.next(); key_a != nullptr; key_a = a.next(key_a), key_b = b.next(key_b)) {
				if (key_b == nullptr || String(*key_a) != String(*key_b) || !json_same_shape(a[*key_a], b[*key_b])) {
					return false;
				}
			}
			return true;
		}
		case Variant::FLOAT:
			return true;
		default:
			return p_a == p_b;
	}
}

// The writer spells non-finite numbers as the bare words inf, -inf and nan, which no JSON
// reader takes back: text holding one cannot be read again.
bool json_has_non_finite(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::FLOAT:
			return !std::isfinite(double(p_value));
		case Variant::ARRAY: {
			const Array a = p_value;
			for (int32_t i = 0; i < a.size(); i++) {
				if (json_has_non_finite(a[i])) {
					return true;
				}
			}
			return false;
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_value;
			for (const Variant *key = d.next(); key != nullptr; key = d.next(key)) {
				if (json_has_non_finite(d[*key])) {
					return true;
				}
			}
			return false;
		}
		default:
			return false;
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	String source;
	source.copy_from_utf8(reinterpret_cast<const char *>(p_data), String::Size(p_size));

	Ref<JSON> json;
	json.instantiate();
	const Error err = json->parse(source);
	FUZZ_CHECK(err == OK || err == ERR_PARSE_ERROR || err == ERR_OUT_OF_MEMORY);
	if (err != OK) {
		FUZZ_CHECK(!json->get_error_message().is_empty());
		int32_t lines = 0;
		for (String::Size i = 0; i < source.length(); i++) {
			lines += source[i] == '\n' ? 1 : 0;
		}
		FUZZ_CHECK(json->get_error_line() >= 0 && json->get_error_line() <= lines);
		return 0;
	}

	const String written = JSON::stringify(json->get_data(), "", false, true);
	if (!json_has_non_finite(json->get_data())) {
		Ref<JSON> again;
		again.instantiate();
		FUZZ_CHECK(again->parse(written) == OK);
		FUZZ_CHECK(json_same_shape(json->get_data(), again->get_data()));
	}

	JSON::to_native(json->get_data(), false);
	return 0;
}
