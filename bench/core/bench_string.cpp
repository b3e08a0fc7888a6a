// String text operations on a 1 MB text, each beside the same work done with
// std::u32string, the standard library's 32-bit string: find (an absent key, so the whole
// text is scanned), replace of a frequent word, and split into words and into lines.
//
// Run by hand on a Release build without the sanitizers:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXON_BUILD_BENCH=ON
//         -DVEXON_BUILD_TESTS=OFF -DVEXON_SANITIZE=OFF     (one command)
//   cmake --build build/bench && build/bench/bench/bench_core --benchmark_filter=String

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr size_t TEXT_LENGTH = 1 << 20;

// Words from a small vocabulary in a fixed pseudo-random order, with a line feed now and then.
const std::u32string &standard_text() {
	static const std::u32string text = [] {
		static const char32_t *const words[] = { U"the", U"engine", U"loads", U"a", U"scene", U"and", U"its", U"resources",
			U"from", U"pack", U"while", U"script", U"runs", U"each", U"frame", U"node" };
		std::u32string result;
		result.reserve(TEXT_LENGTH + 16);
		uint32_t state = 12345;
		while (result.size() < TEXT_LENGTH) {
			state = state * 1664525u + 1013904223u;
			result += words[(state >> 16) % 16];
			result += ((state >> 8) % 12 == 0) ? U'\n' : U' ';
		}
		result.resize(TEXT_LENGTH);
		return result;
	}();
	return text;
}

const String &engine_text() {
	static const String text = [] {
		String result;
		result.copy_from_char32_array(standard_text().data(), String::Size(standard_text().size()));
		return result;
	}();
	return text;
}

void set_processed(benchmark::State &p_state) {
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(TEXT_LENGTH * sizeof(char32_t)));
}

void BM_FindAbsent_String(benchmark::State &p_state) {
	const String &text = engine_text();
	const String key("scenery");
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text.find(key));
	}
	set_processed(p_state);
}
BENCHMARK(BM_FindAbsent_String);

void BM_FindAbsent_U32String(benchmark::State &p_state) {
	const std::u32string &text = standard_text();
	const std::u32string key(U"scenery");
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text.find(key));
	}
	set_processed(p_state);
}
BENCHMARK(BM_FindAbsent_U32String);

void BM_Replace_String(benchmark::State &p_state) {
	const String &text = engine_text();
	const String key("scene");
	const String with("stage");
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text.replace(key, with));
	}
	set_processed(p_state);
}
BENCHMARK(BM_Replace_String);

void BM_Replace_U32String(benchmark::State &p_state) {
	const std::u32string &text = standard_text();
	const std::u32string key(U"scene");
	const std::u32string with(U"stage");
	for (auto _ : p_state) {
		std::u32string result;
		result.reserve(text.size());
		size_t from = 0;
		for (size_t at = text.find(key); at != std::u32string::npos; at = text.find(key, from)) {
			result.append(text, from, at - from);
			result += with;
			from = at + key.size();
		}
		result.append(text, from, std::u32string::npos);
		benchmark::DoNotOptimize(result);
	}
	set_processed(p_state);
}
BENCHMARK(BM_Replace_U32String);

template <typename Text, typename Key>
std::vector<Text> split_standard(const Text &p_text, const Key &p_key) {
	std::vector<Text> pieces;
	size_t from = 0;
	while (true) {
		const size_t at = p_text.find(p_key, from);
		if (at == Text::npos) {
			pieces.push_back(p_text.substr(from));
			return pieces;
		}
		pieces.push_back(p_text.substr(from, at - from));
		from = at + std::char_traits<char32_t>::length(p_key);
	}
}

void BM_SplitWords_String(benchmark::State &p_state) {
	const String &text = engine_text();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text.split(" "));
	}
	set_processed(p_state);
}
BENCHMARK(BM_SplitWords_String);

void BM_SplitWords_U32String(benchmark::State &p_state) {
	const std::u32string &text = standard_text();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(split_standard(text, U" "));
	}
	set_processed(p_state);
}
BENCHMARK(BM_SplitWords_U32String);

void BM_SplitLines_String(benchmark::State &p_state) {
	const String &text = engine_text();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text.split("\n"));
	}
	set_processed(p_state);
}
BENCHMARK(BM_SplitLines_String);

void BM_SplitLines_U32String(benchmark::State &p_state) {
	const std::u32string &text = standard_text();
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(split_standard(text, U"\n"));
	}
	set_processed(p_state);
}
BENCHMARK(BM_SplitLines_U32String);

} // namespace
