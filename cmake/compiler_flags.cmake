option(VEXON_SANITIZE "Host build: AddressSanitizer, UndefinedBehaviorSanitizer and DEV_ENABLED (off for benchmarks)" ON)

# Flags shared by every engine target. Results of float arithmetic are fixed to the bit in
# places, so fused multiply-add contraction and fast-math stay off in both builds.
# Warnings are defects: they fail the build. A function that no header declares must be
# file-local (anonymous namespace), so a stray definition cannot shadow another file's.
add_compile_options(-Wall -Wextra -Werror -Wmissing-declarations -ffp-contract=off -fno-fast-math)

# Report texts carry source paths relative to the checkout, and ccache must hit in a fresh
# clone in another folder: keep the absolute checkout path out of what the compiler sees.
# ccache turns absolute paths below its base folder into paths relative to the build folder,
# so both spellings of the checkout are mapped away.
file(RELATIVE_PATH VEXON_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" VEXON_SOURCE_FROM_BUILD "${VEXON_SOURCE_FROM_BUILD}")
add_compile_options(
	-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
	-fmacro-prefix-map=${VEXON_SOURCE_FROM_BUILD}/=
	-fdebug-prefix-map=${CMAKE_SOURCE_DIR}/=
)

if(WIN32)
	# Number formatting must match the host's C library, not the old msvcrt printf.
	add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX
		_WIN32_WINNT=0x0A00 WINVER=0x0A00)
elseif(VEXON_SANITIZE)
	# The host build is for development: sanitizers on, and any finding fails the run.
	set(VEXON_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
		-fno-omit-frame-pointer)
	add_compile_options(${VEXON_SANITIZE_FLAGS})
	# Development build: internal invariants (DEV_ASSERT) are checked.
	add_compile_definitions(DEV_ENABLED)
	add_link_options(${VEXON_SANITIZE_FLAGS})
endif()
