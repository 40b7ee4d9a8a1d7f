// KERNEL: global memory, modules, profile files, program start, procedure instances.
#pragma once

#include "types.h"

// Global memory flags
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags result bits
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

HGLOBAL WINAPI GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void FAR* WINAPI GlobalLock(HGLOBAL mem);
BOOL WINAPI GlobalUnlock(HGLOBAL mem);
HGLOBAL WINAPI GlobalFree(HGLOBAL mem);
DWORD WINAPI GlobalSize(HGLOBAL mem);
UINT WINAPI GlobalFlags(HGLOBAL mem);

int WINAPI GetModuleFileName(HINSTANCE inst, LPSTR buffer, int size);
UINT WINAPI GetWindowsDirectory(LPSTR buffer, UINT size);

UINT WINAPI GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
int WINAPI GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size, LPCSTR file);
BOOL WINAPI WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
UINT WINAPI GetProfileInt(LPCSTR section, LPCSTR key, int def);
int WINAPI GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size);
BOOL WINAPI WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// WinExec results below 32 are errors
#define WINEXEC_OUT_OF_MEMORY 0
#define WINEXEC_FILE_NOT_FOUND 2
#define WINEXEC_PATH_NOT_FOUND 3
#define WINEXEC_ACCESS_DENIED 5
#define WINEXEC_INSUFFICIENT_MEMORY 8
#define WINEXEC_INVALID_EXE 11
UINT WINAPI WinExec(LPCSTR cmdLine, UINT cmdShow);

FARPROC WINAPI MakeProcInstance(WNDPROC proc, HINSTANCE inst);
FARPROC WINAPI MakeProcInstance(DLGPROC proc, HINSTANCE inst);
void WINAPI FreeProcInstance(FARPROC proc);

DWORD WINAPI GetTickCount(void);
DWORD WINAPI GetCurrentTime(void);

// a * b / c with a 32-bit intermediate, rounded to the nearest integer (halves
// away from zero); -1 when c is 0 or the result does not fit 16 bits.
int WINAPI MulDiv(int a, int b, int c);
