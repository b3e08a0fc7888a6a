/*
 * Checks how a method bind describes its signature and how the class database files, refuses and
 * finds binds. FakeBind supplies a made-up signature, and bind() hands one to ClassDB for a given
 * class and name. Tests that file binds first call initialize_class(), because a bind for a class
 * without a record is refused; initialising Derived covers Base as well. ErrorCapture then shows
 * the exact text of each refusal.
 */
#include "core/object/method_bind.h"

#include "core/object/class_db.h"
#include "core/variant/variant_internal.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// Binds made by hand: the base class's bookkeeping and the class database's filing and
// lookup, without the binding templates.

namespace {

class FakeBind : public MethodBind {
	std::vector<Variant::Type> types;
	Variant::Type result = Variant::NIL;

protected:
	// Any index outside the argument list, -1 included, yields the return type. The range check
	// that turns index 3 of a three-argument bind into NIL is therefore the base class's, not this
	// one's.
	Variant::Type argument_type_at(int32_t p_arg) const override {
		return p_arg >= 0 && p_arg < int32_t(types.size()) ? types[size_t(p_arg)] : result;
	}
	PropertyInfo argument_type_info_at(int32_t p_arg) const override {
		PropertyInfo info;
		info.type = argument_type_at(p_arg);
		return info;
	}

public:
	mutable int calls = 0;

	// Exposes the base class's protected array so that a test can check its length.
	const Variant::Type *type_array() const { return argument_types; }

	Variant call(Object *, const Variant **, int32_t, Callable::CallError &r_error) const override {
		calls++;
		r_error.error = Callable::CallError::CALL_OK;
		return Variant();
	}
	void validated_call(Object *, const Variant **, Variant *) const override { calls++; }
	void ptrcall(Object *, const void **, void *) const override { calls++; }

	FakeBind(const char *p_class, std::initializer_list<Variant::Type> p_arguments, Variant::Type p_result = Variant::NIL) :
		types(p_arguments), result(p_result) {
		set_returns(p_result != Variant::NIL);
		// Called from this constructor's body, where the types and the result are already set and
		// a virtual call reaches the overrides above. From the base constructor it would reach
		// neither.
		generate_argument_types(int32_t(types.size()));
		set_instance_class(p_class);
	}
};

// Builds a FakeBind and files it the way ordinary methods are. The default values are passed as
// pointers into the caller's list, which lives until the call is over. The new bind is handed over
// to ClassDB: the tests delete none of them, accepted or refused. Returns null on refusal.
MethodBind *bind(const char *p_class, const char *p_name, std::initializer_list<Variant::Type> p_arguments, std::initializer_list<Variant> p_defaults = {}, bool p_compatibility = false, Variant::Type p_result = Variant::NIL) {
	std::vector<const Variant *> defaults;
	for (const Variant &value : p_defaults) {
		defaults.push_back(&value);
	}
	return ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, memnew(FakeBind(p_class, p_arguments, p_result)), p_compatibility, p_name, defaults.data(), int32_t(defaults.size()));
}

class Base : public Object {
	VXCLASS(Base, Object);
};

class Derived : public Base {
	VXCLASS(Derived, Base);
};

} // namespace

TEST(MethodBind, IdsTypesAndDefaults) {
	// Ids count from 0 in each class-database lifetime.
	FakeBind first("Base", {});
	FakeBind second("Base", { Variant::INT, Variant::STRING, Variant::FLOAT }, Variant::BOOL);
	EXPECT_EQ(first.get_method_id(), 0);
	EXPECT_EQ(second.get_method_id(), 1);

	// The array has one slot for the return type besides those for arguments, so a bind without
	// arguments still has length 1.
	EXPECT_EQ(memarr_len(first.type_array()), 1u);
	EXPECT_EQ(first.get_argument_type(-1), Variant::NIL);
	// Index -1 stands for the return value, here BOOL.
	EXPECT_EQ(second.get_argument_type(-1), Variant::BOOL);
	EXPECT_EQ(second.get_argument_type(1), Variant::STRING);
	EXPECT_EQ(second.get_argument_type(3), Variant::NIL);
	EXPECT_TRUE(second.has_return());

	ErrorCapture capture;
	// Asking for an argument that does not exist reports an error and gives an empty PropertyInfo,
	// whereas get_argument_type() answers NIL.
	EXPECT_EQ(first.get_argument_info(0), PropertyInfo());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Index p_argument = 0 is out of bounds (get_argument_count() = 0).");
	EXPECT_EQ(second.get_argument_info(2).type, Variant::FLOAT);
	EXPECT_EQ(second.get_return_info().type, Variant::BOOL);

	// Defaults belong to the last arguments.
	Vector<Variant> defaults;
	defaults.push_back("a");
	defaults.push_back(2.0);
	// Two defaults for three arguments start at argument 3 - 2 = 1: "a" belongs to argument 1 and
	// 2.0 to argument 2, while argument 0 has none.
	second.set_default_arguments(defaults);
	EXPECT_EQ(second.get_default_argument_count(), 2);
	EXPECT_FALSE(second.has_default_argument(0));
	EXPECT_EQ(second.get_default_argument(0).get_type(), Variant::NIL);
	EXPECT_EQ(second.get_default_argument(1), Variant("a"));
	EXPECT_EQ(second.get_default_argument(2), Variant(2.0));
	EXPECT_FALSE(second.has_default_argument(3));
}

