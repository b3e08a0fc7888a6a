// Tests of the Windows child processes and pipes, with a small console program of our own
// (tests/platform/windows/helpers/test_child.cpp) as the child: what a child receives as
// arguments, what execute collects, the process table's answers, kill, the pipes of
// execute_with_pipe in both modes, and named pipes.

#include "platform/windows/windows_processes.h"

#include "core/variant/dictionary.h"
#include "platform/windows/file_access_windows_pipe.h"
#include "platform/windows/windows_io_internal.h"
#include "tests/core/io/dir_access_test_helpers.h"
#include "tests/platform/windows/windows_test_helpers.h"
#include "tests/test_host/error_capture.h"
#include "tests/test_host/test_environment.h"
#include "tests/test_host/text_helpers.h"

#include <gtest/gtest.h>

namespace {

// Decodes the literals as UTF-8, so arguments outside ASCII reach the child intact.
List<String> child_arguments(std::initializer_list<const char *> p_arguments) {
	List<String> arguments;
	for (const char *argument : p_arguments) {
		arguments.push_back(String::utf8(argument));
	}
	return arguments;
}

// Runs the test child to its end and returns what it wrote, with line ends reduced to "\n". A
// failed start is recorded as a test failure but does not stop the caller, which then compares
// whatever output there is.
String run_child(std::initializer_list<const char *> p_arguments, int32_t *r_exit_code = nullptr, bool p_read_stderr = false) {
	String output;
	// Passing a lock covers execute's locked way of appending output; tests that call execute
	// directly pass null for it.
	Mutex output_lock;
	EXPECT_EQ(WindowsProcesses::execute(test_child_path(), child_arguments(p_arguments), &output, r_exit_code, p_read_stderr, &output_lock, false), OK);
	return output.replace("\r\n", "\n");
}

// Waits (bounded) until the process table sees the child end.
bool wait_for_end(const WindowsProcesses &p_processes, OS::ProcessID p_pid) {
	// At most 1000 rounds of 10 ms, so a child that hangs fails the test after about ten seconds
	// instead of blocking it.
	for (int i = 0; i < 1000 && p_processes.is_process_running(p_pid); i++) {
		Sleep(10);
	}
	// Asks once more, so that an end during the last sleep still counts.
	return !p_processes.is_process_running(p_pid);
}

TEST(WindowsProcesses, ChildrenReceiveEveryArgumentExactlyAsGiven) {
	// Each entry strains the quoting of a Windows command line: spaces, an empty argument, inner
	// quotes and backslashes. "C:\Program Files\" needs quotes for its space, and its last
	// backslash would then escape the closing quote unless it is doubled.
	const char *arguments[] = { "plain", "a b", "x=1", "{}", "", "C:\\Program Files\\", "say \"hi\"", "x\" --evil \"y", "back\\\\slash", "tab\tin" };
	List<String> list;
	String expected;
	list.push_back("args");
	for (const char *argument : arguments) {
		list.push_back(argument);
		// The child prints each argument in brackets on its own line, so an empty or split
		// argument shows up in the comparison.
		expected += "[" + String::utf8(argument) + "]\n";
	}
	String output;
	ASSERT_EQ(WindowsProcesses::execute(test_child_path(), list, &output, nullptr, false, nullptr, false), OK);
	EXPECT_EQ(output.replace("\r\n", "\n"), expected);
}

TEST(WindowsProcesses, ExecuteCollectsOutputAndTheExitCode) {
	// Starts at -1 so that the 0 below can only have come from execute.
	int32_t exit_code = -1;
	// "two" has no line end after it: the output is passed on as written, with nothing added.
	EXPECT_EQ(run_child({ "lines" }, &exit_code), "one\ntwo");
	EXPECT_EQ(exit_code, 0);
	// With no string to collect into, the exit code still arrives.
	EXPECT_EQ(WindowsProcesses::execute(test_child_path(), child_arguments({ "exit", "7" }), nullptr, &exit_code, false, nullptr, false), OK);
	EXPECT_EQ(exit_code, 7);
}

TEST(WindowsProcesses, ExecuteConnectsStandardErrorOnlyWhenAskedAndNeverInput) {
	EXPECT_EQ(run_child({ "streams" }), "out\n");
	// With standard error asked for, both streams land in the same string.
	const String both = run_child({ "streams" }, nullptr, true);
	EXPECT_EQ(both, "out\nerr\n");
	// Wine gives a child started without a window a console of its own, and with it
	// standard handles, where Windows leaves the handles that were not passed empty.
	if (!running_under_wine()) {
		EXPECT_EQ(text(run_child({ "handles" })), "stdin none\nstderr none\n");
	}
}

TEST(WindowsProcesses, ChildrenStartInTheProcessFolder) {
	ScratchFolder scratch;
	// The current folder is shared by the whole process, so it is saved here and set back before
	// the result is checked.
	const String previous = windows_io_internal::process_current_dir();
	const Char16String folder = scratch.path().utf16();
	ASSERT_TRUE(SetCurrentDirectoryW(reinterpret_cast<const wchar_t *>(folder.get_data())));
	const String output = run_child({ "cwd" });
	const Char16String back = previous.utf16();
	SetCurrentDirectoryW(reinterpret_cast<const wchar_t *>(back.get_data()));
	// The same folder may be spelled with other separators or letter case, so both sides are
	// brought to one form.
	EXPECT_EQ(text(output.strip_edges().replace("\\", "/").to_lower()), text(scratch.path().to_lower()));
}

TEST(WindowsProcesses, ExecuteOfAMissingProgramFailsWithTheCommandLine) {
	ScratchFolder scratch;
	ErrorCapture capture;
	String output;
	const String missing = scratch.at("no such program.exe");
	EXPECT_EQ(WindowsProcesses::execute(missing, List<String>(), &output, nullptr, false, nullptr, false), ERR_CANT_FORK);
	// Counted before the two calls below, whose own reports are not checked.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"ret == 0\" is true. Returning: ERR_CANT_FORK");
	EXPECT_NE(capture.last().message.find("Could not create child process: \""), std::string::npos);
	WindowsProcesses processes;
	// The other two ways to start a child fail for the same path: one with the error code, the
	// other with an empty dictionary.
	EXPECT_EQ(processes.create_process(missing, List<String>(), nullptr, false), ERR_CANT_FORK);
	EXPECT_TRUE(processes.execute_with_pipe(missing, List<String>(), true).is_empty());
}

TEST(WindowsProcesses, TheTableNoticesAChildsEndAndKeepsItsCode) {
	WindowsProcesses processes;
	EXPECT_TRUE(processes.is_process_running(GetCurrentProcessId()));
	// -1 means that there is no exit code to give, both for a process still running and for an id
	// nobody knows.
	EXPECT_EQ(processes.get_process_exit_code(GetCurrentProcessId()), -1);
	EXPECT_FALSE(processes.is_process_running(0x7ffffff0));
	EXPECT_EQ(processes.get_process_exit_code(0x7ffffff0), -1);

	OS::ProcessID pid = 0;
	ASSERT_EQ(processes.create_process(test_child_path(), child_arguments({ "exit", "3" }), &pid, false), OK);
	EXPECT_NE(pid, 0);
	// The wait has to come first, because a running child has no exit code yet. The code must then
	// stay readable although the process is gone.
	ASSERT_TRUE(wait_for_end(processes, pid));
	EXPECT_EQ(processes.get_process_exit_code(pid), 3);
	EXPECT_FALSE(processes.is_process_running(pid));
}

TEST(WindowsProcesses, KillEndsChildrenAndOtherProcesses) {
	WindowsProcesses processes;
	OS::ProcessID pid = 0;
	// The long sleep keeps the child alive until it is killed.
	ASSERT_EQ(processes.create_process(test_child_path(), child_arguments({ "sleep", "30000" }), &pid, false), OK);
	EXPECT_TRUE(processes.is_process_running(pid));
	EXPECT_EQ(processes.kill(pid), OK);
	EXPECT_FALSE(processes.is_process_running(pid)); // Out of the table.

	// A process this table never started is still ended.
	WindowsProcesses other_table;
	// Started through the second table, so the first one knows nothing of this id and has to reach
	// the process through the system.
	ASSERT_EQ(other_table.create_process(test_child_path(), child_arguments({ "sleep", "30000" }), &pid, false), OK);
	EXPECT_EQ(processes.kill(pid), OK);
	// The table that started the child was not told of the kill and has to notice the end itself,
	// hence the wait.
	EXPECT_TRUE(wait_for_end(other_table, pid));
	EXPECT_EQ(processes.kill(0x7ffffff0), FAILED);
}

// Takes a pipe out of the dictionary that execute_with_pipe returns. An object of another type
// casts to null, so callers test is_valid() before they rely on the result.
Ref<FileAccess> pipe_of(const Dictionary &p_result, const char *p_key) {
	return Ref<FileAccess>(Object::cast_to<FileAccess>(p_result[p_key].operator Object *()));
}

TEST(WindowsProcesses, PipesReachTheChildsInputOutputAndErrors) {
	WindowsProcesses processes;
	// The last argument selects blocking pipes, on which a read waits for data; the non-blocking
	// mode has its own test below.
	const Dictionary result = processes.execute_with_pipe(test_child_path(), child_arguments({ "echo" }), true);
	ASSERT_FALSE(result.is_empty());
	const Ref<FileAccess> stdio = pipe_of(result, "stdio");
	const Ref<FileAccess> stderr_pipe = pipe_of(result, "stderr");
	ASSERT_TRUE(stdio.is_valid() && stderr_pipe.is_valid());
	const OS::ProcessID pid = int64_t(result["pid"]);
	EXPECT_TRUE(processes.is_process_running(pid));

	EXPECT_TRUE(stdio->store_string("hello\n"));
	// strip_edges removes the carriage return that the child's console line ending may leave.
	EXPECT_EQ(stdio->get_line().strip_edges(), "hello"); // Waits for the child's answer.
	// Closing our end of its input ends the child.
	Ref<FileAccessWindowsPipe>(stdio)->close();
	EXPECT_TRUE(wait_for_end(processes, pid));
	EXPECT_EQ(processes.get_process_exit_code(pid), 0);

	const Dictionary streams = processes.execute_with_pipe(test_child_path(), child_arguments({ "streams" }), true);
	ASSERT_FALSE(streams.is_empty());
	const Ref<FileAccess> errors = pipe_of(streams, "stderr");
	// Standard error is read first, although "out" comes first when the same child's streams are
	// merged: each stream has a pipe of its own.
	EXPECT_EQ(errors->get_line().strip_edges(), "err");
	EXPECT_EQ(pipe_of(streams, "stdio")->get_line().strip_edges(), "out");
	ErrorCapture capture;
	EXPECT_FALSE(errors->store_string("x")); // No write end.
	EXPECT_EQ(capture.last().message, "Pipe must be opened before use.");
}

TEST(WindowsProcesses, NonBlockingPipesAnswerAtOnce) {
	WindowsProcesses processes;
	const Dictionary result = processes.execute_with_pipe(test_child_path(), child_arguments({ "sleep", "5000" }), false);
	ASSERT_FALSE(result.is_empty());
	const Ref<FileAccess> stdio = pipe_of(result, "stdio");
	uint8_t byte = 0;
	// The child sleeps and writes nothing. A blocking read would hang here; this one has to return
	// no bytes and set the error.
	EXPECT_EQ(stdio->get_buffer(&byte, 1), 0u);
	EXPECT_EQ(stdio->get_error(), ERR_FILE_CANT_READ);
	// The length of a pipe is the number of bytes waiting in it, so 0 here and 4 after "ping" in
	// the next test.
	EXPECT_EQ(stdio->get_length(), 0u);
	// Ends the child now instead of leaving it to sleep on after the test.
	EXPECT_EQ(processes.kill(int64_t(result["pid"])), OK);
}

TEST(WindowsProcesses, NamedPipesConnectAClientToTheFirstOpener) {
	// The unique part keeps test runs at the same time from meeting on one pipe.
	const String name = "pipe://" + unique_test_name("vexon") + "/x";
	Ref<FileAccessWindowsPipe> server;
	server.instantiate();
	ASSERT_EQ(server->reopen(name, FileAccess::READ_WRITE), OK); // Returns at once, without a client.
	EXPECT_TRUE(server->get_pipe_name().begins_with("\\\\.\\pipe\\LOCAL\\vexon_"));
	// The "/" of the given name becomes "_" in the system's pipe name, while get_path still
	// returns the name as given.
	EXPECT_TRUE(server->get_pipe_name().ends_with("_x"));
	EXPECT_EQ(server->get_path(), name);

	Ref<FileAccessWindowsPipe> client;
	client.instantiate();
	// The same call with the same name: since the pipe exists by now, this opener becomes the
	// client.
	ASSERT_EQ(client->reopen(name, FileAccess::READ_WRITE), OK);
	EXPECT_TRUE(client->store_string("ping"));
	// Waits up to about five seconds for all four bytes, so the read below cannot come too early.
	for (int i = 0; i < 500 && server->get_length() < 4; i++) {
		Sleep(10);
	}
	ASSERT_EQ(server->get_length(), 4u);
	uint8_t bytes[4] = {};
	EXPECT_EQ(server->get_buffer(bytes, 4), 4u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), 4), "ping");
}

} // namespace
