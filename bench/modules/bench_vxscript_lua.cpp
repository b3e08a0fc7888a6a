// Loading Lua 5.4 and LuaJIT with dlopen, and the Lua texts of the benchmark programs. Each
// text does what the hand-assembled script function of the same name does, in the same
// order of operations, so the checksums agree.

#include "bench/modules/bench_vxscript_lua.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <map>

// The few entry points used, by the names both libraries export; the calls whose names
// differ between the two are bound per flavour.
struct BenchLua::Api {
	// Every pointer starts null. The first six are bound for either flavour, but only one of the
	// two groups below is, so a call through the other flavour's group would go through a null
	// pointer.
	lua_State *(*new_state)() = nullptr;
	void (*open_libs)(lua_State *) = nullptr;
	int (*load_string)(lua_State *, const char *) = nullptr;
	void (*close)(lua_State *) = nullptr;
	void (*set_top)(lua_State *, int) = nullptr;
	const char *(*to_string)(lua_State *, int, size_t *) = nullptr;
	// Lua 5.4.
	int (*pcallk)(lua_State *, int, int, int, intptr_t, void *) = nullptr;
	double (*to_numberx)(lua_State *, int, int *) = nullptr;
	int (*get_global)(lua_State *, const char *) = nullptr;
	// LuaJIT.
	int (*pcall)(lua_State *, int, int, int) = nullptr;
	double (*to_number)(lua_State *, int) = nullptr;
	void (*get_field)(lua_State *, int, const char *) = nullptr;
};

namespace {

// LuaJIT's pseudo-index of the globals table.
constexpr int LUAJIT_GLOBALS_INDEX = -10002;

// T is deduced from the Api field, so the untyped address from dlsym takes the signature declared
// there; nothing compares that signature with the library's own.
template <typename T>
bool bench_lua_bind(void *p_library, const char *p_name, T &r_function) {
	r_function = reinterpret_cast<T>(dlsym(p_library, p_name));
	return r_function != nullptr;
}

} // namespace

// Opens nothing: api and state stay null until load, which must succeed before run is called.
BenchLua::BenchLua(Flavour p_flavour) :
	flavour(p_flavour) {}

// The order matters: lua_close is code inside the library and is reached through api, so the state
// goes first and the library last. The null checks cover a load that stopped partway.
BenchLua::~BenchLua() {
	if (state != nullptr) {
		api->close(state);
	}
	delete api;
	if (library != nullptr) {
		dlclose(library);
	}
}

// Calls the function on top of the Lua stack with no arguments. Success leaves p_results values on
// the stack; failure leaves it empty and the message in error.
bool BenchLua::call_protected(int p_results) {
	const int status = flavour == LUA_5_4 ? api->pcallk(state, 0, p_results, 0, 0, nullptr) : api->pcall(state, 0, p_results, 0);
	if (status != 0) {
		const char *text = api->to_string(state, -1, nullptr);
		// The text belongs to a Lua string on the stack, so it is copied before set_top drops that
		// string.
		error = text != nullptr ? text : "unknown Lua error";
		api->set_top(state, 0);
		return false;
	}
	return true;
}

// Meant for one call per object, since library, api and state are overwritten without being
// released. A failed step returns at once and leaves what was acquired to the destructor.
bool BenchLua::load(const std::string &p_program) {
	const char *name = flavour == LUA_5_4 ? "liblua5.4.so.0" : "libluajit-5.1.so.2";
	// RTLD_LOCAL keeps the two libraries' identical names apart; RTLD_NOW resolves functions here
	// instead of during a timed run.
	library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr) {
		error = std::string("cannot load ") + name + " (install liblua5.4-dev and libluajit-5.1-dev)";
		return false;
	}
	api = new Api;
	bool bound = bench_lua_bind(library, "luaL_newstate", api->new_state) && bench_lua_bind(library, "luaL_openlibs", api->open_libs) &&
			bench_lua_bind(library, "luaL_loadstring", api->load_string) && bench_lua_bind(library, "lua_close", api->close) &&
			bench_lua_bind(library, "lua_settop", api->set_top) && bench_lua_bind(library, "lua_tolstring", api->to_string);
	if (flavour == LUA_5_4) {
		// In 5.4 lua_pcall and lua_tonumber are macros over these two functions, so there are no
		// such symbols to look up.
		bound = bound && bench_lua_bind(library, "lua_pcallk", api->pcallk) && bench_lua_bind(library, "lua_tonumberx", api->to_numberx) &&
				bench_lua_bind(library, "lua_getglobal", api->get_global);
	} else {
		// Here lua_getglobal is the macro, over lua_getfield on the globals pseudo-index.
		bound = bound && bench_lua_bind(library, "lua_pcall", api->pcall) && bench_lua_bind(library, "lua_tonumber", api->to_number) &&
				bench_lua_bind(library, "lua_getfield", api->get_field);
	}
	if (!bound) {
		error = std::string("missing Lua entry points in ") + name;
		return false;
	}
	state = api->new_state();
	api->open_libs(state);
	// LuaJIT as an interpreter: the JIT is switched off before the program is compiled.
	const std::string text = std::string("if jit then jit.off() assert(not jit.status()) end\n") + p_program;
	// This only compiles the text and pushes it as a function. The added first line runs with the
	// chunk, before bench_main is defined, and does nothing in 5.4, where jit is nil.
	if (api->load_string(state, text.c_str()) != 0) {
		const char *message = api->to_string(state, -1, nullptr);
		error = message != nullptr ? message : "cannot compile the program";
		return false;
	}
	// Running the chunk defines the global bench_main and returns nothing, so run starts with an
	// empty stack.
	return call_protected(0);
}

