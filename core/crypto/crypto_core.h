#pragma once
// CryptoCore: the engine's thin layer over Mbed TLS for the primitives core code needs
// without the full crypto classes: MD5, SHA-1 and SHA-256 digests (one-shot and
// incremental) and AES (ECB, CBC and CFB-128).
//
// Each holder class owns exactly one library context, in a block of the context's size
// from the engine allocator, initialised by the constructor and released by the destructor
// (the library's release first, then the block). The library's headers stay out of this
// one: the context types are only forward-declared, so that including it costs nothing.
//
// The random generator is a CTR-DRBG seeded from the library's own entropy sources plus the
// engine's: the OS layer, which sits above this one, installs that source when it starts
// (set_entropy_source), so this file never reaches up to it.
//
// Every operation answers OK or FAILED. A library failure gives FAILED without a report
// (the library's own code is not passed on); misuse that would make the library read or
// write through a bad pointer (a null buffer, a negative length, AES without a key) is
// reported and gives FAILED too.
//
// Not thread-safe: a holder belongs to its owner and is used by one thread at a time. There
// is no shared state.

#include "core/os/error_list.h"
#include "core/typedefs.h"

struct mbedtls_md5_context;
struct mbedtls_sha1_context;
struct mbedtls_sha256_context;
struct mbedtls_aes_context;
struct mbedtls_entropy_context;
struct mbedtls_ctr_drbg_context;

class CryptoCore {
public:
	static constexpr int32_t MD5_SIZE = 16;
	static constexpr int32_t SHA1_SIZE = 20;
	static constexpr int32_t SHA256_SIZE = 32;
	static constexpr int32_t AES_BLOCK_SIZE = 16;

	// An incremental MD5 digest: start, any number of updates, finish; start again to reuse.
	class MD5Context {
		mbedtls_md5_context *ctx = nullptr;

	public:
		MD5Context();
		~MD5Context();
		MD5Context(const MD5Context &) = delete;
		MD5Context &operator=(const MD5Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[MD5_SIZE]);
	};

	// An incremental SHA-1 digest, used like MD5Context.
	class SHA1Context {
		mbedtls_sha1_context *ctx = nullptr;

	public:
		SHA1Context();
		~SHA1Context();
		SHA1Context(const SHA1Context &) = delete;
		SHA1Context &operator=(const SHA1Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[SHA1_SIZE]);
	};

	// An incremental SHA-256 digest (never SHA-224), used like MD5Context.
	class SHA256Context {
		mbedtls_sha256_context *ctx = nullptr;

	public:
		SHA256Context();
		~SHA256Context();
		SHA256Context(const SHA256Context &) = delete;
		SHA256Context &operator=(const SHA256Context &) = delete;

		Error start();
		Error update(const uint8_t *p_src, size_t p_len);
		Error finish(unsigned char r_hash[SHA256_SIZE]);
	};

	// An AES key schedule and the block-cipher modes over it. A key of 128, 192 or 256 bits
	// must be set before any encryption; ECB and CBC decryption need the decryption schedule,
	// CFB-128 uses the encryption schedule in both directions.
	class AESContext {
		mbedtls_aes_context *ctx = nullptr;

		bool _has_key() const;

	public:
		AESContext();
		~AESContext();
		AESContext(const AESContext &) = delete;
		AESContext &operator=(const AESContext &) = delete;

		// Loads the encryption schedule; FAILED for a key length the library refuses.
		Error set_encrypt_key(const uint8_t *p_key, int32_t p_bits);
		// Loads the decryption schedule (for ECB and CBC decryption).
		Error set_decrypt_key(const uint8_t *p_key, int32_t p_bits);

		// One 16-byte block each way.
		Error encrypt_ecb(const uint8_t p_src[AES_BLOCK_SIZE], uint8_t r_dst[AES_BLOCK_SIZE]);
		Error decrypt_ecb(const uint8_t p_src[AES_BLOCK_SIZE], uint8_t r_dst[AES_BLOCK_SIZE]);

		// p_length must be a multiple of 16 (else FAILED). The vector is updated in place, so
		// consecutive calls continue one stream.
		Error encrypt_cbc(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cbc(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);

		// Any length. The vector is updated in place and every call starts at offset 0 of a
		// block, so a stream split over several calls stays continuous only when every call
		// but the last covers a multiple of 16 bytes.
		Error encrypt_cfb(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
		Error decrypt_cfb(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst);
	};
	// Cryptographically strong random bytes. Call init() right after construction: the
	// constructor only prepares the contexts and attaches the engine's entropy source.
	class RandomGenerator {
		mbedtls_entropy_context *entropy = nullptr;
		mbedtls_ctr_drbg_context *ctx = nullptr;

	public:
		// Fills p_bytes bytes from the operating system; OK or an error.
		typedef Error (*EntropySource)(uint8_t *r_buffer, int32_t p_bytes);
		// Installed by the OS layer at start; null (the default) makes the engine's source
		// deliver nothing, so that seeding relies on the library's own sources alone fails.
		static void set_entropy_source(EntropySource p_source);
		static EntropySource get_entropy_source();
		// The engine's entropy callback as the library calls it: the requested length, or
		// nothing and -0x003C (the library's "source failed") when the OS cannot serve it.
		static int _entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len);

		RandomGenerator();
		~RandomGenerator();
		RandomGenerator(const RandomGenerator &) = delete;
		RandomGenerator &operator=(const RandomGenerator &) = delete;

		// Seeds the generator through the library's entropy gathering; reported on failure.
		Error init();
		// Fills p_bytes bytes; FAILED (reported) before a successful init or when reseeding
		// fails.
		Error get_random_bytes(uint8_t *r_buffer, size_t p_bytes);
	};

	// The name under which the script-facing AES classes know the holder.
	using AESCipher = AESContext;

	// One-shot digests of p_src_len bytes (null p_src is fine for an empty input).
	static Error md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[MD5_SIZE]);
	static Error sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[SHA1_SIZE]);
	static Error sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[SHA256_SIZE]);

	CryptoCore() = delete;
};
