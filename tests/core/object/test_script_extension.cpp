// A script supplied from outside: its queries answered by an attached script or a fake
// extension and turned into the engine's records, and the rule that only instances made
// through the extension interface become objects' script instances.

#include "core/object/script_language_extension.h"

#include "tests/core/object/vx_extension_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

using namespace vx_test;
using script_test::ProbeInstance;
using script_test::ProbeScript;

namespace {

// Builds a Dictionary from key and value pairs, so nested answers can be written inline. A
// repeated key keeps its last value, because entries are assigned in order.
Dictionary dict(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const auto &entry : p_entries) {
		d[entry.first] = entry.second;
	}
	return d;
}

// Holds a ScriptExtension whose virtuals a test answers in one of two ways: answer() attaches a
// script that returns Variants, and scope.attach() binds a fake extension that writes raw values
// into r_ret.
class ScriptExtensionTest : public ::testing::Test {
protected:
	ExtensionScope scope;
	ErrorCapture quiet; // The reports the tests provoke stay off the output.
	Ref<ScriptExtension> script;

	void SetUp() override {
		// A missing required virtual is reported once and then stays silent, even for other
		// objects. Without rearming, the counts below would depend on which tests ran earlier.
		rearm_reports<ScriptExtension>();
		script.instantiate();
	}
	// The script goes first, then the instances that were offered but not taken, so nothing
	// pending reaches the next test.
	void TearDown() override {
		script.unref();
		ScriptExtensionInstances::clear();
	}
	// Attaches a script to the script object itself. A second call replaces the first set of
	// answers completely, so a virtual left out of the new map counts as not implemented.
	void answer(const std::map<std::string, Variant> &p_answers) { script->set_script(answering_script(p_answers)); }
};

// --- Instances -----------------------------------------------------------------------------

TEST_F(ScriptExtensionTest, AnIntegerFromAScriptNeverBecomesAnInstance) {
	Object owner;
	// The number stands where an address would, but nothing was offered under it, so it is refused
	// by lookup and not followed as a pointer.
	answer({ { "_instance_create", int64_t(0x1234) }, { "_placeholder_instance_create", Variant() } });
	ErrorCapture capture;
	EXPECT_EQ(script->instance_create(&owner), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "ScriptExtension::instance_create");
	// Nil converts to no address: nothing to refuse, nothing reported.
	EXPECT_EQ(script->placeholder_instance_create(&owner), nullptr);
	// Still the one report from instance_create: an empty answer is a valid way to give no
	// placeholder.
	EXPECT_EQ(capture.count(), 1u);
}

// The address that answer_offered hands out. It lives at namespace scope because the override is a
// plain function with no way to carry captured state, and a test has to set it before use and
// reset it afterwards.
ScriptInstance *offered_for_test = nullptr;

// Answers as an extension does, by writing the raw pointer into the return slot instead of
// wrapping it in a Variant.
void answer_offered(void *, const void *const *, void *r_ret) {
	*static_cast<void **>(r_ret) = offered_for_test;
}

// Follows one instance through its life: offered, refused in the wrong role, taken by an object
// and refused when its address is given again.
TEST_F(ScriptExtensionTest, OnlyAnOfferedInstanceIsTakenAndOnlyOnce) {
	FakeExtension extension;
	extension.overrides["_instance_create"] = &answer_offered;
	extension.overrides["_placeholder_instance_create"] = &answer_offered;
	// Booleans cross this interface as one byte. The answer has to be true, or attaching the
	// script would not ask for an instance.
	extension.overrides["_can_instantiate"] = [](void *, const void *const *, void *r_ret) { *static_cast<uint8_t *>(r_ret) = 1; };
	scope.attach(script.ptr(), &extension);

	ProbeInstance *made = memnew(ProbeInstance);
	offered_for_test = made;
	// Enters the address among the pending instances, which is what later allows instance_create
	// to accept it.
	ScriptExtensionInstances::offer(made);
	EXPECT_EQ(ScriptExtensionInstances::pending_count(), 1);

	// Not a placeholder: refused as one, and still waiting.
	ErrorCapture capture;
	Object owner;
	// A refusal leaves the offer in place, so the pending count stays at 1 and the same instance
	// can still be taken in its proper role.
	EXPECT_EQ(script->placeholder_instance_create(&owner), nullptr);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(ScriptExtensionInstances::pending_count(), 1);

	// Attaching the script gives the object the offered instance, which the object owns.
	owner.set_script(Variant(static_cast<Object *>(script.ptr())));
	// Taking the instance ends the offer and moves ownership to the object, so the test must not
	// delete it.
	EXPECT_EQ(owner.get_script_instance(), made);
	EXPECT_EQ(ScriptExtensionInstances::pending_count(), 0);

	// The same address again is refused: the object already owns that instance.
	Object second;
	// The address is still being answered but is no longer pending. Accepting it would give two
	// objects the same instance to delete.
	EXPECT_EQ(script->instance_create(&second), nullptr);
	EXPECT_EQ(capture.count(), 2u);
	offered_for_test = nullptr;
}

