// Test support shared by the loader tests: where the built test modules
// and binaries are, private temp folders, installing a module where the
// product looks for it, the trace file (module journal plus captured
// stderr), loading libraries by path and running helper processes.
#pragma once

#include <memory>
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
    int savedStderr_ = -1;
    std::string::size_type seen_ = 0;
};

// A dynamic library loaded by full path (LoadLibraryW / dlopen), freed when
// closed or destroyed.
class Library {
public:
    explicit Library(const std::string& path); // fails the current test when it cannot load
    ~Library();
    void* symbol(const char* name) const;
    template <class Fn>
    Fn function(const char* name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }
    bool loaded() const { return handle_ != nullptr; }
    void close();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

private:
    void* handle_ = nullptr;
};

// Runs exe with args, inheriting the environment, and returns its exit
// code (-1 when it could not be started).
int runProcess(const std::string& exe, const std::vector<std::string>& args);

void setEnvironment(const char* name, const std::string& value);

// The error line of the factory entry for an error text.
std::string errorLine(const std::string& text);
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
