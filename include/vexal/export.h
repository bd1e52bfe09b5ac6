// Marks the library's C-linkage exports and its host-visible classes (the error classes,
// which a host catches by type and whose inline members it instantiates).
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
