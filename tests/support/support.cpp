// Test support shared by the suites and the benchmarks; see support.h.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <shlobj.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare environ. runProcess hands it to posix_spawn, so a
// child sees the variables set through setEnvironment.
extern char** environ;
#endif

namespace halvo::test {
namespace fs = std::filesystem;

namespace {

// Paths travel through this code as UTF-8 strings. u8path says so explicitly; on Windows a path
// made from a plain std::string would be read in the ANSI code page.
fs::path native(const std::string& utf8) { return fs::u8path(utf8); }

std::string utf8Of(const fs::path& path)
{
    // u8string returns char8_t text, which does not convert to std::string, so the bytes are
    // copied across unchanged.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

#if defined(_WIN32)
std::string narrow(const std::wstring& wide)
{
    // The length -1 makes the call count the terminating NUL as well, so the buffer has room for
    // it and pop_back drops it again: two ASCII characters give length 3 and a string of size 2.
    // widen works the same way in the other direction.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), length, nullptr, nullptr);
    utf8.pop_back();
    return utf8;
}
#endif

// These names are part of the library file names that builtModule puts together, so they must
// match what the build produces.
const char* moduleName(TestModule module)
{
    switch (module) {
    case TestModule::Good: return "good";
    case TestModule::Bare: return "bare";
    case TestModule::NoFactoryExport: return "no_factory_export";
    case TestModule::InitFails: return "init_fails";
    case TestModule::NullFactory: return "null_factory";
    case TestModule::NoInterface: return "no_interface";
    }
    return "?";
}

} // namespace

#if defined(_WIN32)
std::wstring widen(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.pop_back();
    return wide;
}
#endif

std::string systemPath(const std::string& buildPath)
{
#if defined(_WIN32)
    std::string path = buildPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // Only a path rooted without a drive gets the prefix: /home/build becomes Z:\home\build, while
    // C:/build becomes just C:\build. The test runs after the slashes are turned, so it looks for
    // a leading backslash.
    return path.rfind('\\', 0) == 0 ? "Z:" + path : path;
#else
    return buildPath;
#endif
}

std::string builtModule(TestModule module)
{
#if defined(_WIN32)
    const char* suffix = ".dll";
#else
    const char* suffix = ".so";
#endif
    return systemPath(std::string(HALVO_TEST_MODULES_DIR) + "/test_module_" + moduleName(module) + suffix);
}

TempDir::TempDir()
{
    // Shared by every TempDir of the process and atomic, so that folders made on several threads
    // get different numbers.
    static std::atomic<int> counter{0};
#if defined(_WIN32)
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    for (int attempt = 0; path_.empty(); ++attempt) {
        std::wstring candidate = std::wstring(base) + L"halvo-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(counter++);
        // CreateDirectoryW fails when the name is already taken, for example by a folder left from
        // an earlier process with the same id. The next round then tries the next counter value.
        if (CreateDirectoryW(candidate.c_str(), nullptr))
            path_ = narrow(candidate);
        else if (attempt > 1000)
            ADD_FAILURE() << "cannot create a temp folder";
    }
#else
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array. The
    // pointer it returns points into the array, hence the copy into path_.
    char pattern[] = "/tmp/halvo-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr)
        ADD_FAILURE() << "cannot create a temp folder";
    else
        path_ = made;
    ++counter;
#endif
}

TempDir::~TempDir()
{
    // An empty path means that the constructor made no folder, so there is nothing to remove.
    if (!path_.empty())
        removeAll(path_);
}

void createFolders(const std::string& path) { fs::create_directories(native(path)); }

void removeAll(const std::string& path)
{
    // The error_code overload reports file system errors without throwing, which matters because
    // destructors call this function. A path that does not exist is no error.
    std::error_code ignored;
    fs::remove_all(native(path), ignored);
}

bool exists(const std::string& path)
{
    // A path whose state cannot be read counts as absent.
    std::error_code ignored;
    return fs::exists(native(path), ignored);
}

std::string modulePathUnder(const std::string& commonFilesFolder)
{
    return commonFilesFolder + kSeparator + "VST3" + kSeparator + "Halvo2.vst3";
}

std::string bundleLibrary(const std::string& bundlePath)
{
#if defined(_WIN32)
    return bundlePath + "\\Contents\\x86_64-win\\Halvo2.vst3";
#else
    return bundlePath + "/Contents/x86_64-linux/Halvo2.so";
#endif
}

std::string errorLine(const std::string& text) { return kErrorLinePrefix + text; }

std::string folderTooLongText(std::size_t length)
{
    // modulePathUnder appends 17 bytes (5 for the VST3 folder and 12 for the file name, separators
    // included), so a folder of 242 bytes gives a path of 259, or 260 with its NUL.
    return "the common program files folder path is too long for the module path (" + std::to_string(length) +
           " bytes, at most 242 fit)";
}

std::string missingLibraryText(const std::string& libraryPath)
{
#if defined(_WIN32)
    return "LoadLibraryW failed for path " + libraryPath + ": Module not found.\r\n";
#else
    // The path appears twice because dlerror's own text starts with it.
    return "dlopen failed for path " + libraryPath + ": " + libraryPath +
           ": cannot open shared object file: No such file or directory";
#endif
}

std::string installModule(const std::string& commonFilesFolder, TestModule module, bool bundle)
{
    const std::string modulePath = modulePathUnder(commonFilesFolder);
    // For a bundle, modulePath itself becomes a folder and the library lies deeper inside it. The
    // caller gets modulePath in both cases.
    const std::string library = bundle ? bundleLibrary(modulePath) : modulePath;
    // copy_file does not create missing folders, so the parent comes first. A failure in either
    // step throws std::filesystem::filesystem_error.
    createFolders(utf8Of(native(library).parent_path()));
    fs::copy_file(native(builtModule(module)), native(library), fs::copy_options::overwrite_existing);
    return modulePath;
}

std::string systemCommonFilesFolder()
{
#if defined(_WIN32)
    char folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, folder, CSIDL_PROGRAM_FILES_COMMON, FALSE))
        return {};
    return folder;
#else
    return HALVO_NATIVE_COMMON_FILES_DIR;
#endif
}

