// The virtual-call routine, seen through a script language supplied by a fake extension or
// an attached script: who answers, when the extension is asked, how its override is called,
// how answers are decoded, and the once-per-run report of a missing implementation.

#include "core/object/vxvirtual_call.h"

#include "core/object/class_db.h"
#include "core/object/script_language_extension.h"
#include "tests/core/object/vx_extension_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vx_test;

namespace {

// Drives one language object through its public methods and checks who answered, what was looked
// up and what was reported. A typical test attaches a fake extension through `scope`, sets a
// script, or does both, then calls a virtual and compares the return value with the lookups and
// hashes the fake recorded. Lookup results stay on the object, so an override has to be registered
// before that object first asks for it. Missing-implementation reports are limited across objects,
// so that state has to be reset between tests.
class VXVirtualTest : public ::testing::Test {
protected:
	ExtensionScope scope;
	ErrorCapture quiet; // The reports the tests provoke stay off the output.
	ScriptLanguageExtension *language = nullptr;

	void SetUp() override {
		// Without this, a miss provoked by an earlier test would already have used up the report,
		// and the counts below would depend on test order.
		rearm_reports<ScriptLanguageExtension>();
		language = memnew(ScriptLanguageExtension);
	}
	// Runs before the fixture's members are destroyed, so the object is deleted while `scope`
	// still exists.
	void TearDown() override { memdelete(language); }

	// Reads the flag without calling the virtual, so the check does not cause the lookup it asks
	// about.
	bool looked_up(ScriptLanguageExtension::Virtual p_virtual) const {
		return language->get_virtual_cache(p_virtual).looked_up.load();
	}
};

// Assigns instead of constructing, so r_ret must already point to a live String.
void answer_name_lang(void *, const void *const *, void *r_ret) {
	*static_cast<String *>(r_ret) = "Lang";
}

TEST_F(VXVirtualTest, ANewObjectHasOneUnsearchedCachePerVirtual) {
	for (int32_t i = 0; i < ScriptLanguageExtension::VIRTUAL_COUNT; i++) {
		const VXVirtualCache &cache = language->get_virtual_cache(ScriptLanguageExtension::Virtual(i));
		// The enum value indexes both the object's caches and the declaration table; reordering
		// just one of them shows up here as a name mismatch.
		EXPECT_EQ(text(cache.name), ScriptLanguageExtension::virtual_decls[i].name);
		EXPECT_FALSE(cache.looked_up.load());
		EXPECT_EQ(cache.override_ptr.load(), nullptr);
	}
	// The loop only compares two tables with each other; this literal pins one entry
	// independently.
	EXPECT_EQ(text(language->get_virtual_cache(ScriptLanguageExtension::VX_get_global_class_name).name), "_get_global_class_name");
}

TEST_F(VXVirtualTest, NothingImplementedReportsOncePerVirtualForTheWholeRun) {
	// A second object shows that the limit on reports is not kept per object.
	ScriptLanguageExtension *other = memnew(ScriptLanguageExtension);
	ErrorCapture capture;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(text(language->get_name()), "");
		EXPECT_EQ(text(other->get_name()), "");
	}
	// Six failing calls, three on each object, leave a single report.
	ASSERT_EQ(capture.count(), 1u);
	const CapturedReport report = capture.last();
	EXPECT_EQ(report.type, REPORT_ERROR);
	EXPECT_EQ(report.function, "ScriptLanguageExtension::_vxvirtual__get_name_call");
	EXPECT_EQ(report.file, "core/object/script_language_extension.h");
	EXPECT_EQ(report.error, "Required virtual method ScriptLanguageExtension::_get_name must be overridden before calling.");

	// Another required virtual reports its own first miss; an optional one never reports.
	List<String> delimiters;
	other->get_doc_comment_delimiters(&delimiters);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(text(other->get_type()), "");
	EXPECT_EQ(capture.count(), 2u);
	memdelete(other);
}

