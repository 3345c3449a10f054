// Functions that Windows XP SP3's KERNEL32.dll and msvcrt.dll export, which
// the shipped binaries may import. The list is taken from the minimum
// supported client of each function in Microsoft's documentation (Windows
// XP, Windows 2000 Professional or earlier for KERNEL32; the C runtime of
// XP, msvcrt.dll 7.0, for the C library): every function the DLL and
// tamrix.exe import today, and some near them that a change may bring in.
// It is not all that XP exports, only what is known to be there: a name
// missing here is one to check against that documentation before it is
// added. Functions of Vista and later (the slim reader/writer locks,
// CancelIoEx, CompareStringOrdinal, GetTickCount64, InitOnce*,
// InterlockedCompareExchange64, the condition variables, ...) never belong
// here: they are found at run time, by name.
#pragma once

#include <set>
#include <string>

inline const std::set<std::string> kXpSp3Kernel32 = {
    // Files, folders and volumes.
    "CancelIo", "CloseHandle", "CopyFileW", "CreateDirectoryW", "CreateFileA", "CreateFileW", "CreateHardLinkW",
    "DeleteFileA", "DeleteFileW", "DeviceIoControl", "FindClose", "FindFirstFileA", "FindFirstFileExW",
    "FindFirstFileW", "FindFirstVolumeW", "FindNextFileA", "FindNextFileW", "FindNextVolumeW", "FindVolumeClose",
    "FlushFileBuffers", "GetCurrentDirectoryA", "GetCurrentDirectoryW", "GetDiskFreeSpaceExW", "GetFileAttributesA",
    "GetFileAttributesExA", "GetFileAttributesExW", "GetFileAttributesW", "GetFileInformationByHandle", "GetFileSize",
    "GetFileSizeEx", "GetFileType", "GetFullPathNameA", "GetFullPathNameW", "GetLongPathNameW", "GetOverlappedResult",
    "GetShortPathNameW", "GetTempPathW", "GetVolumeInformationW", "MoveFileExA", "MoveFileExW",
    "ReadDirectoryChangesW", "ReadFile", "RemoveDirectoryW", "SetCurrentDirectoryW", "SetEndOfFile",
    "SetFilePointer", "SetFilePointerEx", "WriteFile",
    // Settings files and the environment.
    "GetEnvironmentVariableA", "GetEnvironmentVariableW", "GetPrivateProfileIntA", "GetPrivateProfileIntW",
    "GetPrivateProfileStringA",
    // Processes, threads, modules.
    "CreatePipe", "CreateProcessW", "CreateThread", "DuplicateHandle", "ExitProcess", "ExitThread", "FlushInstructionCache",
    "FreeLibrary", "GetCommandLineW", "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThread",
    "GetCurrentThreadId", "GetExitCodeProcess", "GetExitCodeThread", "GetHandleInformation", "GetModuleFileNameA",
    "GetModuleFileNameW", "GetModuleHandleA", "GetModuleHandleExA", "GetModuleHandleExW", "GetModuleHandleW",
    "GetProcAddress", "GetProcessAffinityMask", "GetProcessTimes", "GetStartupInfoW", "GetThreadContext",
    "GetThreadPriority", "GetThreadTimes", "LoadLibraryA", "LoadLibraryW", "OpenProcess", "ReadProcessMemory",
    "ResumeThread", "SetHandleInformation", "SetProcessAffinityMask", "SetThreadContext", "SetThreadPriority",
    "SuspendThread", "TerminateProcess", "TerminateThread", "WriteProcessMemory",
    // Memory.
    "GetProcessHeap", "GetSystemInfo", "HeapAlloc", "HeapFree", "LocalAlloc", "LocalFree", "VirtualAlloc",
    "VirtualAllocEx", "VirtualFree", "VirtualProtect", "VirtualProtectEx", "VirtualQuery",
    // Synchronisation.
    "CreateEventA", "CreateEventW", "CreateMutexA", "CreateSemaphoreA", "DeleteCriticalSection",
    "EnterCriticalSection", "InitializeCriticalSection", "InitializeCriticalSectionAndSpinCount",
    "InterlockedCompareExchange", "InterlockedDecrement", "InterlockedExchange", "InterlockedIncrement",
    "LeaveCriticalSection", "ReleaseMutex", "ReleaseSemaphore", "ResetEvent", "SetEvent", "SignalObjectAndWait",
    "Sleep", "SleepEx", "SwitchToThread", "TryEnterCriticalSection", "WaitForMultipleObjects",
    "WaitForSingleObject", "WaitForSingleObjectEx",
    // Thread-local storage.
    "TlsAlloc", "TlsFree", "TlsGetValue", "TlsSetValue",
    // Time.
    "FileTimeToLocalFileTime", "FileTimeToSystemTime", "GetLocalTime", "GetSystemTime", "GetSystemTimeAdjustment",
    "GetSystemTimeAsFileTime", "GetTickCount", "GetTimeZoneInformation", "QueryPerformanceCounter",
    "QueryPerformanceFrequency", "SetSystemTime", "SystemTimeToFileTime",
    // Text, code pages and the console.
    "CompareStringW", "FormatMessageA", "FormatMessageW", "GetACP", "GetConsoleCP", "GetConsoleMode",
    "GetConsoleOutputCP", "GetConsoleProcessList", "GetConsoleScreenBufferInfo", "GetStdHandle", "IsDBCSLeadByteEx",
    "LCMapStringW", "MultiByteToWideChar", "SetConsoleMode", "SetStdHandle", "WideCharToMultiByte", "WriteConsoleW",
    // Errors, exceptions, debugging, the processor.
    "AddVectoredExceptionHandler", "GetLastError", "GetVersionExW", "IsDebuggerPresent", "IsProcessorFeaturePresent",
    "OutputDebugStringA", "RaiseException", "RemoveVectoredExceptionHandler", "SetLastError",
    "SetUnhandledExceptionFilter",
};

