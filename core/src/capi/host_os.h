/* What the C host test needs of the operating system: loading a library
 * and finding its functions, a fresh folder, the environment and the
 * process id. host_os_posix.c (dlopen) and win32/host_os_win32.c
 * (LoadLibraryW) implement it. */
#ifndef KIV_CORE_SRC_CAPI_HOST_OS_H_
#define KIV_CORE_SRC_CAPI_HOST_OS_H_

#include <stddef.h>

typedef void (*host_function)(void);

/* The loaded library, or NULL with a reason in `error`. */
void* host_load_library(const char* path, char* error, size_t size);
/* The exported function, or NULL. */
host_function host_find_function(void* library, const char* name);
/* Removes `path` with everything in it, then makes it again, empty;
 * 0 on success. */
int host_fresh_folder(const char* path);
/* Sets a variable of this process's environment (UTF-8). */
void host_set_env(const char* name, const char* value);
long host_process_id(void);

#endif