TEST(MethodBind, SignatureHash) {
	FakeBind plain("Base", {});
	// The hashes are pinned as numbers because lookups such as get_method_with_compatibility()
	// find a bind by its hash. A change in the hashing would make callers that hold an old value
	// miss their method.
	EXPECT_EQ(plain.get_hash(), 0xbfdd6d64u);
	plain.set_const(true);
	EXPECT_EQ(plain.get_hash(), 0xf17ee1d5u);
	// Static does not change the signature.
	plain.set_static(true);
	EXPECT_EQ(plain.get_hash(), 0xf17ee1d5u);
	// An argument type, and below it a return type, each give a value different from the plain
	// signature's.
	FakeBind one_int("Base", { Variant::INT });
	EXPECT_EQ(one_int.get_hash(), 0x4cad1009u);
	FakeBind returns_string("Base", {}, Variant::STRING);
	EXPECT_EQ(returns_string.get_hash(), 0xa95946abu);
}

TEST(ClassDBMethods, BindingFilesAndRefuses) {
	Derived::initialize_class();
	ErrorCapture capture;

	MethodBind *kept = bind("Base", "jump", {});
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(text(kept->get_name()), "jump");
	// The name alone decides: a different argument list does not make this an overload. The first
	// bind stays in place.
	EXPECT_EQ(bind("Base", "jump", { Variant::INT }), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Method already bound 'Base::jump'.");
	EXPECT_EQ(ClassDB::get_method("Base", "jump"), kept);

	// ClassDB takes the class from the bind's instance class, so the unknown name is only noticed
	// while filing.
	EXPECT_EQ(bind("Nowhere", "jump", {}), nullptr);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Couldn't bind method 'jump' for instance 'Nowhere'.");

	EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "x", nullptr, 0), nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"p_bind\" is null.");

	// A name of the base class may be bound again in a derived class, which then answers.
	MethodBind *derived = bind("Derived", "jump", {});
	ASSERT_NE(derived, nullptr);
	// The derived bind shadows the base one for lookups that start at Derived; a lookup on Base
	// still gives the bind filed there first.
	EXPECT_EQ(ClassDB::get_method("Derived", "jump"), derived);
	EXPECT_EQ(ClassDB::get_method("Base", "jump"), kept);
	EXPECT_EQ(ClassDB::get_method("Derived", "fly"), nullptr);
	EXPECT_EQ(ClassDB::get_method("Nowhere", "jump"), nullptr);

	// The custom and variable-argument paths, with their own texts.
	capture.clear();
	FakeBind *custom = memnew(FakeBind("Base", {}));
	// This path has no name parameter and reads the name from the bind, so it must be set
	// beforehand.
	custom->set_name("land");
	ClassDB::_bind_method_custom("Base", custom);
	EXPECT_EQ(ClassDB::get_method("Base", "land"), custom);
	FakeBind *again = memnew(FakeBind("Base", {}));
	again->set_name("land");
	ClassDB::_bind_method_custom("Base", again);
	EXPECT_EQ(capture.last().error, "Method/function failed.");
	EXPECT_EQ(capture.last().message, "Method already bound 'Base::land'.");
	FakeBind *stray = memnew(FakeBind("Base", {}));
	stray->set_name("land");
	// The class passed in counts here, not the bind's own: this one says "Base" and is still
	// refused for "Nowhere".
	ClassDB::_bind_method_custom("Nowhere", stray);
	EXPECT_EQ(capture.last().message, "Couldn't bind custom method 'land' for instance 'Nowhere'.");

	MethodBind *vararg = ClassDB::_bind_vararg_method(memnew(FakeBind("Base", {})), "shout", Vector<Variant>(), false);
	ASSERT_NE(vararg, nullptr);
	EXPECT_EQ(ClassDB::_bind_vararg_method(memnew(FakeBind("Base", {})), "shout", Vector<Variant>(), false), nullptr);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.last().message, "Method already bound: 'Base::shout'.");
	EXPECT_EQ(ClassDB::_bind_vararg_method(memnew(FakeBind("Nowhere", {})), "shout", Vector<Variant>(), false), nullptr);
	EXPECT_EQ(capture.last().error, "Parameter \"type\" is null.");
	// Counted since the clear() above: two refusals on the custom path and two on the
	// variable-argument path.
	EXPECT_EQ(capture.count(), 4u);
}

