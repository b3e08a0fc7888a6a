#pragma once
// ResourceFormatKTX: the resource loader of ".ktx" and ".ktx2" files. It loads one 2D
// texture with its mipmap levels into an Image, mapping the file's OpenGL (KTX 1) or
// Vulkan (KTX 2) format to an Image format, and returns it as an ImageTexture, reached by
// name through the class database. Cube maps, arrays, 1D and 3D textures are refused, and
// so are Basis Universal payloads, which the engine does not transcode. Creating the
// loader installs Image's KTX buffer hook, which stays installed after it is released.
//
// Threads: no state between calls; loads may run at once on several threads.

#include "core/io/image.h"
#include "core/io/resource_format_loader.h"

class FileAccess;

class ResourceFormatKTX : public ResourceFormatLoader {
	VXCLASS(ResourceFormatKTX, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;

	// Reads a KTX file from the file's current position. Sets *r_error (when given) to OK
	// on success only; every failure is reported and gives null.
	static Ref<Image> load_from_file_access(const Ref<FileAccess> &p_file, Error *r_error);

	ResourceFormatKTX();
};

// Image's KTX buffer hook: p_size bytes of a KTX file, read in place. Null on failure.
Ref<Image> _ktx_mem_loader_func(const uint8_t *p_buffer, int32_t p_size);
