// Test support shared by the suites and the benchmarks: where the built test
// modules and binaries are, private temp folders, installing a module where
// the product looks for it, the common program files folder taken over for a
// test, the trace file (module journal plus captured stderr) and plain
// stderr capture, loading libraries by path, running helper processes, and
// the factory entry's error texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace halvo::test {

// The test modules of tests/modules (see test_module.c).
enum class TestModule { Good, Bare, NoFactoryExport, InitFails, NullFactory, NoInterface };

// A build-tree path (as CMake gives it) in the form this build's system
// takes: unchanged natively, under Wine's Z: drive with backslashes.
std::string systemPath(const std::string& buildPath);
// The built library of a test module, in system form.
std::string builtModule(TestModule module);

// Separator of the system's paths.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

#if defined(_WIN32)
// UTF-16 from UTF-8, for the system's wide calls.
std::wstring widen(const std::string& utf8);
#endif

// A fresh folder of its own (UTF-8, system form), removed with everything
// in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

private:
    std::string path_;
};

void createFolders(const std::string& path);
void removeAll(const std::string& path);
bool exists(const std::string& path);

// Where the product looks for its module under a common files folder:
// <folder>\VST3\Halvo2.vst3 (native: with '/').
std::string modulePathUnder(const std::string& commonFilesFolder);
// Copies a test module there, as a library file, or as a bundle folder with
// the library at the place the platform's bundles keep it. Returns the
// module path.
std::string installModule(const std::string& commonFilesFolder, TestModule module, bool bundle = false);

// The common program files folder as the shipped product's own query finds
// it: the shell's folder on Windows (in the ANSI code page), the build's
// fixed folder natively. Empty when the shell cannot say.
std::string systemCommonFilesFolder();

// The system's common program files folder taken over for one test, so that
// the shipped product, with its own folder query, finds what the test puts
// there: on Windows the registry value CommonFilesDir (which the shell reads)
// points at a folder "Common Files" in a private temp folder; natively the
// build's fixed folder is moved aside. The folder does not exist until the
// test makes it. Both are put back afterwards. Both are shared by the whole
// build, so the tests that use this hold the ctest resource lock
// HALVO_COMMON_FILES_LOCK (cmake/HalvoTesting.cmake).
class CommonFilesTakeover {
public:
    CommonFilesTakeover();
    ~CommonFilesTakeover();
    CommonFilesTakeover(const CommonFilesTakeover&) = delete;
    CommonFilesTakeover& operator=(const CommonFilesTakeover&) = delete;

    // The folder the product now finds (UTF-8, system form).
    const std::string& path() const { return path_; }
#if defined(_WIN32)
    // Points the registry value at another folder (UTF-8). Natively the
    // folder is fixed when the project is configured.
    void pointAt(const std::string& folder);
#endif

private:
    std::string path_;
#if defined(_WIN32)
    TempDir temp_;
    void* key_ = nullptr; // HKEY
    std::wstring saved_;
    bool hadValue_ = false;
#else
    std::string aside_;
    bool movedAside_ = false;
#endif
};

// This process's standard error stream (the C runtime's and the system's
// handle alike) appended to a file while it lives, and put back after.
class StderrRedirect {
public:
    explicit StderrRedirect(const std::string& file); // fails the current test when file cannot be opened
    ~StderrRedirect();
    StderrRedirect(const StderrRedirect&) = delete;
    StderrRedirect& operator=(const StderrRedirect&) = delete;

private:
    int savedStderr_ = -1;
};

// The trace of one test: a file in which the test modules journal every
// step (HALVO_TEST_JOURNAL points at it) and into which this process's
// stderr is appended while the trace lives, so that the order of module
// steps and error lines shows byte for byte.
class Trace {
public:
    explicit Trace(const std::string& file);
    ~Trace();
    std::string text() const;
    // The text added since the previous call of fresh().
    std::string fresh();
    const std::string& file() const { return file_; }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

private:
    std::string file_;
    std::optional<StderrRedirect> redirect_;
    std::string::size_type seen_ = 0;
};

// Everything written to this process's standard error stream while it
// lives (the product's C runtime writes to the same stream), in a file of
// its own.
class StderrCapture {
public:
    StderrCapture();
    // Stops capturing and returns what was written.
    std::string text();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

private:
    TempDir folder_;
    std::string file_;
    std::optional<StderrRedirect> redirect_;
    std::string text_;
};

// A dynamic library loaded by full path (system form; LoadLibraryW /
// dlopen), freed when closed or destroyed.
class Library {
public:
    explicit Library(const std::string& path); // fails the current test when it cannot load
    ~Library();
    const std::string& path() const { return path_; }
    void* symbol(const char* name) const;
    template <class Fn>
    Fn function(const char* name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }
    bool loaded() const { return handle_ != nullptr; }
    // Loads it again after close(); does nothing while it is loaded. Returns
    // loaded(); a failure fails the current test.
    bool open();
    void close();
    // True while the system still holds the library in this process, through
    // this handle or any other.
    bool resident() const;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

private:
    std::string path_;
    void* handle_ = nullptr;
};

// An export of the library that this process holds loaded from path (system
// form); null when nothing is loaded from there, or it lacks the export. The
// lookup takes no reference: whoever loaded the library keeps it loaded.
void* loadedModuleSymbol(const std::string& path, const char* name);

// Runs exe with args, inheriting the environment, and returns its exit
// code (-1 when it could not be started).
int runProcess(const std::string& exe, const std::vector<std::string>& args);

void setEnvironment(const char* name, const std::string& value);

// The factory entry's error line is kErrorLinePrefix and an error text
// (tests/CMakeLists.txt gives the prefix to the host-run script as well).
inline constexpr char kErrorLinePrefix[] = HALVO_ERROR_LINE_PREFIX;
// The error line of the factory entry for an error text.
std::string errorLine(const std::string& text);
// The factory entry's error texts.
inline constexpr char kFolderQueryFailed[] = "the common program files folder could not be queried";
inline constexpr char kNoExceptionMessage[] = "an exception without a message was raised while loading the module";
// For a common program files folder of length bytes, too long for the
// module path.
std::string folderTooLongText(std::size_t length);
// The module hosting's error text when nothing can be loaded at
// libraryPath: the system's own wording (Wine's message text for error 126
// on the Windows build, glibc's dlerror text on the native build).
std::string missingLibraryText(const std::string& libraryPath);
// The library inside a bundle, where the module hosting looks for it.
std::string bundleLibrary(const std::string& bundlePath);

// The module's journal for a good load (as the module hosting opens it)
// and for the end of its life, with InitDll/ExitDll exported or not.
inline constexpr char kGoodLoadJournal[] = "attach\nInitDll\nGetPluginFactory\naddRef 1\naddRef 2\nrelease 1\n";
inline constexpr char kGoodUnloadJournal[] = "release 0\nExitDll\ndetach\n";

// What the test modules' factory answers in each slot after FUnknown's, in
// vtable order (getFactoryInfo, countClasses, getClassInfo, createInstance):
// a value per slot, so that a shifted or swapped slot shows.
inline constexpr int kGetFactoryInfoMark = 0x0ABC0F03;
inline constexpr int kCountClassesMark = 0x0ABC0123;
inline constexpr int kGetClassInfoMark = 0x0ABC0F05;
inline constexpr int kCreateInstanceMark = 0x0ABC0F06;

// Text with the bytes outside printable ASCII written as \xNN, for
// readable failure messages.
std::string visible(const std::string& text);

} // namespace halvo::test
