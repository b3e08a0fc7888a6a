// Tests of the operations on a text file's header and external resource lines: listing
// dependencies, rewriting their paths and setting the file's uid, each without building
// anything and leaving the rest of the file byte for byte.

#include "tests/scene/resources/resource_text_test_helpers.h"

namespace resource_text_test {

namespace {

// The part of a file after its external resource lines, which rewrites keep as written.
const std::string REST = "\n"
						 "; a comment the rewrite keeps\n"
						 "[sub_resource type=\"TestLeafResource\" id=\"a\"]\n"
						 "value = 5\n"
						 "\n"
						 "[resource]\n"
						 "sub = SubResource(\"a\")\n";

} // namespace

TEST_F(ResourceTextTest, ListsDependenciesWithTypesAndIds) {
	ResourceUID uids;
	const int64_t id = 99;
	const String id_text = uids.id_to_text(id);
	write("x/main.tres", "[vx_resource type=\"TestHolderResource\" format=3]\n\n"
						 "[ext_resource type=\"TestLeafResource\" path=\"../b.testres\" id=\"1\"]\n"
						 "[ext_resource type=\"Texture2D\" uid=\"" +
					text(id_text) + "\" path=\"res://a.png\" id=\"2\"]\n"
									"[ext_resource type=\"TestLeafResource\" path=\"user://c.testres\" id=\"3\"]\n" +
					REST);
	List<String> plain;
	text_loader->get_dependencies("res://x/main.tres", &plain, false);
	List<String> typed;
	text_loader->get_dependencies("res://x/main.tres", &typed, true);
	EXPECT_EQ(texts(plain), (std::vector<std::string>{ "res://b.testres", text(id_text) + "::::res://a.png", "user://c.testres" }));
	EXPECT_EQ(texts(typed), (std::vector<std::string>{ "res://b.testres::TestLeafResource", text(id_text) + "::Texture2D::res://a.png", "user://c.testres::TestLeafResource" }));

	// A file without external resources lists nothing; a broken tag stops the list.
	write("none.tres", "[vx_resource type=\"TestLeafResource\" format=3]\n\n[resource]\nvalue = 1\n");
	List<String> none;
	text_loader->get_dependencies("res://none.tres", &none, true);
	EXPECT_TRUE(none.is_empty());
	write("broken.tres", "[vx_resource type=\"TestLeafResource\" format=3]\n[ext_resource type=\"A\" path=\"res://a.a\" id=\"1\"]\n[ext_resource type=\"B\" path=\"res://b.b\"]\n");
	ErrorCapture capture;
	List<String> broken;
	text_loader->get_dependencies("res://broken.tres", &broken, false);
	EXPECT_EQ(texts(broken), (std::vector<std::string>{ "res://a.a" }));
	EXPECT_EQ(capture.last().error, "res://broken.tres:3 - Parse Error: Missing 'id' in external resource tag.");
}

TEST_F(ResourceTextTest, RenamesDependenciesKeepingRelativePathsAndTheRest) {
	const std::string file = "[vx_resource type=\"TestHolderResource\" format=3]\n\n\n"
							 "[ext_resource type=\"TestLeafResource\" path=\"../b.testres\" id=\"1\" extra=1]\n"
							 "[ext_resource type=\"TestLeafResource\" path=\"res://keep.testres\" id=\"2\"]\n"
							 "[ext_resource type=\"TestLeafResource\" path=\"user://c.testres\" id=\"3\"]\n" +
			REST;
	write("x/main.tres", file);
	HashMap<String, String> map;
	map["res://b.testres"] = "res://c/b.testres";
	// Another scheme is no relative path: never joined to the folder.
	map["res://x/user:/c.testres"] = "res://wrong.testres";
	ASSERT_EQ(text_loader->rename_dependencies("res://x/main.tres", map), OK);
	EXPECT_FALSE(file_exists("x/main.tres.depren"));
	// The header always carries load_steps and a format; one blank line follows it; fields
	// other than type, uid, path and id are dropped; the relative path stays relative.
	EXPECT_EQ(read_file("x/main.tres"),
			"[vx_resource type=\"TestHolderResource\" load_steps=0 format=3]\n\n"
			"[ext_resource type=\"TestLeafResource\" path=\"../c/b.testres\" id=\"1\"]\n"
			"[ext_resource type=\"TestLeafResource\" path=\"res://keep.testres\" id=\"2\"]\n"
			"[ext_resource type=\"TestLeafResource\" path=\"user://c.testres\" id=\"3\"]\n" +
					REST);

	// Without external resources nothing is written.
	const std::string plain = "[vx_scene format=3]\n[node name=\"R\" type=\"Node\"]\n";
	write("plain.tscn", plain);
	ASSERT_EQ(text_loader->rename_dependencies("res://plain.tscn", map), OK);
	EXPECT_FALSE(file_exists("plain.tscn.depren"));
	EXPECT_EQ(read_file("plain.tscn"), plain);

	// External lines that end the file: the tag after them cannot be read; the file stays.
	const std::string ending = "[vx_scene format=3]\n[ext_resource type=\"PackedScene\" path=\"res://a.tscn\" id=\"1\"]\n";
	write("ending.tscn", ending);
	{
		ErrorCapture capture;
		EXPECT_EQ(text_loader->rename_dependencies("res://ending.tscn", map), ERR_FILE_CORRUPT);
	}
	EXPECT_EQ(read_file("ending.tscn"), ending);
	{
		ErrorCapture capture;
		EXPECT_EQ(text_loader->rename_dependencies("res://absent.tscn", map), ERR_CANT_OPEN);
	}
}

TEST_F(ResourceTextTest, SetsTheUidInTheHeaderKeepingEveryByteAfterIt) {
	ResourceUID uids;
	const int64_t id = 12345;
	const std::string rest = "\n\n[node name=\"R\" type=\"Node\"]\n; trailing comment";
	write("s.TSCN", "[vx_scene load_steps=2 format=3 uid=\"uid://old\" other=1]" + rest);
	// The extension is compared in any case.
	ASSERT_EQ(text_saver->set_uid("res://s.TSCN", id), OK);
	EXPECT_EQ(read_file("s.TSCN"), "[vx_scene load_steps=2 format=3 uid=\"" + text(uids.id_to_text(id)) + "\"]" + rest);
	EXPECT_FALSE(file_exists("s.TSCN.uidren"));
	EXPECT_EQ(text_loader->get_resource_uid("res://s.TSCN"), id);

	write("r.tres", "[vx_resource type=\"TestLeafResource\" script_class=\"Leafy\"]\n[resource]\n");
	ASSERT_EQ(text_saver->set_uid("res://r.tres", id), OK);
	EXPECT_EQ(read_file("r.tres"), "[vx_resource type=\"TestLeafResource\" script_class=\"Leafy\" load_steps=0 format=4 uid=\"" + text(uids.id_to_text(id)) + "\"]\n[resource]\n");

	EXPECT_EQ(text_saver->set_uid("res://r.res", id), ERR_FILE_UNRECOGNIZED);
	ErrorCapture capture;
	EXPECT_EQ(text_saver->set_uid("res://absent.tres", id), ERR_CANT_OPEN);
	write("bad.tres", "[vx_resource format=3]\n");
	EXPECT_EQ(text_saver->set_uid("res://bad.tres", id), ERR_PARSE_ERROR);
	EXPECT_EQ(read_file("bad.tres"), "[vx_resource format=3]\n");
}

} // namespace resource_text_test
