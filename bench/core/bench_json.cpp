// JSON text into Variants and back, against RapidJSON's DOM (when found) on the same bytes:
// a generated document of about 10 MB, an array of records mixing the value kinds of real
// data files (strings with escapes and non-ASCII text, integers, fractions, booleans, null,
// nested arrays and objects). The engine parses a String, so its UTF-8 decoding is measured
// separately and once more together with the parse; RapidJSON parses the bytes in place of
// nothing (a copy of the text, as its non-destructive parse does).
//
// The engine's figures include freeing hundreds of thousands of small blocks, so on the host
// they follow glibc's heap heuristics: a change that merely reorders a few small allocations
// can make it return the whole heap to the system after each parse and fault it back in
// during the next (seen as thousands of brk calls and a parse up to twice as slow). To compare
// two versions of the code, also run both with fixed thresholds, e.g.
// GLIBC_TUNABLES=glibc.malloc.trim_threshold=4000000000:glibc.malloc.mmap_threshold=33554432

#include "bench/bench_support.h"
#include "core/io/json.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#ifdef VEXON_BENCH_HAVE_RAPIDJSON
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#endif

namespace {

const std::string &json_bench_document() {
	static const std::string doc = []() {
		std::mt19937_64 rng(11);
		const char *const words[] = { "alpha", "beta", "gamma", "delta", "caf\xc3\xa9", "line\\nbreak", "quote\\\"d", "\\u00e9t\\u00e9" };
		std::string out = "[";
		char number[64];
		for (int32_t i = 0; out.size() < 10 * 1000 * 1000; i++) {
			if (i > 0) {
				out += ",";
			}
			out += "{\"id\":";
			out += std::to_string(i);
			out += ",\"name\":\"";
			out += words[rng() % 8];
			out += " ";
			out += words[rng() % 8];
			out += "\",\"score\":";
			snprintf(number, sizeof(number), "%.17g", double(rng() % 1000000) / 997.0);
			out += number;
			out += ",\"active\":";
			out += (rng() & 1) ? "true" : "false";
			out += ",\"parent\":null,\"tags\":[\"";
			out += words[rng() % 8];
			out += "\",\"";
			out += words[rng() % 8];
			out += "\"],\"pos\":{\"x\":";
			snprintf(number, sizeof(number), "%.6f", double(int64_t(rng() % 200000) - 100000) / 7.0);
			out += number;
			out += ",\"y\":-";
			out += std::to_string(rng() % 5000);
			out += "}}";
		}
		out += "]";
		return out;
	}();
	return doc;
}

const String &json_bench_text() {
	static const String text = []() {
		bench_ensure_variant_types();
		const std::string &doc = json_bench_document();
		return String::utf8(doc.data(), String::Size(doc.size()));
	}();
	return text;
}

void BM_JsonEngineDecodeUtf8(benchmark::State &p_state) {
	bench_ensure_variant_types();
	const std::string &doc = json_bench_document();
	for (auto _ : p_state) {
		String text = String::utf8(doc.data(), String::Size(doc.size()));
		benchmark::DoNotOptimize(text);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_JsonEngineDecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_JsonEngineParse(benchmark::State &p_state) {
	const String &text = json_bench_text();
	for (auto _ : p_state) {
		Ref<JSON> json;
		json.instantiate();
		const Error err = json->parse(text);
		if (err != OK) {
			p_state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(json->get_data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json_bench_document().size()));
}
BENCHMARK(BM_JsonEngineParse)->Unit(benchmark::kMillisecond);

void BM_JsonEngineDecodeAndParse(benchmark::State &p_state) {
	bench_ensure_variant_types();
	const std::string &doc = json_bench_document();
	for (auto _ : p_state) {
		Ref<JSON> json;
		json.instantiate();
		json->parse(String::utf8(doc.data(), String::Size(doc.size())));
		benchmark::DoNotOptimize(json->get_data());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_JsonEngineDecodeAndParse)->Unit(benchmark::kMillisecond);

void BM_JsonEngineStringify(benchmark::State &p_state) {
	const Variant value = JSON::parse_string(json_bench_text());
	size_t written = 0;
	for (auto _ : p_state) {
		const String out = JSON::stringify(value, "", false);
		written = size_t(out.length());
		benchmark::DoNotOptimize(out);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(written));
}
BENCHMARK(BM_JsonEngineStringify)->Unit(benchmark::kMillisecond);

#ifdef VEXON_BENCH_HAVE_RAPIDJSON
void BM_JsonRapidJsonParse(benchmark::State &p_state) {
	const std::string &doc = json_bench_document();
	for (auto _ : p_state) {
		rapidjson::Document d;
		d.Parse(doc.data(), doc.size());
		if (d.HasParseError()) {
			p_state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(d);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_JsonRapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_JsonRapidJsonStringify(benchmark::State &p_state) {
	const std::string &doc = json_bench_document();
	rapidjson::Document d;
	d.Parse(doc.data(), doc.size());
	size_t written = 0;
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		d.Accept(writer);
		written = buffer.GetSize();
		benchmark::DoNotOptimize(buffer.GetString());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(written));
}
BENCHMARK(BM_JsonRapidJsonStringify)->Unit(benchmark::kMillisecond);
#endif

} // namespace
