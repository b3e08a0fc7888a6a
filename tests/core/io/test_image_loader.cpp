// Tests of the image loader registry and the ".image" resource reader: extension matching,
// the order loaders are asked in, the fall-through on unrecognised files, removal by
// identity, and each way a ".image" file can fail.

#include "core/io/image_loader.h"

#include "core/object/class_db.h"
#include "core/os/os.h"

#include "tests/core/io/image_test_helpers.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace {

// Reads one byte from the file into a 1x1 L8 image, or answers with a fixed error.
class ByteImageLoader : public ImageFormatLoader {
public:
	std::vector<const char *> extensions;
	// Any value other than OK is returned before the file is read, so the target image stays
	// untouched.
	Error result = OK;
	// Counts refused calls too, because the increment comes before the check of the result.
	int32_t calls = 0;

	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags>, float) override {
		calls++;
		if (result != OK) {
			return result;
		}
		// Reads from wherever the file position stands. For a ".image" file the pixel only comes
		// out right if the reader has already moved past the header and the extension.
		p_image->set_data(1, 1, false, Image::FORMAT_L8, image_test_bytes({ p_file->get_8() }));
		return OK;
	}
	void get_recognized_extensions(List<String> *p_extensions) const override {
		for (const char *extension : extensions) {
			p_extensions->push_back(extension);
		}
	}
};

// The extensions are kept as bare pointers, so pass string literals or other text that outlives
// the loader.
Ref<ByteImageLoader> loader_make(std::vector<const char *> p_extensions, Error p_result = OK) {
	Ref<ByteImageLoader> loader;
	loader.instantiate();
	loader->extensions = std::move(p_extensions);
	loader->result = p_result;
	return loader;
}

// Empties the registry at the end of a test, whatever it left.
struct LoaderRegistryReset {
	// The registry is shared by the whole process. A destructor also runs when a failed ASSERT
	// leaves the test early, so loaders can't leak into the next test.
	~LoaderRegistryReset() { ImageLoader::remove_all_format_loaders(); }
};

// A file of its own in the temporary folder, removed at the end.
struct LoaderTempFile {
	String path;
	LoaderTempFile(const char *p_name, const std::vector<uint8_t> &p_bytes) {
		static std::atomic<int32_t> counter(0);
		// The clock separates runs and the counter separates files made within one tick. The given
		// name comes last so that its extension stays the extension of the path.
		path = OS::get_singleton()->get_temp_dir() + "/vexon_image_loader_" + String::num_uint64(OS::get_singleton()->get_ticks_usec()) + "_" + uitos(uint64_t(counter++)) + "_" + p_name;
		// The handle is local to the constructor, so it is released before a test opens the same
		// path for reading.
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
		EXPECT_TRUE(f.is_valid());
		if (f.is_valid()) {
			f->store_buffer(p_bytes.data(), p_bytes.size());
		}
	}
	~LoaderTempFile() {
		// With an error code the removal reports failure through the argument instead of throwing,
		// which a destructor must not do. A file that is already gone is therefore ignored.
		std::error_code ec;
		std::filesystem::remove(std::filesystem::u8path(path.utf8().get_data()), ec);
	}
};

// Builds a four-byte tag, a length in four bytes with the low one first, the extension, then one
// pixel. For "PNG" and 200 that is VXIM, 3 0 0 0, PNG, 200: 12 bytes. Only the low length byte is
// filled, so the extension must stay under 256 bytes.
std::vector<uint8_t> loader_image_file(const std::string &p_extension, uint8_t p_pixel) {
	std::vector<uint8_t> bytes = { 'V', 'X', 'I', 'M', uint8_t(p_extension.size()), 0, 0, 0 };
	for (char c : p_extension) {
		bytes.push_back(uint8_t(c));
	}
	bytes.push_back(p_pixel);
	return bytes;
}

} // namespace

