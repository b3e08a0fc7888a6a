// Tearing script classes down: cycles among dependencies that counting never frees, scripts
// that others still need, inner classes that outlive their outer class, and the function
// handles callables hold, which must never point at a deleted function.

#include "tests/modules/vxscript/vxscript_class_test_helpers.h"

#include <gtest/gtest.h>

using namespace vxscript_test;

namespace {

// A function of p_script whose constants hold p_other: how a preload ties two classes.
void preload(VXScript &r_script, const Ref<VXScript> &p_other, const StringName &p_name) {
	Assembler a;
	a.op(OPCODE_RETURN, { a.constant(Variant(p_other.ptr())) });
	add_function(r_script, a, p_name);
}

bool alive(ObjectID p_id) {
	return ObjectDB::get_instance(p_id) != nullptr;
}

} // namespace

TEST(VXScriptTeardown, CyclesOfDependenciesAreFreedWithTheScriptThatUsedThem) {
	Ref<VXScript> a = make_class();
	ObjectID b_id;
	ObjectID c_id;
	{
		Ref<VXScript> b = make_class();
		Ref<VXScript> c = make_class();
		b_id = b->get_instance_id();
		c_id = c->get_instance_id();
		preload(*a, b, "use_b");
		preload(*b, c, "use_c");
		preload(*c, b, "use_b");
	}
	// B and C hold each other, so counting alone keeps both.
	EXPECT_TRUE(alive(b_id));
	EXPECT_TRUE(alive(c_id));
	a = Ref<VXScript>();
	EXPECT_FALSE(alive(b_id));
	EXPECT_FALSE(alive(c_id));
}

TEST(VXScriptTeardown, ADependencyAnotherLiveScriptNeedsIsLeftIntact) {
	Ref<VXScript> shared = make_class();
	add_logging_function(*shared, "work", Array(), "ran");
	Ref<VXScript> user = make_class();
	Ref<VXScript> other_user = make_class();
	preload(*user, shared, "use");
	preload(*other_user, shared, "use");
	const RBSet<VXScript *> must_clear = user->get_must_clear_dependencies();
	EXPECT_FALSE(must_clear.has(shared.ptr()));

	user = Ref<VXScript>();
	EXPECT_TRUE(shared->member_functions.has("work"));
	// A second clear of the same script does nothing.
	other_user->clear();
	other_user->clear();
	EXPECT_TRUE(other_user->member_functions.is_empty());
}

TEST(VXScriptTeardown, InnerClassesOutliveTheirOuterClassWithoutIt) {
	Ref<VXScript> outer = make_class();
	Ref<VXScript> inner = make_class();
	outer->subclasses.insert("Inner", inner);
	inner->outer_class = outer.ptr();
	add_logging_function(*inner, "work", Array(), "ran");
	outer = Ref<VXScript>();
	EXPECT_EQ(inner->outer_class, nullptr);
}

TEST(VXScriptTeardown, FunctionHandlesAreNulledOrRedirectedNeverLeftDangling) {
	Ref<VXScript> script = make_class();
	VXScriptFunction *old_function = add_logging_function(*script, "lambda", Array(), "old");
	VXScript::UpdatableFuncPtr handle(old_function);
	VXScript::UpdatableFuncPtr stale(old_function);
	EXPECT_EQ(script->get_updatable_func_ptr_count(), 2);

	// A recompile maps old functions to new ones; one the map does not carry goes null.
	Assembler replacement_code;
	replacement_code.finish();
	VXScriptFunction *replacement = replacement_code.get();
	HashMap<VXScriptFunction *, VXScriptFunction *> replacements;
	replacements.insert(old_function, replacement);
	script->replace_updatable_func_ptrs(replacements);
	EXPECT_EQ(handle.get(), replacement);
	script->replace_updatable_func_ptrs({});
	EXPECT_EQ(stale.get(), nullptr);

	VXScript::UpdatableFuncPtr live(old_function);
	script->clear();
	EXPECT_EQ(live.get(), nullptr);
}