inline const std::set<std::string> kXpSp3Msvcrt = {
    // The runtime's start-up and end.
    "__getmainargs", "__mb_cur_max", "__p__commode", "__p__fmode", "__p__wcmdln", "__set_app_type",
    "__setusermatherr", "__wgetmainargs", "__winitenv", "_amsg_exit", "_cexit", "_exit", "_initterm", "_lock",
    "_onexit", "_unlock", "abort", "atexit", "exit", "signal",
    // Threads, errors, jumps.
    "_beginthreadex", "_endthreadex", "_errno", "_setjmp3", "longjmp", "strerror",
    // Memory and strings.
    "_strdup", "_stricmp", "_strnicmp", "_ultoa", "atoi", "atol", "calloc", "free", "malloc", "memchr", "memcmp",
    "memcpy", "memmove", "memset", "qsort", "realloc", "strchr", "strcmp", "strcoll", "strcpy", "strlen", "strncmp",
    "strncpy", "strrchr", "strstr", "strtol", "strtoul", "strxfrm",
    // Wide strings and characters.
    "_wcsicmp", "iswctype", "towlower", "towupper", "wcscat", "wcschr", "wcscmp", "wcscoll", "wcscpy", "wcslen",
    "wcsncmp", "wcsrchr", "wcsxfrm",
    // Characters and the locale.
    "isalnum", "isalpha", "isdigit", "islower", "isspace", "isupper", "isxdigit", "localeconv", "setlocale",
    "tolower", "toupper",
    // Streams and formatted output.
    "_fdopen", "_fileno", "_iob", "_snprintf", "_vsnprintf", "_wfopen", "fclose", "fflush", "fgetpos", "fgets",
    "fopen", "fprintf", "fputc", "fputs", "fread", "fseek", "fsetpos", "ftell", "fwrite", "getc", "getwc", "printf",
    "putc", "putwc", "puts", "setvbuf", "sprintf", "ungetc", "ungetwc", "vfprintf",
    // Low-level files and folders.
    "_access", "_close", "_dup", "_dup2", "_filelengthi64", "_findclose", "_fstat64", "_get_osfhandle", "_getch",
    "_isatty", "_lseeki64", "_open_osfhandle", "_read", "_setmode", "_telli64", "_waccess", "_wchdir", "_wchmod",
    "_wfindfirst", "_wfindnext", "_wfullpath", "_wgetcwd", "_wmkdir", "_wopen", "_wremove", "_wrename", "_write",
    "_wstat64", "_wutime",
    // The environment, time and numbers.
    "_wgetenv", "clock", "getenv", "localtime", "log10", "strftime", "time", "wcsftime",
};
