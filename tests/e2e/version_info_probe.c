/* Prints the version resource of the program named by its argument as the
   Windows version API reads it: the four numbers of FILEVERSION and of
   PRODUCTVERSION, then the FileVersion and ProductVersion strings of the
   StringFileInfo block 040904b0, in UTF-8, one per line, and after them
   each further string named after the program. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static void PrintNumbers(const char *label, DWORD high, DWORD low) {
  printf("%s %u,%u,%u,%u\n", label, (unsigned)HIWORD(high), (unsigned)LOWORD(high),
         (unsigned)HIWORD(low), (unsigned)LOWORD(low));
}

static int PrintString(const void *info, const wchar_t *name) {
  wchar_t path[128];
  wchar_t *text = NULL;
  UINT length = 0;
  char utf8[1024];
  swprintf(path, sizeof path / sizeof path[0], L"\\StringFileInfo\\040904b0\\%ls", name);
  if (!VerQueryValueW(info, path, (void **)&text, &length)) {
    fprintf(stderr, "no %ls\n", path);
    return 0;
  }
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
  if (bytes == 0) {
    return 0;
  }
  printf("%ls %s\n", name, utf8);
  return 1;
}

int wmain(int argc, wchar_t **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: version_info_probe PROGRAM [STRING...]\n");
    return 2;
  }
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
  void *info = size ? malloc(size) : NULL;
  if (info == NULL || !GetFileVersionInfoW(argv[1], 0, size, info)) {
    fprintf(stderr, "no version resource (error %lu)\n", GetLastError());
    return 1;
  }
  VS_FIXEDFILEINFO *fixed = NULL;
  UINT fixed_length = 0;
  if (!VerQueryValueW(info, L"\\", (void **)&fixed, &fixed_length) ||
      fixed_length < sizeof *fixed) {
    fprintf(stderr, "no fixed file information\n");
    return 1;
  }
  PrintNumbers("FILEVERSION", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  PrintNumbers("PRODUCTVERSION", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  int found = PrintString(info, L"FileVersion") & PrintString(info, L"ProductVersion");
  for (int name = 2; name < argc; ++name) {
    found &= PrintString(info, argv[name]);
  }
  free(info);
  return found ? 0 : 1;
}
