// The smaz codebook and both directions of the codec; see smaz.h for the stream format.
//
// The compressor searches the codebook linearly for the longest entry at each position: 254
// entries of at most 7 bytes make that cheap enough for the short texts it is meant for,
// and it needs no hash table to keep in step with the codebook.

#include "core/io/smaz.h"

#include <cstring>

namespace {

// Turns short texts into one-byte codes and back, with the codebook as the knowledge both
// directions share. The compressor walks the input, writes a code for each codebook match and
// gathers bytes that no entry matches into a pending run, which it flushes before the next code,
// at the length limit and at the end. The decompressor takes one code at a time, finds the bytes
// it stands for in the input or the codebook, and copies them once they are known to fit.
constexpr int32_t SMAZ_CODEBOOK_SIZE = 254;
constexpr uint8_t SMAZ_VERBATIM_ONE = 254;
constexpr uint8_t SMAZ_VERBATIM_RUN = 255;
// The count byte holds the run length less one, so a count of 255 stands for 256 bytes.
constexpr int32_t SMAZ_MAX_RUN = 256;
constexpr int32_t SMAZ_MAX_ENTRY = 7;

// An entry's position is its code in the stream, so inserting, removing or reordering entries
// changes the meaning of data already compressed. Fewer entries than the declared size would leave
// null pointers at the end, which strlen in SmazLengths cannot take.
const char *const smaz_codebook[SMAZ_CODEBOOK_SIZE] = {
	" ",
	"the",
	"e",
	"t",
	"a",
	"of",
	"o",
	"and",
	"i",
	"n",
	"s",
	"e ",
	"r",
	" th",
	" t",
	"in",
	"he",
	"th",
	"h",
	"he ",
	"to",
	"\r\n",
	"l",
	"s ",
	"d",
	" a",
	"an",
	"er",
	"c",
	" o",
	"d ",
	"on",
	" of",
	"re",
	"of ",
	"t ",
	", ",
	"is",
	"u",
	"at",
	"   ",
	"n ",
	"or",
	"which",
	"f",
	"m",
	"as",
	"it",
	"that",
	"\n",
	"was",
	"en",
	"  ",
	" w",
	"es",
	" an",
	" i",
	"\r",
	"f ",
	"g",
	"p",
	"nd",
	" s",
	"nd ",
	"ed ",
	"w",
	"ed",
	"http://",
	"for",
	"te",
	"ing",
	"y ",
	"The",
	" c",
	"ti",
	"r ",
	"his",
	"st",
	" in",
	"ar",
	"nt",
	",",
	" to",
	"y",
	"ng",
	" h",
	"with",
	"le",
	"al",
	"to ",
	"b",
	"ou",
	"be",
	"were",
	" b",
	"se",
	"o ",
	"ent",
	"ha",
	"ng ",
	"their",
	"\"",
	"hi",
	"from",
	" f",
	"in ",
	"de",
	"ion",
	"me",
	"v",
	".",
	"ve",
	"all",
	"re ",
	"ri",
	"ro",
	"is ",
	"co",
	"f t",
	"are",
	"ea",
	". ",
	"her",
	" m",
	"er ",
	" p",
	"es ",
	"by",
	"they",
	"di",
	"ra",
	"ic",
	"not",
	"s, ",
	"d t",
	"at ",
	"ce",
	"la",
	"h ",
	"ne",
	"as ",
	"tio",
	"on ",
	"n t",
	"io",
	"we",
	" a ",
	"om",
	", a",
	"s o",
	"ur",
	"li",
	"ll",
	"ch",
	"had",
	"this",
	"e t",
	"g ",
	"e\r\n",
	" wh",
	"ere",
	" co",
	"e o",
	"a ",
	"us",
	" d",
	"ss",
	"\n\r\n",
	"\r\n\r",
	"=\"",
	" be",
	" e",
	"s a",
	"ma",
	"one",
	"t t",
	"or ",
	"but",
	"el",
	"so",
	"l ",
	"e s",
	"s,",
	"no",
	"ter",
	" wa",
	"iv",
	"ho",
	"e a",
	" r",
	"hat",
	"s t",
	"ns",
	"ch ",
	"wh",
	"tr",
	"ut",
	"/",
	"have",
	"ly ",
	"ta",
	" ha",
	" on",
	"tha",
	"-",
	" l",
	"ati",
	"en ",
	"pe",
	" re",
	"there",
	"ass",
	"si",
	" fo",
	"wa",
	"ec",
	"our",
	"who",
	"its",
	"z",
	"fo",
	"rs",
	">",
	"ot",
	"un",
	"<",
	"im",
	"th ",
	"nc",
	"ate",
	"><",
	"ver",
	"ad",
	" we",
	"ly",
	"ee",
	" n",
	"id",
	" cl",
	"ac",
	"il",
	"</",
	"rt",
	" wi",
	"div",
	"e, ",
	" it",
	"whi",
	" ma",
	"ge",
	"x",
	"e c",
	"men",
	".com",
};

// Entry lengths, measured once: the entries are plain C strings without NUL bytes.
struct SmazLengths {
	uint8_t length[SMAZ_CODEBOOK_SIZE];
	SmazLengths() {
		for (int32_t i = 0; i < SMAZ_CODEBOOK_SIZE; i++) {
			length[i] = uint8_t(strlen(smaz_codebook[i]));
		}
	}
};

// The table is built on the first call; C++ runs that initialisation once even when several
// threads arrive together.
const SmazLengths &smaz_lengths() {
	static const SmazLengths lengths;
	return lengths;
}

// Writes the pending unmatched bytes as verbatim codes; answers the new output position.
int64_t smaz_flush_verbatim(const uint8_t *p_pending, int32_t p_count, uint8_t *p_dst, int64_t p_out) {
	// A count of 0 writes nothing, so callers flush without checking. Three pending bytes go out
	// as 255, 2 and the bytes themselves, five in all.
	if (p_count == 1) {
		p_dst[p_out++] = SMAZ_VERBATIM_ONE;
		p_dst[p_out++] = p_pending[0];
	} else if (p_count > 1) {
		p_dst[p_out++] = SMAZ_VERBATIM_RUN;
		p_dst[p_out++] = uint8_t(p_count - 1);
		memcpy(p_dst + p_out, p_pending, size_t(p_count));
		p_out += p_count;
	}
	return p_out;
}

} // namespace

