#pragma once
// The two reference interpreters the script VM is measured against: the system's Lua 5.4 and
// LuaJIT libraries, each loaded at run time into its own namespace (both export the same
// names, so neither can be linked in). LuaJIT runs with its JIT off, as an interpreter.
//
// A program is Lua text that defines a global function bench_main returning the checksum as
// a number; it is compiled once when loaded and run by each call to run.

#include <cstdint>
#include <string>

struct lua_State;

class BenchLua {
public:
	enum Flavour {
		LUA_5_4,
		LUAJIT_INTERPRETER,
	};

	explicit BenchLua(Flavour p_flavour);
	~BenchLua();
	BenchLua(const BenchLua &) = delete;
	BenchLua &operator=(const BenchLua &) = delete;

	// False, with the reason in get_error, when the library or the program could not be loaded.
	bool load(const std::string &p_program);
	// Runs bench_main; false (reason in get_error) when it raised an error.
	bool run(double &r_checksum);
	const std::string &get_error() const { return error; }

private:
	struct Api;
	Flavour flavour;
	void *library = nullptr;
	Api *api = nullptr;
	lua_State *state = nullptr;
	std::string error;

	bool call_protected(int p_results);
};

// The Lua texts of the benchmark programs, by name ("fib", "loop", "mandelbrot", "sieve",
// "dictionary", "methods", "await", "binary_trees").
const char *bench_lua_program(const std::string &p_name);
