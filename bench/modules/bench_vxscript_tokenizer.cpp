// The script language's tokenizers on about 10 MB of script text: the text tokenizer over
// the source, and the compiled-stream reader loading and serving the same script written
// compiled (plain and Zstandard-compressed). Throughput is counted in bytes of source text
// (UTF-8), so the three figures compare directly. The text is generated: classes of
// functions with nested blocks, annotations, every literal form, comments, brackets over
// several lines and a little non-ASCII text, as game scripts mix them.

#include "bench/bench_support.h"
#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

const std::string &tokenizer_bench_script() {
	static const std::string script = []() {
		std::mt19937_64 rng(7);
		const char *const names[] = { "speed", "velocity", "target", "health", "direction", "timer", "enemy", "\xc3\xa9tat" };
		std::string out = "@tool\nextends Node2D\nclass_name Mover\n\n";
		for (int i = 0; out.size() < 10 * 1000 * 1000; i++) {
			const std::string name = names[rng() % 8];
			const std::string n = std::to_string(i);
			out += "@export_range(0, 100, 0.5) var " + name + "_" + n + ": float = " + std::to_string(rng() % 1000) + ".25\n";
			out += "const LIMIT_" + n + " := 0x" + std::to_string(rng() % 9000 + 1000) + " # the upper bound\n";
			out += "signal changed_" + n + "(old_value, new_value)\n\n";
			out += "func update_" + n + "(delta: float) -> void:\n";
			out += "\tif " + name + "_" + n + " >= LIMIT_" + n + " and not is_zero_approx(delta):\n";
			out += "\t\tvar items = [1_000, 2.5e-3, 0b1010, &\"name\", ^\"Path/To/Node\",\n";
			out += "\t\t\t\"text with \\\"escapes\\\" and \\u00e9\", r\"raw\\d+\", 'single']\n";
			out += "\t\tfor item in items:\n";
			out += "\t\t\tprint(\"item: %s\" % item, " + name + "_" + n + " * -2 + PI)\n";
			out += "\telif delta < 0.016 or " + name + "_" + n + " != 0:\n";
			out += "\t\t" + name + "_" + n + " += delta ** 2 / (1.0 + delta) \\\n\t\t\t- 0.5\n";
			out += "\telse:\n";
			out += "\t\tchanged_" + n + ".emit({\"a\": 1, \"b\": [true, false, null]})\n";
			out += "\treturn\n\n";
		}
		return out;
	}();
	return script;
}

const String &tokenizer_bench_source() {
	bench_ensure_variant_types();
	static const String source = String::utf8(tokenizer_bench_script().data(), int64_t(tokenizer_bench_script().size()));
	return source;
}

void BM_VXScriptTokenizeText(benchmark::State &p_state) {
	const String &source = tokenizer_bench_source();
	int64_t tokens = 0;
	for (auto _ : p_state) {
		VXScriptTokenizerText tokenizer;
		tokenizer.set_source_code(source);
		tokens = 0;
		while (tokenizer.scan().type != VXScriptTokenizer::Token::TK_EOF) {
			tokens++;
		}
		benchmark::DoNotOptimize(tokens);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(tokenizer_bench_script().size()));
	p_state.counters["tokens"] = double(tokens);
}
BENCHMARK(BM_VXScriptTokenizeText)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VXScriptReadCompiled(benchmark::State &p_state) {
	const VXScriptTokenizerBuffer::CompressMode mode = VXScriptTokenizerBuffer::CompressMode(p_state.range(0));
	const Vector<uint8_t> compiled = VXScriptTokenizerBuffer::parse_code_string(tokenizer_bench_source(), mode);
	for (auto _ : p_state) {
		VXScriptTokenizerBuffer reader;
		if (reader.set_code_buffer(compiled) != OK) {
			p_state.SkipWithError("The compiled stream did not load.");
			return;
		}
		int64_t tokens = 0;
		while (reader.scan().type != VXScriptTokenizer::Token::TK_EOF) {
			tokens++;
		}
		benchmark::DoNotOptimize(tokens);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(tokenizer_bench_script().size()));
	p_state.counters["compiled_bytes"] = double(compiled.size());
}
BENCHMARK(BM_VXScriptReadCompiled)->Arg(VXScriptTokenizerBuffer::COMPRESS_NONE)->Arg(VXScriptTokenizerBuffer::COMPRESS_ZSTD)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