#if defined(_WIN32)
namespace {

constexpr const wchar_t* kCurrentVersionKey = L"Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const wchar_t* kCommonFilesDirValue = L"CommonFilesDir";

bool writeCommonFilesDir(HKEY key, const std::wstring& value)
{
    // The size is in bytes and includes the terminating NUL: a value of 4 characters is written as
    // (4 + 1) * 2 = 10 bytes.
    return RegSetValueExW(key, kCommonFilesDirValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

CommonFilesTakeover::CommonFilesTakeover()
{
    path_ = temp_.path() + "\\Common Files";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKLM\\Software\\Microsoft\\Windows\\CurrentVersion";
        return;
    }
    key_ = key;
    DWORD type = 0;
    DWORD size = 0;
    // This first query passes no buffer and fetches only the type and the size in bytes.
    if (RegQueryValueExW(key, kCommonFilesDirValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // Registry strings may be stored without a NUL, so one extra zeroed character guarantees
        // an end for wcsnlen, which then trims the text. Four characters stored with their NUL
        // take 10 bytes: the buffer gets 5 + 1 = 6 characters and is cut back to 4.
        saved_.resize(size / sizeof(wchar_t) + 1);
        RegQueryValueExW(key, kCommonFilesDirValue, nullptr, &type, reinterpret_cast<BYTE*>(saved_.data()), &size);
        saved_.resize(wcsnlen(saved_.c_str(), saved_.size()));
        hadValue_ = true;
    }
    // This comes last because it overwrites the value just saved and needs key_ to be set.
    pointAt(path_);
}

CommonFilesTakeover::~CommonFilesTakeover()
{
    // The key is null when the constructor could not open it; the registry was then never changed.
    // This body runs before temp_ is destroyed, so the value stops pointing at the temp folder
    // before that folder goes.
    const HKEY key = static_cast<HKEY>(key_);
    if (key == nullptr)
        return;
    if (hadValue_)
        EXPECT_TRUE(writeCommonFilesDir(key, saved_)) << "cannot put CommonFilesDir back";
    else
        RegDeleteValueW(key, kCommonFilesDirValue);
    RegCloseKey(key);
}

void CommonFilesTakeover::pointAt(const std::string& folder)
{
    ASSERT_NE(key_, nullptr) << "the CurrentVersion key is not open";
    EXPECT_TRUE(writeCommonFilesDir(static_cast<HKEY>(key_), widen(folder))) << "cannot set CommonFilesDir";
}

#else

CommonFilesTakeover::CommonFilesTakeover()
{
    path_ = HALVO_NATIVE_COMMON_FILES_DIR;
    aside_ = path_ + ".moved-aside-by-test";
    // A rename cannot replace a folder that has content, so anything already under the aside name
    // has to go first.
    removeAll(aside_);
    if (exists(path_)) {
        fs::rename(native(path_), native(aside_));
        movedAside_ = true;
    }
}

CommonFilesTakeover::~CommonFilesTakeover()
{
    // What the test put there is removed first, because the rename back would fail on a folder
    // with content. If nothing was moved aside, the folder is simply absent again.
    removeAll(path_);
    std::error_code ignored;
    if (movedAside_)
        fs::rename(native(aside_), native(path_), ignored);
}

#endif

// An empty value removes the variable on both systems instead of leaving it set but empty;
// _putenv_s does this by itself. Trace's destructor uses it to end the journal.
void setEnvironment(const char* name, const std::string& value)
{
#if defined(_WIN32)
    // Both the C runtime's copy and the process's own block, which the test
    // modules read with GetEnvironmentVariableA.
    SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
    _putenv_s(name, value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

StderrRedirect::StderrRedirect(const std::string& file)
{
    // Text still buffered belongs to the old target and must leave before descriptor 2 changes.
    std::fflush(stderr);
#if defined(_WIN32)
    // Binary, so that the bytes the product writes arrive unchanged.
    const int fd = _wopen(widen(file).c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        // The old stream is duplicated before _dup2 replaces it, since the destructor needs it.
        // Descriptor 2 then keeps the file open by itself, so fd can be closed. The native branch
        // follows the same order.
        savedStderr_ = _dup(2);
        _dup2(fd, 2);
        _close(fd);
    }
#else
    // With O_APPEND each write goes to the current end of the file, so stderr does not overwrite
    // text that another writer added through its own descriptor.
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd >= 0) {
        savedStderr_ = dup(2);
        dup2(fd, 2);
        close(fd);
    }
#endif
    if (fd < 0)
        ADD_FAILURE() << "cannot open " << file << " for stderr";
}

StderrRedirect::~StderrRedirect()
{
    if (savedStderr_ < 0)
        return;
    // Text buffered during the redirection must reach the file before descriptor 2 is switched
    // back.
    std::fflush(stderr);
#if defined(_WIN32)
    _dup2(savedStderr_, 2);
    _close(savedStderr_);
#else
    dup2(savedStderr_, 2);
    close(savedStderr_);
#endif
}

// The redirection only appends, so the file is emptied first; otherwise text from an earlier trace
// in the same file would show up in this one.
Trace::Trace(const std::string& file) : file_(file)
{
    { std::ofstream(native(file_), std::ios::binary | std::ios::trunc); }
    setEnvironment("HALVO_TEST_JOURNAL", file_);
    redirect_.emplace(file_);
}

Trace::~Trace()
{
    redirect_.reset();
    setEnvironment("HALVO_TEST_JOURNAL", "");
}

std::string Trace::text() const
{
    // Brings buffered stderr text into the file before it is read.
    std::fflush(stderr);
    std::ifstream in(native(file_), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string Trace::fresh()
{
    const std::string all = text();
    // seen_ is the file size at the previous call: after 10 bytes were returned and 4 more
    // arrived, this returns bytes 10 to 13. If the file has become shorter, the start is clamped
    // to its end, because substr throws for a start beyond it, and the result is empty.
    std::string added = all.substr(seen_ < all.size() ? seen_ : all.size());
    seen_ = all.size();
    return added;
}

// file_ is built from folder_, so folder_ must stay declared before it. In the same way redirect_
// must stay declared after folder_, so that it is destroyed first and stderr has left the file
// when the folder is removed.
StderrCapture::StderrCapture() : file_(folder_.path() + kSeparator + "stderr.txt")
{
    { std::ofstream(native(file_), std::ios::binary | std::ios::trunc); }
    redirect_.emplace(file_);
}

std::string StderrCapture::text()
{
    // Only the first call ends the redirection, which flushes stderr, and reads the file. Later
    // calls return the kept text_.
    if (redirect_) {
        redirect_.reset();
        std::ifstream in(native(file_), std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        text_ = content.str();
    }
    return text_;
}

Library::Library(const std::string& path) : path_(path) { open(); }

Library::~Library() { close(); }

bool Library::open()
{
    if (handle_ != nullptr)
        return true;
#if defined(_WIN32)
    handle_ = LoadLibraryW(widen(path_).c_str());
    if (handle_ == nullptr)
        ADD_FAILURE() << "LoadLibraryW failed with " << GetLastError() << " for " << path_;
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL
    // keeps the library's symbols from resolving references of libraries loaded later.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        ADD_FAILURE() << "dlopen failed: " << dlerror();
#endif
    return handle_ != nullptr;
}

void Library::close()
{
    if (handle_ == nullptr)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    // Makes a second close, and the destructor after an explicit close, do nothing, and lets open
    // load the library again.
    handle_ = nullptr;
}

void* Library::symbol(const char* name) const
{
    if (handle_ == nullptr)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

bool Library::resident() const
{
#if defined(_WIN32)
    return GetModuleHandleW(widen(path_).c_str()) != nullptr;
#else
    // RTLD_NOLOAD yields a handle only if the library is already loaded, but that handle counts as
    // a reference. Without the dlclose the probe itself would keep the library resident.
    // GetModuleHandleW adds no reference, so the Windows branch has nothing to release.
    void* probe = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (probe != nullptr)
        dlclose(probe);
    return probe != nullptr;
#endif
}

void* loadedModuleSymbol(const std::string& path, const char* name)
{
#if defined(_WIN32)
    HMODULE module = GetModuleHandleW(widen(path).c_str());
    return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module == nullptr)
        return nullptr;
    void* found = dlsym(module, name);
    dlclose(module);
    return found;
#endif
}

int runProcess(const std::string& exe, const std::vector<std::string>& args)
{
#if defined(_WIN32)
    // The quotes keep a path or argument with spaces in one piece when the child splits its
    // command line.
    std::wstring commandLine = L"\"" + widen(exe) + L"\"";
    for (const std::string& arg : args)
        commandLine += L" \"" + widen(arg) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may modify the command line buffer, so it gets the writable data of a local
    // string.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
#else
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer. The entries before it point
    // into exe and args, which outlive the call.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    // A child ended by a signal has no exit code, so it gives 128 plus the signal number, as
    // shells do: SIGSEGV, 11 on Linux, gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
}

std::string visible(const std::string& text)
{
    std::string out;
    // Unsigned, because a negative char would be widened with its sign and 0xC3 would print as
    // FFFFFFC3 instead of C3.
    for (unsigned char c : text) {
        if (c == '\n') {
            // Shows the newline as text and also breaks the line, so that long journals stay
            // readable line by line.
            out += "\\n\n";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

} // namespace halvo::test