TEST_F(ScriptExtensionTest, InstanceHasHandsTheObjectByAddress) {
	// Static because a lambda that converts to a function pointer cannot capture, yet it may use a
	// static local.
	static const Object *seen = nullptr;
	FakeExtension extension;
	extension.overrides["_instance_has"] = [](void *, const void *const *p_args, void *r_ret) {
		seen = arg<const Object *>(p_args, 0);
		*static_cast<uint8_t *>(r_ret) = 1;
	};
	scope.attach(script.ptr(), &extension);
	Object owner;
	EXPECT_TRUE(script->instance_has(&owner));
	// Comparing addresses shows that the object itself was handed over, not a copy or an
	// identifier.
	EXPECT_EQ(seen, &owner);
}

// --- Queries -------------------------------------------------------------------------------

TEST_F(ScriptExtensionTest, NothingImplementedGivesTheDefaultsAndOneReportPerVirtual) {
	Ref<ScriptExtension> other;
	other.instantiate();
	ErrorCapture capture;
	// Two rounds over two objects make ten calls to required virtuals, but four distinct virtuals
	// are missing: _can_instantiate, _reload, _get_base_script and _get_rpc_config. That gives the
	// count of four.
	for (int i = 0; i < 2; i++) {
		EXPECT_FALSE(script->can_instantiate());
		EXPECT_FALSE(other->can_instantiate());
		EXPECT_EQ(script->reload(), OK);
		EXPECT_FALSE(script->is_abstract()); // Optional: no report.
		EXPECT_TRUE(script->get_base_script().is_null());
		EXPECT_EQ(script->get_rpc_config().get_type(), Variant::NIL);
	}
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports()[0].error, "Required virtual method ScriptExtension::_can_instantiate must be overridden before calling.");
	EXPECT_EQ(capture.reports()[0].function, "ScriptExtension::_vxvirtual__can_instantiate_call");
}

TEST_F(ScriptExtensionTest, ScriptAnswersAreConverted) {
	Ref<ProbeScript> base;
	base.instantiate();
	Ref<RefCounted> not_a_script;
	not_a_script.instantiate();
	// Several answers have the wrong type on purpose. The integer 42 becomes text, 5 gives no
	// class name, an object that is no language gives null, an empty array reads as false and a
	// non-empty string as true.
	answer({ { "_get_global_name", "Foo" }, { "_get_source_code", 42 }, { "_get_instance_base_type", 5 },
			{ "_get_base_script", Variant(static_cast<Object *>(base.ptr())) }, { "_get_language", Variant(static_cast<Object *>(not_a_script.ptr())) },
			{ "_is_tool", Array() }, { "_is_valid", "x" } });
	EXPECT_EQ(String(script->get_global_name()), "Foo");
	EXPECT_EQ(text(script->get_source_code()), "42");
	EXPECT_EQ(String(script->get_instance_base_type()), "");
	// Read after answer() so that references held by the stored answers are already counted and
	// the difference is due to the returned Ref alone.
	const int32_t before = base->get_reference_count();
	{
		// The inner block limits the life of the Ref, whose one extra reference is what the count
		// checks.
		const Ref<Script> got = script->get_base_script();
		EXPECT_EQ(got.ptr(), base.ptr());
		EXPECT_EQ(base->get_reference_count(), before + 1);
	}
	EXPECT_EQ(script->get_language(), nullptr);
	EXPECT_FALSE(script->is_tool());
	EXPECT_TRUE(script->is_valid());
}

