// The image loader registry and the ".image" resource reader; see image_loader.h.

#include "core/io/image_loader.h"

#include "core/io/file_access_memory.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/error_macros.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

// Finds a format loader for an image and lets it fill an Image from a path, a memory buffer or a
// ".image" resource. Loads by path walk format_loaders in order of registration; a buffer load
// skips the list because the caller brings its loader. The resource reader checks the file's tag,
// passes the stored extension to recognize and hands the already advanced file to the loader it
// gets. Results travel back as Error codes, by which the path search decides whether to go on.
VARIANT_BITFIELD_CAST(ImageFormatLoader::LoaderFlags)

Vector<Ref<ImageFormatLoader>> ImageLoader::format_loaders;

// --- ImageFormatLoader ---------------------------------------------------------------------

Error ImageFormatLoader::load_image(Ref<Image>, Ref<FileAccess>, BitField<LoaderFlags>, float) {
	return ERR_UNAVAILABLE;
}

// With nothing listed, recognizes_extension answers false for any text, so a loader that leaves
// this as it is can be registered but is not picked by extension.
void ImageFormatLoader::get_recognized_extensions(List<String> *) const {}

bool ImageFormatLoader::recognizes_extension(const String &p_extension) const {
	List<String> extensions;
	// The call is virtual, so the subclass's list is searched, and it is built anew each time.
	// Case is ignored but a dot is not removed: "PNG" matches "png", ".png" does not.
	get_recognized_extensions(&extensions);
	for (const String &extension : extensions) {
		if (extension.nocasecmp_to(p_extension) == 0) {
			return true;
		}
	}
	return false;
}

void ImageFormatLoader::_bind_methods() {
	const StringName cls = get_class_static();
	const StringName flags = BindType<BitField<LoaderFlags>>::get_info().class_name;
	ClassDB::bind_integer_constant(cls, flags, "FLAG_NONE", FLAG_NONE, true);
	ClassDB::bind_integer_constant(cls, flags, "FLAG_FORCE_LINEAR", FLAG_FORCE_LINEAR, true);
	ClassDB::bind_integer_constant(cls, flags, "FLAG_CONVERT_COLORS", FLAG_CONVERT_COLORS, true);
}

// --- ImageFormatLoaderExtension ------------------------------------------------------------

ImageFormatLoaderExtension::ImageFormatLoaderExtension() {
	// Both names must equal those registered as virtual methods in _bind_methods.
	_get_recognized_extensions_op.name = StringName("_get_recognized_extensions");
	_load_image_op.name = StringName("_load_image");
}

bool ImageFormatLoaderExtension::_call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const {
	(void)p_args;
	(void)p_argcount;
	(void)r_ret;
	// The script instance is asked first, by p_op.name, once objects carry one, as the
	// resource format loaders' operations are.
	if (!p_op.looked_up) {
		p_op.looked_up = true;
		// Native-extension classes fill p_op.extension_call here, by name and hash, once they exist.
	}
	return false;
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
	Variant ret;
	if (_call_override(_get_recognized_extensions_op, nullptr, 0, &ret)) {
		const PackedStringArray strings = ret;
		for (const String &s : strings) {
			p_extensions->push_back(s);
		}
	}
}

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags, float p_scale) {
	const Variant image = static_cast<const Object *>(p_image.ptr());
	const Variant file = static_cast<const Object *>(p_fileaccess.ptr());
	const Variant flags = int64_t(p_flags);
	const Variant scale = p_scale;
	// The order must follow the parameters that _bind_methods declares for _load_image: image,
	// fileaccess, flags, scale.
	const Variant *args[4] = { &image, &file, &flags, &scale };
	Variant ret;
	if (_call_override(_load_image_op, args, 4, &ret)) {
		return Error(int64_t(ret));
	}
	// ImageLoader::load_image takes this as final and asks no further loader, unlike
	// ERR_FILE_UNRECOGNIZED.
	return ERR_UNAVAILABLE;
}

