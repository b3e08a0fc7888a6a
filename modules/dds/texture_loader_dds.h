#pragma once
// ResourceFormatDDS: the resource loader of ".dds" files (DirectDraw Surface textures with
// their optional DX10 extension header). It reads every layer of a file, with its mipmap
// levels, into Images (block-compressed data stays compressed; packed layouts without an
// Image format of their own are widened to 8-bit ones) and hands them to the texture class
// of the file's kind: ImageTexture, Texture2DArray, Cubemap, CubemapArray or
// ImageTexture3D, which it reaches by name through the class database.
//
// Threads: no state between calls; loads may run at once on several threads.

#include "core/io/image.h"
#include "core/io/resource_format_loader.h"

class FileAccess;

class ResourceFormatDDS : public ResourceFormatLoader {
	VXCLASS(ResourceFormatDDS, ResourceFormatLoader);

public:
	enum TextureKind : int32_t {
		KIND_2D,
		KIND_CUBE,
		KIND_3D,
	};

	// What a DDS file holds: one image per layer (cube faces, array slices or volume
	// slices in file order), each with the file's mipmap levels.
	struct Layers {
		TextureKind kind = KIND_2D;
		bool is_array = false;
		uint32_t width = 0;
		uint32_t height = 0;
		uint32_t mipmaps = 1; // Levels per layer, the top one included.
		Vector<Ref<Image>> images;
	};

	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
			bool p_use_sub_threads = false, std::atomic<float> *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;

	// Reads a DDS file from its start into r_layers. Every failure is reported (p_path
	// names the file in the messages) and leaves r_layers without images; a file whose
	// layers would not all become whole images fails.
	static Error load_layers(const Ref<FileAccess> &p_file, const String &p_path, Layers &r_layers);
};
