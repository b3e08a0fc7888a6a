// Loading a text scene of about 5 MB: a header, a hundred sub-resources and 20,000 nodes,
// each with a handful of property lines of the usual kinds (numbers, vectors, colours,
// strings, arrays, a sub-resource reference) and every tenth with groups and a connection.
// The text is generated once and read from an in-memory file, so that no disk time is
// counted; each iteration builds the PackedScene's tables anew and frees them.
//
// Side by side, the same text is read by the value syntax alone (every tag and "key = value"
// line parsed, nothing built), which is the floor under the loader: the difference is what
// the format layer (sections, references, the scene builder) costs on top. The value syntax
// also runs once more reading one character per call, to show what reading ahead saves.

#include "bench/bench_support.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/object/method_bind_templates.h"
#include "core/os/thread.h"
#include "core/string/string_builder.h"
#include "core/variant/variant_parser.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t TEXT_BENCH_NODES = 20000;
constexpr int32_t TEXT_BENCH_SUB_RESOURCES = 100;

class TextBenchResource : public Resource {
	VXCLASS(TextBenchResource, Resource);

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_value", &TextBenchResource::set_value);
		ClassDB::bind_method("get_value", &TextBenchResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}

public:
	Variant value;
	void set_value(const Variant &p_value) { value = p_value; }
	Variant get_value() const { return value; }
};

void text_bench_setup() {
	static const bool ready = []() {
		bench_ensure_variant_types();
		Thread::make_main_thread();
		ClassDB::register_class<TextBenchResource>();
		ClassDB::register_class<SceneState>();
		ClassDB::register_class<PackedScene>();
		return true;
	}();
	(void)ready;
}

// The scene's text, made once.
const CharString &text_bench_scene() {
	static const CharString text = []() {
		StringBuilder out;
		out += "[vx_scene load_steps=" + String::num_int64(TEXT_BENCH_SUB_RESOURCES + 1) + " format=3]\n\n";
		for (int32_t i = 0; i < TEXT_BENCH_SUB_RESOURCES; i++) {
			out += "[sub_resource type=\"TextBenchResource\" id=\"Res_" + String::num_int64(i) + "\"]\n";
			out += "value = PackedFloat32Array(0.5, 1.5, 2.5, 3.5, " + String::num_int64(i) + ")\n\n";
		}
		out += "[node name=\"Root\" type=\"Node\"]\n";
		for (int32_t i = 1; i < TEXT_BENCH_NODES; i++) {
			const String n = String::num_int64(i);
			const String parent = i < 100 ? String(".") : "Node" + String::num_int64(i / 100);
			out += "\n[node name=\"Node" + n + "\" type=\"Node2D\" parent=\"" + parent + "\"";
			if (i % 10 == 0) {
				out += " groups=[\"enemies\", \"group_" + String::num_int64(i % 7) + "\"]";
			}
			out += "]\n";
			out += "position = Vector2(" + String::num_int64(i) + ".25, -" + n + ".5)\n";
			out += "rotation = 0.785398\n";
			out += "modulate = Color(1, 0.5, 0.25, 1)\n";
			out += "metadata/label = \"Node number " + n + " with a \\\"quoted\\\" word\"\n";
			out += "metadata/path = [1, 2, 3, " + n + "]\n";
			out += "metadata/resource = SubResource(\"Res_" + String::num_int64(i % TEXT_BENCH_SUB_RESOURCES) + "\")\n";
		}
		out += "\n";
		for (int32_t i = 10; i < TEXT_BENCH_NODES; i += 10) {
			out += "[connection signal=\"ready\" from=\"Node" + String::num_int64(i) + "\" to=\".\" method=\"_on_ready\"]\n";
		}
		return out.to_string().utf8();
	}();
	return text;
}

Ref<FileAccess> text_bench_file() {
	const CharString &text = text_bench_scene();
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_custom(reinterpret_cast<const uint8_t *>(text.get_data()), uint64_t(text.length()));
	return f;
}

void bench_text_scene_load(benchmark::State &p_state) {
	text_bench_setup();
	for (auto _ : p_state) {
		ResourceLoaderText loader;
		loader.local_path = "res://bench.tscn";
		loader.resource_path = loader.local_path;
		loader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
		loader.read_header(text_bench_file());
		const Error err = loader.load();
		if (err != OK) {
			p_state.SkipWithError("the generated scene did not load");
			break;
		}
		benchmark::DoNotOptimize(loader.resource.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text_bench_scene().length());
	p_state.counters["file_mb"] = double(text_bench_scene().length()) / (1024.0 * 1024.0);
}

void bench_text_scene_value_syntax_only(benchmark::State &p_state) {
	text_bench_setup();
	for (auto _ : p_state) {
		VariantParser::StreamFile stream(p_state.range(0) != 0);
		stream.f = text_bench_file();
		// References parse to nothing: the value syntax reads them, the loader resolves them.
		VariantParser::ResourceParser parser;
		parser.ext_resource_func = [](void *, VariantParser::Stream *p_stream, Variant &, int32_t &r_line, String &r_err) -> Error {
			VariantParser::Token token;
			VariantParser::get_token(p_stream, token, r_line, r_err);
			VariantParser::get_token(p_stream, token, r_line, r_err);
			return OK;
		};
		parser.sub_resource_func = parser.ext_resource_func;
		int32_t lines = 1;
		String error_text;
		VariantParser::Tag tag;
		int64_t items = 0;
		Error err = VariantParser::parse_tag(&stream, lines, error_text, tag, &parser);
		while (err == OK) {
			String key;
			Variant value;
			err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, tag, key, value, &parser);
			items++;
		}
		if (err != ERR_FILE_EOF) {
			p_state.SkipWithError("the generated scene did not parse");
			break;
		}
		benchmark::DoNotOptimize(items);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * text_bench_scene().length());
}

} // namespace

BENCHMARK(bench_text_scene_load)->Unit(benchmark::kMillisecond);
// Argument 1 reads ahead in blocks as the loader does; 0 reads one character per call, as the
// in-place rewrites must (they need the file position right after each tag).
BENCHMARK(bench_text_scene_value_syntax_only)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