TEST(ImageLoader, PicksLoadersByExtensionInRegistrationOrder) {
	LoaderRegistryReset reset;
	// Registered ahead of the working loader and claiming the same extension, so it has to be
	// asked first.
	Ref<ByteImageLoader> refusing = loader_make({ "png" }, ERR_FILE_UNRECOGNIZED);
	Ref<ByteImageLoader> png = loader_make({ "jpg", "png" });
	ImageLoader::add_format_loader(refusing);
	ImageLoader::add_format_loader(png);
	LoaderTempFile file("photo.PNG", { 77 });

	// Case is ignored; the first loader refuses, is reported once, and the second reads.
	Ref<Image> image;
	image.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(ImageLoader::load_image(file.path, image), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, std::string("Error loading image: '") + file.path.utf8().get_data() + "'.");
	EXPECT_EQ(refusing->calls, 1);
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 77 });

	// Any other failure ends the search.
	refusing->result = ERR_FILE_CORRUPT;
	EXPECT_EQ(ImageLoader::load_image(file.path, image), ERR_FILE_CORRUPT);
	// Still 1 from the first load: the corrupt result came back without the second loader being
	// asked.
	EXPECT_EQ(png->calls, 1);

	// The loads above left reports behind. From here on an unrecognised extension must add none.
	capture.clear();
	LoaderTempFile unknown("picture.bmp", { 1 });
	EXPECT_EQ(ImageLoader::load_image(unknown.path, image), ERR_FILE_UNRECOGNIZED);
	// A dot inside a folder name is no extension.
	Ref<FileAccess> open_file = FileAccess::open(file.path, FileAccess::READ);
	// The file is already open, so the path serves only to find the extension and the failure
	// can't come from opening it. Cutting at the last dot alone would give "d/file".
	EXPECT_EQ(ImageLoader::load_image("dir.d/file", image, open_file), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ImageLoader, ReportsItsOwnFailures) {
	LoaderRegistryReset reset;
	ErrorCapture capture;
	// No "x.png" is created here, yet the answer is about the parameter: the image is checked
	// before the file is opened.
	EXPECT_EQ(ImageLoader::load_image("x.png", Ref<Image>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last().message, "Can't load an image: invalid Image object.");

	const String missing = OS::get_singleton()->get_temp_dir() + "/vexon_image_loader_missing.png";
	Ref<Image> image;
	image.instantiate();
	EXPECT_EQ(ImageLoader::load_image(missing, image), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.last().error, "Condition \"f.is_null()\" is true. Returning: err");
	EXPECT_EQ(capture.last().message, std::string("Error opening file '") + missing.utf8().get_data() + "'.");

	capture.clear();
	EXPECT_TRUE(Image::load_from_file(missing).is_null());
	// One report comes from the failed open and one from load_from_file() itself. The outer one is
	// last, and its number is the ERR_FILE_NOT_FOUND seen above.
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<Image>()");
	EXPECT_EQ(capture.last().message, "Failed to load image. Error 7");
}

TEST(ImageLoader, ImageLoadAdoptsOnlyASuccessfulLoad) {
	LoaderRegistryReset reset;
	Ref<ByteImageLoader> png = loader_make({ "png" });
	ImageLoader::add_format_loader(png);
	LoaderTempFile file("a.png", { 5 });
	// Starts with 9 so that the 5 from the file can't be mistaken for the old content.
	Ref<Image> image = image_test_make(1, 1, Image::FORMAT_L8, { 9 });
	EXPECT_EQ(image->load(file.path), OK);
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 5 });
	EXPECT_EQ(image_test_data(Image::load_from_file(file.path)), std::vector<uint8_t>{ 5 });

	png->result = ERR_FILE_CORRUPT;
	ErrorCapture capture;
	// The earlier load replaced the pixel, so a new image with 9 is needed to show that a failed
	// load changes nothing.
	image = image_test_make(1, 1, Image::FORMAT_L8, { 9 });
	EXPECT_EQ(image->load(file.path), ERR_FILE_CORRUPT);
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 9 });
}

