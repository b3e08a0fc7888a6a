// The host build's driver of a fuzz target: runs LLVMFuzzerTestOneInput once on every file
// of the folders (or on the files) named on the command line, so that CI replays the seed
// corpora as a regression check under g++ and the sanitizers, with no fuzzing engine.
//
// Each input is copied into a buffer of exactly its size, as libFuzzer does, so that the
// address sanitizer catches a target that reads one byte too far. Files run in name order,
// and each name is printed before it runs: when an input crashes, the last name in the
// output is the one. A run that finds no input at all fails, since a wrong path would
// otherwise pass silently.
//
// Test support, not engine code: it uses the standard library's file system calls, in
// their error-code forms.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size);

namespace {

namespace fs = std::filesystem;

// Reads a whole file into a buffer of its exact size; false when it cannot be read.
bool read_file(const fs::path &p_path, std::unique_ptr<uint8_t[]> &r_data, size_t &r_size) {
	FILE *file = fopen(p_path.c_str(), "rb");
	if (file == nullptr) {
		return false;
	}
	std::vector<uint8_t> bytes;
	uint8_t chunk[4096];
	size_t got;
	while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0) {
		bytes.insert(bytes.end(), chunk, chunk + got);
	}
	const bool ok = ferror(file) == 0;
	fclose(file);
	r_size = bytes.size();
	r_data.reset(new uint8_t[r_size]);
	std::copy(bytes.begin(), bytes.end(), r_data.get());
	return ok;
}

// The regular files a command-line argument names: itself, or a folder's files in name order.
bool list_inputs(const fs::path &p_arg, std::vector<fs::path> &r_inputs) {
	std::error_code error;
	if (fs::is_regular_file(p_arg, error)) {
		r_inputs.push_back(p_arg);
		return true;
	}
	if (!fs::is_directory(p_arg, error)) {
		return false;
	}
	std::vector<fs::path> found;
	for (fs::directory_iterator it(p_arg, error), end; !error && it != end; it.increment(error)) {
		if (it->is_regular_file(error)) {
			found.push_back(it->path());
		}
	}
	if (error) {
		return false;
	}
	std::sort(found.begin(), found.end());
	r_inputs.insert(r_inputs.end(), found.begin(), found.end());
	return true;
}

} // namespace

int main(int argc, char **argv) {
	if (argc < 2) {
		fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", argc > 0 ? argv[0] : "replay");
		return 2;
	}
	std::vector<fs::path> inputs;
	for (int i = 1; i < argc; i++) {
		if (!list_inputs(argv[i], inputs)) {
			fprintf(stderr, "cannot read %s\n", argv[i]);
			return 1;
		}
	}
	for (const fs::path &input : inputs) {
		std::unique_ptr<uint8_t[]> data;
		size_t size = 0;
		if (!read_file(input, data, size)) {
			fprintf(stderr, "cannot read %s\n", input.c_str());
			return 1;
		}
		printf("running %s (%zu bytes)\n", input.c_str(), size);
		fflush(stdout);
		LLVMFuzzerTestOneInput(data.get(), size);
	}
	printf("ran %zu inputs\n", inputs.size());
	return inputs.empty() ? 1 : 0;
}
