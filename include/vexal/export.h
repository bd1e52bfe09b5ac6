// Marks what the library exports. VEXAL_API: the C-linkage table of 380 functions. VEXAL_CLASS:
// every class of the public headers, with all its out-of-line members, its virtual table and
// type information. VEXAL_VISIBLE: a free C++ function or variable of a public header (they
// live in namespace vexal). On Windows the marks are dllexport/dllimport; on Linux they make
// the symbols visible and the version script (cmake/exports.cmake) lets them through.
#pragma once

#if defined(_WIN32)
#if defined(VEXAL_BUILDING)
#define VEXAL_VISIBLE __declspec(dllexport)
#else
#define VEXAL_VISIBLE __declspec(dllimport)
#endif
#define VEXAL_STDCALL __stdcall
#define VEXAL_CLASS VEXAL_VISIBLE
#else
#define VEXAL_VISIBLE __attribute__((visibility("default")))
#define VEXAL_STDCALL
#define VEXAL_CLASS __attribute__((visibility("default")))
#endif

// VEXAL_API(int32_t) Foo(...) declares or defines the export Foo.
#define VEXAL_API(ret) extern "C" VEXAL_VISIBLE ret VEXAL_STDCALL
