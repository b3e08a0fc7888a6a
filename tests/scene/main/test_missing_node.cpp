// MissingNode: which properties it keeps, how it lists them and what it says of itself.

#include "scene/main/missing_node.h"

#include "scene/register_scene_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Gives each test a fresh MissingNode outside any tree. The scene types are registered before the
// node is created, and since SetUp runs for each test, that registration is repeated.
class MissingNodeTest : public testing::Test {
protected:
	MissingNode *node = nullptr;

	void SetUp() override {
		register_scene_types();
		node = memnew(MissingNode);
	}
	void TearDown() override { memdelete(node); }

	// Converts to standard strings, so that whole warning lists can be compared in one expectation
	// and printed when they differ.
	static std::vector<std::string> texts(const PackedStringArray &p_texts) {
		std::vector<std::string> result;
		for (const String &text : p_texts) {
			// The UTF-8 buffer is a temporary; push_back copies it into a std::string before it
			// goes away.
			result.push_back(text.utf8().get_data());
		}
		return result;
	}
};
} // namespace

TEST_F(MissingNodeTest, RecordingKeepsNamesAfterwardsOnlyTheirValuesChange) {
	bool valid = false;
	node->set_recording_properties(true);
	// While recording, a name the class does not know is accepted and reported as valid.
	node->set("speed", 3, &valid);
	EXPECT_TRUE(valid);
	node->set("speed", 4);
	// The node's own properties are applied to it, never recorded.
	node->set("name", "Renamed");
	EXPECT_EQ(String(node->get_name()), "Renamed");
	node->set_recording_properties(false);

	EXPECT_EQ(node->get("speed"), Variant(4));
	// "speed" was recorded earlier, so it still takes a new value with recording off; "color" was
	// not, so both writing and reading it report invalid.
	node->set("speed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(node->get("speed"), Variant(5));
	node->set("color", 1, &valid);
	EXPECT_FALSE(valid);
	node->get("color", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(MissingNodeTest, RecordedValuesAreListedInOrderAfterTheClassProperties) {
	node->set_recording_properties(true);
	node->set("b", "text");
	node->set("a", 1.5);
	node->set("b", 7); // Keeps its place, takes the new type.
	node->set_recording_properties(false);

	List<PropertyInfo> properties;
	node->get_property_list(&properties);
	std::vector<std::string> tail;
	// Turns true at "recording_properties", the last of the three class properties, so that only
	// entries listed after it are collected.
	bool after_class = false;
	for (const PropertyInfo &info : properties) {
		if (info.name == "original_class" || info.name == "original_scene" || info.name == "recording_properties") {
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_NONE));
			after_class = info.name == "recording_properties";
			continue;
		}
		// "script" can follow the class properties too, but it is not a recorded value.
		if (after_class && info.name != "script") {
			tail.push_back(info.name.utf8().get_data());
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
			EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
			// "b" began as a String and was then set to 7, so the listed type has to be INT, taken
			// from the latest value.
			EXPECT_EQ(info.type, info.name == "b" ? Variant::INT : Variant::FLOAT);
		}
	}
	EXPECT_EQ(tail, (std::vector<std::string>{ "b", "a" }));
}

TEST_F(MissingNodeTest, WarningsExplainWhatTheNodeStandsFor) {
	// With neither a class nor a scene known, a single general warning is given.
	EXPECT_EQ(texts(node->get_configuration_warnings()), (std::vector<std::string>{ "Unrecognized missing node. Check scene dependency errors for details." }));

	// Recording is off, and the name is one of the node's own properties, so this reaches the
	// class field.
	node->set("original_class", "FancyNode");
	EXPECT_EQ(texts(node->get_configuration_warnings()),
			(std::vector<std::string>{ "This node was saved as class type 'FancyNode', which was no longer available when this scene was loaded.",
					"Data from the original node is kept as a placeholder until this type of node is available again. It can hence be safely re-saved without risk of data loss." }));

	// A lost scene is what counts when both are known; a path with a format sign is text.
	node->set_original_scene("res://100%s.scn");
	EXPECT_EQ(node->get_original_scene(), "res://100%s.scn");
	EXPECT_EQ(node->get_original_class(), "FancyNode");
	// The class name is still stored, yet the warnings speak only of the scene. The "%s" in the
	// path must come through unchanged when the message is built.
	EXPECT_EQ(texts(node->get_configuration_warnings()),
			(std::vector<std::string>{ "This node was an instance of scene 'res://100%s.scn', which was no longer available when this scene was loaded.",
					"Saving current scene will discard instance and all its properties, including editable children edits (if existing)." }));
}
