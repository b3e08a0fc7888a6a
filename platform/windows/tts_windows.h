#pragma once
// TTS_Windows: text to speech through the Windows speech engine (SAPI 5). Utterances wait
// in a queue here and go to the engine one at a time, with their pitch as markup around the
// text; the engine's notifications (stream started, ended, word boundary) come back through
// a callback and become utterance events for the display server, which forwards them to
// the game later from its message loop. The display server creates the object when text to
// speech is enabled, passes its event function, calls process_events once per pass and
// deletes it at shutdown.
//
// Threads: the public calls and process_events run on the main thread. The engine's
// callback reaches the one instance through a process-wide pointer and only posts events
// through the display server's function, which queues them.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <windows.h>
#undef CONNECT_DEFERRED
#undef XBUTTON1
#undef XBUTTON2
#include <sapi.h>

class TTS_Windows {
public:
	// The display server's utterance events, by their numbers.
	enum UtteranceEvent {
		UTTERANCE_STARTED = 0,
		UTTERANCE_ENDED = 1,
		UTTERANCE_CANCELED = 2,
		UTTERANCE_BOUNDARY = 3,
	};
	// Posts one event for utterance p_id; p_char_position counts characters of its text.
	typedef void (*UtteranceEventFunction)(UtteranceEvent p_event, int32_t p_id, int32_t p_char_position);

	// One queued utterance, as the display server's speak call gives it.
	struct Utterance {
		String text;
		String voice; // A voice id from get_voices.
		int32_t volume = 50;
		float pitch = 1.0f;
		float rate = 1.0f;
		int32_t id = 0;
	};

	// One utterance handed to the engine, by its stream number.
	struct UTData {
		Char16String string; // What was spoken, markup included.
		int32_t offset = 0;	 // Characters of markup before the text.
		int32_t id = 0;
	};

	// Creates the speech engine; without one every call reports it and does nothing.
	explicit TTS_Windows(UtteranceEventFunction p_post_event);
	// Takes p_synth (its reference is adopted; null acts as an engine that could not be
	// made): the tests drive a recorded engine this way.
	TTS_Windows(UtteranceEventFunction p_post_event, ISpVoice *p_synth);
	~TTS_Windows();

	// The installed voices: "id", "name" and "language" ("en_US") of each.
	Array get_voices() const;
	void speak(const String &p_text, const String &p_voice, int32_t p_volume = 50, float p_pitch = 1.0f, float p_rate = 1.0f,
			int32_t p_utterance_id = 0, bool p_interrupt = false);
	void pause();
	void resume();
	void stop();
	bool is_speaking() const;
	bool is_paused() const;
	// Starts the next queued utterance when the engine is free.
	void process_events();

private:
	static TTS_Windows *singleton; // The instance the engine's callback reaches.

	List<Utterance> queue;
	ISpVoice *synth = nullptr;
	bool paused = false;
	HashMap<uint32_t, UTData> ids;
	bool update_requested = false; // The next utterance may start.
	UtteranceEventFunction post_event = nullptr;

	void _init_engine();
	void _post(UtteranceEvent p_event, int32_t p_id, int32_t p_char_position = 0) const;
	// Applies one engine notification.
	void _handle_speech_event(uint32_t p_stream, int32_t p_event_id, LPARAM p_param);
	static void __stdcall speech_event_callback(WPARAM p_wparam, LPARAM p_lparam);
};