TEST_F(ScriptExtensionTest, DescriptionsAreReadFromDictionaries) {
	Array args;
	args.push_back(dict({ { "name", "x" }, { "type", 2 } }));
	// No "id" and no return value are given, so the checks below also show what missing keys turn
	// into: 0 and a NIL type.
	const Dictionary f = dict({ { "name", "f" }, { "args", args }, { "flags", 9 } });
	Array properties;
	properties.push_back(dict({ { "name", "hp" }, { "type", 2 } }));
	answer({ { "_get_method_info", f }, { "_get_script_property_list", properties } });

	const MethodInfo info = script->get_method_info("f");
	EXPECT_EQ(text(info.name), "f");
	EXPECT_EQ(info.flags, 9u);
	EXPECT_EQ(info.id, 0);
	ASSERT_EQ(info.arguments.size(), 1);
	EXPECT_EQ(info.arguments.front()->get().type, Variant::INT);
	EXPECT_EQ(info.return_val.type, Variant::NIL);

	List<PropertyInfo> list;
	// An entry from the caller must survive, since the query appends: one kept plus one added
	// gives two.
	list.push_back(PropertyInfo(Variant::BOOL, "kept"));
	script->get_script_property_list(&list);
	ASSERT_EQ(list.size(), 2);
	const PropertyInfo &hp = list.back()->get();
	EXPECT_EQ(text(hp.name), "hp");
	EXPECT_EQ(hp.type, Variant::INT);
	// The dictionary had no "usage" key, and the default is the normal usage, not zero, which
	// would hide the property.
	EXPECT_EQ(hp.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(ScriptExtensionTest, ConstantsAndMembersAreAddedToWhatTheCallerHolds) {
	// "speed" collides with a name the caller holds, and the key 7 is no string and ends up under
	// the empty name.
	Dictionary constants = dict({ { "speed", 3 }, { 7, "x" } });
	Array members;
	members.push_back(StringName("a"));
	members.push_back(StringName("b"));
	members.push_back(StringName("a"));
	answer({ { "_get_constants", constants }, { "_get_members", members } });

	HashMap<StringName, Variant> map;
	map["speed"] = 1;
	map["size"] = 2;
	script->get_constants(&map);
	// "speed" is overwritten with 3, "size" stays and the empty name is new: three entries.
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(int64_t(map["speed"]), 3);
	EXPECT_EQ(int64_t(map["size"]), 2);
	EXPECT_EQ(text(map[StringName()]), "x");

	HashSet<StringName> set;
	set.insert("z");
	script->get_members(&set);
	// "a" is answered twice but a set keeps it once, so "z", "a" and "b" make three.
	EXPECT_EQ(set.size(), 3u);
	EXPECT_TRUE(set.has("a") && set.has("b") && set.has("z"));
}

TEST_F(ScriptExtensionTest, ArgumentCountFallsBackToTheMethodDescription) {
	Array args;
	args.push_back(Dictionary());
	args.push_back(Dictionary());
	const Dictionary f = dict({ { "name", "f" }, { "args", args } });
	// One combination of answers and the result expected from it. The description f lists two
	// arguments, so a 3 can come from the direct answer alone and a 2 from the fallback. A float
	// 3.0 is not taken as a count, and an empty description leaves nothing to count.
	struct Case {
		Variant count_answer; // NIL: not implemented.
		Dictionary info;
		int32_t expected;
		bool valid;
	};
	const Case cases[] = {
		{ 3, f, 3, true },
		{ 3.0, f, 2, true },
		{ Variant(), f, 2, true },
		{ Variant(), Dictionary(), 0, false },
	};
	for (const Case &c : cases) {
		std::map<std::string, Variant> answers = { { "_get_method_info", c.info } };
		if (c.count_answer.get_type() != Variant::NIL) {
			answers["_get_script_method_argument_count"] = c.count_answer;
		}
		answer(answers);
		// Starts as the opposite of the expected value, so a call that failed to write it would be
		// noticed.
		bool valid = !c.valid;
		EXPECT_EQ(script->get_script_method_argument_count("f", &valid), c.expected);
		EXPECT_EQ(valid, c.valid);
	}
}

TEST_F(ScriptExtensionTest, DefaultValuesAskTheSecondVirtualOnlyWhenThereIsOne) {
	ErrorCapture capture;
	Variant value = "untouched";
	// The second virtual has an answer ready, yet with the first saying no it must not be used, so
	// value keeps its text.
	answer({ { "_has_property_default_value", false }, { "_get_property_default_value", 1 } });
	EXPECT_FALSE(script->has_property_default_value("hp", value));
	EXPECT_EQ(text(value), "untouched");

	answer({ { "_has_property_default_value", true } });
	EXPECT_TRUE(script->has_property_default_value("hp", value));
	// The first virtual promised a value and the second is missing, so the caller's text is
	// replaced by nil and the gap is reported.
	EXPECT_EQ(value.get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Required virtual method ScriptExtension::_get_property_default_value must be overridden before calling.");
}

TEST_F(ScriptExtensionTest, ExtensionAnswersAndArguments) {
	static bool received_null = false;
	FakeExtension extension;
	// The extension returns 64 bits and the caller takes 32: 2^32 + 7 keeps its low half, 7.
	extension.overrides["_get_member_line"] = [](void *, const void *const *, void *r_ret) { *static_cast<int64_t *>(r_ret) = (int64_t(1) << 32) + 7; };
	extension.overrides["_inherits_script"] = [](void *, const void *const *p_args, void *r_ret) {
		received_null = arg<Ref<Script>>(p_args, 0).is_null();
		*static_cast<uint8_t *>(r_ret) = 1;
	};
	// The flag arrives as a byte and picks the answer: true gives ERR_BUSY, which passes through,
	// and false gives 1000, which is outside the error codes.
	extension.overrides["_reload"] = [](void *, const void *const *p_args, void *r_ret) {
		*static_cast<int64_t *>(r_ret) = arg<uint8_t>(p_args, 0) ? ERR_BUSY : 1000;
	};
	scope.attach(script.ptr(), &extension);
	EXPECT_EQ(script->get_member_line("m"), 7);
	EXPECT_TRUE(script->inherits_script(Ref<Script>()));
	EXPECT_TRUE(received_null);
	EXPECT_EQ(script->reload(true), ERR_BUSY);
	// A code that is no error code cannot be an Error: it reads as FAILED.
	EXPECT_EQ(script->reload(false), FAILED);
}

} // namespace