TEST(ImageLoader, RemovesByIdentityFirstEntryOnly) {
	LoaderRegistryReset reset;
	Ref<ByteImageLoader> a = loader_make({ "png" });
	Ref<ByteImageLoader> twin = loader_make({ "png" });
	ErrorCapture capture;
	// Removing a loader that was never added is a silent no-op; the capture count at the end
	// covers this call too.
	ImageLoader::remove_format_loader(a);
	EXPECT_EQ(ImageLoader::get_format_loader_count(), 0);
	ImageLoader::add_format_loader(a);
	ImageLoader::add_format_loader(twin);
	ImageLoader::add_format_loader(a);
	// The list a, twin, a becomes twin, a. Removing the last match would leave a in front, and
	// removing every match would leave one entry, so the two checks below tell these cases apart.
	ImageLoader::remove_format_loader(a);
	ASSERT_EQ(ImageLoader::get_format_loader_count(), 2);
	EXPECT_EQ(ImageLoader::recognize("png"), Ref<ImageFormatLoader>(twin));
	ImageLoader::remove_all_format_loaders();
	EXPECT_EQ(ImageLoader::get_format_loader_count(), 0);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ImageLoader, ExtensionLoaderWithoutScriptOffersNothing) {
	LoaderRegistryReset reset;
	// The ClassDB queries below need both classes registered, the base before the class derived
	// from it.
	ClassDB::register_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ImageFormatLoader", "LoaderFlags"));
	EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_CONVERT_COLORS"), 2);
	EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "add_format_loader"));
	EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "remove_format_loader"));

	Ref<ImageFormatLoaderExtension> extension;
	extension.instantiate();
	List<String> extensions;
	extension->get_recognized_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
	// The image is valid and the file is null, so the answer must come from the absent script and
	// not from reading.
	EXPECT_EQ(extension->load_image(Ref<Image>(memnew(Image)), Ref<FileAccess>()), ERR_UNAVAILABLE);
	extension->add_format_loader();
	EXPECT_EQ(ImageLoader::get_format_loader_count(), 1);
	extension->remove_format_loader();
	EXPECT_EQ(ImageLoader::get_format_loader_count(), 0);
}

TEST(ResourceFormatLoaderImage, ReadsTheEmbeddedFileThroughItsFormatLoader) {
	LoaderRegistryReset reset;
	Ref<ByteImageLoader> png = loader_make({ "png" });
	ImageLoader::add_format_loader(png);
	ResourceFormatLoaderImage reader;

	// The file stores "PNG" while the loader offers "png", so the embedded extension must match
	// without regard to case.
	LoaderTempFile good("good.image", loader_image_file("PNG", 200));
	// Starts as a failure, so OK below proves that the reader wrote the result.
	Error err = FAILED;
	Ref<Image> image = reader.load(good.path, "", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image_test_data(image), std::vector<uint8_t>{ 200 });

	struct Row {
		const char *name;
		std::vector<uint8_t> bytes;
		Error error;
	};
	// A well-formed file except for its fourth byte, so only the tag can be the cause of the
	// refusal.
	std::vector<uint8_t> bad_magic = loader_image_file("png", 1);
	bad_magic[3] = 'X';
	const Row rows[] = {
		{ "short.image", { 'V', 'X', 'I' }, ERR_FILE_UNRECOGNIZED },
		{ "magic.image", bad_magic, ERR_FILE_UNRECOGNIZED },
		{ "unknown.image", loader_image_file("tga", 1), ERR_FILE_UNRECOGNIZED },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		LoaderTempFile file(row.name, row.bytes);
		ErrorCapture capture;
		// Reset for each row; otherwise the error of the row before could pass for this one.
		err = OK;
		EXPECT_TRUE(reader.load(file.path, "", &err).is_null());
		EXPECT_EQ(err, row.error);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed. Returning: Ref<Resource>()");
	}

	// A missing file gives ERR_CANT_OPEN here, unlike ImageLoader::load_image(), which gives
	// ERR_FILE_NOT_FOUND. Neither this failure nor one from the format loader is reported, only
	// returned, hence the count of 0 at the end.
	ErrorCapture capture;
	EXPECT_TRUE(reader.load(OS::get_singleton()->get_temp_dir() + "/vexon_image_loader_missing.image", "", &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	png->result = ERR_FILE_CORRUPT;
	EXPECT_TRUE(reader.load(good.path, "", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ResourceFormatLoaderImage, AnswersForImagesOnly) {
	ResourceFormatLoaderImage reader;
	List<String> extensions;
	reader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "image");
	EXPECT_TRUE(reader.handles_type("Image"));
	EXPECT_FALSE(reader.handles_type("Texture2D"));
	// The type is answered from the path alone, whatever its case; no such file has to exist.
	EXPECT_EQ(reader.get_resource_type("res://a/b.IMAGE"), "Image");
	EXPECT_EQ(reader.get_resource_type("res://a/b.png"), "");
}
