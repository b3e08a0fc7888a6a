// Tests of Image's script interface: calls by name with and without the defaults, refusals
// of short calls, the "data" property, the constants and enums as scripts see them, and the
// introspection of an enum argument.

#include "core/io/image.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/templates/list.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

// Each test calls this before it uses ClassDB or a call by name, so in one process the
// registrations run again for every test and have to stand being repeated.
void bind_register_image() {
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Image>();
}

// Calls a method as a script would and checks the call's own error, CALL_OK unless the caller
// names another. The arguments come by value, so the Variants live in p_args until callp returns.
// An error the method reports inside its body is not seen here, only through an ErrorCapture.
Variant bind_call(const Ref<Image> &p_image, const StringName &p_method, std::vector<Variant> p_args, Callable::CallError::Error p_expected = Callable::CallError::CALL_OK) {
	std::vector<const Variant *> pointers;
	// The loop variable has to be a reference: with a copy, each stored pointer would refer to a
	// Variant that is gone after its iteration.
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_image->callp(p_method, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, p_expected) << text(String(p_method));
	return result;
}

} // namespace

TEST(ImageBind, CallsFillTheDefaults) {
	bind_register_image();
	Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, { 0, 255 });
	// The third argument comes from the stored default. Doubling the width samples at -0.25, 0.25,
	// 0.75 and 1.25, so the inner pixels are 63.75 and 191.25, cut to 63 and 191, and the outer
	// ones clamp to the end pixels.
	bind_call(image, "resize", { 4, 1 });
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 0, 63, 191, 255 })); // Bilinear.
	image = Image::create_empty(100, 30, false, Image::FORMAT_L8);
	// Both parameters are left to their defaults, and each side rounds up by itself: 100 to 128
	// and 30 to 32.
	bind_call(image, "resize_to_po2", {});
	EXPECT_EQ(image->get_size(), Vector2i(128, 32));

	// Too few arguments are refused before anything runs; extra ones are ignored.
	image = image_test_make(2, 1, Image::FORMAT_L8, { 1, 2 });
	// Three parameters with one default leave two required, so a single argument is one short. The
	// unchanged size shows that the method body did not run.
	bind_call(image, "resize", { 4 }, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(image->get_size(), Vector2i(2, 1));
	bind_call(image, "flip_x", { 5 });
	EXPECT_EQ(image_test_data(image), (std::vector<uint8_t>{ 2, 1 }));

	bind_call(image, "set_pixelv", { Vector2i(0, 0), Color(1, 1, 1) });
	// White is stored in L8 as 255 and decodes to exactly 1.0, so an exact comparison is enough.
	EXPECT_EQ(Color(bind_call(image, "get_pixelv", { Vector2i(0, 0) })), Color(1, 1, 1));
	EXPECT_EQ(int64_t(bind_call(image, "get_format", {})), int64_t(Image::FORMAT_L8));

	// The Ref is built in the same statement, while the returned Variant still exists, so the new
	// image has an owner before that temporary goes.
	const Ref<Image> a(Object::cast_to<Image>(bind_call(image, "create", { 3, 2, true, int64_t(Image::FORMAT_RGBA8) }).get_live_object()));
	const Ref<Image> b(Object::cast_to<Image>(bind_call(image, "create_empty", { 3, 2, true, int64_t(Image::FORMAT_RGBA8) }).get_live_object()));
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	EXPECT_EQ(image_test_data(a), image_test_data(b));
	EXPECT_TRUE(a->has_mipmaps());

	// An object of another class reaches blit_rect as a null source, which it reports.
	Ref<Resource> other;
	other.instantiate();
	ErrorCapture capture;
	// The call itself still counts as CALL_OK, because the refusal happens inside blit_rect. The
	// one report is what shows it.
	bind_call(image, "blit_rect", { Variant(static_cast<const Object *>(other.ptr())), Rect2i(0, 0, 1, 1), Vector2i() });
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_src.is_null()\" is true.");
}

