// CanvasTexture: what its setters send to the server canvas texture, the refusal of nested
// canvas textures, and the size and image queries answered for its diffuse texture.

#include "core/object/callable_method_pointer.h"
#include "scene/resources/canvas_texture.h"
#include "tests/scene/main/viewport_server_test_helpers.h"

namespace {
// A Texture2D with fixed answers: 32 by 16, alpha present, and exactly one opaque pixel at (1, 2).
// Unequal sides and a single opaque pixel make swapped axes or a constant answer show up in the
// query test.
class CanvasTextureDiffuse : public Texture2D {
	VXCLASS(CanvasTextureDiffuse, Texture2D);

public:
	// Assigned only where a test looks at the RID that gets forwarded; otherwise it stays a
	// default, null RID.
	RID rid;
	int32_t get_width() const override { return 32; }
	int32_t get_height() const override { return 16; }
	bool has_alpha() const override { return true; }
	bool is_pixel_opaque(int32_t p_x, int32_t p_y) const override { return p_x == 1 && p_y == 2; }
	RID get_rid() const override { return rid; }
};

// A plain Object, not reference counted, so the test that creates one also has to free it.
class CanvasTextureChangeCounter : public Object {
	VXCLASS(CanvasTextureChangeCounter, Object);

public:
	int32_t changes = 0;
	void on_changed() { changes++; }
};
} // namespace

using CanvasTextureTest = ViewportServerTest;

// Every setter call that changes a value must produce one server call and one "changed" signal;
// setting the same value again must produce neither.
TEST_F(CanvasTextureTest, SettersSendOnlyChangesAndAnnounceThem) {
	ClassDB::register_class<CanvasTextureDiffuse>();
	Ref<CanvasTexture> texture;
	texture.instantiate();
	EXPECT_TRUE(texture->get_rid().is_valid());
	Ref<CanvasTextureDiffuse> diffuse;
	diffuse.instantiate();
	diffuse->rid = RID::from_uint64(900);
	CanvasTextureChangeCounter *counter = memnew(CanvasTextureChangeCounter);
	texture->connect("changed", Callable(memnew((CallableCustomMethodPointer<CanvasTextureChangeCounter, void>)(counter, &CanvasTextureChangeCounter::on_changed))));
	// Drops whatever creating the texture logged, so the first step is compared with its own calls
	// only. In the expected text rid1 is the canvas texture and rid2 the diffuse one: its value is
	// 900, so the log prints labels instead of raw RID values.
	forget_calls();

	struct Step {
		const char *name;
		std::function<void()> set;
		const char *sent;
	};
	// The steps share one texture and depend on their order. "same diffuse" is silent only because
	// the step before it stored that texture, and the shininess step still sends the red set by
	// the colour step. The channel argument is 0 for diffuse, 1 for normal and 2 for specular.
	const Step steps[] = {
		{ "diffuse", [&] { texture->set_diffuse_texture(diffuse); }, "canvas_texture_set_channel(rid1, 0, rid2)\n" },
		{ "same diffuse", [&] { texture->set_diffuse_texture(diffuse); }, "" },
		{ "normal cleared", [&] { texture->set_normal_texture(diffuse); texture->set_normal_texture(Ref<Texture2D>()); },
				"canvas_texture_set_channel(rid1, 1, rid2)\ncanvas_texture_set_channel(rid1, 1, rid-null)\n" },
		{ "specular", [&] { texture->set_specular_texture(diffuse); }, "canvas_texture_set_channel(rid1, 2, rid2)\n" },
		{ "colour sends the shininess too", [&] { texture->set_specular_color(Color(1, 0, 0)); }, "canvas_texture_set_shading_parameters(rid1, (1.0, 0.0, 0.0, 1.0), 1.0)\n" },
		{ "shininess beyond the hint range", [&] { texture->set_specular_shininess(3.0); }, "canvas_texture_set_shading_parameters(rid1, (1.0, 0.0, 0.0, 1.0), 3.0)\n" },
		{ "filter, parent node being the server default", [&] { texture->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST); texture->set_texture_filter(CanvasItem::TEXTURE_FILTER_PARENT_NODE); },
				"canvas_texture_set_texture_filter(rid1, 1)\ncanvas_texture_set_texture_filter(rid1, 0)\n" },
		{ "repeat", [&] { texture->set_texture_repeat(CanvasItem::TEXTURE_REPEAT_MIRROR); }, "canvas_texture_set_texture_repeat(rid1, 3)\n" },
	};
	for (const Step &step : steps) {
		SCOPED_TRACE(step.name);
		step.set();
		// The whole text is compared, so a surplus call fails a step just as a missing one does.
		EXPECT_EQ(calls(), step.sent);
	}
	// 9 = diffuse 1, normal 2 (set and cleared), specular 1, colour 1, shininess 1, filter 2,
	// repeat 1. The repeated diffuse adds nothing.
	EXPECT_EQ(counter->changes, 9);

	// A filter or repeat the server has no value for is refused rather than forwarded.
	ErrorCapture capture;
	texture->set_texture_filter(CanvasItem::TextureFilter(9));
	texture->set_texture_repeat(CanvasItem::TextureRepeat(-1));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(calls(), "");
	// The refused value is not stored either: the mirror mode from the last step is still there.
	EXPECT_EQ(texture->get_texture_repeat(), CanvasItem::TEXTURE_REPEAT_MIRROR);
	memdelete(counter);
}

