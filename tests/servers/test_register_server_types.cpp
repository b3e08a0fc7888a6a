/*
 * Drives the servers' registration through repeated rounds, then follows a headless display server
 * into Engine's singleton list and out again. Types are registered before a server is created, and
 * singletons only once it exists.
 */
#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "servers/display/native_menu.h"
#include "servers/display_server.h"

#include <gtest/gtest.h>

// Start-up and shutdown may run the registration more than once in one process (the tests
// do): a second round must not fail or leave anything behind.
TEST(RegisterServerTypes, RunsTwiceWithoutLeavingState) {
	register_server_types();
	unregister_server_types();
	register_server_types();
	unregister_server_types();
}

TEST(RegisterServerTypes, PublishesTheDisplayServerAndItsMenusToScripts) {
	// Null when an Engine already exists, so the end deletes only what this test made.
	Engine *own_engine = Engine::get_singleton() == nullptr ? memnew(Engine) : nullptr;
	register_server_types();
	EXPECT_TRUE(ClassDB::class_exists("DisplayServer"));
	EXPECT_FALSE(ClassDB::can_instantiate("DisplayServer"));
	Error error = FAILED;
	// Headless is the last entry, hence count minus one.
	DisplayServer *server = DisplayServer::create(DisplayServer::get_create_function_count() - 1, "dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0, DisplayServer::CONTEXT_ENGINE, 0, error);
	ASSERT_NE(server, nullptr);
	register_server_singletons();
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("DisplayServer"), server);
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("NativeMenu"), NativeMenu::get_singleton());
	// Takes the names out of Engine while the server they point to is still alive.
	unregister_server_types();
	EXPECT_FALSE(Engine::get_singleton()->has_singleton("DisplayServer"));
	EXPECT_FALSE(Engine::get_singleton()->has_singleton("NativeMenu"));
	memdelete(server);
	if (own_engine != nullptr) {
		memdelete(own_engine);
	}
}