TEST(ImageBind, DefaultsAreStoredWithTheirTypes) {
	bind_register_image();
	struct Row {
		const char *method;
		// The defaults belong to the last parameters, in their declared order. An empty list means
		// that every argument is required.
		std::vector<Variant> defaults;
	};
	const Row rows[] = {
		{ "resize", { int64_t(Image::INTERPOLATE_BILINEAR) } },
		{ "resize_to_po2", { false, int64_t(Image::INTERPOLATE_BILINEAR) } },
		{ "save_jpg", { 0.75 } },
		{ "save_webp_to_buffer", { false, 0.75 } },
		{ "compress", { int64_t(Image::COMPRESS_SOURCE_GENERIC), int64_t(Image::ASTC_FORMAT_4x4) } },
		{ "compress_from_channels", { int64_t(Image::ASTC_FORMAT_4x4) } },
		{ "detect_used_channels", { int64_t(Image::COMPRESS_SOURCE_GENERIC) } },
		{ "generate_mipmaps", { false } },
		{ "bump_map_to_normal_map", { 1.0 } },
		{ "load_svg_from_string", { 1.0 } },
		{ "get_pixel", {} },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.method);
		MethodBind *bind = ClassDB::get_method("Image", row.method);
		ASSERT_NE(bind, nullptr);
		const Vector<Variant> &defaults = bind->get_default_arguments();
		// The sizes must agree before the loop below, which indexes the stored defaults with
		// positions taken from the row.
		ASSERT_EQ(size_t(defaults.size()), row.defaults.size());
		for (size_t i = 0; i < row.defaults.size(); i++) {
			// The type is compared on its own so that the test does not depend on how Variant
			// equality treats an integer against a float.
			EXPECT_EQ(defaults[int64_t(i)].get_type(), row.defaults[i].get_type());
			EXPECT_EQ(defaults[int64_t(i)], row.defaults[i]);
		}
	}

	MethodBind *resize = ClassDB::get_method("Image", "resize");
	ASSERT_EQ(resize->get_argument_count(), 3);
	// Arguments count from 0, so 2 is the one that has the default. To a script an enum is a plain
	// INT; only the usage flag and the class name, written as class, dot, enum, tell it apart.
	const PropertyInfo mode = resize->get_argument_info(2);
	EXPECT_EQ(mode.type, Variant::INT);
	EXPECT_EQ(mode.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
	EXPECT_EQ(text(String(mode.class_name)), "Image.Interpolation");
	EXPECT_EQ(resize->get_return_info().type, Variant::NIL);
}

TEST(ImageBind, PropertyConstantsAndEnums) {
	bind_register_image();
	Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 7 });
	const Dictionary data = image->get("data");
	EXPECT_EQ(data, image->_get_data());
	Ref<Image> copy;
	copy.instantiate();
	// The copy starts as a bare instance, so size, format and bytes must all come from the
	// dictionary.
	copy->set("data", data);
	EXPECT_EQ(image_test_data(copy), std::vector<uint8_t>{ 7 });
	PropertyInfo info;
	ASSERT_TRUE(ClassDB::get_property_info("Image", "data", &info));
	// The whole mask is compared, so any usage flag beyond storage would fail here.
	EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	EXPECT_EQ(info.type, Variant::DICTIONARY);

	EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_WIDTH"), 16777216);
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_HEIGHT"), 16777216);
	EXPECT_EQ(text(String(ClassDB::get_integer_constant_enum("Image", "MAX_WIDTH"))), "");
	struct EnumRow {
		const char *name;
		// Counts the closing MAX entry where the enum has one: Format's 40 are 39 formats and
		// FORMAT_MAX.
		int32_t count;
		const char *first;
		const char *last;
	};
	const EnumRow enums[] = {
		{ "Format", 40, "FORMAT_L8", "FORMAT_MAX" },
		{ "Interpolation", 5, "INTERPOLATE_NEAREST", "INTERPOLATE_LANCZOS" },
		{ "AlphaMode", 3, "ALPHA_NONE", "ALPHA_BLEND" },
		{ "CompressMode", 6, "COMPRESS_S3TC", "COMPRESS_MAX" },
		{ "UsedChannels", 6, "USED_CHANNELS_L", "USED_CHANNELS_RGBA" },
		{ "CompressSource", 3, "COMPRESS_SOURCE_GENERIC", "COMPRESS_SOURCE_NORMAL" },
		{ "ASTCFormat", 2, "ASTC_FORMAT_4x4", "ASTC_FORMAT_8x8" },
	};
	for (const EnumRow &row : enums) {
		SCOPED_TRACE(row.name);
		List<StringName> constants;
		ClassDB::get_enum_constants("Image", row.name, &constants);
		ASSERT_EQ(constants.size(), row.count);
		// First and last follow the order in which the constants were bound, so binding them in
		// another order fails even if the values stay the same.
		EXPECT_EQ(text(String(constants.front()->get())), row.first);
		EXPECT_EQ(text(String(constants.back()->get())), row.last);
		// With values that start at 0 and have no gaps, the last is the count less one, as in 40
		// constants and FORMAT_MAX at 39.
		EXPECT_EQ(ClassDB::get_integer_constant("Image", constants.back()->get()), row.count - 1);
	}
	EXPECT_EQ(ClassDB::get_integer_constant("Image", "FORMAT_MAX"), 39);
	List<MethodInfo> methods;
	ClassDB::get_method_list("Image", &methods, true);
	// Binding or unbinding a method of Image moves this total, so the two must change together.
	EXPECT_EQ(methods.size(), 74);
}
