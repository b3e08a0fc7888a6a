// Proves that the Mbed TLS build each configuration links (the Debian package on the
// host, the cross-built copy on Windows) is usable: one known digest.

#include <gtest/gtest.h>

#include <mbedtls/sha256.h>

#include <cstdio>
#include <string>

TEST(ThirdPartyMbedTLS, Sha256OfAbcIsTheKnownDigest) {
	unsigned char digest[32];
	const unsigned char input[] = { 'a', 'b', 'c' };
	ASSERT_EQ(mbedtls_sha256_ret(input, sizeof(input), digest, 0), 0);
	std::string hex;
	for (unsigned char byte : digest) {
		char pair[3];
		snprintf(pair, sizeof(pair), "%02x", byte);
		hex += pair;
	}
	EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
