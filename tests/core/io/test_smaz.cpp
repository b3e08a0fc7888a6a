// Tests of the smaz codec against the vectors the reference library wrote: every stream
// decodes to its input and our compressor writes the same bytes. Truncated streams, streams
// that would overflow the output, and every prefix of a vector must fail or decode a prefix
// without touching memory outside the exactly sized heap copies the sanitizers watch.

#include "core/io/smaz.h"

#include "smaz_vectors.gen.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct SmazVector {
	int32_t line = 0;
	std::vector<uint8_t> input;
	std::vector<uint8_t> compressed;
};

std::vector<uint8_t> smaz_hex(const std::string &p_hex) {
	std::vector<uint8_t> bytes;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		bytes.push_back(uint8_t(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return bytes;
}

std::vector<SmazVector> smaz_vectors() {
	std::vector<SmazVector> vectors;
	std::istringstream lines(smaz_vectors_tsv);
	std::string line;
	int32_t number = 0;
	while (std::getline(lines, line)) {
		number++;
		const size_t tab = line.find('\t');
		if (tab == std::string::npos) {
			continue;
		}
		vectors.push_back({ number, smaz_hex(line.substr(0, tab)), smaz_hex(line.substr(tab + 1)) });
	}
	return vectors;
}

// Decodes from an exactly sized heap copy into an exactly sized heap buffer.
int64_t smaz_decode(const std::vector<uint8_t> &p_stream, size_t p_stream_length, int64_t p_capacity, std::vector<uint8_t> &r_out) {
	std::vector<uint8_t> stream(p_stream.begin(), p_stream.begin() + p_stream_length);
	r_out.assign(size_t(p_capacity), 0);
	const int64_t length = Smaz::decompress(stream.data(), int64_t(stream.size()), r_out.data(), p_capacity);
	if (length >= 0) {
		r_out.resize(size_t(length));
	}
	return length;
}

} // namespace

TEST(Smaz, ReferenceVectorsDecodeAndAreReproducedExactly) {
	const std::vector<SmazVector> vectors = smaz_vectors();
	ASSERT_EQ(vectors.size(), 30u);
	for (const SmazVector &vector : vectors) {
		SCOPED_TRACE(vector.line);
		std::vector<uint8_t> out;
		ASSERT_EQ(smaz_decode(vector.compressed, vector.compressed.size(), int64_t(vector.input.size()), out), int64_t(vector.input.size()));
		EXPECT_EQ(out, vector.input);

		std::vector<uint8_t> compressed(size_t(Smaz::get_max_compressed_size(int64_t(vector.input.size()))) + 1);
		const int64_t length = Smaz::compress(vector.input.data(), int64_t(vector.input.size()), compressed.data());
		compressed.resize(size_t(length));
		EXPECT_EQ(compressed, vector.compressed);
	}
}

TEST(Smaz, MalformedOrOversizedStreamsFail) {
	struct Case {
		const char *name;
		std::vector<uint8_t> stream;
		int64_t capacity;
	};
	const Case cases[] = {
		{ "single verbatim code without its byte", { 0xFE }, 8 },
		{ "run code without its count", { 0xFF }, 8 },
		{ "run shorter than its count", { 0xFF, 0x03, 'a', 'b' }, 8 },
		{ "entry longer than the room left", { 67 }, 6 }, // "http://" is 7 bytes.
		{ "run longer than the room left", { 0xFF, 0x02, 'a', 'b', 'c' }, 2 },
		{ "no room at all", { 4 }, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<uint8_t> out;
		EXPECT_EQ(smaz_decode(c.stream, c.stream.size(), c.capacity, out), -1);
	}
}

TEST(Smaz, EveryPrefixOfAStreamStaysInsideItsBuffers) {
	// A cut can only fall on a code boundary (a shorter text) or inside a verbatim payload.
	for (const SmazVector &vector : smaz_vectors()) {
		SCOPED_TRACE(vector.line);
		for (size_t cut = 0; cut < vector.compressed.size(); cut++) {
			std::vector<uint8_t> out;
			const int64_t length = smaz_decode(vector.compressed, cut, int64_t(vector.input.size()), out);
			if (length >= 0) {
				EXPECT_LT(length, int64_t(vector.input.size()) + 1);
				EXPECT_TRUE(std::equal(out.begin(), out.end(), vector.input.begin()));
			}
		}
	}
}