// r_checksum is written only on success.
bool BenchLua::run(double &r_checksum) {
	if (flavour == LUA_5_4) {
		api->get_global(state, "bench_main");
	} else {
		api->get_field(state, LUAJIT_GLOBALS_INDEX, "bench_main");
	}
	if (!call_protected(1)) {
		return false;
	}
	// Both flavours yield a double, exact for integers up to 2^53. The loop program gives 1428571
	// full cycles of 21 plus 0 + 1 + 2, which is 29999994.
	r_checksum = flavour == LUA_5_4 ? api->to_numberx(state, -1, nullptr) : api->to_number(state, -1);
	// Dropping the result keeps the stack from growing over repeated runs.
	api->set_top(state, 0);
	return true;
}

// Returns null for an unknown name. bench_lua hands the result straight to load, which builds a
// std::string from it, so each lua_name in bench_programs must be a key here.
const char *bench_lua_program(const std::string &p_name) {
	static const std::map<std::string, const char *> programs = {
		{ "fib", R"(
local function fib(n)
	if n < 2 then return n end
	return fib(n - 1) + fib(n - 2)
end
function bench_main() return fib(30) end
)" },
		{ "loop", R"(
function bench_main()
	local s = 0
	for i = 0, 9999999 do s = s + i % 7 end
	return s
end
)" },
		{ "mandelbrot", R"(
function bench_main()
	local total = 0
	for y = 0, 255 do
		local ci = 2.0 * y / 256.0 - 1.0
		for x = 0, 255 do
			local cr = 2.0 * x / 256.0 - 1.5
			local zr, zi, i = 0.0, 0.0, 0
			while i < 50 and zr * zr + zi * zi <= 4.0 do
				local t = zr * zr - zi * zi + cr
				zi = 2.0 * zr * zi + ci
				zr = t
				i = i + 1
			end
			total = total + i
		end
	end
	return total
end
)" },
		{ "sieve", R"(
function bench_main()
	local n = 1000000
	local flags = {}
	for i = 0, n do flags[i] = true end
	local count = 0
	local i = 2
	while i <= n do
		if flags[i] then
			count = count + 1
			local j = i * i
			while j <= n do
				flags[j] = false
				j = j + i
			end
		end
		i = i + 1
	end
	return count
end
)" },
		{ "dictionary", R"(
function bench_main()
	local d = {}
	for i = 0, 99999 do d["k" .. i] = i end
	local s = 0
	for i = 0, 99999 do s = s + d["k" .. i] end
	return s
end
)" },
		{ "methods", R"(
local Counter = {}
Counter.__index = Counter
function Counter:step(v)
	self.total = self.total + v
	self.count = self.count + 1
	return self.total
end
function bench_main()
	local c = setmetatable({ total = 0, count = 0 }, Counter)
	for i = 0, 999999 do c:step(i % 10) end
	return c.total + c.count
end
)" },
		{ "await", R"(
function bench_main()
	local total = 0
	local worker = coroutine.wrap(function()
		while true do
			local v = coroutine.yield()
			total = total + v
		end
	end)
	worker()
	for i = 0, 99999 do worker(i) end
	return total
end
)" },
		{ "binary_trees", R"(
local function make(d)
	if d == 0 then return { false, false } end
	return { make(d - 1), make(d - 1) }
end
local function check(t)
	if not t[1] then return 1 end
	return 1 + check(t[1]) + check(t[2])
end
function bench_main()
	local total = 0
	local d = 16
	local iterations = 1
	while d >= 4 do
		for i = 1, iterations do total = total + check(make(d)) end
		d = d - 2
		iterations = iterations * 4
	end
	return total
end
)" },
	};
	auto found = programs.find(p_name);
	return found != programs.end() ? found->second : nullptr;
}