// The bound is reached when each byte goes out as its own 254 pair. A run of n bytes costs n + 2,
// which is no more than 2n from two bytes up.
int64_t Smaz::get_max_compressed_size(int64_t p_length) {
	return p_length * 2;
}

int64_t Smaz::compress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst) {
	const SmazLengths &lengths = smaz_lengths();
	int64_t out = 0;
	int64_t pending_start = 0;
	int32_t pending = 0;
	int64_t pos = 0;
	while (pos < p_length) {
		int32_t best = -1;
		int32_t best_length = 0;
		for (int32_t i = 0; i < SMAZ_CODEBOOK_SIZE; i++) {
			const int32_t length = lengths.length[i];
			// The length test comes before memcmp to keep the comparison inside the input. For
			// "the " the search settles on "the" (code 1) and then on " " (code 0), so four bytes
			// become two.
			if (length > best_length && length <= p_length - pos && memcmp(smaz_codebook[i], p_src + pos, size_t(length)) == 0) {
				best = i;
				best_length = length;
				if (length == SMAZ_MAX_ENTRY) {
					break;
				}
			}
		}
		if (best >= 0) {
			// Unmatched bytes precede this match in the text, so they must be written before its
			// code.
			out = smaz_flush_verbatim(p_src + pending_start, pending, p_dst, out);
			pending = 0;
			p_dst[out++] = uint8_t(best);
			pos += best_length;
			continue;
		}
		if (pending == 0) {
			pending_start = pos;
		}
		pending++;
		pos++;
		if (pending == SMAZ_MAX_RUN) {
			out = smaz_flush_verbatim(p_src + pending_start, pending, p_dst, out);
			pending = 0;
		}
	}
	return smaz_flush_verbatim(p_src + pending_start, pending, p_dst, out);
}

int64_t Smaz::decompress(const uint8_t *p_src, int64_t p_length, uint8_t *p_dst, int64_t p_capacity) {
	const SmazLengths &lengths = smaz_lengths();
	int64_t in = 0;
	int64_t out = 0;
	while (in < p_length) {
		const uint8_t code = p_src[in];
		const uint8_t *bytes;
		int64_t count;
		if (code == SMAZ_VERBATIM_ONE) {
			if (p_length - in < 2) {
				return -1;
			}
			bytes = p_src + in + 1;
			count = 1;
			in += 2;
		} else if (code == SMAZ_VERBATIM_RUN) {
			if (p_length - in < 2) {
				return -1;
			}
			count = int64_t(p_src[in + 1]) + 1;
			// The count byte is known to be present by now; this checks that the bytes it
			// announces are too.
			if (p_length - in - 2 < count) {
				return -1;
			}
			bytes = p_src + in + 2;
			in += 2 + count;
		} else {
			// Codes 254 and 255 were taken above, so code is at most 253 and indexes inside the
			// codebook.
			bytes = reinterpret_cast<const uint8_t *>(smaz_codebook[code]);
			count = lengths.length[code];
			in += 1;
		}
		// On this failure p_dst already holds the output of the codes before it.
		if (p_capacity - out < count) {
			return -1;
		}
		memcpy(p_dst + out, bytes, size_t(count));
		out += count;
	}
	return out;
}
