// TTS_Windows: the utterance queue over SAPI. Only one utterance is in the engine at a
// time: the next starts in process_events once the previous stream ended (or at once when
// the engine was idle). The pitch, volume and rate rules are in neutral/windows_tts_rules.

#include "platform/windows/tts_windows.h"

#include "core/string/print_string.h"
#include "core/variant/dictionary.h"
#include "platform/windows/neutral/windows_tts_rules.h"

using namespace tts_windows_internal;

// Feeds utterances to a SAPI voice and turns the engine's stream events back into utterance
// events. speak puts an utterance in queue; process_events takes the front one, speaks it
// asynchronously and files it in ids under the stream number the engine returns.
// speech_event_callback later uses that number to find which utterance an event belongs to. The
// end event sets update_requested, which lets a later process_events call start the next one. stop
// drops the current entry from ids and empties queue, reporting each as canceled.
TTS_Windows *TTS_Windows::singleton = nullptr;

namespace {

const wchar_t *const TTS_VOICES_CATEGORY = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

// The events the engine reports: stream start and end, and word boundaries, with the two
// reserved bits the engine checks interest masks by.
constexpr ULONGLONG TTS_EVENT_INTEREST = (1ULL << SPEI_START_INPUT_STREAM) | (1ULL << SPEI_END_INPUT_STREAM) | (1ULL << SPEI_WORD_BOUNDARY) |
		(1ULL << SPEI_RESERVED1) | (1ULL << SPEI_RESERVED2);
// Stream start and end are bits 1 and 2 and the word boundary is bit 5, together 0x26; the
// reserved bits 30 and 33 add 0x40000000 and 0x200000000. Bit 33 does not fit in 32 bits, hence
// the 64-bit ones in the shifts.
static_assert(TTS_EVENT_INTEREST == 0x240000026ULL, "the interest mask of the three events");

// Frees what an event's parameter points to, as its type says.
void tts_clear_event(SPEVENT &r_event) {
	switch (r_event.elParamType) {
		case SPET_LPARAM_IS_POINTER:
		case SPET_LPARAM_IS_STRING:
			CoTaskMemFree(reinterpret_cast<void *>(r_event.lParam));
			break;
		case SPET_LPARAM_IS_TOKEN:
		case SPET_LPARAM_IS_OBJECT:
			if (r_event.lParam != 0) {
				reinterpret_cast<IUnknown *>(r_event.lParam)->Release();
			}
			break;
		default:
			break;
	}
	// With the parameter zeroed, a second call on the same event frees nothing.
	r_event.lParam = 0;
}

// The installed voice tokens, or null when the category cannot be read.
IEnumSpObjectTokens *tts_enumerate_voices() {
	ISpObjectTokenCategory *category = nullptr;
	if (FAILED(CoCreateInstance(CLSID_SpObjectTokenCategory, nullptr, CLSCTX_INPROC_SERVER, IID_ISpObjectTokenCategory, reinterpret_cast<void **>(&category)))) {
		return nullptr;
	}
	IEnumSpObjectTokens *tokens = nullptr;
	if (FAILED(category->SetId(TTS_VOICES_CATEGORY, FALSE)) || FAILED(category->EnumTokens(nullptr, nullptr, &tokens))) {
		tokens = nullptr;
	}
	category->Release();
	// The caller owns the returned enumerator and must release it.
	return tokens;
}

// Copies a string the engine allocated, then frees it, so p_text must not be used afterwards. Null
// gives an empty text and CoTaskMemFree accepts null, so callers can pass a pointer that started
// as null without checking the read that should have filled it.
String tts_take_text(WCHAR *p_text) {
	const String text = p_text != nullptr ? String::utf16(reinterpret_cast<const char16_t *>(p_text)) : String();
	CoTaskMemFree(p_text);
	return text;
}

} // namespace

// The instance is registered even when no voice can be created; synth then stays null, and the
// other methods test for that before they use the engine.
TTS_Windows::TTS_Windows(UtteranceEventFunction p_post_event) :
	post_event(p_post_event) {
	singleton = this;
	if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, reinterpret_cast<void **>(&synth)))) {
		synth = nullptr;
		print_verbose("Text-to-Speech: Cannot initialize ISpVoice!");
		return;
	}
	_init_engine();
}

TTS_Windows::TTS_Windows(UtteranceEventFunction p_post_event, ISpVoice *p_synth) :
	synth(p_synth),
	post_event(p_post_event) {
	singleton = this;
	if (synth != nullptr) {
		_init_engine();
	}
}