TEST(ClassDBMethods, DefaultsAndFlagsAreStoredOnce) {
	Base::initialize_class();
	// A single default for three arguments falls to the last, argument 2.
	MethodBind *m = bind("Base", "move", { Variant::INT, Variant::INT, Variant::STRING }, { Variant("fast") });
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->get_default_argument(2), Variant("fast"));
	EXPECT_FALSE(m->has_default_argument(1));

	const MethodInfo info = ClassDB::method_info_from_bind(m);
	EXPECT_EQ(text(info.name), "move");
	EXPECT_EQ(info.id, m->get_method_id());
	EXPECT_EQ(info.arguments.size(), 3);
	ASSERT_EQ(info.default_arguments.size(), 1);
	EXPECT_EQ(info.default_arguments[0], Variant("fast"));
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAGS_DEFAULT));

	// Replaces the stored hint flags instead of adding to them. Const and static are kept on the
	// bind itself and merged in when the MethodInfo is made, which is why get_hint_flags() at the
	// end shows the editor flag alone.
	ClassDB::set_method_flags("Base", "move", METHOD_FLAG_EDITOR);
	m->set_const(true);
	m->set_static(true);
	EXPECT_EQ(ClassDB::method_info_from_bind(m).flags, uint32_t(METHOD_FLAG_EDITOR | METHOD_FLAG_CONST | METHOD_FLAG_STATIC));

	ErrorCapture capture;
	ClassDB::set_method_flags("Nowhere", "move", 0);
	EXPECT_EQ(capture.last().error, "Parameter \"check\" is null.");
	// Derived needs a record of its own here, so that the failure comes from the missing method
	// and not from a missing class.
	Derived::initialize_class();
	ClassDB::set_method_flags("Derived", "move", 0); // Base classes are not searched.
	EXPECT_EQ(capture.last().error, "Condition \"!check->method_map.has(p_method)\" is true.");
	EXPECT_EQ(m->get_hint_flags(), uint32_t(METHOD_FLAG_EDITOR));
}

TEST(ClassDBMethods, CompatibilityBindsAreFoundByHash) {
	Derived::initialize_class();
	MethodBind *current = bind("Base", "hit", { Variant::INT, Variant::FLOAT });
	MethodBind *older = bind("Base", "hit", { Variant::INT }, {}, true);
	// Same signature and so the same hash as the bind before it. The lookup below returns the
	// earlier of the two.
	MethodBind *older_twin = bind("Base", "hit", { Variant::INT }, {}, true);
	ASSERT_NE(older_twin, nullptr); // Duplicates are kept.
	const uint64_t older_hash = older->get_hash();
	EXPECT_NE(uint64_t(current->get_hash()), older_hash);

	bool exists = false;
	bool deprecated = false;
	// The search starts at Derived and finds the method in Base. A hash that matches the current
	// bind is not flagged as deprecated, one that matches a compatibility bind is.
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Derived", "hit", current->get_hash(), &exists, &deprecated), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Derived", "hit", older_hash, &exists, &deprecated), older);
	EXPECT_TRUE(deprecated);

	// Reset before each lookup, since a true left over from the previous one would hide a missing
	// write.
	exists = false;
	// The name is known but no bind has this hash: the result is null while exists is still true,
	// so a caller can tell a changed signature from a missing method. The deprecated pointer may
	// be null.
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Derived", "hit", 12345, &exists, nullptr), nullptr);
	EXPECT_TRUE(exists);
	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Derived", "miss", older_hash, &exists), nullptr);
	EXPECT_FALSE(exists);

	// Compatibility binds are not listed, and do not count as the method.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Base", &methods, true);
	EXPECT_EQ(methods.size(), 1);
	EXPECT_EQ(ClassDB::get_method("Base", "hit"), current);
}

