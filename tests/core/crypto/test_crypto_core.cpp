/*
 * Checks the digest, AES and random generator wrappers against known answers, and also their
 * refusals and their use of memory. The digest tests share one table that reaches md5, sha1 and
 * sha256 both in one call and as a stream. The AES tests set a key before each use and restore the
 * vector before starting a chain again, because the calls move it on. Ownership is checked by
 * comparing allocation counts before, during and after a scope. The random tests may swap an
 * entropy source that belongs to the whole program, so their fixture puts the old one back.
 */
#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"
#include "tests/test_host/error_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hex(const uint8_t *p_data, size_t p_len) {
	std::string text;
	for (size_t i = 0; i < p_len; i++) {
		// Two digits and the closing zero. The padding in the format matters, since a byte of 5
		// must become "05" for the texts to line up.
		char pair[3];
		snprintf(pair, sizeof(pair), "%02x", p_data[i]);
		text += pair;
	}
	return text;
}

std::vector<uint8_t> bytes(const char *p_hex) {
	std::vector<uint8_t> out;
	// Takes two digits at a time and stops at the end of the text, so a single digit left over is
	// ignored. "00ff" gives 0 and 255.
	for (size_t i = 0; p_hex[i] && p_hex[i + 1]; i += 2) {
		unsigned value;
		sscanf(p_hex + i, "%2x", &value);
		out.push_back(uint8_t(value));
	}
	return out;
}

// Only views the text as bytes without copying it, so the pointer is valid no longer than the text
// itself.
const uint8_t *text_bytes(const char *p_text) {
	return reinterpret_cast<const uint8_t *>(p_text);
}

// One digest kind, reached both ways, so that every test runs over all three.
struct Digest {
	const char *name;
	// The length of the digest in bytes. The hex text compared in the tests is twice as long.
	size_t size;
	Error (*one_shot)(const uint8_t *, int, unsigned char *);
	// Takes the input in pieces and returns the digest as hex text, whereas one_shot fills a raw
	// buffer.
	std::string (*streamed)(const std::vector<std::vector<uint8_t>> &);
};

template <typename Context>
std::string stream(const std::vector<std::vector<uint8_t>> &p_pieces, size_t p_size) {
	Context ctx;
	// Large enough for the longest of the three digests, sha256. The shorter ones fill only the
	// first p_size bytes, and just those are turned into text.
	unsigned char out[32];
	// A reused context must start afresh: feed it garbage first.
	EXPECT_EQ(ctx.start(), OK);
	EXPECT_EQ(ctx.update(text_bytes("garbage"), 7), OK);
	EXPECT_EQ(ctx.finish(out), OK);

	// The checks in this function are EXPECT and not ASSERT, because a failed ASSERT returns
	// without a value and so needs a void function.
	EXPECT_EQ(ctx.start(), OK);
	for (const std::vector<uint8_t> &piece : p_pieces) {
		EXPECT_EQ(ctx.update(piece.data(), piece.size()), OK);
	}
	EXPECT_EQ(ctx.finish(out), OK);
	return hex(out, p_size);
}

// The order matters, because the known answers pick their digest by index: 0 is md5, 1 is sha1 and
// 2 is sha256. The lambdas capture nothing, which is what lets them become plain function
// pointers.
const Digest digests[] = {
	{ "md5", 16, CryptoCore::md5, [](const auto &p) { return stream<CryptoCore::MD5Context>(p, 16); } },
	{ "sha1", 20, CryptoCore::sha1, [](const auto &p) { return stream<CryptoCore::SHA1Context>(p, 20); } },
	{ "sha256", 32, CryptoCore::sha256, [](const auto &p) { return stream<CryptoCore::SHA256Context>(p, 32); } },
};

std::string one_shot_hex(const Digest &p_digest, const uint8_t *p_data, int p_len) {
	unsigned char out[32];
	EXPECT_EQ(p_digest.one_shot(p_data, p_len, out), OK);
	return hex(out, p_digest.size);
}

} // namespace

