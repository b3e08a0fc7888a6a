// Text to speech against a recorded speech engine: what the driver asks the engine to say,
// and the utterance events it posts for the engine's notifications; and the failure paths
// without an engine.

#include "platform/windows/tts_windows.h"

#include "tests/test_host/error_capture.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stubs an interface method that these tests do not expect the driver to need: a call fails with
// E_NOTIMPL and leaves the output arguments untouched.
#define VEXON_TTS_FAKE_UNUSED(m_signature)           \
	HRESULT STDMETHODCALLTYPE m_signature override { \
		return E_NOTIMPL;                            \
	}

// A speech engine that records what it is asked and hands out queued notifications.
class FakeSpVoice : public ISpVoice {
	// The count starts with the test's own reference. Reaching zero deletes nothing, since the
	// fixture holds the object as a member.
	LONG refs = 1;

public:
	// Grows in step with speak_flags, one entry for each Speak call, so the same index in both
	// describes the same call.
	std::vector<std::u16string> spoken;
	std::vector<DWORD> speak_flags;
	ULONG next_stream = 1;
	// Set by the tests and reported through GetStatus. Neither Speak nor notify changes
	// running_state or current_stream, so a test must set them to imitate an engine that is busy.
	DWORD running_state = SPRS_DONE;
	ULONG current_stream = 0;
	USHORT volume = 0;
	LONG rate = 0;
	int pauses = 0;
	int resumes = 0;
	int voices_set = 0;
	std::vector<SPEVENT> events;
	SPNOTIFYCALLBACK *callback = nullptr;
	ULONGLONG interest = 0;

	virtual ~FakeSpVoice() = default;
	// Queues one notification, then calls the driver's callback on the same thread, so a test can
	// check the posted events as soon as this returns. A callback must have been registered first,
	// which constructing the driver does.
	void notify(SPEVENTENUM p_id, ULONG p_stream, LPARAM p_param = 0) {
		SPEVENT event = {};
		event.eEventId = p_id;
		event.elParamType = SPET_LPARAM_IS_UNDEFINED;
		event.ulStreamNum = p_stream;
		event.lParam = p_param;
		events.push_back(event);
		// Both arguments are zero whatever was passed at registration, so the driver cannot rely
		// on them to find its instance.
		callback(0, 0);
	}

	HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **r_object) override {
		*r_object = nullptr;
		return E_NOINTERFACE;
	}
	ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
	// The test owns the object; the driver's release only counts.
	ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
	HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink *) override { return S_OK; }
	VEXON_TTS_FAKE_UNUSED(SetNotifyWindowMessage(HWND, UINT, WPARAM, LPARAM))
	HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK *p_callback, WPARAM, LPARAM) override {
		callback = p_callback;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(SetNotifyCallbackInterface(ISpNotifyCallback *, WPARAM, LPARAM))
	VEXON_TTS_FAKE_UNUSED(SetNotifyWin32Event())
	VEXON_TTS_FAKE_UNUSED(WaitForNotifyEvent(DWORD))
	HANDLE STDMETHODCALLTYPE GetNotifyEventHandle() override { return nullptr; }
	HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG p_interest, ULONGLONG) override {
		interest = p_interest;
		return S_OK;
	}
	// Hands out the oldest event, one for each call however many were asked for. S_FALSE with a
	// count of 0 tells a caller that drains the queue to stop.
	HRESULT STDMETHODCALLTYPE GetEvents(ULONG, SPEVENT *r_events, ULONG *r_fetched) override {
		if (events.empty()) {
			*r_fetched = 0;
			return S_FALSE;
		}
		r_events[0] = events.front();
		events.erase(events.begin());
		*r_fetched = 1;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(GetInfo(SPEVENTSOURCEINFO *))
	VEXON_TTS_FAKE_UNUSED(SetOutput(IUnknown *, WINBOOL))
	VEXON_TTS_FAKE_UNUSED(GetOutputObjectToken(ISpObjectToken **))
	VEXON_TTS_FAKE_UNUSED(GetOutputStream(ISpStreamFormat **))
	HRESULT STDMETHODCALLTYPE Pause() override {
		pauses++;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE Resume() override {
		resumes++;
		return S_OK;
	}
	HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken *) override {
		voices_set++;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(GetVoice(ISpObjectToken **))
	HRESULT STDMETHODCALLTYPE Speak(LPCWSTR p_text, DWORD p_flags, ULONG *r_stream) override {
		speak_flags.push_back(p_flags);
		// A call without text is recorded as an empty string, so a call that only purges also
		// counts in spoken.size().
		spoken.push_back(p_text != nullptr ? std::u16string(reinterpret_cast<const char16_t *>(p_text)) : std::u16string());
		// A stream number is used up only when the caller asks for one. The first such call gets
		// 1, which is why the tests send their notifications for stream 1.
		if (r_stream != nullptr) {
			*r_stream = next_stream++;
		}
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(SpeakStream(IStream *, DWORD, ULONG *))
	HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS *r_status, LPWSTR *) override {
		// Only these two fields are filled; the rest of the structure keeps what the caller put
		// there.
		r_status->dwRunningState = running_state;
		r_status->ulCurrentStream = current_stream;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(Skip(LPCWSTR, LONG, ULONG *))
	VEXON_TTS_FAKE_UNUSED(SetPriority(SPVPRIORITY))
	VEXON_TTS_FAKE_UNUSED(GetPriority(SPVPRIORITY *))
	VEXON_TTS_FAKE_UNUSED(SetAlertBoundary(SPEVENTENUM))
	VEXON_TTS_FAKE_UNUSED(GetAlertBoundary(SPEVENTENUM *))
	HRESULT STDMETHODCALLTYPE SetRate(LONG p_rate) override {
		rate = p_rate;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(GetRate(LONG *))
	HRESULT STDMETHODCALLTYPE SetVolume(USHORT p_volume) override {
		volume = p_volume;
		return S_OK;
	}
	VEXON_TTS_FAKE_UNUSED(GetVolume(USHORT *))
	VEXON_TTS_FAKE_UNUSED(WaitUntilDone(ULONG))
	VEXON_TTS_FAKE_UNUSED(SetSyncSpeakTimeout(ULONG))
	VEXON_TTS_FAKE_UNUSED(GetSyncSpeakTimeout(ULONG *))
	HANDLE STDMETHODCALLTYPE SpeakCompleteEvent() override { return nullptr; }
	VEXON_TTS_FAKE_UNUSED(IsUISupported(LPCWSTR, void *, ULONG, WINBOOL *))
	VEXON_TTS_FAKE_UNUSED(DisplayUI(HWND, LPCWSTR, LPCWSTR, void *, ULONG))
};

#undef VEXON_TTS_FAKE_UNUSED

// One call of the driver's event callback, kept as a value so that whole sequences can be
// compared, order included.
struct PostedUtteranceEvent {
	TTS_Windows::UtteranceEvent event;
	int32_t id;
	int32_t position;
	bool operator==(const PostedUtteranceEvent &p_other) const {
		return event == p_other.event && id == p_other.id && position == p_other.position;
	}
};

// Lets GoogleTest print readable entries when a comparison of sequences fails.
std::ostream &operator<<(std::ostream &p_stream, const PostedUtteranceEvent &p_posted) {
	return p_stream << "event " << int(p_posted.event) << " id " << p_posted.id << " at " << p_posted.position;
}

// The driver reports through a plain function pointer that carries no context, so the record has
// to be reachable without a fixture. It outlives each test, and the fixture therefore clears it on
// both sides.
std::vector<PostedUtteranceEvent> &posted_events() {
	static std::vector<PostedUtteranceEvent> events;
	return events;
}

void record_utterance_event(TTS_Windows::UtteranceEvent p_event, int32_t p_id, int32_t p_position) {
	posted_events().push_back({ p_event, p_id, p_position });
}

// Gives each test a new driver attached to a new fake engine. The engine is a member and the
// driver is deleted in TearDown, so the engine is still alive when the driver lets go of it.
class TTSWindowsTest : public testing::Test {
protected:
	FakeSpVoice engine;
	TTS_Windows *tts = nullptr;

	void SetUp() override {
		posted_events().clear();
		engine.AddRef(); // The driver adopts one reference.
		tts = memnew(TTS_Windows(&record_utterance_event, &engine));
	}
	void TearDown() override {
		memdelete(tts);
		// Cleared after the deletion, so that anything posted while the driver is destroyed is
		// dropped too.
		posted_events().clear();
	}
};

} // namespace

TEST_F(TTSWindowsTest, SpeaksWithMarkupVolumeAndRateAndReportsTheStream) {
	// Nothing has been spoken yet: the interest mask and the callback must already be in place
	// once SetUp has built the driver.
	EXPECT_EQ(engine.interest, 0x240000026ULL);
	ASSERT_NE(engine.callback, nullptr);
	// Each argument is followed to the engine: volume 150 arrives as 100, pitch 1.5 becomes 5 in
	// the markup (1.0 gives 0 in the next test), and rate 20 arrives as 20.
	tts->speak("hello world", "no such voice", 150, 1.5f, 20.0f, 7);
	EXPECT_TRUE(engine.spoken.empty()); // Started by the next pass.
	tts->process_events();
	ASSERT_EQ(engine.spoken.size(), 1u);
	EXPECT_EQ(engine.spoken[0], u"<pitch absmiddle=\"5\">hello world</pitch>");
	EXPECT_EQ(engine.speak_flags[0], DWORD(SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_XML));
	EXPECT_EQ(engine.volume, 100);
	EXPECT_EQ(engine.rate, 20);
	EXPECT_EQ(engine.voices_set, 0); // An unknown voice keeps the engine's.

	// The engine counts positions in the marked-up text, while the driver must report them in the
	// caller's text. The opening tag is 21 characters long, so 21 maps to 0 and 27 maps to 6, the
	// start of "world".
	const LPARAM text_start = LPARAM(String("<pitch absmiddle=\"5\">").length());
	engine.notify(SPEI_START_INPUT_STREAM, 1);
	engine.notify(SPEI_WORD_BOUNDARY, 1, text_start);
	engine.notify(SPEI_WORD_BOUNDARY, 1, text_start + 6);
	engine.notify(SPEI_WORD_BOUNDARY, 99, text_start); // Not ours: dropped.
	engine.notify(SPEI_END_INPUT_STREAM, 1);
	const std::vector<PostedUtteranceEvent> expected = {
		{ TTS_Windows::UTTERANCE_STARTED, 7, 0 },
		{ TTS_Windows::UTTERANCE_BOUNDARY, 7, 0 },
		{ TTS_Windows::UTTERANCE_BOUNDARY, 7, 6 },
		{ TTS_Windows::UTTERANCE_ENDED, 7, 0 },
	};
	EXPECT_EQ(posted_events(), expected);
}

TEST_F(TTSWindowsTest, StartsOneUtteranceAtATimeAndOnlyWhenTheEngineIsFree) {
	tts->speak("one", "", 50, 1.0f, 1.0f, 1);
	tts->speak("two", "", 50, 1.0f, 1.0f, 2);
	// The driver has started nothing itself, so the engine's status alone must hold both
	// utterances back.
	engine.running_state = SPRS_IS_SPEAKING;
	tts->process_events();
	EXPECT_TRUE(engine.spoken.empty());
	engine.running_state = SPRS_DONE;
	tts->process_events();
	tts->process_events(); // The first has not ended: the second waits.
	ASSERT_EQ(engine.spoken.size(), 1u);
	// The status has read SPRS_DONE since before the first utterance started, so it is this end
	// event that releases the second one.
	engine.notify(SPEI_END_INPUT_STREAM, 1);
	tts->process_events();
	ASSERT_EQ(engine.spoken.size(), 2u);
	EXPECT_EQ(engine.spoken[1], u"<pitch absmiddle=\"0\">two</pitch>");
}

TEST_F(TTSWindowsTest, StopCancelsTheSpeakingUtteranceThenTheQueueInOrder) {
	tts->speak("speaking", "", 50, 1.0f, 1.0f, 10);
	tts->process_events();
	tts->speak("a", "", 50, 1.0f, 1.0f, 11);
	tts->speak("b", "", 50, 1.0f, 1.0f, 12);
	tts->speak("c", "", 50, 1.0f, 1.0f, 13);
	// The fake does not track what it is playing, so the test names stream 1, the number that
	// "speaking" was given.
	engine.current_stream = 1;
	tts->stop();
	const std::vector<PostedUtteranceEvent> expected = {
		{ TTS_Windows::UTTERANCE_CANCELED, 10, 0 },
		{ TTS_Windows::UTTERANCE_CANCELED, 11, 0 },
		{ TTS_Windows::UTTERANCE_CANCELED, 12, 0 },
		{ TTS_Windows::UTTERANCE_CANCELED, 13, 0 },
	};
	EXPECT_EQ(posted_events(), expected);
	// stop() silences the engine through a Speak call of its own, which leaves two entries in
	// spoken: the first utterance and this purge.
	EXPECT_EQ(engine.speak_flags.back(), DWORD(SPF_PURGEBEFORESPEAK));
	// The canceled stream's late end is not reported.
	posted_events().clear();
	engine.notify(SPEI_END_INPUT_STREAM, 1);
	EXPECT_TRUE(posted_events().empty());
	tts->process_events();
	EXPECT_EQ(engine.spoken.size(), 2u); // Nothing left to start.
}

TEST_F(TTSWindowsTest, EmptyTextIsCanceledAtOnceAndPauseHoldsTheQueue) {
	tts->speak("", "", 50, 1.0f, 1.0f, 5);
	// The cancellation is posted from within speak(), before any pass. The extra parentheses keep
	// the macro from splitting the braced list at its commas.
	EXPECT_EQ(posted_events(), (std::vector<PostedUtteranceEvent>{ { TTS_Windows::UTTERANCE_CANCELED, 5, 0 } }));
	tts->process_events();
	EXPECT_TRUE(engine.spoken.empty());

	tts->pause();
	tts->pause(); // Already paused: the engine is not asked again.
	EXPECT_TRUE(tts->is_paused());
	EXPECT_EQ(engine.pauses, 1);
	// Speaking while paused resumes the engine; the utterance waits for the stream's end.
	tts->speak("later", "", 50, 1.0f, 1.0f, 6);
	EXPECT_FALSE(tts->is_paused());
	EXPECT_EQ(engine.resumes, 1);
	tts->process_events();
	EXPECT_TRUE(engine.spoken.empty());
}

TEST_F(TTSWindowsTest, AnInstalledVoiceIdSelectsThatVoice) {
	// Listing the installed voices goes to the system and not to the fake, so COM has to be
	// initialized on this thread.
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
	const Array voices = tts->get_voices();
	if (voices.is_empty()) {
		// GTEST_SKIP returns from the test, so the initialization has to be balanced before it.
		CoUninitialize();
		GTEST_SKIP() << "no voice installed";
	}
	// An id taken from the driver's own list is one it can match, unlike the unknown name in the
	// first test, which left voices_set at 0.
	const String id = Dictionary(voices[0])["id"];
	tts->speak("hello", id, 50, 1.0f, 1.0f, 1);
	tts->process_events();
	EXPECT_EQ(engine.voices_set, 1);
	CoUninitialize();
}

TEST(TTSWindows, WithoutAnEngineEveryCallReportsIt) {
	TTS_Windows tts(&record_utterance_event, nullptr);
	// Declared after the driver, so reports made during its construction are not counted.
	ErrorCapture errors;
	tts.speak("hello", "", 50, 1.0f, 1.0f, 1);
	tts.pause();
	tts.resume();
	tts.stop();
	EXPECT_FALSE(tts.is_speaking());
	EXPECT_FALSE(tts.is_paused());
	tts.process_events();
	// Seven calls were made above and six reports are expected, so adding or removing a null check
	// in the driver changes this number.
	ASSERT_EQ(errors.count(), 6u);
	for (const CapturedReport &report : errors.reports()) {
		EXPECT_EQ(report.error, "Parameter \"synth\" is null.");
	}
}

TEST(TTSWindows, TheSystemEngineAndVoiceListAnswerUnderWine) {
	CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
	{
		// The inner scope destroys the driver before CoUninitialize, so that the COM objects it
		// holds are released while COM is still running.
		TTS_Windows tts(&record_utterance_event);
		// Whatever the system has, the voice list is well formed.
		const Array voices = tts.get_voices();
		// An empty list passes as well, since a system may have no voices installed.
		for (int64_t i = 0; i < voices.size(); i++) {
			const Dictionary voice = voices[i];
			EXPECT_TRUE(voice.has("id"));
			EXPECT_TRUE(voice.has("name"));
			EXPECT_TRUE(voice.has("language"));
		}
	}
	CoUninitialize();
}
