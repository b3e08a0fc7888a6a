// End-to-end runs of vexon.exe: each folder under cases/ is a small project (project file,
// text scenes, resources) and an "expected.txt". The test packs the project with the
// engine's own pack writer, runs the Windows program headless under Wine on the pack (or
// on the folder itself, when the case asks for it), and checks the exit code and the
// printed lines.
//
// expected.txt, one directive a line ("#" starts a comment):
//   args: <arguments after the project's own>     e.g. --fixed-fps 60 --quit-after 12
//   mode: pack | path                             pack (the default) or --path <folder>
//   project: <folder relative to the case>        the project, when not the case folder
//   exit: <code>                                  the exit code (default 0)
//   line: <text>                                  a whole printed line; in this order
//   absent: <text>                                text that no printed line may hold
//
// The program and Wine come from the environment (VEXON_E2E_EXE, VEXON_E2E_CASES and
// VEXON_WINE), which CTest sets when a Windows build exists beside the host build.

#include "core/io/pck_packer.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct E2ECase {
	std::string name;
	fs::path folder;
	fs::path project;
	std::string args;
	bool path_mode = false;
	int exit_code = 0;
	std::vector<std::string> lines;
	std::vector<std::string> absent;
	std::string problem; // A malformed expected.txt.
};

std::string trim(const std::string &p_text) {
	const size_t begin = p_text.find_first_not_of(" \t\r\n");
	if (begin == std::string::npos) {
		return std::string();
	}
	return p_text.substr(begin, p_text.find_last_not_of(" \t\r\n") - begin + 1);
}

E2ECase read_case(const fs::path &p_folder) {
	E2ECase c;
	c.name = p_folder.filename().string();
	c.folder = p_folder;
	c.project = p_folder;
	std::ifstream in(p_folder / "expected.txt");
	if (!in) {
		c.problem = "no expected.txt";
		return c;
	}
	std::string line;
	while (std::getline(in, line)) {
		if (trim(line).empty() || trim(line)[0] == '#') {
			continue;
		}
		const size_t colon = line.find(':');
		if (colon == std::string::npos) {
			c.problem = "not a directive: " + line;
			return c;
		}
		const std::string key = trim(line.substr(0, colon));
		// A line keeps its leading spaces after the one that follows the colon: tree prints
		// indent.
		std::string value = line.substr(colon + 1);
		if (!value.empty() && value[0] == ' ') {
			value.erase(0, 1);
		}
		if (key == "args") {
			c.args = trim(value);
		} else if (key == "mode") {
			c.path_mode = trim(value) == "path";
		} else if (key == "project") {
			c.project = fs::weakly_canonical(p_folder / trim(value));
		} else if (key == "exit") {
			c.exit_code = std::atoi(trim(value).c_str());
		} else if (key == "line") {
			c.lines.push_back(value);
		} else if (key == "absent") {
			c.absent.push_back(trim(value));
		} else {
			c.problem = "unknown directive: " + key;
			return c;
		}
	}
	return c;
}

// A Windows path for Wine's view of the host's file system.
std::string windows_path(const fs::path &p_path) {
	return "Z:" + fs::absolute(p_path).generic_string();
}

// Packs every file of the project but expected.txt under "res://".
bool pack_project(const fs::path &p_project, const fs::path &p_pack, std::string &r_problem) {
	Ref<PCKPacker> packer;
	packer.instantiate();
	if (packer->pck_start(String::utf8(p_pack.string().c_str())) != OK) {
		r_problem = "cannot start the pack " + p_pack.string();
		return false;
	}
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(p_project)) {
		if (!entry.is_regular_file() || entry.path().filename() == "expected.txt") {
			continue;
		}
		const std::string relative = fs::relative(entry.path(), p_project).generic_string();
		if (packer->add_file(String::utf8(("res://" + relative).c_str()), String::utf8(entry.path().string().c_str())) != OK) {
			r_problem = "cannot pack " + relative;
			return false;
		}
	}
	if (packer->flush() != OK) {
		r_problem = "cannot write the pack";
		return false;
	}
	return true;
}

// Runs the command; its exit code (-1 when it did not end normally) and its output.
int run_command(const std::string &p_command, std::string &r_output) {
	FILE *pipe = popen((p_command + " 2>&1").c_str(), "r");
	if (pipe == nullptr) {
		return -1;
	}
	char buffer[4096];
	size_t count = 0;
	while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		r_output.append(buffer, count);
	}
	const int status = pclose(pipe);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> output_lines(const std::string &p_output) {
	std::vector<std::string> lines;
	std::istringstream in(p_output);
	std::string line;
	while (std::getline(in, line)) {
		while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
			line.pop_back();
		}
		lines.push_back(line);
	}
	return lines;
}

const char *env_or_empty(const char *p_name) {
	const char *value = getenv(p_name);
	return value != nullptr ? value : "";
}

} // namespace

TEST(E2E, ProjectsRunHeadlessWithTheirPrintedLinesAndExitCodes) {
	const std::string exe = env_or_empty("VEXON_E2E_EXE");
	const std::string cases_folder = env_or_empty("VEXON_E2E_CASES");
	const std::string wine = getenv("VEXON_WINE") != nullptr ? env_or_empty("VEXON_WINE") : "wine";
	if (exe.empty() || cases_folder.empty() || !fs::exists(exe)) {
		GTEST_SKIP() << "needs VEXON_E2E_EXE (the Windows build's vexon.exe) and VEXON_E2E_CASES";
	}
	ClassDB::register_class<PCKPacker>();
	std::vector<fs::path> folders;
	for (const fs::directory_entry &entry : fs::directory_iterator(cases_folder)) {
		if (entry.is_directory()) {
			folders.push_back(entry.path());
		}
	}
	std::sort(folders.begin(), folders.end());
	ASSERT_FALSE(folders.empty());

	char pattern[] = "/tmp/vexon_e2e_XXXXXX";
	const char *work = mkdtemp(pattern);
	ASSERT_NE(work, nullptr);
	for (const fs::path &folder : folders) {
		const E2ECase c = read_case(folder);
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(c.problem.empty()) << c.problem;
		std::string target;
		if (c.path_mode) {
			target = "--path \"" + windows_path(c.project) + "\"";
		} else {
			const fs::path pack = fs::path(work) / (c.name + ".vxpc");
			std::string problem;
			ASSERT_TRUE(pack_project(c.project, pack, problem)) << problem;
			target = "--main-pack \"" + windows_path(pack) + "\"";
		}
		std::string output;
		const int code = run_command(wine + " \"" + exe + "\" --headless " + target + " " + c.args, output);
		EXPECT_EQ(code, c.exit_code) << output;

		const std::vector<std::string> printed = output_lines(output);
		size_t at = 0;
		for (const std::string &expected : c.lines) {
			while (at < printed.size() && printed[at] != expected) {
				at++;
			}
			EXPECT_LT(at, printed.size()) << "missing, or out of order: \"" << expected << "\"\n"
										  << output;
			if (at < printed.size()) {
				at++;
			}
		}
		for (const std::string &text : c.absent) {
			EXPECT_EQ(output.find(text), std::string::npos) << "printed \"" << text << "\"\n"
															<< output;
		}
	}
	std::error_code ignored;
	fs::remove_all(work, ignored);
}
