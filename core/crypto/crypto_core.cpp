// The holders and operations of CryptoCore over Mbed TLS 2.28 (its _ret functions, which
// report failures). The library's contexts live in blocks of the engine allocator, so that
// its live-allocation count sees them like any other engine allocation.

#include "core/crypto/crypto_core.h"

#include "core/os/memory.h"

#include <atomic>

#include <mbedtls/aes.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/md5.h>
#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>

namespace {

// Allocates a context block and runs the library's initialisation on it; null (reported by
// the allocator) when memory runs out, in which case every operation fails.
template <typename T, void (*Init)(T *)>
T *create_context() {
	T *ctx = static_cast<T *>(Memory::alloc_static(sizeof(T)));
	if (ctx != nullptr) {
		Init(ctx);
	}
	return ctx;
}

template <typename T, void (*Free)(T *)>
void destroy_context(T *p_ctx) {
	if (p_ctx != nullptr) {
		Free(p_ctx);
		Memory::free_static(p_ctx);
	}
}

std::atomic<CryptoCore::RandomGenerator::EntropySource> crypto_entropy_source{ nullptr };

// The entropy a source must gather before the library counts it as strong.
constexpr size_t ENGINE_ENTROPY_THRESHOLD = 256;

Error result_of(int p_library_ret) {
	return p_library_ret == 0 ? OK : FAILED;
}

} // namespace

// Digests.

