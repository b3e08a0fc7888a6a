#pragma once
// Helpers shared by the Array and Dictionary tests: containers built in one expression, their
// text as standard strings, and the check of "one report with this text, or none".

#include "core/variant/variant.h"
#include "tests/core/variant/variant_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace container_test {

inline std::string text_of(const Array &p_array) {
	return variant_test::text(Variant(p_array));
}

inline std::string text_of(const Dictionary &p_dictionary) {
	return variant_test::text(Variant(p_dictionary));
}

inline Array make_array(std::initializer_list<Variant> p_elements) {
	Array array;
	for (const Variant &element : p_elements) {
		array.push_back(element);
	}
	return array;
}

inline Array typed_array(Variant::Type p_type, const StringName &p_class_name = StringName()) {
	Array array;
	array.set_typed(p_type, p_class_name, Variant());
	return array;
}

// The entries go into p_into in order (through the writable access, so with its checks).
inline Dictionary make_dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries, Dictionary p_into = Dictionary()) {
	for (const auto &entry : p_entries) {
		p_into[entry.first] = entry.second;
	}
	return p_into;
}

inline Dictionary typed_dictionary(Variant::Type p_key_type, Variant::Type p_value_type) {
	Dictionary dictionary;
	dictionary.set_typed(p_key_type, StringName(), Variant(), p_value_type, StringName(), Variant());
	return dictionary;
}

// With an error text: that is the last report, with that message (and at least one came).
// With an empty error text: nothing was reported.
inline void expect_last_report(const ErrorCapture &p_capture, const char *p_error, const char *p_message) {
	if (*p_error == '\0') {
		EXPECT_EQ(p_capture.count(), 0u);
		return;
	}
	ASSERT_GE(p_capture.count(), 1u);
	EXPECT_EQ(p_capture.last().error, p_error);
	EXPECT_EQ(p_capture.last().message, p_message);
}

// Exactly one report, with that error text and message.
inline void expect_one_report(const ErrorCapture &p_capture, const std::string &p_error, const std::string &p_message) {
	ASSERT_EQ(p_capture.count(), 1u);
	EXPECT_EQ(p_capture.last().error, p_error);
	EXPECT_EQ(p_capture.last().message, p_message);
}

} // namespace container_test