void ImageFormatLoaderExtension::add_format_loader() {
	// The list's reference keeps this object alive while it is registered. Each call adds an
	// entry, so two calls need two removals.
	ImageLoader::add_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::remove_format_loader() {
	ImageLoader::remove_format_loader(Ref<ImageFormatLoader>(this));
}

void ImageFormatLoaderExtension::_bind_methods() {
	const StringName cls = get_class_static();
	MethodInfo get_extensions("_get_recognized_extensions");
	get_extensions.return_val = PropertyInfo(Variant::PACKED_STRING_ARRAY, "");
	ClassDB::add_virtual_method(cls, get_extensions);
	MethodInfo load("_load_image", PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image"),
			PropertyInfo(Variant::OBJECT, "fileaccess", PROPERTY_HINT_RESOURCE_TYPE, "FileAccess"),
			BindType<BitField<LoaderFlags>>::get_info(), PropertyInfo(Variant::FLOAT, "scale"));
	load.return_val = BindType<Error>::get_info();
	ClassDB::add_virtual_method(cls, load);
	ClassDB::bind_method("add_format_loader", &ImageFormatLoaderExtension::add_format_loader);
	ClassDB::bind_method("remove_format_loader", &ImageFormatLoaderExtension::remove_format_loader);
}

// --- ImageLoader ---------------------------------------------------------------------------

Error ImageLoader::load_image(const String &p_path, Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
	ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
	// The extension is read from the resolved path, so this has to come before the loader search
	// even when a file is passed in.
	const String path = ResourceUID::ensure_path(p_path);

	Ref<FileAccess> f = p_fileaccess;
	if (f.is_null()) {
		Error err = OK;
		f = FileAccess::open(path, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
	}

	const String extension = path.get_extension();
	for (int64_t i = 0; i < format_loaders.size(); i++) {
		// Held for the call: a script loader may remove itself while it loads.
		const Ref<ImageFormatLoader> loader = format_loaders[i];
		if (!loader->recognizes_extension(extension)) {
			continue;
		}
		const Error err = loader->load_image(p_image, f, p_flags, p_scale);
		if (err == OK) {
			return OK;
		}
		ERR_PRINT(vformat("Error loading image: '%s'.", path));
		// Any other error is returned as it came, even if a later loader lists the same extension.
		if (err != ERR_FILE_UNRECOGNIZED) {
			return err;
		}
	}
	// Also reached, without a printed message, when no loader lists the extension.
	return ERR_FILE_UNRECOGNIZED;
}

Ref<Image> ImageLoader::load_image_from_buffer(const Ref<ImageFormatLoader> &p_loader, const char *p_format, const uint8_t *p_buffer, int32_t p_size) {
	ERR_FAIL_COND_V(p_loader.is_null(), Ref<Image>());
	Ref<FileAccessMemory> memfile;
	memfile.instantiate();
	// A negative size becomes 0; cast directly, -1 would turn into 18446744073709551615 bytes.
	const Error open_memfile_error = memfile->open_custom(p_buffer, p_size < 0 ? 0 : uint64_t(p_size));
	ERR_FAIL_COND_V_MSG(open_memfile_error, Ref<Image>(), vformat("Could not create memfile for %s image buffer.", p_format));

	Ref<Image> img;
	img.instantiate();
	const Error load_error = p_loader->load_image(img, memfile, ImageFormatLoader::FLAG_NONE, 1.0f);
	ERR_FAIL_COND_V_MSG(load_error, Ref<Image>(), vformat("Failed to load %s image.", p_format));
	return img;
}

void ImageLoader::get_recognized_extensions(List<String> *p_extensions) {
	for (int64_t i = 0; i < format_loaders.size(); i++) {
		format_loaders[i]->get_recognized_extensions(p_extensions);
	}
}

Ref<ImageFormatLoader> ImageLoader::recognize(const String &p_extension) {
	for (int64_t i = 0; i < format_loaders.size(); i++) {
		if (format_loaders[i]->recognizes_extension(p_extension)) {
			return format_loaders[i];
		}
	}
	return Ref<ImageFormatLoader>();
}

// Appending gives earlier loaders precedence for a shared extension. The loader must not be null,
// as the loops above call through each entry without a test.
void ImageLoader::add_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	format_loaders.push_back(p_loader);
}

void ImageLoader::remove_format_loader(const Ref<ImageFormatLoader> &p_loader) {
	for (int64_t i = 0; i < format_loaders.size(); i++) {
		// Identity is compared, not the extensions, so a fresh Ref to the same object, as
		// ImageFormatLoaderExtension makes, finds its entry.
		if (format_loaders[i].ptr() == p_loader.ptr()) {
			// p_loader may refer to this very element, as in remove_all_format_loaders, so it must
			// not be read after the removal.
			format_loaders.remove_at(i);
			return;
		}
	}
}

void ImageLoader::remove_all_format_loaders() {
	while (!format_loaders.is_empty()) {
		remove_format_loader(format_loaders[0]);
	}
}

// --- ResourceFormatLoaderImage -------------------------------------------------------------

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &, Error *r_error, bool, std::atomic<float> *, CacheMode) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		if (r_error != nullptr) {
			*r_error = ERR_CANT_OPEN;
		}
		return Ref<Resource>();
	}

	// The zeros keep bytes that a short file does not fill from matching the tag by chance.
	uint8_t header[4] = { 0, 0, 0, 0 };
	f->get_buffer(header, 4);
	const bool unrecognized = header[0] != 'V' || header[1] != 'X' || header[2] != 'I' || header[3] != 'M';
	if (unrecognized) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	// Reading the text moves f to the first byte of the embedded file, where the format loader
	// starts; nothing may read from f in between.
	const String extension = f->get_pascal_string();
	const Ref<ImageFormatLoader> loader = ImageLoader::recognize(extension);
	if (loader.is_null()) {
		if (r_error != nullptr) {
			*r_error = ERR_FILE_UNRECOGNIZED;
		}
		ERR_FAIL_V(Ref<Resource>());
	}

	Ref<Image> image;
	image.instantiate();
	const Error err = loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0f);
	if (r_error != nullptr) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
	return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
	// Judged by the name alone, without opening the file; "A.IMAGE" counts as well.
	return p_path.get_extension().to_lower() == "image" ? String("Image") : String();
}
