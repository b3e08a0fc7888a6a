// The dummy texture storage: 2D textures with their images.

#include "servers/rendering/dummy/storage/texture_storage.h"

#include "core/templates/local_vector.h"

namespace RendererDummy {

RID TextureStorage::texture_allocate() {
	DummyTexture *texture = memnew(DummyTexture);
	ERR_FAIL_NULL_V(texture, RID());
	return texture_owner.make_rid(texture);
}

void TextureStorage::texture_free(RID p_texture) {
	DummyTexture *texture = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(texture);
	texture_owner.free(p_texture);
	memdelete(texture);
}

void TextureStorage::texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) {
	DummyTexture *t = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(t);
	// A null image leaves the texture without one.
	t->image = p_image.is_valid() ? Ref<Image>(p_image->duplicate()) : Ref<Image>();
}

Ref<Image> TextureStorage::texture_2d_get(RID p_texture) {
	DummyTexture *t = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL_V(t, Ref<Image>());
	return t->image;
}

void TextureStorage::texture_replace(RID, RID p_by_texture) {
	texture_free(p_by_texture);
}

TextureStorage::TextureStorage() {
	texture_owner.set_description("DummyTexture");
}

// Textures still alive were leaked by their users: the owner reports them, and their
// records go with the storage.
TextureStorage::~TextureStorage() {
	LocalVector<RID> alive;
	texture_owner.list_owned_rids(&alive);
	for (const RID &rid : alive) {
		memdelete(texture_owner.get_or_null(rid));
	}
}

} // namespace RendererDummy
