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
	const RID shaped = server->create_shaped_text();
	EXPECT_FALSE(shaped.is_valid());
	EXPECT_FALSE(server->shaped_text_add_string(shaped, "hello", Vector<RID>(), 16));
	EXPECT_EQ(server->shaped_text_get_width(shaped), 0.0);
	EXPECT_EQ(server->shaped_text_get_trim_pos(shaped), -1);
	EXPECT_EQ(server->shaped_text_get_size(shaped), Vector2());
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
