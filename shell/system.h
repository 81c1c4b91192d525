// The system calls of the shell, behind one small face with one file per
// platform: system_win32.cpp (the Windows shell and code pages) and
// system_posix.cpp (the native build's stand-ins).
#pragma once

#include <cstddef>
#include <string>

namespace halvo::system {

// Size of the buffer that receives the folder's path (MAX_PATH on Windows).
inline constexpr std::size_t kPathBufferSize = 260;

// Writes the common program files folder as NUL-terminated text in the
// system's ANSI code page into buffer (kPathBufferSize bytes, zero-filled by
// the caller). Returns false when the system cannot say (on Windows also
// when the folder does not exist). Any thread; never throws.
bool queryCommonFilesFolder(char* buffer);

// The UTF-8 form of NUL-terminated text in the system's ANSI code page.
// Throws std::runtime_error when the text cannot be converted, and on
// exhausted memory. Any thread.
std::string ansiToUtf8(const char* text);

// Registers release with the runtime's exit processing of this library,
// the way the destructors of its statics are registered: it runs when the
// library is detached (unloaded, or the process ends), newest first.
// Returns false when the runtime refuses. Any thread.
bool registerAtDetach(void (*release)());

} // namespace halvo::system
