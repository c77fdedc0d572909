// Functions of a shared library that is loaded when it is first needed
// instead of with the program, so a start neither maps nor relocates it.
#pragma once

#include <dlfcn.h>

// Sets f to the loaded library's function of that name; ok turns false when
// the library lacks it.
template <typename F>
void BindSymbol(void* lib, const char* name, F& f, bool& ok)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    ok = ok && f != nullptr;
}