TEST_F(VXVirtualTest, AScriptThatAnswersKeepsTheExtensionUnasked) {
	FakeExtension extension;
	extension.overrides["_get_name"] = &answer_name_lang;
	scope.attach(language, &extension);
	language->set_script(answering_script({ { "_get_name", "Scripted" } }));

	EXPECT_EQ(text(language->get_name()), "Scripted");
	// The extension is consulted only after the script has declined, so a scripted answer leaves
	// no trace in the lookups or the cache.
	EXPECT_TRUE(extension.lookups.empty());
	EXPECT_FALSE(looked_up(ScriptLanguageExtension::VX_get_name));

	// A virtual the script does not define goes on to the extension, looked up then.
	EXPECT_EQ(text(language->get_type()), "");
	EXPECT_EQ(extension.lookups, std::vector<std::string>{ "hashed _get_type" });
	// The scripted answer was not cached, so once the script is gone the same call reaches the
	// extension for the first time.
	language->set_script(Variant());
	EXPECT_EQ(text(language->get_name()), "Lang");
	EXPECT_TRUE(looked_up(ScriptLanguageExtension::VX_get_name));
}

TEST_F(VXVirtualTest, AHashedLookupIsFinalAndMadeOncePerObject) {
	FakeExtension extension(FakeExtension::HASHED_AND_UNHASHED);
	scope.attach(language, &extension);
	ErrorCapture capture;
	EXPECT_EQ(text(language->get_name()), "");
	EXPECT_EQ(text(language->get_name()), "");
	// Asked once, by hash only; the null answer stands and the virtual counts as missing.
	EXPECT_EQ(extension.lookups, std::vector<std::string>{ "hashed _get_name" });
	EXPECT_EQ(capture.count(), 1u);

	// A new object of the class asks again.
	ScriptLanguageExtension *other = memnew(ScriptLanguageExtension);
	scope.attach(other, &extension);
	// Registered after `language` had its null answer: the new object finds the override, while
	// `language` keeps its cached miss.
	extension.overrides["_get_name"] = &answer_name_lang;
	EXPECT_EQ(text(other->get_name()), "Lang");
	EXPECT_EQ(text(language->get_name()), "");
	EXPECT_EQ(extension.lookups.size(), 2u);
	memdelete(other);
}

TEST_F(VXVirtualTest, TheHashIsThatOfTheVirtualsDescription) {
	FakeExtension extension;
	scope.attach(language, &extension);
	language->find_function("f", "code");
	MethodInfo expected("_find_function", PropertyInfo(Variant::STRING, ""), PropertyInfo(Variant::STRING, ""));
	expected.return_val = PropertyInfo(Variant::INT, "");
	expected.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
	// Stops the test here if nothing was recorded, because indexing an empty vector below would be
	// undefined.
	ASSERT_EQ(extension.hashes.size(), 1u);
	EXPECT_EQ(extension.hashes[0], expected.compatibility_hash());

	// Const-ness is part of the signature: "_init" (not const) hashes differently from a
	// const virtual of the same shape.
	MethodInfo init("_init");
	init.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_VIRTUAL_REQUIRED;
	language->init();
	// Index 1 because `_init` is the second virtual looked up on this object.
	EXPECT_EQ(extension.hashes[1], init.compatibility_hash());
	MethodInfo const_init = init;
	const_init.flags |= METHOD_FLAG_CONST;
	EXPECT_NE(extension.hashes[1], const_init.compatibility_hash());
}

TEST_F(VXVirtualTest, ByNameLookupWhenTheRecordHasNoHashedCallbacks) {
	FakeExtension extension(FakeExtension::UNHASHED);
	extension.overrides["_get_name"] = &answer_name_lang;
	scope.attach(language, &extension);
	EXPECT_EQ(text(language->get_name()), "Lang");
	EXPECT_EQ(extension.lookups, std::vector<std::string>{ "name _get_name" });
}

TEST_F(VXVirtualTest, ARecordWithCallVirtualDataCallsThroughIt) {
	const FakeExtension::Mode modes[] = { FakeExtension::DATA_HASHED, FakeExtension::HASHED_WITH_DATA_CALL };
	for (FakeExtension::Mode mode : modes) {
		// A fresh object for each mode, since cached lookups from the first would otherwise carry
		// over.
		ScriptLanguageExtension *object = memnew(ScriptLanguageExtension);
		FakeExtension extension(mode);
		extension.overrides["_get_name"] = &answer_name_lang;
		scope.attach(object, &extension);
		EXPECT_EQ(text(object->get_name()), "Lang");
		EXPECT_EQ(text(object->get_name()), "Lang");
		// Two calls make two data calls but only one lookup: what the lookup found is reused.
		EXPECT_EQ(extension.data_calls, 2);
		EXPECT_EQ(extension.lookups.size(), 1u);
		memdelete(object);
	}
}

