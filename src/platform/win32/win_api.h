// windows.h for the Win32 platform code, without the A/W name macros that would rename
// our own methods (Files::DeleteFile would otherwise become DeleteFileA in this file only).
#pragma once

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
