// Tests of the FastLZ codec against the vectors the reference library wrote (its current
// compressor and the older one, which makes other choices in the same format): every stream
// decodes to its input, and our compressor writes the current reference bytes exactly.
// Truncated and damaged streams must fail without reading or writing outside their buffers,
// which the exactly sized heap copies below let the sanitizers check.

#include "core/crypto/crypto_core.h"
#include "core/io/fastlz.h"

#include "fastlz_vectors.gen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FastLZVector {
	int32_t line = 0;
	std::string level; // "1", "2" or "auto".
	std::vector<uint8_t> input;
	std::vector<uint8_t> compressed; // Empty for generated inputs, which give a digest.
	std::string digest;				 // "sha256=<hex>,len=<n>" for generated inputs.
};

std::vector<uint8_t> fastlz_hex(const std::string &p_hex) {
	std::vector<uint8_t> bytes;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		bytes.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return bytes;
}

// "key=value" out of a comma-separated generator description.
int64_t fastlz_field(const std::string &p_spec, const std::string &p_key) {
	const size_t at = p_spec.find(p_key + "=");
	return at == std::string::npos ? -1 : std::stoll(p_spec.substr(at + p_key.size() + 1));
}

std::vector<uint8_t> fastlz_lcg(uint32_t p_seed, int64_t p_length) {
	std::vector<uint8_t> bytes(static_cast<size_t>(p_length));
	uint32_t state = p_seed;
	for (uint8_t &byte : bytes) {
		state = state * 1664525u + 1013904223u;
		byte = uint8_t(state >> 24);
	}
	return bytes;
}

// The generator forms the vector file's header describes.
std::vector<uint8_t> fastlz_generate(const std::string &p_spec) {
	const std::string body = p_spec.substr(4); // After "gen:".
	if (body.rfind("pattern=", 0) == 0) {
		const std::string pattern = body.substr(8, body.find(',') - 8);
		std::vector<uint8_t> bytes(static_cast<size_t>(fastlz_field(body, "len")));
		for (size_t i = 0; i < bytes.size(); i++) {
			bytes[i] = uint8_t(pattern[i % pattern.size()]);
		}
		return bytes;
	}
	const std::string first = body.substr(0, body.find(';'));
	std::vector<uint8_t> bytes = fastlz_lcg(uint32_t(fastlz_field(first, "seed")), fastlz_field(first, "len"));
	const size_t copy = body.find(";copy,");
	if (copy != std::string::npos) {
		const std::string tail = body.substr(copy + 6);
		const int64_t from = fastlz_field(tail, "from");
		const int64_t length = fastlz_field(tail, "len");
		bytes.insert(bytes.end(), bytes.begin() + from, bytes.begin() + from + length);
	}
	return bytes;
}

std::vector<FastLZVector> fastlz_parse(const char *p_tsv) {
	std::vector<FastLZVector> vectors;
	std::istringstream lines(p_tsv);
	std::string line;
	int32_t number = 0;
	while (std::getline(lines, line)) {
		if (line.empty() || line[0] == '#') {
			continue;
		}
		FastLZVector vector;
		vector.line = ++number;
		std::istringstream fields(line);
		std::string input;
		std::string output;
		std::getline(fields, vector.level, '\t');
		std::getline(fields, input, '\t');
		std::getline(fields, output, '\t');
		vector.input = input.rfind("gen:", 0) == 0 ? fastlz_generate(input) : fastlz_hex(input);
		if (output.rfind("sha256=", 0) == 0) {
			vector.digest = output;
		} else {
			vector.compressed = fastlz_hex(output);
		}
		vectors.push_back(vector);
	}
	return vectors;
}

std::string fastlz_digest(const std::vector<uint8_t> &p_bytes) {
	CryptoCore::SHA256Context context;
	unsigned char hash[CryptoCore::SHA256_SIZE];
	context.start();
	context.update(p_bytes.data(), p_bytes.size());
	context.finish(hash);
	std::string text = "sha256=";
	for (unsigned char byte : hash) {
		char pair[3];
		snprintf(pair, sizeof(pair), "%02x", byte);
		text += pair;
	}
	return text + ",len=" + std::to_string(p_bytes.size());
}

std::vector<uint8_t> fastlz_compress(const std::string &p_level, const std::vector<uint8_t> &p_input) {
	std::vector<uint8_t> out(size_t(FastLZ::get_max_compressed_size(int64_t(p_input.size()))));
	const int64_t written = p_level == "auto" ? FastLZ::compress(p_input.data(), int64_t(p_input.size()), out.data())
											  : FastLZ::compress_level(std::stoi(p_level), p_input.data(), int64_t(p_input.size()), out.data());
	EXPECT_GE(written, 0);
	out.resize(size_t(written < 0 ? 0 : written));
	return out;
}

