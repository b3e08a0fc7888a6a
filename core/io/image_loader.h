#pragma once
// The registry through which image files become Images, and the resource loader of ".image"
// files.
//
// ImageFormatLoader is the plug-in face of one file format; codec modules add one each at
// start-up and remove it at shutdown. ImageLoader keeps them in one ordered list and picks
// a loader by the file's extension, asking the next one only when a loader answers that it
// does not recognise the file. ImageFormatLoaderExtension lets scripts and native
// extensions supply a loader. ResourceFormatLoaderImage reads ".image" files: "VXIM", the
// embedded file's extension as a length-prefixed UTF-8 text, then the embedded file, read
// by the format loader of that extension.
//
// Threads: the list has no lock. It changes on the main thread while modules start and stop
// (and when scripts add or remove their loaders); loading threads only read it.

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_format_loader.h"
#include "core/object/bit_field.h"
#include "core/templates/list.h"

class ImageFormatLoader : public RefCounted {
	VXCLASS(ImageFormatLoader, RefCounted);

public:
	enum LoaderFlags : int32_t {
		FLAG_NONE = 0,
		FLAG_FORCE_LINEAR = 1,
		FLAG_CONVERT_COLORS = 2,
	};

	// Fills p_image from p_fileaccess, reading from its current position.
	virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0f);
	// Appends the extensions (without dot) this loader reads.
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	// True when one of get_recognized_extensions matches p_extension ignoring case.
	bool recognizes_extension(const String &p_extension) const;

protected:
	static void _bind_methods();
};

// A format loader whose two operations a script or native extension supplies.
class ImageFormatLoaderExtension : public ImageFormatLoader {
	VXCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

	struct OverridableOperation {
		StringName name;
		bool looked_up = false;
		void *extension_call = nullptr; // The extension's implementation, when it has one.
	};
	mutable OverridableOperation _get_recognized_extensions_op;
	mutable OverridableOperation _load_image_op;

	// Offers an operation to the script instance, then to the native extension; true (with
	// the result in r_ret) when one of them ran it.
	bool _call_override(OverridableOperation &p_op, const Variant **p_args, int32_t p_argcount, Variant *r_ret) const;

protected:
	static void _bind_methods();

public:
	Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags = FLAG_NONE, float p_scale = 1.0f) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;

	void add_format_loader();
	void remove_format_loader();

	ImageFormatLoaderExtension();
};

class ImageLoader {
	static Vector<Ref<ImageFormatLoader>> format_loaders;

public:
	// Loads p_path into p_image through the first loader of its extension. p_fileaccess, when
	// given, is read from its current position instead of opening the path.
	static Error load_image(const String &p_path, Ref<Image> p_image, Ref<FileAccess> p_fileaccess = Ref<FileAccess>(),
			BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE, float p_scale = 1.0f);
	// Reads p_size bytes at p_buffer in place through p_loader into a new Image: the body
	// of a codec's Image buffer hook (Image::_bmp_mem_loader_func and the like). p_format
	// names the format in the failure reports ("BMP"). Null on failure.
	static Ref<Image> load_image_from_buffer(const Ref<ImageFormatLoader> &p_loader, const char *p_format, const uint8_t *p_buffer, int32_t p_size);
	static void get_recognized_extensions(List<String> *p_extensions);
	// The first registered loader that lists p_extension; null when none does.
	static Ref<ImageFormatLoader> recognize(const String &p_extension);

	static void add_format_loader(const Ref<ImageFormatLoader> &p_loader);
	// Removes the first entry that is p_loader itself; a loader not in the list is ignored.
	static void remove_format_loader(const Ref<ImageFormatLoader> &p_loader);
	static void remove_all_format_loaders();
	static int32_t get_format_loader_count() { return int32_t(format_loaders.size()); }
};

class ResourceFormatLoaderImage : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
};
