// windows.h as the adapters of core, the text service and the on-screen
// keyboard take it: the wide (UNICODE) names, without the min and max
// macros, the lean set of headers (a file includes the COM, shell or text
// services headers it needs after this one), and without the DrawText
// macro, which would rename the on-screen keyboard's DrawText paint
// command in every file that sees it (GDI's is called by its wide name,
// DrawTextW).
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
