// windows.h as this folder takes it: the wide (UNICODE) names, without the
// min and max macros, and without the DrawText macro, which would rename the paint plan's DrawText
// command in the files that see it.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#undef DrawText
