#include "core/templates/rid_owner.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>

// Constant-initialised, so owners made by other static initialisers already find it at 1.
std::atomic<uint64_t> RID_AllocBase::id_counter(1);

const char *RID_AllocBase::_element_limit_message(const char *p_description, char *r_buffer, size_t p_size) {
	snprintf(r_buffer, p_size, "Element limit for RID of type '%s' reached.", p_description);
	return r_buffer;
}

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_description, const std::type_info &p_type) {
	const char *type_name = p_description;
	char *demangled = nullptr;
	if (type_name == nullptr) {
		// The ABI's demangler returns a malloc'd buffer, which must go back to free().
		int status = 0;
		demangled = abi::__cxa_demangle(p_type.name(), nullptr, nullptr, &status);
		type_name = (status == 0 && demangled != nullptr) ? demangled : p_type.name();
	}
	// The report carries its own "ERROR: " prefix: it is a plain line on the error output,
	// not an error-macro report with a source location.
	fprintf(stderr, "ERROR: %d RID allocations of type '%s' were leaked at exit.\n", int(p_count), type_name);
	fflush(stderr);
	::free(demangled);
}
