/*
 * Calls the methods that ScriptInstance implements itself on a subclass that fills in the rest
 * with minimal answers. The subclass records which names were read and how many calls arrived, so
 * the tests can check how the base reached a result as well as the result. Property state is
 * gathered by walking the listed properties and reading the stored ones through get(), and a const
 * call is passed on to callp(). No object or script is involved, so the instance can live on the
 * stack.
 */
#include "core/object/script_instance.h"

#include "core/object/ref_counted.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The answers the script instance base gives every language's instances, through an
// instance that declares a few properties and one method.

namespace {

// Property names, usage flags and read results are chosen so that each listed entry takes a
// particular path through get_property_state.
class FixtureInstance : public ScriptInstance {
public:
	// Mutable because get() is const yet has to record the request.
	mutable std::vector<std::string> reads; // Names get() was asked for.
	int32_t calls = 0;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override {
		reads.push_back(text(p_name));
		if (p_name == "kept" || p_name == "shown") {
			// The value is the number of reads so far, so it tells which read produced it and
			// exposes an extra or a missing one.
			r_ret = int64_t(reads.size());
			return true;
		}
		return false; // "unreadable" is listed but cannot be read.
	}
	// "shown" has the editor flag without storage and should be skipped. "unreadable" has the
	// default usage, which includes storage, so it is tried and fails. "kept" appears twice to
	// show that duplicates are not merged.
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		p_properties->push_back(PropertyInfo(Variant::INT, "kept", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
		p_properties->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR));
		p_properties->push_back(PropertyInfo(Variant::INT, "unreadable", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT));
		p_properties->push_back(PropertyInfo(Variant::INT, "kept", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT));
	}
	Variant::Type get_property_type(const StringName &, bool *r_is_valid) const override {
		// The flag is optional, so null has to be accepted.
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return Variant::NIL;
	}
	void validate_property(PropertyInfo &) const override {}
	bool property_can_revert(const StringName &) const override { return false; }
	bool property_get_revert(const StringName &, Variant &) const override { return false; }
	void get_method_list(List<MethodInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return p_method == "twice"; }
	int32_t get_method_argument_count(const StringName &, bool *r_is_valid) const override {
		if (r_is_valid != nullptr) {
			*r_is_valid = false;
		}
		return 0;
	}
	Variant callp(const StringName &p_method, const Variant **p_args, int32_t p_argcount, Callable::CallError &r_error) override {
		calls++;
		// A wrong argument count is refused here too, which keeps the read of p_args[0] below
		// within the array.
		if (p_method != "twice" || p_argcount != 1) {
			r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return int64_t(*p_args[0]) * 2;
	}
	void notification(int32_t, bool) override {}
	// No script class exists that such an instance could name.
	Ref<Script> get_script() const override { std::abort(); }
	Variant get_rpc_config() const override { return Variant(); }
	ScriptLanguage *get_language() override { return nullptr; }
};

} // namespace

// The reads run "kept", "unreadable", "kept" and return 1, nothing and 3, so the two stored
// entries carry 1 and 3. The gap at 2 is the failed read.
TEST(ScriptInstance, PropertyStateKeepsReadableStoredProperties) {
	FixtureInstance instance;
	List<Pair<StringName, Variant>> state;
	state.push_back(Pair<StringName, Variant>(StringName("earlier"), Variant()));
	instance.get_property_state(state);
	// Appended after what the caller had, in list order, each stored entry read once.
	std::vector<std::string> names;
	std::vector<int64_t> values;
	for (const Pair<StringName, Variant> &entry : state) {
		names.push_back(text(entry.first));
		values.push_back(int64_t(entry.second));
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "earlier", "kept", "kept" }));
	// The 0 belongs to "earlier", whose nil value converts to zero.
	EXPECT_EQ(values, (std::vector<int64_t>{ 0, 1, 3 }));
	EXPECT_EQ(instance.reads, (std::vector<std::string>{ "kept", "unreadable", "kept" }));
}

TEST(ScriptInstance, BaseAnswers) {
	FixtureInstance instance;
	// A const call is the same call.
	const Variant three(3);
	const Variant *args[] = { &three };
	Callable::CallError error;
	// The 3 goes through callp() and comes back doubled as 6.
	EXPECT_EQ(int64_t(instance.call_const("twice", args, 1, error)), 6);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	instance.call_const("missing", args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	// Both calls arrived at callp(), the failed one included, so the base does not filter unknown
	// names beforehand.
	EXPECT_EQ(instance.calls, 2);

	bool valid = true;
	EXPECT_TRUE(instance.to_string(&valid).is_empty());
	EXPECT_FALSE(valid);
	// The validity flag may be left out, as it may be in the fallback setter below.
	EXPECT_TRUE(instance.to_string(nullptr).is_empty());

	// The base keeps nothing it is given.
	valid = true;
	// Valid is set to true before both fallback calls, so the false has to come from the base.
	instance.property_set_fallback("extra", 5, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(instance.property_get_fallback("extra", &valid).get_type(), Variant::NIL);
	EXPECT_FALSE(valid);
	instance.property_set_fallback("extra", 5, nullptr);

	EXPECT_EQ(instance.get_owner(), nullptr);
	EXPECT_FALSE(instance.is_placeholder());
	instance.refcount_incremented();
	EXPECT_TRUE(instance.refcount_decremented());
}
