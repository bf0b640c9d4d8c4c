#define _POSIX_C_SOURCE 200809L

#include "core/src/capi/host_os.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

void* host_load_library(const char* path, char* error, size_t size) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) snprintf(error, size, "%s", dlerror());
  return library;
}

host_function host_find_function(void* library, const char* name) {
  /* dlsym gives an object pointer; POSIX guarantees it converts to a
     function pointer, which memcpy does without a cast ISO C forbids. */
  void* symbol = dlsym(library, name);
  host_function function = NULL;
  if (symbol != NULL) memcpy(&function, &symbol, sizeof symbol);
  return function;
}

int host_fresh_folder(const char* path) {
  char command[1200];
  snprintf(command, sizeof command, "rm -rf '%s' && mkdir -p '%s'", path, path);
  return system(command) == 0 ? 0 : -1;
}

void host_set_env(const char* name, const char* value) { setenv(name, value, 1); }

long host_process_id(void) { return (long)getpid(); }
