#pragma once
// Shared by the translation tests: a fixture that registers the translation classes (so the
// script paths and property lists work) and captures every report, and short builders.

#include "core/object/class_db.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_po.h"

#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>

class TranslationTest : public ::testing::Test {
protected:
	ErrorCapture errors;

	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationPO>();
		ClassDB::register_class<OptimizedTranslation>();
	}
	void TearDown() override {
		EXPECT_EQ(errors.count(), 0u) << "unchecked report: " << errors.last().message;
	}
	// The messages of the reports since the last call, in order, then forgets them. A plain
	// warning or error print carries its text as the error text, with no message.
	std::vector<std::string> take_messages() {
		std::vector<std::string> messages;
		for (const CapturedReport &report : errors.reports()) {
			messages.push_back(report.message.empty() ? report.error : report.message);
		}
		errors.clear();
		return messages;
	}
};

inline PackedStringArray translation_texts(std::initializer_list<const char *> p_texts) {
	PackedStringArray texts;
	for (const char *text : p_texts) {
		texts.push_back(String::utf8(text));
	}
	return texts;
}

// The arguments of a script call.
template <typename... Args>
Array translation_args(const Args &...p_args) {
	Array args;
	(args.push_back(Variant(p_args)), ...);
	return args;
}
