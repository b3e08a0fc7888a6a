// The translation server's hot paths. compare_locales runs for every translation of a
// domain on every lookup, so its answer is cached per ordered pair of texts: "Cached"
// measures the cache hit (one key built, one locked probe), "Parse" the two full parses a
// miss costs. "Translate" is one message looked up in a domain of eight translations of
// which two match the locale.

#include "core/object/message_queue.h"
#include "core/string/translation_server.h"

#include <benchmark/benchmark.h>

namespace {

// Interned names and a message queue (a translation set off the main thread queues its
// notification) for the whole run.
void ensure_translation_runtime() {
	static const bool ready = []() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		if (MessageQueue::get_singleton() == nullptr) {
			memnew(MessageQueue);
		}
		return true;
	}();
	(void)ready;
}

void BM_TranslationCompareLocalesCached(benchmark::State &state) {
	ensure_translation_runtime();
	TranslationServer server;
	const String a = "zh_TW";
	const String b = "zh_HK";
	server.compare_locales(a, b);
	for (auto _ : state) {
		benchmark::DoNotOptimize(server.compare_locales(a, b));
	}
}
BENCHMARK(BM_TranslationCompareLocalesCached);

void BM_TranslationCompareLocalesParse(benchmark::State &state) {
	ensure_translation_runtime();
	TranslationServer server;
	const String a = "zh_TW";
	const String b = "sr@latin";
	for (auto _ : state) {
		benchmark::DoNotOptimize(TranslationServer::Locale(a, true));
		benchmark::DoNotOptimize(TranslationServer::Locale(b, true));
	}
}
BENCHMARK(BM_TranslationCompareLocalesParse);

void BM_TranslationTranslate(benchmark::State &state) {
	ensure_translation_runtime();
	TranslationServer server;
	server.set_locale("pt_BR");
	const char *const locales[] = { "en", "de", "fr", "ja", "pt", "es", "it", "pt_BR" };
	for (const char *locale : locales) {
		Ref<Translation> translation;
		translation.instantiate();
		translation->set_locale(locale);
		translation->add_message("Hello", String("Hello ") + locale);
		server.add_translation(translation);
	}
	const StringName message = "Hello";
	for (auto _ : state) {
		benchmark::DoNotOptimize(server.translate(message));
	}
}
BENCHMARK(BM_TranslationTranslate);

} // namespace