TEST(ClassDBMethods, QueriesWalkTheAncestry) {
	Derived::initialize_class();
	bind("Base", "a", {});
	bind("Base", "b", { Variant::INT, Variant::INT });
	bind("Derived", "c", { Variant::STRING });

	struct HasCase {
		const char *class_name;
		const char *method;
		bool no_inheritance;
		bool has;
		int32_t argument_count;
	};
	// One row drives three queries. The second and third differ only in no_inheritance, which
	// hides the "b" that Derived gets from Base; the fourth shows that a base class does not see
	// its derived class's methods.
	const HasCase cases[] = {
		{ "Derived", "c", false, true, 1 },
		{ "Derived", "b", false, true, 2 },
		{ "Derived", "b", true, false, 0 },
		{ "Base", "c", false, false, 0 },
		{ "Nowhere", "a", false, false, 0 },
	};
	ErrorCapture capture;
	for (const HasCase &c : cases) {
		EXPECT_EQ(ClassDB::has_method(c.class_name, c.method, c.no_inheritance), c.has) << c.class_name << "::" << c.method;
		// Starts as the opposite of the expected answer, so the check below fails unless the call
		// really writes it.
		bool valid = !c.has;
		EXPECT_EQ(ClassDB::get_method_argument_count(c.class_name, c.method, &valid, c.no_inheritance), c.argument_count);
		EXPECT_EQ(valid, c.has);
		MethodInfo info;
		EXPECT_EQ(ClassDB::get_method_info(c.class_name, c.method, &info, c.no_inheritance), c.has);
		if (c.has) {
			EXPECT_EQ(text(info.name), c.method);
		}
	}
	// Unknown classes and methods are ordinary answers to these queries, not errors.
	EXPECT_EQ(capture.count(), 0u);

	// Class by class from the class up, in binding order within a class.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Derived", &methods);
	std::vector<std::string> listed;
	for (const MethodInfo &info : methods) {
		listed.push_back(text(info.name));
	}
	// Guards the resize below, which would fill a shorter list up with empty names.
	ASSERT_GE(listed.size(), 4u);
	listed.resize(4); // Object's methods follow.
	EXPECT_EQ(listed, (std::vector<std::string>{ "c", "a", "b", "get_class" }));
}

TEST(ClassDBMethods, VirtualMethodsAndSharedDefaultArray) {
	Base::initialize_class();
	ErrorCapture capture;
	ClassDB::add_virtual_method("Base", MethodInfo("_ready"));
	// The same virtual name is accepted a second time through the extension path without a report.
	ClassDB::add_extension_class_virtual_method("Base", MethodInfo("_ready"));
	EXPECT_EQ(capture.count(), 0u);
	ClassDB::add_virtual_method("Nowhere", MethodInfo("_ready"));
	EXPECT_EQ(capture.last().error, "Condition \"!classes.has(p_class)\" is true.");
	EXPECT_EQ(capture.last().message, "Request for nonexistent class 'Nowhere'.");
	ClassDB::add_extension_class_virtual_method("Nowhere", MethodInfo("_ready"));
	// The second refusal is checked by count only, as its text is not compared.
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_TRUE(ClassDB::get_virtual_method_compatibility_hashes("Base", "_ready").is_empty());

	// Told apart by storage, not by content.
	const Array shared = ClassDB::get_shared_default_array();
	EXPECT_TRUE(ClassDB::is_shared_default_array(shared));
	// A fresh array is just as empty as the shared one but has its own storage, so it is not taken
	// for it.
	EXPECT_FALSE(ClassDB::is_shared_default_array(Array()));
	MethodBind *m = bind("Base", "fill", { Variant::ARRAY }, { Variant(ClassDB::get_shared_default_array()) });
	const Variant stored = m->get_default_argument(0);
	ASSERT_EQ(stored.get_type(), Variant::ARRAY);
	// Reads the array held in the stored default. It is still recognised, so the storage was
	// shared all the way through binding and retrieval.
	EXPECT_TRUE(ClassDB::is_shared_default_array(*VariantInternal::get_array(&stored)));
}