// Decodes into a buffer of exactly p_capacity bytes; the answer and what was written.
int64_t fastlz_decode(const std::vector<uint8_t> &p_stream, size_t p_capacity, std::vector<uint8_t> *r_out = nullptr) {
	std::vector<uint8_t> out(p_capacity);
	const int64_t got = FastLZ::decompress(p_stream.data(), int64_t(p_stream.size()), out.data(), int64_t(p_capacity));
	if (r_out != nullptr) {
		out.resize(got < 0 ? 0 : size_t(got));
		*r_out = out;
	}
	return got;
}

} // namespace

TEST(FastLZ, CurrentReferenceVectorsDecodeAndAreReproducedExactly) {
	const std::vector<FastLZVector> vectors = fastlz_parse(fastlz_vectors_tsv);
	ASSERT_EQ(vectors.size(), 40u);
	for (const FastLZVector &vector : vectors) {
		SCOPED_TRACE(testing::Message() << "vector line " << vector.line << ", level " << vector.level);
		const std::vector<uint8_t> ours = fastlz_compress(vector.level, vector.input);
		if (vector.digest.empty()) {
			std::vector<uint8_t> decoded;
			EXPECT_EQ(fastlz_decode(vector.compressed, vector.input.size(), &decoded), int64_t(vector.input.size()));
			EXPECT_EQ(decoded, vector.input);
			EXPECT_EQ(ours, vector.compressed);
		} else {
			EXPECT_EQ(fastlz_digest(ours), vector.digest);
		}
		std::vector<uint8_t> back;
		fastlz_decode(ours, vector.input.size(), &back);
		EXPECT_EQ(back, vector.input);
	}
}

TEST(FastLZ, OlderCompressorsStreamsDecode) {
	const std::vector<FastLZVector> vectors = fastlz_parse(fastlz_vectors_legacy_tsv);
	ASSERT_EQ(vectors.size(), 40u);
	int32_t decoded_count = 0;
	for (const FastLZVector &vector : vectors) {
		if (!vector.digest.empty()) {
			continue; // Only a digest of the stream is kept for the long inputs.
		}
		SCOPED_TRACE(testing::Message() << "legacy vector line " << vector.line);
		std::vector<uint8_t> decoded;
		EXPECT_EQ(fastlz_decode(vector.compressed, vector.input.size(), &decoded), int64_t(vector.input.size()));
		EXPECT_EQ(decoded, vector.input);
		decoded_count++;
	}
	EXPECT_EQ(decoded_count, 27);
}

TEST(FastLZ, TruncatedStreamsNeverYieldTheWholeInput) {
	for (const FastLZVector &vector : fastlz_parse(fastlz_vectors_tsv)) {
		if (vector.compressed.empty()) {
			continue;
		}
		SCOPED_TRACE(testing::Message() << "vector line " << vector.line);
		for (size_t cut = 0; cut < vector.compressed.size(); cut++) {
			const std::vector<uint8_t> prefix(vector.compressed.begin(), vector.compressed.begin() + cut);
			const int64_t got = fastlz_decode(prefix, vector.input.size());
			// A cut between instructions is a valid shorter block; anything else fails.
			EXPECT_LT(got, int64_t(vector.input.size()));
		}
		// One byte too little room.
		EXPECT_EQ(fastlz_decode(vector.compressed, vector.input.size() - 1), -1);
	}
}

TEST(FastLZ, MalformedStreamsFail) {
	const struct {
		const char *what;
		std::vector<uint8_t> stream;
		size_t capacity;
	} cases[] = {
		{ "level tag 3", { 0x40, 'a' }, 16 },
		{ "match before the start", { 0x00, 'a', 0x20, 0x01 }, 16 },
		{ "level-1 long match without its length", { 0x00, 'a', 0xe0 }, 300 },
		{ "level-1 long match without its offset", { 0x00, 'a', 0xe0, 0x05 }, 300 },
		{ "short match without its offset", { 0x20, 'a', 0x20 }, 16 },
		{ "level-2 far match cut inside its distance", { 0x20, 'a', 0x3f, 0xff, 0x00 }, 16 },
		{ "level-2 length bytes that never end", { 0x20, 'a', 0xe0, 0xff, 0xff, 0xff }, 100000 },
		{ "level-2 length beyond the room", { 0x20, 'a', 0xe0, 0xff, 0xff, 0x00, 0x00 }, 100 },
		{ "literal run past the input", { 0x05, 'a', 'b' }, 16 },
		{ "empty stream", {}, 16 },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(test.what);
		EXPECT_EQ(fastlz_decode(test.stream, test.capacity), -1);
	}
}

TEST(FastLZ, OverlappingMatchesRepeatThePattern) {
	// Two literals, then an 8-byte match at distance 2: "ab" repeated.
	const std::vector<uint8_t> stream = { 0x01, 'a', 'b', 0xc0, 0x01 };
	std::vector<uint8_t> out;
	EXPECT_EQ(fastlz_decode(stream, 10, &out), 10);
	EXPECT_EQ(std::string(out.begin(), out.end()), "ababababab");
}
