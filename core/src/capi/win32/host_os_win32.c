#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <stdio.h>
#include <stdlib.h>

#include "core/src/capi/host_os.h"

/* UTF-8 to a new UTF-16 string with `extra` more NULs at its end; the
 * caller frees it. */
static wchar_t* wide(const char* text, int extra) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
  if (n <= 0) return NULL;
  wchar_t* out = calloc((size_t)(n + extra), sizeof *out);
  if (out != NULL) MultiByteToWideChar(CP_UTF8, 0, text, -1, out, n);
  return out;
}

/* The shell's file operations want backslashes; so does LoadLibraryW. */
static void backslashes(wchar_t* path) {
  for (; *path != 0; ++path) {
    if (*path == L'/') *path = L'\\';
  }
}

void* host_load_library(const char* path, char* error, size_t size) {
  wchar_t* name = wide(path, 0);
  if (name == NULL) {
    snprintf(error, size, "not UTF-8");
    return NULL;
  }
  backslashes(name);
  HMODULE library = LoadLibraryW(name);
  free(name);
  if (library == NULL) snprintf(error, size, "LoadLibraryW failed with error %lu", GetLastError());
  return (void*)library;
}

host_function host_find_function(void* library, const char* name) {
  return (host_function)GetProcAddress((HMODULE)library, name);
}

int host_fresh_folder(const char* path) {
  /* SHFileOperationW takes a list of paths ended by an empty one. */
  wchar_t* name = wide(path, 1);
  if (name == NULL) return -1;
  backslashes(name);
  SHFILEOPSTRUCTW op = {0};
  op.wFunc = FO_DELETE;
  op.pFrom = name;
  op.fFlags = FOF_NO_UI;
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && SHFileOperationW(&op) != 0) {
    free(name);
    return -1;
  }
  const int made = SHCreateDirectoryExW(NULL, name, NULL) == ERROR_SUCCESS ? 0 : -1;
  free(name);
  return made;
}

void host_set_env(const char* name, const char* value) {
  wchar_t* key = wide(name, 0);
  wchar_t* text = wide(value, 0);
  if (key != NULL && text != NULL) SetEnvironmentVariableW(key, text);
  free(key);
  free(text);
}

long host_process_id(void) { return (long)GetCurrentProcessId(); }
