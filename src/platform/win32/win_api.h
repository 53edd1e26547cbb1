// windows.h for the Win32 platform code, without the A/W name macros that would rename
// our own methods (Files::DeleteFile would otherwise become DeleteFileW in this file only).
// The code names the wide functions itself, and the whole Windows build has UNICODE, so
// that a generic name left over takes wide text too.
#pragma once

#if !defined(UNICODE) || !defined(_UNICODE)
#error "the Windows code calls the wide functions and expects a UNICODE build"
#endif

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetDriveType
#undef MoveFile
#undef RemoveDirectory
#undef ReplaceFile
