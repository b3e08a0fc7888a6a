// The dummy text server supports nothing and answers every query empty; the manager keeps
// the interfaces and the primary one.

#include "servers/text_server_dummy.h"

#include <gtest/gtest.h>

TEST(TextServerDummy, ShapesNothing) {
	Ref<TextServerDummy> server;
	server.instantiate();
	EXPECT_EQ(server->get_name(), "Dummy");
	EXPECT_EQ(server->get_features(), 0);
	EXPECT_FALSE(server->has_feature(TextServer::FEATURE_USE_SUPPORT_DATA));
	TextServer *text = server.ptr(); // The defaults of the arguments are the interface's.
	const RID shaped = text->create_shaped_text();
	EXPECT_FALSE(shaped.is_valid());
	EXPECT_FALSE(text->shaped_text_add_string(shaped, "hello", TypedArray<RID>(), 16));
	EXPECT_FALSE(server->shaped_text_shape(shaped));
	EXPECT_EQ(server->shaped_text_get_width(shaped), 0.0);
	EXPECT_EQ(server->shaped_text_get_trim_pos(shaped), -1);
	EXPECT_EQ(server->shaped_text_get_ellipsis_glyph_count(shaped), -1);
	EXPECT_EQ(server->shaped_text_get_glyphs(shaped), nullptr);
	EXPECT_EQ(server->shaped_text_get_size(shaped), Vector2());
	EXPECT_EQ(server->shaped_text_get_object_range(shaped, 1), Vector2i());
	EXPECT_TRUE(server->font_get_texture_image(RID(), Vector2i(16, 0), 0).is_null());
	// The size list is empty but typed, as callers that append to it expect.
	const TypedArray<Vector2i> sizes = server->font_get_size_cache_list(RID());
	EXPECT_TRUE(sizes.is_empty());
	EXPECT_EQ(sizes.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
}

TEST(TextServerManager, KeepsInterfacesAndThePrimary) {
	TextServerManager *manager = memnew(TextServerManager);
	EXPECT_EQ(TextServerManager::get_singleton(), manager);
	Ref<TextServerDummy> server;
	server.instantiate();
	manager->add_interface(server);
	EXPECT_EQ(manager->get_interface_count(), 1);
	EXPECT_EQ(manager->find_interface("Dummy"), server);
	EXPECT_TRUE(manager->find_interface("Advanced").is_null());
	manager->set_primary_interface(server);
	EXPECT_EQ(manager->get_primary_interface(), server);
	memdelete(manager);
	EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
	EXPECT_EQ(server->get_reference_count(), 1);
}