TEST_F(CanvasTextureTest, CanvasTexturesNeverNest) {
	Ref<CanvasTexture> texture;
	texture.instantiate();
	Ref<CanvasTexture> other;
	other.instantiate();
	forget_calls();
	ErrorCapture capture;
	// The reported condition tests the class of the argument, not its identity, so assigning the
	// texture to itself is just one case of the refusal.
	texture->set_diffuse_texture(texture);
	EXPECT_EQ(capture.last().error, "Condition \"Object::cast_to<CanvasTexture>(p_diffuse.ptr()) != nullptr\" is true.");
	EXPECT_EQ(capture.last().message, "Can't self-assign a CanvasTexture");
	texture->set_normal_texture(other);
	texture->set_specular_texture(other);
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_TRUE(texture->get_diffuse_texture().is_null());
	EXPECT_TRUE(texture->get_normal_texture().is_null());
	EXPECT_EQ(calls(), "");
}

// Without a diffuse texture the queries have fixed fallbacks: size 1 by 1, no alpha, no opaque
// pixel and a null image. With one set, they pass on its answers.
TEST_F(CanvasTextureTest, QueriesAnswerForTheDiffuseTexture) {
	ClassDB::register_class<CanvasTextureDiffuse>();
	Ref<CanvasTexture> texture;
	texture.instantiate();
	EXPECT_EQ(texture->get_size(), Size2(1, 1));
	EXPECT_FALSE(texture->has_alpha());
	EXPECT_FALSE(texture->is_pixel_opaque(0, 0));
	EXPECT_TRUE(texture->get_image().is_null());

	Ref<CanvasTextureDiffuse> diffuse;
	diffuse.instantiate();
	texture->set_diffuse_texture(diffuse);
	EXPECT_EQ(texture->get_size(), Size2(32, 16));
	EXPECT_TRUE(texture->has_alpha());
	EXPECT_TRUE(texture->is_pixel_opaque(1, 2));
	EXPECT_FALSE(texture->is_pixel_opaque(0, 0));

	// Drawn like any texture: its own RID at the diffuse texture's size.
	forget_calls();
	// The diffuse texture's RID was left null in this test, so rid1 in the log can only be the
	// canvas texture's own.
	texture->draw(RID(), Vector2(1, 1));
	EXPECT_EQ(calls(), "canvas_item_add_texture_rect(rid-null, [P: (1.0, 1.0), S: (32.0, 16.0)], rid1, false, (1.0, 1.0, 1.0, 1.0), false)\n");
}

TEST_F(CanvasTextureTest, PropertiesAreGroupedAndReachTheSetters) {
	List<PropertyInfo> properties;
	ClassDB::get_property_list("CanvasTexture", &properties, true);
	std::vector<std::string> listed;
	for (const PropertyInfo &info : properties) {
		// Group headings are marked with "[", so one comparison checks both the grouping and the
		// order of the properties.
		listed.push_back((info.usage == PROPERTY_USAGE_GROUP ? "[" : "") + std::string(info.name.utf8().get_data()));
	}
	EXPECT_EQ(listed, std::vector<std::string>({ "[Diffuse", "diffuse_texture", "[NormalMap", "normal_texture", "[Specular", "specular_texture", "specular_color", "specular_shininess", "[Texture", "texture_filter", "texture_repeat" }));

	Ref<CanvasTexture> texture;
	texture.instantiate();
	texture->set("specular_shininess", 0.25);
	texture->set("texture_filter", 1);
	// 0.25 has an exact binary form, so the double set by name equals the float read back without
	// a tolerance.
	EXPECT_EQ(texture->get_specular_shininess(), 0.25f);
	EXPECT_EQ(texture->get_texture_filter(), CanvasItem::TEXTURE_FILTER_NEAREST);
}
