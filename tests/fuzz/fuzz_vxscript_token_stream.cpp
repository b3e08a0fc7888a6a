// Fuzz target for the reader of compiled scripts' token streams, which every shipped script
// passes through.
//
// The first byte chooses the options: bit 0 puts a valid header (magic, version, stored
// plain) in front of the rest, so that the fuzzer spends its time in the tables; bit 1 turns
// multiline mode on for every other token; bit 2 saves the indentation on every third token
// and restores it on every fifth. Beyond never crashing, reading outside the input or
// leaking, the reader is held to:
// - a failed load answers ERR_INVALID_DATA or one of the Variant reader's errors;
// - a loaded stream is served to its end-of-file within a bound of its size, and stays there
//   (a stored end-of-file token, which no writer makes, is served like any other token).

#include "tests/fuzz/fuzz_support.h"

#include "modules/vxscript/vxscript_tokenizer_buffer.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	using Token = VXScriptTokenizer::Token;
	FuzzInput input(p_data, p_size);
	const uint8_t options = input.take_byte();

	Vector<uint8_t> bytes;
	const int64_t header = (options & 1) ? 12 : 0;
	bytes.resize(header + int64_t(input.rest_size()));
	if (header) {
		const uint8_t valid[12] = { 'V', 'X', 'S', 'C', 100, 0, 0, 0, 0, 0, 0, 0 };
		memcpy(bytes.ptrw(), valid, 12);
	}
	if (input.rest_size() > 0) {
		memcpy(bytes.ptrw() + header, input.rest(), input.rest_size());
	}

	VXScriptTokenizerBuffer reader;
	const Error err = reader.set_code_buffer(bytes);
	if (err != OK) {
		FUZZ_CHECK(err == ERR_INVALID_DATA || err == ERR_FILE_EOF || err == ERR_OUT_OF_MEMORY || err == ERR_UNAUTHORIZED || err == ERR_UNAVAILABLE);
		return 0;
	}
	// Every stored token of at least 5 bytes serves itself, a newline and an indent or
	// dedents that earlier indents opened; each restored save can close its levels again.
	const int64_t restores = (options & 4) ? int64_t(bytes.size()) / 5 + 2 : 1;
	const int64_t bound = (int64_t(bytes.size()) * 4 + 16) * restores;
	int64_t served = 0;
	int saved = 0;
	for (;;) {
		FUZZ_CHECK(served <= bound);
		if (options & 2) {
			reader.set_multiline_mode(served % 2 == 1);
		}
		if ((options & 4) && served % 3 == 0) {
			reader.push_expression_indented_block();
			saved++;
		}
		if ((options & 4) && served % 5 == 0 && saved > 0) {
			reader.pop_expression_indented_block();
			saved--;
		}
		const Token token = reader.scan();
		FUZZ_CHECK(token.type >= 0 && token.type < Token::TK_MAX);
		served++;
		// A stream may store end-of-file tokens of its own; the one served after the last
		// stored token repeats.
		if (token.type == Token::TK_EOF && reader.scan().type == Token::TK_EOF) {
			served++;
			break;
		}
	}
	return 0;
}
