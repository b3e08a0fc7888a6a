// Fuzz target for locale texts, which come from the system, the command line and the
// headers of translation files. The input is two texts (UTF-8, split at the first line
// feed). Beyond never crashing: a score lies between 0 and 10, a text scores 10 against
// itself, the score does not depend on the order of the two texts, and a cached score is
// the one first computed.

#include "tests/fuzz/fuzz_support.h"

#include "core/string/string_name.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_start_engine();
	static TranslationServer *server = nullptr;
	if (server == nullptr) {
		server = memnew(TranslationServer);
	}
	String text;
	text.parse_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	const int64_t split = text.find("\n");
	const String a = split < 0 ? text : text.substr(0, split);
	const String b = split < 0 ? String() : text.substr(split + 1);

	server->standardize_locale(a, false);
	server->standardize_locale(b, true);
	server->get_locale_name(a);
	const int score = server->compare_locales(a, b);
	FUZZ_CHECK(score >= 0 && score <= 10);
	FUZZ_CHECK(server->compare_locales(b, a) == score);
	FUZZ_CHECK(server->compare_locales(a, b) == score);
	FUZZ_CHECK(server->compare_locales(a, a) == 10);
	return 0;
}
