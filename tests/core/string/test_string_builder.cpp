#include "core/string/string_builder.h"

#include "core/os/memory.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

// StringBuilder: pieces of both kinds joined in order, bytes widened, the builder left usable
// after joining, and the value of a String piece fixed at its append.

TEST(StringBuilder, JoinsPiecesOfBothKindsInOrder) {
	StringBuilder empty;
	EXPECT_TRUE(empty.to_string().is_empty());
	empty.append(String()).append("").append(String());
	EXPECT_TRUE(empty.to_string().is_empty());
	EXPECT_EQ(empty.get_string_length(), 0);

	StringBuilder builder;
	builder.append(String("ab")).append("cd").append(String()).append(String("ef"));
	EXPECT_EQ(builder.get_string_length(), 6);
	EXPECT_EQ(text(builder.to_string()), "abcdef");

	// Bytes of C strings become the characters of the same code.
	StringBuilder bytes;
	bytes.append("caf\xe9");
	const String widened = bytes.to_string();
	ASSERT_EQ(widened.length(), 4);
	EXPECT_EQ(widened[3], char32_t(0xe9));
}

TEST(StringBuilder, StaysUsableAndHoldsTheValueItWasGiven) {
	StringBuilder builder;
	String piece = "one";
	builder += piece;
	builder += " two";
	piece += " changed";
	const String first = builder.to_string();
	EXPECT_EQ(first, builder.to_string());
	EXPECT_EQ(text(first), "one two");

	builder += String(" three");
	EXPECT_EQ(text(builder.to_string()), "one two three");
	EXPECT_EQ(text(String(builder)), "one two three");
}

TEST(StringBuilder, JoiningAllocatesTheResultOnce) {
	StringBuilder builder;
	for (int32_t i = 0; i < 100; i++) {
		builder.append(String::num_int64(i)).append(",");
	}
	const int64_t before = Memory::get_alloc_count();
	const String joined = builder.to_string();
	EXPECT_EQ(Memory::get_alloc_count(), before + 1);
	EXPECT_EQ(joined.length(), builder.get_string_length());
	EXPECT_EQ(text(joined.substr(0, 8)), "0,1,2,3,");
}

TEST(StringBuilder, NullCStringIsRefused) {
	StringBuilder builder;
	builder.append("a");
	ErrorCapture capture;
	builder.append(static_cast<const char *>(nullptr));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(text(builder.to_string()), "a");
}