void TTS_Windows::_init_engine() {
	// The first mask selects the events that raise a notification, the second those that are
	// queued for GetEvents. Both must name an event for the callback to be woken by it and find
	// it.
	synth->SetInterest(TTS_EVENT_INTEREST, TTS_EVENT_INTEREST);
	synth->SetNotifyCallbackFunction(&speech_event_callback, reinterpret_cast<WPARAM>(this), 0);
	print_verbose("Text-to-Speech: SAPI initialized.");
}

TTS_Windows::~TTS_Windows() {
	if (synth != nullptr) {
		// No notification may reach the object once it is gone.
		synth->SetNotifySink(nullptr);
		synth->Release();
		synth = nullptr;
	}
	// A later instance may have taken over the pointer, and it must keep receiving its events.
	if (singleton == this) {
		singleton = nullptr;
	}
}

void TTS_Windows::_post(UtteranceEvent p_event, int32_t p_id, int32_t p_char_position) const {
	if (post_event != nullptr) {
		post_event(p_event, p_id, p_char_position);
	}
}

void __stdcall TTS_Windows::speech_event_callback(WPARAM, LPARAM) {
	TTS_Windows *tts = singleton;
	if (tts == nullptr || tts->synth == nullptr) {
		return;
	}
	SPEVENT event;
	ULONG fetched = 0;
	// One notification can stand for several queued events, so the queue is drained until
	// GetEvents returns no more. Each event is cleared only after it was handled, since the
	// handler reads its parameter.
	while (tts->synth->GetEvents(1, &event, &fetched) == S_OK && fetched == 1) {
		tts->_handle_speech_event(event.ulStreamNum, event.eEventId, event.lParam);
		tts_clear_event(event);
	}
}

void TTS_Windows::_handle_speech_event(uint32_t p_stream, int32_t p_event_id, LPARAM p_param) {
	UTData *data = ids.getptr(p_stream);
	if (data == nullptr) {
		return; // A stream that is not ours, or one already canceled.
	}
	if (p_event_id == SPEI_START_INPUT_STREAM) {
		_post(UTTERANCE_STARTED, data->id, 0);
	} else if (p_event_id == SPEI_END_INPUT_STREAM) {
		// The id is copied first because erase destroys the entry data points to.
		const int32_t id = data->id;
		ids.erase(p_stream);
		update_requested = true;
		_post(UTTERANCE_ENDED, id, 0);
	} else if (p_event_id == SPEI_WORD_BOUNDARY) {
		// The engine's position counts from the start of the spoken string, markup included, so
		// the markup length is passed along to relate it to the utterance's own text.
		const int32_t position = boundary_char_position(data->string.get_data(), data->string.length(), int64_t(p_param), data->offset);
		_post(UTTERANCE_BOUNDARY, data->id, position);
	}
}

void TTS_Windows::process_events() {
	// update_requested alone is not enough: speak also sets it while an earlier utterance is still
	// running. Starting then would cut that one off, because the Speak call below purges the
	// engine.
	if (!update_requested || paused || queue.is_empty() || synth == nullptr || is_speaking()) {
		return;
	}
	const Utterance message = queue.front()->get();
	const String prefix = pitch_markup_prefix(message.pitch);
	const Char16String spoken = (prefix + message.text + pitch_markup_suffix()).utf16();

	IEnumSpObjectTokens *tokens = tts_enumerate_voices();
	if (tokens != nullptr) {
		ISpObjectToken *token = nullptr;
		while (tokens->Next(1, &token, nullptr) == S_OK) {
			WCHAR *id = nullptr;
			// Voices are matched by their full token id. If none matches, SetVoice is not called
			// and the engine keeps the voice it had.
			const bool matches = SUCCEEDED(token->GetId(&id)) && tts_take_text(id) == message.voice;
			if (matches) {
				synth->SetVoice(token);
			}
			token->Release();
			if (matches) {
				break;
			}
		}
		tokens->Release();
	}

	synth->SetVolume(USHORT(message.volume));
	synth->SetRate(engine_rate(message.rate));
	ULONG stream_number = 0;
	synth->Speak(reinterpret_cast<LPCWSTR>(spoken.get_data()), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_XML, &stream_number);

	UTData data;
	// The string is kept exactly as spoken, since word boundary positions refer to it.
	data.string = spoken;
	data.offset = int32_t(prefix.length());
	data.id = message.id;
	ids[uint32_t(stream_number)] = data;
	queue.pop_front();
	update_requested = false;
}

