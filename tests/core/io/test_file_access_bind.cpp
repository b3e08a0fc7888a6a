// Tests of FileAccess's script face: a few calls through the class database and Variant
// calls show that static and virtual binds reach the right code, with the published
// enumerations, defaults and property.

#include "core/io/file_access.h"

#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/method_bind_templates.h"
#include "core/variant/variant.h"
#include "tests/core/io/file_access_test_helpers.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

using file_access_test_helpers::MemoryFile;

namespace {

// The base class is registered before the class derived from it. Every test in this file calls
// this first, so the lookups by name also work when a test runs by itself.
void register_file_classes() {
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_class<FileAccessMemory>();
}

// Calls by name through Variant, as a script does, instead of through C++. The pointers refer into
// p_args, the function's own copy, which is complete before the loop and outlives the call. A
// failed call counts as a test failure, but the result is still returned.
Variant call_on(Object *p_object, const StringName &p_method, std::vector<Variant> p_args) {
	std::vector<const Variant *> pointers;
	// Taken by reference: with a copy, the stored addresses would point at a dead loop variable.
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant self(p_object);
	Variant result;
	Callable::CallError error;
	self.callp(p_method, pointers.data(), int(pointers.size()), result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << text(String(p_method));
	return result;
}

} // namespace

TEST(FileAccessBind, InstanceCallsReachTheAccessorWithTheirDefaults) {
	register_file_classes();
	MemoryFile out = MemoryFile::room(24);
	Object *object = out.file.ptr();

	EXPECT_EQ(call_on(object, "store_var", { 1 }), Variant(true));
	// The first word counts the bytes after it, 12 - 4 = 8. Then come 2, the Variant type number
	// of an integer, and the value 1.
	EXPECT_EQ(out.written(), std::vector<uint8_t>({ 8, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 }));
	EXPECT_EQ(call_on(object, "store_16", { 0x12345 }), Variant(true)); // Low 16 bits.
	// From 0, get_var consumes the 12 bytes above, which leaves the position at the 16-bit value
	// for get_16.
	call_on(object, "seek", { 0 });
	EXPECT_EQ(call_on(object, "get_var", {}), Variant(1));
	EXPECT_EQ(call_on(object, "get_16", {}), Variant(0x2345));

	call_on(object, "set", { "big_endian", true });
	EXPECT_TRUE(out.file->is_big_endian());
	EXPECT_EQ(call_on(object, "get", { "big_endian" }), Variant(true));

	MemoryFile csv(file_access_test_helpers::text_bytes("a,b\n"));
	// No delimiter is passed, so the default has to split at the comma to give two fields.
	const Vector<String> fields = call_on(csv.file.ptr(), "get_csv_line", {});
	EXPECT_EQ(fields.size(), 2);
}

TEST(FileAccessBind, StaticsAndEnumerationsArePublished) {
	register_file_classes();
	MethodBind *open = ClassDB::get_method("FileAccess", "open");
	ASSERT_NE(open, nullptr);
	EXPECT_TRUE(open->is_static());
	const PropertyInfo mode_info = open->get_argument_info(1);
	EXPECT_EQ(text(String(mode_info.class_name)), "FileAccess.ModeFlags");
	EXPECT_TRUE(mode_info.usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	// Index -1 asks for the return value instead of an argument.
	EXPECT_EQ(text(open->argument_type_info_at(-1).hint_string), "FileAccess");

	const Variant path = "no/such/file/anywhere.txt";
	const Variant mode = int64_t(FileAccess::READ);
	const Variant *args[] = { &path, &mode };
	Callable::CallError error;
	// A static bind needs no instance, hence the null object. A missing file is not a call error:
	// the call is OK, the result holds no object, and the reason is asked for separately, before
	// another open can replace it.
	const Variant result = open->call(nullptr, args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.get_live_object(), nullptr);
	MethodBind *open_error = ClassDB::get_method("FileAccess", "get_open_error");
	ASSERT_NE(open_error, nullptr);
	EXPECT_EQ(int64_t(open_error->call(nullptr, nullptr, 0, error)), int64_t(ERR_FILE_NOT_FOUND));

	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ"), 7);
	// 2048 is octal 4000, the Unix set-user-ID bit.
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_SET_USER_ID"), 2048);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_EQ(text(ClassDB::get_integer_constant_enum("FileAccess", "COMPRESSION_ZSTD")), "CompressionMode");
}

TEST(FileAccessBind, OlderWriterSignaturesDropTheResult) {
	register_file_classes();
	// A bind of the old shape gives the hash a script compiled against it asks for.
	struct OldShape : public FileAccessMemory {
		// Just the signature matters here, one byte in and nothing out; the body is not run.
		void store_8_old(uint8_t) {}
	};
	MethodBind *old_shape = create_method_bind(&OldShape::store_8_old);
	const uint32_t old_hash = old_shape->get_hash();
	// The test owns the bind it created and needs no more than the hash copied out above.
	memdelete(old_shape);

	bool deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("FileAccess", "store_8", old_hash, nullptr, &deprecated);
	ASSERT_NE(compat, nullptr);
	EXPECT_TRUE(deprecated);
	EXPECT_FALSE(compat->has_return());
	EXPECT_NE(compat, ClassDB::get_method("FileAccess", "store_8"));

	MemoryFile out = MemoryFile::room(1);
	// The low byte of 0x1AB is 0xAB, which fills the single byte of room.
	const Variant value = 0x1AB;
	const Variant *args[] = { &value };
	Callable::CallError error;
	compat->call(out.file.ptr(), args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(out.bytes[0], 0xAB);
}