// The three digest holders differ only in the library functions they call.
#define DIGEST_CONTEXT_BODY(m_class, m_type, m_prefix, m_start_call)        \
	CryptoCore::m_class::m_class() {                                        \
		ctx = create_context<m_type, m_prefix##_init>();                    \
	}                                                                       \
	CryptoCore::m_class::~m_class() {                                       \
		destroy_context<m_type, m_prefix##_free>(ctx);                      \
	}                                                                       \
	Error CryptoCore::m_class::start() {                                    \
		ERR_FAIL_NULL_V(ctx, FAILED);                                       \
		return result_of(m_start_call);                                     \
	}                                                                       \
	Error CryptoCore::m_class::update(const uint8_t *p_src, size_t p_len) { \
		ERR_FAIL_NULL_V(ctx, FAILED);                                       \
		ERR_FAIL_COND_V(p_src == nullptr && p_len > 0, FAILED);             \
		return result_of(m_prefix##_update_ret(ctx, p_src, p_len));         \
	}                                                                       \
	Error CryptoCore::m_class::finish(unsigned char *r_hash) {              \
		ERR_FAIL_NULL_V(ctx, FAILED);                                       \
		ERR_FAIL_NULL_V(r_hash, FAILED);                                    \
		return result_of(m_prefix##_finish_ret(ctx, r_hash));               \
	}

DIGEST_CONTEXT_BODY(MD5Context, mbedtls_md5_context, mbedtls_md5, mbedtls_md5_starts_ret(ctx))
DIGEST_CONTEXT_BODY(SHA1Context, mbedtls_sha1_context, mbedtls_sha1, mbedtls_sha1_starts_ret(ctx))
DIGEST_CONTEXT_BODY(SHA256Context, mbedtls_sha256_context, mbedtls_sha256, mbedtls_sha256_starts_ret(ctx, 0))

#undef DIGEST_CONTEXT_BODY

Error CryptoCore::md5(const uint8_t *p_src, int p_src_len, unsigned char r_hash[MD5_SIZE]) {
	ERR_FAIL_COND_V(p_src_len < 0 || (p_src == nullptr && p_src_len > 0), FAILED);
	ERR_FAIL_NULL_V(r_hash, FAILED);
	return result_of(mbedtls_md5_ret(p_src, size_t(p_src_len), r_hash));
}

Error CryptoCore::sha1(const uint8_t *p_src, int p_src_len, unsigned char r_hash[SHA1_SIZE]) {
	ERR_FAIL_COND_V(p_src_len < 0 || (p_src == nullptr && p_src_len > 0), FAILED);
	ERR_FAIL_NULL_V(r_hash, FAILED);
	return result_of(mbedtls_sha1_ret(p_src, size_t(p_src_len), r_hash));
}

Error CryptoCore::sha256(const uint8_t *p_src, int p_src_len, unsigned char r_hash[SHA256_SIZE]) {
	ERR_FAIL_COND_V(p_src_len < 0 || (p_src == nullptr && p_src_len > 0), FAILED);
	ERR_FAIL_NULL_V(r_hash, FAILED);
	return result_of(mbedtls_sha256_ret(p_src, size_t(p_src_len), r_hash, 0));
}

// AES.

CryptoCore::AESContext::AESContext() {
	ctx = create_context<mbedtls_aes_context, mbedtls_aes_init>();
}

CryptoCore::AESContext::~AESContext() {
	destroy_context<mbedtls_aes_context, mbedtls_aes_free>(ctx);
}

// The library does not check that a key was set: on a fresh context it would run its rounds
// over a null key schedule. Setting a key is what gives the context its round count.
bool CryptoCore::AESContext::_has_key() const {
	return ctx != nullptr && ctx->nr > 0;
}

Error CryptoCore::AESContext::set_encrypt_key(const uint8_t *p_key, int32_t p_bits) {
	ERR_FAIL_NULL_V(ctx, FAILED);
	ERR_FAIL_NULL_V(p_key, FAILED);
	return result_of(mbedtls_aes_setkey_enc(ctx, p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::set_decrypt_key(const uint8_t *p_key, int32_t p_bits) {
	ERR_FAIL_NULL_V(ctx, FAILED);
	ERR_FAIL_NULL_V(p_key, FAILED);
	return result_of(mbedtls_aes_setkey_dec(ctx, p_key, unsigned(p_bits)));
}

Error CryptoCore::AESContext::encrypt_ecb(const uint8_t p_src[AES_BLOCK_SIZE], uint8_t r_dst[AES_BLOCK_SIZE]) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_src == nullptr || r_dst == nullptr, FAILED);
	return result_of(mbedtls_aes_crypt_ecb(ctx, MBEDTLS_AES_ENCRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_ecb(const uint8_t p_src[AES_BLOCK_SIZE], uint8_t r_dst[AES_BLOCK_SIZE]) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_src == nullptr || r_dst == nullptr, FAILED);
	return result_of(mbedtls_aes_crypt_ecb(ctx, MBEDTLS_AES_DECRYPT, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cbc(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_iv == nullptr || (p_length > 0 && (p_src == nullptr || r_dst == nullptr)), FAILED);
	return result_of(mbedtls_aes_crypt_cbc(ctx, MBEDTLS_AES_ENCRYPT, p_length, p_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cbc(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_iv == nullptr || (p_length > 0 && (p_src == nullptr || r_dst == nullptr)), FAILED);
	return result_of(mbedtls_aes_crypt_cbc(ctx, MBEDTLS_AES_DECRYPT, p_length, p_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::encrypt_cfb(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_iv == nullptr || (p_length > 0 && (p_src == nullptr || r_dst == nullptr)), FAILED);
	size_t offset = 0;
	return result_of(mbedtls_aes_crypt_cfb128(ctx, MBEDTLS_AES_ENCRYPT, p_length, &offset, p_iv, p_src, r_dst));
}

Error CryptoCore::AESContext::decrypt_cfb(size_t p_length, uint8_t p_iv[AES_BLOCK_SIZE], const uint8_t *p_src, uint8_t *r_dst) {
	ERR_FAIL_COND_V(!_has_key(), FAILED);
	ERR_FAIL_COND_V(p_iv == nullptr || (p_length > 0 && (p_src == nullptr || r_dst == nullptr)), FAILED);
	size_t offset = 0;
	return result_of(mbedtls_aes_crypt_cfb128(ctx, MBEDTLS_AES_DECRYPT, p_length, &offset, p_iv, p_src, r_dst));
}

// Random generator.

static_assert(MBEDTLS_ERR_ENTROPY_SOURCE_FAILED == -0x003C, "the engine's entropy source reports the library's failure code");

void CryptoCore::RandomGenerator::set_entropy_source(EntropySource p_source) {
	crypto_entropy_source.store(p_source);
}

CryptoCore::RandomGenerator::EntropySource CryptoCore::RandomGenerator::get_entropy_source() {
	return crypto_entropy_source.load();
}

int CryptoCore::RandomGenerator::_entropy_poll(void *p_data, unsigned char *r_buffer, size_t p_len, size_t *r_len) {
	(void)p_data;
	*r_len = 0;
	const EntropySource source = crypto_entropy_source.load();
	// The library asks for at most a few hundred bytes; more cannot be passed on as a count.
	const Error err = (source == nullptr || p_len > size_t(INT32_MAX)) ? ERR_UNAVAILABLE : source(r_buffer, int32_t(p_len));
	ERR_FAIL_COND_V(err, -0x003C);
	*r_len = p_len;
	return 0;
}

CryptoCore::RandomGenerator::RandomGenerator() {
	entropy = create_context<mbedtls_entropy_context, mbedtls_entropy_init>();
	if (entropy != nullptr) {
		// Cannot run out of room on a fresh context; the library's own sources stay too.
		mbedtls_entropy_add_source(entropy, &CryptoCore::RandomGenerator::_entropy_poll, nullptr, ENGINE_ENTROPY_THRESHOLD, MBEDTLS_ENTROPY_SOURCE_STRONG);
	}
	ctx = create_context<mbedtls_ctr_drbg_context, mbedtls_ctr_drbg_init>();
}

CryptoCore::RandomGenerator::~RandomGenerator() {
	// The reverse of creation: the generator first, then the entropy it drew from.
	destroy_context<mbedtls_ctr_drbg_context, mbedtls_ctr_drbg_free>(ctx);
	ctx = nullptr;
	destroy_context<mbedtls_entropy_context, mbedtls_entropy_free>(entropy);
	entropy = nullptr;
}

Error CryptoCore::RandomGenerator::init() {
	ERR_FAIL_COND_V(entropy == nullptr || ctx == nullptr, FAILED);
	const int ret = mbedtls_ctr_drbg_seed(ctx, mbedtls_entropy_func, entropy, nullptr, 0);
	if (ret != 0) {
		// A failed seeding leaves the context with a key of zeros that would still draw:
		// start it over, so that it counts as unseeded.
		mbedtls_ctr_drbg_free(ctx);
		mbedtls_ctr_drbg_init(ctx);
	}
	ERR_FAIL_COND_V_MSG(ret != 0, FAILED, "The random generator could not be seeded: the entropy sources failed.");
	return OK;
}

Error CryptoCore::RandomGenerator::get_random_bytes(uint8_t *r_buffer, size_t p_bytes) {
	ERR_FAIL_NULL_V(ctx, FAILED);
	// An unseeded generator would draw from an all-zero key instead of failing.
	ERR_FAIL_COND_V_MSG(ctx->f_entropy == nullptr, FAILED, "The random generator was not seeded: call init() first.");
	ERR_FAIL_COND_V(r_buffer == nullptr && p_bytes > 0, FAILED);
	// The library serves a bounded amount per request.
	size_t done = 0;
	while (done < p_bytes) {
		const size_t chunk = p_bytes - done < size_t(MBEDTLS_CTR_DRBG_MAX_REQUEST) ? p_bytes - done : size_t(MBEDTLS_CTR_DRBG_MAX_REQUEST);
		const int ret = mbedtls_ctr_drbg_random(ctx, r_buffer + done, chunk);
		ERR_FAIL_COND_V_MSG(ret != 0, FAILED, "The random generator could not draw: reseeding from the entropy sources failed.");
		done += chunk;
	}
	return OK;
}
