// Native classes as script values: creating objects, reading constants, static calls.

#include "modules/vxscript/vxscript_native_class.h"

#include "tests/test_host/error_capture.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

namespace {

// Checks that a VXScriptNativeClass built from a class name stands in for that class in scripts:
// calling "new" on it creates an instance, get() reads a class constant, and an instance method is
// refused. The fixture registers Object and then RefCounted before each test, so both names can be
// looked up. The tests go through a helper that calls a method without arguments and reports the
// outcome in the caller's CallError.
class VXScriptNativeClassTest : public testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
	}
};

Variant call(Object *p_object, const StringName &p_method, Callable::CallError &r_error) {
	return p_object->callp(p_method, nullptr, 0, r_error);
}

} // namespace

TEST_F(VXScriptNativeClassTest, NewGivesACountedReferenceOrTheBareObject) {
	Callable::CallError ce;
	Ref<VXScriptNativeClass> counted = memnew(VXScriptNativeClass("RefCounted"));
	Variant made = call(counted.ptr(), "new", ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const ObjectID id = made.get_live_object()->get_instance_id();
	// The Variant holds the only counted reference, so clearing it destroys the object. The id is
	// saved beforehand because the pointer would dangle.
	made = Variant();
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	Ref<VXScriptNativeClass> plain = memnew(VXScriptNativeClass("Object"));
	made = call(plain.ptr(), "new", ce);
	Object *object = made.get_live_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), "Object");
	// A bare Object has no reference count, so the test must free it itself.
	memdelete(object);

	Ref<VXScriptNativeClass> missing = memnew(VXScriptNativeClass("NoSuchClass"));
	ErrorCapture errors;
	EXPECT_EQ(call(missing.ptr(), "new", ce).get_type(), Variant::NIL);
	EXPECT_EQ(errors.last().message, "Class type: 'NoSuchClass' is not instantiable.");
}

TEST_F(VXScriptNativeClassTest, ConstantsAndStaticMethodsOnlyAreReachable) {
	Ref<VXScriptNativeClass> object_class = memnew(VXScriptNativeClass("Object"));
	bool valid = false;
	EXPECT_EQ(object_class->get("NOTIFICATION_PREDELETE", &valid), Variant(int64_t(Object::NOTIFICATION_PREDELETE)));
	EXPECT_TRUE(valid);
	// The flag is still true from the read above, so this also proves that a failed read resets
	// it.
	object_class->get("NO_SUCH_CONSTANT", &valid);
	EXPECT_FALSE(valid);
	// An instance method of the class is not callable through its proxy.
	Callable::CallError ce;
	call(object_class.ptr(), "get_class", ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
}
