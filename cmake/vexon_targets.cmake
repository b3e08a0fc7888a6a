# How engine libraries and test executables are declared, so that every area builds the
# same way.
#
# Compile time is what limits CI as the engine grows, so every target is a unity build:
# the sources of one folder are compiled in batches of VEXON_UNITY_BATCH_SIZE files, each
# batch one translation unit. Batching per folder keeps related files (which share most of
# their headers) together, and a fixed batch size keeps enough translation units for all
# cores and keeps a one-file change from recompiling a whole folder. A source that cannot
# join a batch (it defines a macro or a helper that clashes with a neighbour's) is left
# out by setting its SKIP_UNITY_BUILD_INCLUSION property where the target is declared,
# never by rewriting it.

option(VEXON_UNITY_BUILD "Compile the sources of each folder in batches (unity build)" ON)
set(VEXON_UNITY_BATCH_SIZE 8 CACHE STRING "How many sources of one folder form one unity translation unit")
if(VEXON_UNITY_BUILD)
	# In a batch every source is an included file, and GCC then warns about any class that
	# derives from a type of an anonymous namespace (every test fixture there): a warning
	# about the batching itself, not about the code.
	add_compile_options(-Wno-subobject-linkage)
endif()

# Puts the sources of p_target into unity groups: per folder, in name order, batches of
# VEXON_UNITY_BATCH_SIZE. Generated sources (in the build folder) stay on their own.
function(vexon_unity_batches p_target)
	if(NOT VEXON_UNITY_BUILD)
		return()
	endif()
	get_target_property(sources ${p_target} SOURCES)
	get_target_property(source_dir ${p_target} SOURCE_DIR)
	list(SORT sources)
	set(counts_folders "")
	foreach(source IN LISTS sources)
		if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^${CMAKE_BINARY_DIR}/")
			continue()
		endif()
		get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
		if(skip)
			continue()
		endif()
		if(IS_ABSOLUTE "${source}")
			file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
		else()
			file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source_dir}/${source})
		endif()
		get_filename_component(folder "${relative}" DIRECTORY)
		string(MAKE_C_IDENTIFIER "${folder}" folder_id)
		if(NOT DEFINED count_${folder_id})
			set(count_${folder_id} 0)
		endif()
		math(EXPR batch "${count_${folder_id}} / ${VEXON_UNITY_BATCH_SIZE}")
		math(EXPR count_${folder_id} "${count_${folder_id}} + 1")
		set_source_files_properties(${source} TARGET_DIRECTORY ${p_target}
			PROPERTIES UNITY_GROUP "${folder_id}_${batch}")
	endforeach()
	set_target_properties(${p_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Keeps the named sources (relative to p_folder below the checkout) out of unity batches.
# Set before the target that compiles them is declared.
function(vexon_compile_alone p_folder)
	foreach(source IN LISTS ARGN)
		set_source_files_properties(${CMAKE_SOURCE_DIR}/${p_folder}/${source}
			DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
	endforeach()
endfunction()

# Declares the static library of one area of the engine: every .cpp below p_folder (a new
# file needs no edit here), plus EXTRA sources. DEPENDS names the libraries of the layers
# below it (tools/layers.txt says which those are).
# NO_UNITY names sources (relative to p_folder) compiled on their own.
#   vexon_add_library(core FOLDER core DEPENDS vexon_thirdparty_mbedtls EXTRA gen.cpp)
function(vexon_add_library p_name)
	cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "DEPENDS;EXTRA;EXCLUDE;NO_UNITY")
	file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${arg_FOLDER}/*.cpp)
	foreach(pattern IN LISTS arg_EXCLUDE)
		list(FILTER sources EXCLUDE REGEX "${pattern}")
	endforeach()
	vexon_compile_alone(${arg_FOLDER} ${arg_NO_UNITY})
	add_library(vexon_${p_name} STATIC ${sources} ${arg_EXTRA})
	target_include_directories(vexon_${p_name} PUBLIC ${CMAKE_SOURCE_DIR})
	target_link_libraries(vexon_${p_name} PUBLIC ${arg_DEPENDS})
	vexon_unity_batches(vexon_${p_name})
endfunction()