bool TTS_Windows::is_speaking() const {
	ERR_FAIL_NULL_V(synth, false);
	SPVOICESTATUS status = {};
	synth->GetStatus(&status, nullptr);
	return running_state_is_speaking(status.dwRunningState);
}

bool TTS_Windows::is_paused() const {
	ERR_FAIL_NULL_V(synth, false);
	return paused;
}

Array TTS_Windows::get_voices() const {
	Array list;
	IEnumSpObjectTokens *tokens = tts_enumerate_voices();
	if (tokens == nullptr) {
		return list;
	}
	ISpObjectToken *token = nullptr;
	while (tokens->Next(1, &token, nullptr) == S_OK) {
		ISpDataKey *attributes = nullptr;
		// A token without readable attributes is left out of the list, and must still be released
		// here.
		if (FAILED(token->OpenKey(L"Attributes", &attributes)) || attributes == nullptr) {
			token->Release();
			continue;
		}
		WCHAR *id_text = nullptr;
		token->GetId(&id_text);
		const String id = tts_take_text(id_text);
		WCHAR *language_text = nullptr;
		attributes->GetStringValue(L"Language", &language_text);
		const uint32_t lcid = parse_voice_language(tts_take_text(language_text));
		WCHAR *name_text = nullptr;
		attributes->GetStringValue(nullptr, &name_text);
		const String name = tts_take_text(name_text);

		WCHAR language[LOCALE_NAME_MAX_LENGTH] = {};
		WCHAR country[LOCALE_NAME_MAX_LENGTH] = {};
		// The language and country codes are joined below; LCID 0x409 gives "en" and "US", so
		// "en_US".
		GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, language, LOCALE_NAME_MAX_LENGTH);
		GetLocaleInfoW(lcid, LOCALE_SISO3166CTRYNAME, country, LOCALE_NAME_MAX_LENGTH);

		Dictionary voice;
		voice["id"] = id;
		voice["name"] = voice_display_name(name, id);
		voice["language"] = String::utf16(reinterpret_cast<const char16_t *>(language)) + "_" + String::utf16(reinterpret_cast<const char16_t *>(country));
		list.push_back(voice);

		attributes->Release();
		token->Release();
	}
	tokens->Release();
	return list;
}

void TTS_Windows::speak(const String &p_text, const String &p_voice, int32_t p_volume, float p_pitch, float p_rate, int32_t p_utterance_id, bool p_interrupt) {
	ERR_FAIL_NULL(synth);
	if (p_interrupt) {
		stop();
	}
	// Nothing is queued for an empty text, but an interrupt has already stopped the earlier
	// utterances by now.
	if (p_text.is_empty()) {
		_post(UTTERANCE_CANCELED, p_utterance_id);
		return;
	}
	Utterance message;
	message.text = p_text;
	message.voice = p_voice;
	message.volume = clamp_volume(p_volume);
	message.pitch = clamp_pitch(p_pitch);
	message.rate = clamp_rate(p_rate);
	message.id = p_utterance_id;
	queue.push_back(message);

	if (paused) {
		// The new utterance waits for the current stream to end.
		synth->Resume();
		paused = false;
	} else {
		update_requested = true;
	}
}

void TTS_Windows::pause() {
	ERR_FAIL_NULL(synth);
	// The flag changes only if the engine accepted the pause; pausing twice does nothing.
	if (!paused && synth->Pause() == S_OK) {
		paused = true;
	}
}

void TTS_Windows::resume() {
	ERR_FAIL_NULL(synth);
	synth->Resume();
	paused = false;
}

void TTS_Windows::stop() {
	ERR_FAIL_NULL(synth);
	SPVOICESTATUS status = {};
	synth->GetStatus(&status, nullptr);
	const uint32_t current = status.ulCurrentStream;
	UTData *data = ids.getptr(current);
	if (data != nullptr) {
		const int32_t id = data->id;
		// The entry goes before the purge, so a late end event for this stream finds nothing and
		// no ended event follows the canceled one.
		ids.erase(current);
		_post(UTTERANCE_CANCELED, id);
	}
	for (const Utterance &message : queue) {
		_post(UTTERANCE_CANCELED, message.id);
	}
	queue.clear();
	// A null text with the purge flag speaks nothing and discards what the engine holds. The
	// Resume after it lifts a pause, which would otherwise hold back the next utterance.
	synth->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
	synth->Resume();
	paused = false;
}