TEST(CryptoCoreDigest, KnownAnswers) {
	struct Case {
		int digest;
		const char *input;
		const char *expected;
	};
	// These 56 bytes, with one byte of padding and eight for the length, come to 65. That is one
	// more than a block of 64, so the padding needs a second block.
	const char *two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
	const Case cases[] = {
		{ 0, "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ 0, "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ 0, "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
		{ 1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
		{ 1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ 1, two_blocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
		{ 2, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
		{ 2, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
		{ 2, two_blocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
	};
	for (const Case &c : cases) {
		const Digest &d = digests[c.digest];
		SCOPED_TRACE(std::string(d.name) + "(\"" + c.input + "\")");
		EXPECT_EQ(one_shot_hex(d, text_bytes(c.input), int(strlen(c.input))), c.expected);
		// The same input goes through the streamed form in one piece, so both ways are held to the
		// known answer and not just to each other.
		const std::vector<uint8_t> whole(c.input, c.input + strlen(c.input));
		EXPECT_EQ(d.streamed({ whole }), c.expected);
	}
	// An empty input needs no buffer at all.
	EXPECT_EQ(one_shot_hex(digests[0], nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(CryptoCoreDigest, StreamingInPiecesEqualsOneShot) {
	std::vector<uint8_t> data(1000);
	for (size_t i = 0; i < data.size(); i++) {
		// The second term keeps the data from repeating every 256 bytes: item 0 is 0, but item 256
		// is 1792 + 1, which is 1 as a byte. A piece taken from the wrong place would therefore
		// change the digest.
		data[i] = uint8_t(i * 7 + i / 251);
	}
	// Pieces that straddle the 64-byte block of all three digests in every way, empty ones too.
	const size_t sizes[] = { 0, 1, 63, 64, 65, 0, 127, 200, 479, 1 };
	std::vector<std::vector<uint8_t>> pieces;
	size_t at = 0;
	for (size_t size : sizes) {
		pieces.emplace_back(data.begin() + at, data.begin() + at + size);
		at += size;
	}
	// Guards the list of sizes, which must add up to exactly 1000. A shorter sum would leave bytes
	// unhashed, and the iterators would leave the buffer if it were longer.
	ASSERT_EQ(at, data.size());
	for (const Digest &d : digests) {
		SCOPED_TRACE(d.name);
		EXPECT_EQ(d.streamed(pieces), one_shot_hex(d, data.data(), int(data.size())));
	}
}

TEST(CryptoCoreDigest, BadBuffersAreRefused) {
	ErrorCapture capture;
	unsigned char out[32];
	for (const Digest &d : digests) {
		SCOPED_TRACE(d.name);
		EXPECT_EQ(d.one_shot(nullptr, 3, out), FAILED);
		// The length is a signed int in the one-call form, so a negative one can be passed and has
		// to be refused.
		EXPECT_EQ(d.one_shot(text_bytes("abc"), -1, out), FAILED);
		EXPECT_EQ(d.one_shot(text_bytes("abc"), 3, nullptr), FAILED);
	}
	// Three refusals for each of the three digests, each with exactly one report.
	EXPECT_EQ(capture.count(), 9);
	EXPECT_EQ(capture.last().error, "Parameter \"r_hash\" is null.");

	capture.clear();
	CryptoCore::SHA256Context ctx;
	ASSERT_EQ(ctx.start(), OK);
	EXPECT_EQ(ctx.update(nullptr, 1), FAILED);
	// A null pointer is fine as long as there is nothing to read, so only the calls before and
	// after this one are counted below.
	EXPECT_EQ(ctx.update(nullptr, 0), OK);
	EXPECT_EQ(ctx.finish(nullptr), FAILED);
	EXPECT_EQ(capture.count(), 2);
}

// FIPS-197 appendix C: the same plain text under 128-, 192- and 256-bit keys.
TEST(CryptoCoreAES, EcbKnownAnswers) {
	struct Case {
		// Counted in bits and not in bytes: a key of 192 bits is 24 bytes, or 48 hex digits here.
		int32_t bits;
		const char *key;
		const char *cipher;
	};
	const Case cases[] = {
		{ 128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ 192, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191" },
		{ 256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089" },
	};
	const std::vector<uint8_t> plain = bytes("00112233445566778899aabbccddeeff");
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bits);
		const std::vector<uint8_t> key = bytes(c.key);
		CryptoCore::AESContext aes;
		uint8_t out[16];
		ASSERT_EQ(aes.set_encrypt_key(key.data(), c.bits), OK);
		ASSERT_EQ(aes.encrypt_ecb(plain.data(), out), OK);
		EXPECT_EQ(hex(out, 16), c.cipher);

		// Decryption needs its own key setup. Setting it on the same context also shows that a
		// context can change direction.
		ASSERT_EQ(aes.set_decrypt_key(key.data(), c.bits), OK);
		const std::vector<uint8_t> cipher = bytes(c.cipher);
		ASSERT_EQ(aes.decrypt_ecb(cipher.data(), out), OK);
		EXPECT_EQ(hex(out, 16), hex(plain.data(), 16));
	}
}

// SP 800-38A, F.2.1 (CBC) and F.3.13 (CFB-128), AES-128: two blocks each.
namespace {
const char *const SP800_KEY = "2b7e151628aed2a6abf7158809cf4f3c";
const char *const SP800_IV = "000102030405060708090a0b0c0d0e0f";
// 64 hex digits, which are 32 bytes or two blocks of 16.
const char *const SP800_PLAIN = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";
const char *const SP800_CBC = "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2";
const char *const SP800_CFB = "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b";

// An AES-128 context with the encryption key of the vectors set.
class CryptoCoreAESStream : public testing::Test {
protected:
	const std::vector<uint8_t> key = bytes(SP800_KEY);
	const std::vector<uint8_t> plain = bytes(SP800_PLAIN);
	// Not const like the other two, because the chained modes write the next vector back into it.
	// A test that starts a new chain must set it again.
	std::vector<uint8_t> iv = bytes(SP800_IV);
	CryptoCore::AESContext aes;

	void SetUp() override { ASSERT_EQ(aes.set_encrypt_key(key.data(), 128), OK); }
};
} // namespace

TEST_F(CryptoCoreAESStream, CbcChainsAcrossCallsAndRoundTrips) {
	uint8_t whole[32];
	ASSERT_EQ(aes.encrypt_cbc(32, iv.data(), plain.data(), whole), OK);
	EXPECT_EQ(hex(whole, 32), SP800_CBC);
	// After CBC the vector holds the last block of cipher text. Hex digit 32 is where byte 16
	// begins, so the substring is the second block.
	EXPECT_EQ(hex(iv.data(), 16), std::string(SP800_CBC).substr(32)); // The vector moved on.

	iv = bytes(SP800_IV);
	uint8_t split[32];
	ASSERT_EQ(aes.encrypt_cbc(16, iv.data(), plain.data(), split), OK);
	// The vector is not reset between the two halves. It carries the chain over, and only so does
	// the result equal that of the single call.
	ASSERT_EQ(aes.encrypt_cbc(16, iv.data(), plain.data() + 16, split + 16), OK);
	EXPECT_EQ(hex(split, 32), SP800_CBC);

	iv = bytes(SP800_IV);
	// CBC works on whole blocks, so a length that is no multiple of 16 is refused.
	EXPECT_EQ(aes.encrypt_cbc(15, iv.data(), plain.data(), split), FAILED);

	// Unlike CFB below, CBC runs the block cipher backwards to decrypt, so the decryption key has
	// to be set first.
	ASSERT_EQ(aes.set_decrypt_key(key.data(), 128), OK);
	iv = bytes(SP800_IV);
	uint8_t back[32];
	ASSERT_EQ(aes.decrypt_cbc(32, iv.data(), whole, back), OK);
	EXPECT_EQ(hex(back, 32), SP800_PLAIN);
}

TEST_F(CryptoCoreAESStream, CfbTakesAnyLengthWithTheEncryptionKeyBothWays) {
	uint8_t cipher[32];
	ASSERT_EQ(aes.encrypt_cfb(16, iv.data(), plain.data(), cipher), OK);
	ASSERT_EQ(aes.encrypt_cfb(16, iv.data(), plain.data() + 16, cipher + 16), OK);
	EXPECT_EQ(hex(cipher, 32), SP800_CFB);

	iv = bytes(SP800_IV);
	uint8_t five[5];
	ASSERT_EQ(aes.encrypt_cfb(5, iv.data(), plain.data(), five), OK);
	// CFB needs no full block. Five bytes give the first five bytes of the long result, which are
	// ten hex digits.
	EXPECT_EQ(hex(five, 5), std::string(SP800_CFB).substr(0, 10));

	iv = bytes(SP800_IV);
	uint8_t back[5];
	// The encryption key from SetUp is still in place. CFB runs the cipher forwards in both
	// directions and only combines its output with the data, so a decryption key would give wrong
	// bytes.
	ASSERT_EQ(aes.decrypt_cfb(5, iv.data(), five, back), OK);
	EXPECT_EQ(hex(back, 5), hex(plain.data(), 5));
}

TEST(CryptoCoreAES, MisuseFailsInsteadOfCrashing) {
	ErrorCapture capture;
	CryptoCore::AESContext aes;
	uint8_t block[16] = {};
	uint8_t iv[16] = {};
	uint8_t out[16];
	// No key yet: the library would run over an empty key schedule.
	EXPECT_EQ(aes.encrypt_ecb(block, out), FAILED);
	EXPECT_EQ(aes.decrypt_ecb(block, out), FAILED);
	EXPECT_EQ(aes.encrypt_cbc(16, iv, block, out), FAILED);
	EXPECT_EQ(aes.decrypt_cfb(16, iv, block, out), FAILED);
	// One report for each of the four calls, all from the same check for a key.
	EXPECT_EQ(capture.count(), 4);
	EXPECT_EQ(capture.last().error, "Condition \"!_has_key()\" is true. Returning: FAILED");

	// A key length the library refuses fails quietly and still leaves no usable key.
	capture.clear();
	const std::vector<uint8_t> key = bytes(SP800_KEY);
	EXPECT_EQ(aes.set_encrypt_key(key.data(), 100), FAILED);
	EXPECT_EQ(aes.set_decrypt_key(key.data(), 0), FAILED);
	EXPECT_EQ(capture.count(), 0);
	// The report count is checked before this call, because using the context without a key does
	// raise a report.
	EXPECT_EQ(aes.encrypt_ecb(block, out), FAILED);

	capture.clear();
	// A valid key is set first, so the refusals that follow come from the null pointers and not
	// from a missing key.
	ASSERT_EQ(aes.set_encrypt_key(key.data(), 128), OK);
	EXPECT_EQ(aes.set_encrypt_key(nullptr, 128), FAILED);
	EXPECT_EQ(aes.encrypt_ecb(nullptr, out), FAILED);
	EXPECT_EQ(aes.encrypt_cbc(16, nullptr, block, out), FAILED);
	EXPECT_EQ(aes.encrypt_cfb(16, iv, block, nullptr), FAILED);
	// With a length of zero neither buffer is touched, so both may be null. This call adds nothing
	// to the count below.
	EXPECT_EQ(aes.encrypt_cfb(0, iv, nullptr, nullptr), OK);
	EXPECT_EQ(capture.count(), 4);
}

TEST(CryptoCoreHolders, EachHolderOwnsOneBlockAndFreesIt) {
	// Blocks from elsewhere in the program may be alive already, so the checks compare with this
	// number and not with zero.
	const int64_t live = Memory::get_alloc_count();
	{
		CryptoCore::MD5Context md5;
		EXPECT_EQ(Memory::get_alloc_count(), live + 1);
		CryptoCore::SHA1Context sha1;
		CryptoCore::SHA256Context sha256;
		CryptoCore::AESContext aes;
		EXPECT_EQ(Memory::get_alloc_count(), live + 4);
		// Used holders free the same way.
		uint8_t out[32];
		ASSERT_EQ(sha256.start(), OK);
		ASSERT_EQ(sha256.finish(out), OK);
		const std::vector<uint8_t> key = bytes(SP800_KEY);
		ASSERT_EQ(aes.set_encrypt_key(key.data(), 128), OK);
	}
	EXPECT_EQ(Memory::get_alloc_count(), live);

	// A holder from the engine allocator: its own block plus its context.
	CryptoCore::SHA1Context *held = memnew(CryptoCore::SHA1Context);
	// Here the holder itself also comes from the counted allocator. On the stack, as above, only
	// its context is counted.
	EXPECT_EQ(Memory::get_alloc_count(), live + 2);
	memdelete(held);
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

namespace {

// An entropy source that always fails and leaves the buffer alone, used to drive the error paths.
Error failing_entropy(uint8_t *, int32_t) {
	return ERR_UNAVAILABLE;
}

// Puts a test source in place for one test and the previous one back after it.
class CryptoCoreRandom : public ::testing::Test {
protected:
	// Read through a static call, so it is shared by the whole program. Without the restore in
	// TearDown, a failing source would stay in place for later tests.
	CryptoCore::RandomGenerator::EntropySource saved = nullptr;
	void SetUp() override { saved = CryptoCore::RandomGenerator::get_entropy_source(); }
	void TearDown() override { CryptoCore::RandomGenerator::set_entropy_source(saved); }
};

} // namespace

TEST_F(CryptoCoreRandom, HolderOwnsTwoBlocksAndFreesThem) {
	const int64_t live = Memory::get_alloc_count();
	{
		CryptoCore::RandomGenerator unused;
		// The generator holds two blocks, where the digest and AES contexts hold one each.
		EXPECT_EQ(Memory::get_alloc_count(), live + 2);
	}
	EXPECT_EQ(Memory::get_alloc_count(), live);
	{
		CryptoCore::RandomGenerator used;
		// Seeding and drawing may use memory of their own, and the count after the scope shows
		// that none of it stays behind.
		ASSERT_EQ(used.init(), OK);
		uint8_t out[16];
		ASSERT_EQ(used.get_random_bytes(out, sizeof(out)), OK);
	}
	EXPECT_EQ(Memory::get_alloc_count(), live);
}

TEST_F(CryptoCoreRandom, SeededGeneratorDrawsAnyLength) {
	ASSERT_NE(saved, nullptr) << "the OS layer installs the engine's entropy source";
	CryptoCore::RandomGenerator rng;
	ASSERT_EQ(rng.init(), OK);
	// Longer than one request of the library, so it is drawn in pieces.
	std::vector<uint8_t> a(5000, 0);
	std::vector<uint8_t> b(5000, 0);
	ASSERT_EQ(rng.get_random_bytes(a.data(), a.size()), OK);
	ASSERT_EQ(rng.get_random_bytes(b.data(), b.size()), OK);
	// Two draws from one generator must differ. With 5000 random bytes an accidental match is
	// practically impossible.
	EXPECT_NE(a, b);
	// A zero tail would show a piece that was never drawn.
	EXPECT_NE(std::vector<uint8_t>(a.end() - 64, a.end()), std::vector<uint8_t>(64, 0));
	// Nothing to draw means nothing to write, so a null buffer is accepted here.
	EXPECT_EQ(rng.get_random_bytes(nullptr, 0), OK);
}

TEST_F(CryptoCoreRandom, EntropyPollDeliversAllOrNothing) {
	uint8_t buffer[300];
	// A value that neither outcome produces, so the test notices if the poll leaves it unset.
	size_t delivered = 99;
	// The first argument is the context pointer of the callback. The poll works with null here, as
	// the source in use is the one set for the whole class.
	EXPECT_EQ(CryptoCore::RandomGenerator::_entropy_poll(nullptr, buffer, sizeof(buffer), &delivered), 0);
	EXPECT_EQ(delivered, sizeof(buffer));

	CryptoCore::RandomGenerator::set_entropy_source(&failing_entropy);
	ErrorCapture capture;
	delivered = 99;
	// The callback answers in the number style of the library, where 0 is success. The report
	// shows the same value in hex, as 0x3C is 60.
	EXPECT_EQ(CryptoCore::RandomGenerator::_entropy_poll(nullptr, buffer, sizeof(buffer), &delivered), -60);
	EXPECT_EQ(delivered, 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"err\" is true. Returning: -0x003C");
}

TEST_F(CryptoCoreRandom, UnseededOrStarvedGeneratorRefusesToDraw) {
	uint8_t out[16];
	{
		CryptoCore::RandomGenerator rng;
		ErrorCapture capture;
		// Without init the generator was never seeded, so it refuses with one report and gives out
		// no bytes.
		EXPECT_EQ(rng.get_random_bytes(out, sizeof(out)), FAILED);
		EXPECT_EQ(capture.count(), 1u);
	}
	// Without the engine's strong source, seeding fails and says so.
	CryptoCore::RandomGenerator::set_entropy_source(&failing_entropy);
	// Created after the source was replaced, so its seeding can only meet the failing one.
	CryptoCore::RandomGenerator rng;
	ErrorCapture capture;
	EXPECT_EQ(rng.init(), FAILED);
	EXPECT_GE(capture.count(), 2u); // The source's own reports, then the seeding's.
	EXPECT_EQ(capture.last().message, "The random generator could not be seeded: the entropy sources failed.");
	// A failed init leaves the generator unseeded, and drawing is refused just as if init had
	// never been called.
	EXPECT_EQ(rng.get_random_bytes(out, sizeof(out)), FAILED);
}
