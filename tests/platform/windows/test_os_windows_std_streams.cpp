/*
 * Checks how the OS object classifies and reads the standard handles, and what the terminal logger
 * writes to them. Each test swaps the process's standard handles for a file, a pipe or a console
 * inside a scope, lets `os` or a logger use them, and then examines what arrived at the other end.
 * The handles are shared by the whole process, so a substitute may be closed only after its scope
 * has put the old one back.
 */
#include "tests/platform/windows/os_windows_fixture.h"

#include "core/io/dir_access.h"
#include "platform/windows/windows_terminal_logger.h"

#include <cstring>
#include <string>

namespace {

// log_format takes a va_list, so this wrapper lets the tests call it with plain arguments.
void stream_log_text(Logger &p_logger, bool p_err, const char *p_format, ...) {
	va_list list;
	va_start(list, p_format);
	p_logger.log_format(p_format, list, p_err);
	va_end(list);
}

// The tests write first and read afterwards on one thread, so the bytes have to fit the pipe's
// buffer; a full pipe would block here for good.
void stream_write_all(HANDLE p_handle, const std::string &p_bytes) {
	DWORD written = 0;
	WriteFile(p_handle, p_bytes.data(), DWORD(p_bytes.size()), &written, nullptr);
}

} // namespace

TEST_F(OSWindowsTest, TellsTheKindOfEachStandardHandle) {
	Ref<DirAccess> folder = DirAccess::create_temp("vexon_std_handles");
	// The UTF-16 text is a temporary that ends with this statement, so it is copied into the
	// wstring at once.
	const std::wstring path = reinterpret_cast<const wchar_t *>(folder->get_current_dir().path_join("out.txt").utf16().get_data());
	const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
	ASSERT_NE(file, INVALID_HANDLE_VALUE);
	TestPipe pipe;
	{
		ScopedStdHandle out(STD_OUTPUT_HANDLE, file);
		// Either end of a pipe counts as a pipe, the write end here and the read end for input.
		ScopedStdHandle err(STD_ERROR_HANDLE, pipe.write);
		ScopedStdHandle in(STD_INPUT_HANDLE, pipe.read);
		EXPECT_EQ(os.get_stdout_type(), OS::STD_HANDLE_FILE);
		EXPECT_EQ(os.get_stderr_type(), OS::STD_HANDLE_PIPE);
		EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_PIPE);
	}
	{
		// A GUI start without any console or redirection.
		ScopedStdHandle out(STD_OUTPUT_HANDLE, nullptr);
		// Both values for "no handle", null and INVALID_HANDLE_VALUE, must give the same answer.
		ScopedStdHandle err(STD_ERROR_HANDLE, INVALID_HANDLE_VALUE);
		ScopedStdHandle in(STD_INPUT_HANDLE, nullptr);
		EXPECT_EQ(os.get_stdout_type(), OS::STD_HANDLE_INVALID);
		EXPECT_EQ(os.get_stderr_type(), OS::STD_HANDLE_INVALID);
		EXPECT_EQ(os.get_stdin_type(), OS::STD_HANDLE_INVALID);
		// With no input at all, the read returns at once with an empty text.
		EXPECT_EQ(os.read_string_from_stdin(1024), "");
	}
	CloseHandle(file);
}

TEST_F(OSWindowsTest, ReadsStandardInputOnceAsTextOrBytes) {
	TestPipe pipe;
	ScopedStdHandle in(STD_INPUT_HANDLE, pipe.read);
	stream_write_all(pipe.write, "abc\r\n\r\n");
	// The text form drops both line ends at the end, not just the last one.
	EXPECT_EQ(os.read_string_from_stdin(1024), "abc");

	stream_write_all(pipe.write, "12345");
	// Five bytes come back although 1024 were asked for: a read returns what is there and does not
	// wait to fill the buffer.
	const PackedByteArray bytes = os.read_buffer_from_stdin(1024);
	ASSERT_EQ(bytes.size(), 5);
	EXPECT_EQ(memcmp(bytes.ptr(), "12345", 5), 0);

	// A read never takes more than asked for; the rest waits for the next one.
	stream_write_all(pipe.write, "abcdef");
	EXPECT_EQ(os.read_buffer_from_stdin(4).size(), 4);
	EXPECT_EQ(os.read_string_from_stdin(16), "ef");

	// While a write end is open, reading an empty pipe waits; closing it turns the wait into end
	// of input.
	pipe.close_write();
	EXPECT_EQ(os.read_string_from_stdin(16), ""); // End of input.
	EXPECT_EQ(os.read_buffer_from_stdin(16).size(), 0);
	EXPECT_EQ(os.read_buffer_from_stdin(0).size(), 0);
}

TEST_F(OSWindowsTest, LoggerWritesUtf8WithConsoleLineEndings) {
	TestPipe out;
	TestPipe err;
	{
		ScopedStdHandle out_handle(STD_OUTPUT_HANDLE, out.write);
		ScopedStdHandle err_handle(STD_ERROR_HANDLE, err.write);
		WindowsTerminalLogger logger;
		// Covers both line ends: "\r\n" must not gain a second "\r", while the lone "\n" becomes
		// "\r\n". The accented letters must arrive as the same UTF-8 bytes.
		stream_log_text(logger, false, "one\r\ntwo\n%s", "\xC3\xA9t\xC3\xA9");
		stream_log_text(logger, true, "bad %d\n", 7);
		// Longer than the stack buffer: formatted again on the heap, whole.
		for (size_t length : { size_t(1023), size_t(1024), size_t(5000) }) {
			// length - 1 letters and the "|" make exactly length bytes, so the three texts lie
			// just below, at and far above 1024. The "|" shows that the end was not cut off.
			stream_log_text(logger, false, "%s|", std::string(length - 1, 'x').c_str());
		}
		// This switch is global, so it is turned on again right after the one hidden line;
		// otherwise later output would vanish too.
		print_output_enabled = false;
		stream_log_text(logger, false, "hidden\n");
		print_output_enabled = true;
	}
	const std::string expected = "one\r\ntwo\r\n\xC3\xA9t\xC3\xA9" + std::string(1022, 'x') + "|" + std::string(1023, 'x') + "|" + std::string(4999, 'x') + "|";
	EXPECT_EQ(out.drain(), expected);
	EXPECT_EQ(err.drain(), "bad 7\r\n");
}

