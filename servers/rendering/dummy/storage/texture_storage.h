#pragma once
// The dummy renderer's texture storage. A 2D texture keeps a private copy of its image, so
// that resources which read their image back (texture_2d_get) work without a GPU; every
// other kind (layered, 3D, proxy, placeholder, canvas textures, decals, render targets) is
// not kept and answers neutrally, from the rows.
//
// Textures are records made with the engine's allocator behind a thread-safe pointer owner:
// the rendering server reserves texture RIDs on whichever thread creates the texture.

#include "core/templates/rid_owner.h"
#include "servers/rendering/dummy/storage/neutral_answer.h"
#include "servers/rendering/storage/texture_storage.h"

namespace RendererDummy {

// Neutral answers to every texture storage row.
class TextureStorageRows : public RendererTextureStorage {
public:
#define VEXON_RS_TARGET_SELF texture_storage
#include "servers/rendering/dummy/storage/neutral_rows.h"
};

class TextureStorage : public TextureStorageRows {
	struct DummyTexture {
		Ref<Image> image;
	};
	mutable RID_PtrOwner<DummyTexture, true> texture_owner;

public:
	RID texture_allocate() override;
	void texture_free(RID p_texture) override;
	bool owns_texture(RID p_texture) override { return texture_owner.owns(p_texture); }

	// Keeps a copy: later changes to the caller's image do not reach the texture.
	void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) override;
	// The kept image itself, not a further copy.
	Ref<Image> texture_2d_get(RID p_texture) override;
	// Frees the replacement; the texture keeps its own image.
	void texture_replace(RID p_texture, RID p_by_texture) override;
	// No texture records its format here.
	Image::Format texture_get_format(RID) override { return Image::FORMAT_MAX; }
	Size2 texture_size_with_proxy(RID) override { return Size2(); }

	TextureStorage();
	~TextureStorage() override;
};

} // namespace RendererDummy
