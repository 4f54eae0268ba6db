// Linked in only with the C++ runtime itself (QUENDAL_STATIC_CXX_RUNTIME).
// The runtime's own handler for an uncaught exception says the same, but
// writes the type's name demangled, and the demangler is some 50 KB of the
// program; the mangled name still tells the type.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        const char* name = type->name();
        if (*name == '*') ++name;
        std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n", name);
        try {
            throw;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "  what():  %s\n", e.what());
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();  // the fault handler gives the terminal back
}

}  // namespace __gnu_cxx