TEST_F(OSWindowsTest, LoggerWritesPlainReportsWhenOutputIsNotAConsole) {
	TestPipe out;
	TestPipe err;
	{
		ScopedStdHandle out_handle(STD_OUTPUT_HANDLE, out.write);
		ScopedStdHandle err_handle(STD_ERROR_HANDLE, err.write);
		WindowsTerminalLogger logger;
		// With a message given, the report shows it and leaves the condition out.
		logger.log_error("load", "core/io/thing.cpp", 12, "p_path.is_empty()", "No path given.", false, REPORT_WARNING);
		// With an empty message, the condition takes its place.
		logger.log_error("load", "core/io/thing.cpp", 13, "p_path.is_empty()", "", false, REPORT_ERROR);
	}
	// Reports go to standard error alone, warnings included.
	EXPECT_EQ(out.drain(), "");
	EXPECT_EQ(err.drain(), "WARNING: No path given.\r\n   at: load (core/io/thing.cpp:12)\r\n"
						   "ERROR: p_path.is_empty()\r\n   at: load (core/io/thing.cpp:13)\r\n");
}

TEST_F(OSWindowsTest, LoggerColoursReportsOnAConsole) {
	// A console of the test's own: the report's text goes to it through standard error, so
	// that the colour of every cell can be read back.
	auto open_console = []() {
		// CONOUT$ opens the screen buffer of the attached console even when standard output is
		// redirected.
		return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
	};
	// A handle that opens is not enough; GetConsoleMode succeeds only when a console really
	// answers behind it.
	auto usable = [](HANDLE p_console) {
		DWORD mode = 0;
		return p_console != INVALID_HANDLE_VALUE && GetConsoleMode(p_console, &mode);
	};
	HANDLE console = open_console();
	bool own_console = false;
	if (!usable(console)) {
		if (console != INVALID_HANDLE_VALUE) {
			CloseHandle(console);
		}
		// A process can have only one console, so AllocConsole would fail while an unusable one is
		// still attached.
		FreeConsole();
		own_console = AllocConsole();
		console = open_console();
	}
	if (!usable(console)) {
		// Wine without a display makes a console whose handles answer no console call.
		if (console != INVALID_HANDLE_VALUE) {
			CloseHandle(console);
		}
		if (own_console) {
			FreeConsole();
		}
		GTEST_SKIP() << "No working console can be made here.";
	}
	{
		ScopedStdHandle out(STD_OUTPUT_HANDLE, console);
		ScopedStdHandle err(STD_ERROR_HANDLE, console);
		ASSERT_EQ(os.get_stdout_type(), OS::STD_HANDLE_CONSOLE);
		// A blue background, with the cursor at the start of a clean line.
		SetConsoleTextAttribute(console, 0x17);
		DWORD written = 0;
		WriteConsoleA(console, "\r\n", 2, &written, nullptr);
		CONSOLE_SCREEN_BUFFER_INFO info = {};
		GetConsoleScreenBufferInfo(console, &info);
		// The report starts at this cell; the reads below take its two lines from here.
		const COORD start = info.dwCursorPosition;

		WindowsTerminalLogger logger;
		logger.log_error("load", "thing.cpp", 12, "p_path.is_empty()", "No path", false, REPORT_WARNING);

		GetConsoleScreenBufferInfo(console, &info);
		EXPECT_EQ(info.wAttributes, 0x17); // Restored.
		WORD attributes[32] = {};
		char cells[32] = {};
		DWORD read = 0;
		ReadConsoleOutputAttribute(console, attributes, 32, start, &read);
		ReadConsoleOutputCharacterA(console, cells, 32, start, &read);
		EXPECT_EQ(std::string(cells, 16), "WARNING: No path");
		// The high digit is the background and the low digit the text: 0x17 before the report, so
		// 0x1E keeps the blue 1 and changes only the text colour.
		EXPECT_EQ(attributes[0], 0x1E); // "WARNING:" in bright yellow on blue.
		// Cell 7 is the colon, the last of the heading, and cell 9 the first letter of the
		// message.
		EXPECT_EQ(attributes[7], 0x1E);
		EXPECT_EQ(attributes[9], 0x16); // The message in dark yellow on blue.
		const COORD next_line = { 0, SHORT(start.Y + 1) };
		ReadConsoleOutputAttribute(console, attributes, 32, next_line, &read);
		ReadConsoleOutputCharacterA(console, cells, 32, next_line, &read);
		// Unlike the plain report, the console form leaves out the function name and indents by
		// five spaces.
		EXPECT_EQ(std::string(cells, 23), "     at: (thing.cpp:12)");
		EXPECT_EQ(attributes[0], 0x08); // The location in grey on black.
		EXPECT_EQ(attributes[9], 0x08);
	}
	CloseHandle(console);
	// A console that was there before the test stays attached.
	if (own_console) {
		FreeConsole();
	}
}