TEST_F(VXVirtualTest, ExtensionAnswersAreDecodedFromZeroedSlots) {
	FakeExtension extension;
	// Writes 2, not 1, to show that a nonzero byte other than 1 also decodes as true.
	extension.overrides["_has_named_classes"] = [](void *, const void *const *, void *r_ret) { *static_cast<uint8_t *>(r_ret) = 2; };
	// Writes 4294967301, which is 2^32 + 5; narrowing to 32 bits keeps the low part, so the caller
	// gets 5.
	extension.overrides["_debug_get_stack_level_count"] = [](void *, const void *const *, void *r_ret) {
		*static_cast<int64_t *>(r_ret) = (int64_t(1) << 32) + 5;
	};
	// Writes nothing: the slot's zero value comes back, never stale bytes.
	extension.overrides["_debug_get_stack_level_line"] = [](void *, const void *const *p_args, void *) {
		EXPECT_EQ(arg<int64_t>(p_args, 0), -3); // 32-bit arguments arrive sign-extended.
	};
	// Checks the slot on entry and leaves it untouched; the virtual is called twice below, so the
	// second call would expose a slot that was not cleared again.
	extension.overrides["_can_make_function"] = [](void *, const void *const *, void *r_ret) {
		EXPECT_EQ(*static_cast<uint8_t *>(r_ret), 0);
	};
	scope.attach(language, &extension);
	EXPECT_TRUE(language->has_named_classes());
	EXPECT_EQ(language->debug_get_stack_level_count(), 5);
	EXPECT_EQ(language->debug_get_stack_level_line(-3), 0);
	EXPECT_FALSE(language->can_make_function());
	EXPECT_FALSE(language->can_make_function());
}

TEST_F(VXVirtualTest, ScriptAnswersAreConvertedToTheVirtualsType) {
	language->set_script(answering_script({
			{ "_get_name", 5 },
			{ "_find_function", "64" },
			{ "_debug_get_stack_level_line", 1500.9 },
			{ "_debug_get_stack_level_count", Array() },
			{ "_has_named_classes", String("no") },
			{ "_can_make_function", String() },
			{ "_get_global_class_name", 3 },
	}));
	EXPECT_EQ(text(language->get_name()), "5");
	EXPECT_EQ(language->find_function("f", ""), 64);
	// The fraction is dropped, not rounded: 1500.9 gives 1500.
	EXPECT_EQ(language->debug_get_stack_level_line(0), 1500);
	// An Array has no integer value, so the answer falls back to 0.
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	// A String counts as true when it is not empty, whatever it says: "no" is true, while the
	// empty one below is false.
	EXPECT_TRUE(language->has_named_classes());
	EXPECT_FALSE(language->can_make_function());
	// A Dictionary virtual answered with something else reads as an empty Dictionary.
	EXPECT_EQ(text(language->get_global_class_name("res://a")), "");
}

TEST_F(VXVirtualTest, FirstCallsFromManyThreadsAgree) {
	FakeExtension extension;
	extension.overrides["_get_name"] = &answer_name_lang;
	// Attached before the threads start, so they race only on the first lookup, not on the
	// attachment.
	scope.attach(language, &extension);
	std::vector<std::thread> threads;
	std::atomic<int> right{ 0 };
	for (int i = 0; i < 4; i++) {
		threads.emplace_back([&]() {
			for (int j = 0; j < 50; j++) {
				right += language->get_name() == "Lang" ? 1 : 0;
			}
		});
	}
	// Joining must come before the locals go out of scope: the threads use `right` by reference
	// and call into `extension`, and destroying a joinable std::thread terminates the program.
	for (std::thread &thread : threads) {
		thread.join();
	}
	// Four threads with 50 calls each; a single call that saw a half-finished lookup and returned
	// another name would bring the sum below 200.
	EXPECT_EQ(right.load(), 200);
	EXPECT_TRUE(looked_up(ScriptLanguageExtension::VX_get_name));
}

} // namespace
