// GetPluginFactory as the AAX wrapper meets it, through a fresh copy of the
// seam library per test (the product's own objects, with the folder query
// and the module hosting reachable for faults): loading, keeping, failing,
// retrying, threads, and what happens when the library is detached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/support/seam_abi.h"
#include "tests/support/support.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace halvo::test;
using Steinberg::IPluginClassFactory;

std::size_t countOf(const std::string& text, const std::string& line)
{
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

// One fresh seam library per test, whose folder query gives a private
// "Common Files" folder, and the trace of the test.
class FactoryEntry : public ::testing::Test {
protected:
    FactoryEntry()
    {
        createFolders(folder_);
        if (!seam_->loaded())
            return;
        configure_ = seam_->function<HalvoFactorySeamProc>(kHalvoFactorySeamName);
        getPluginFactory_ = seam_->function<Steinberg::GetFactoryProc>("GetPluginFactory");
        settings_.folder = kSeamFolderText;
        setFolderText(folder_);
    }

    void SetUp() override
    {
        ASSERT_NE(configure_, nullptr);
        ASSERT_NE(getPluginFactory_, nullptr);
    }

    IPluginClassFactory* getPluginFactory() { return getPluginFactory_(); }

    void setFolderText(const std::string& text)
    {
        ASSERT_LT(text.size(), sizeof settings_.folderText);
        std::memset(settings_.folderText, 0, sizeof settings_.folderText);
        std::memcpy(settings_.folderText, text.data(), text.size());
        apply();
    }
    void apply() { configure_(&settings_, nullptr); }
    HalvoSeamCounts counts()
    {
        HalvoSeamCounts result{};
        configure_(nullptr, &result);
        return result;
    }
    // Frees the seam library: its detach runs the release of loadedModule.
    void detach() { seam_->close(); }

    const std::string& folder() const { return folder_; }
    std::string modulePath() const { return modulePathUnder(folder_); }

    TempDir temp_;
    std::string folder_ = temp_.path() + kSeparator + "Common Files";
    Trace trace_{temp_.path() + kSeparator + "trace.txt"};
    std::unique_ptr<Library> seam_ = std::make_unique<Library>(systemPath(HALVO_FACTORY_SEAM));
    HalvoFactorySeamProc configure_ = nullptr;
    Steinberg::GetFactoryProc getPluginFactory_ = nullptr;
    HalvoSeamSettings settings_{};
};

// ---- a module that loads ----

using FactoryEntryLoaded = FactoryEntry;

TEST_F(FactoryEntryLoaded, LoadsOnceThenHandsOutTheSameFactoryWithOneMoreReferenceEachCall)
{
    installModule(folder(), TestModule::Good);

    IPluginClassFactory* first = getPluginFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(trace_.fresh(), std::string(kGoodLoadJournal) + "addRef 2\n");
    EXPECT_EQ(first->countClasses(), kCountClassesMark); // the module's own vtable, slot by slot

    IPluginClassFactory* second = getPluginFactory();
    IPluginClassFactory* third = getPluginFactory();
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
    EXPECT_EQ(trace_.fresh(), "addRef 3\naddRef 4\n");

    const HalvoSeamCounts seen = counts();
    EXPECT_EQ(seen.folderQueries, 1) << "no folder query once the module is held";
    EXPECT_EQ(seen.opens, 1);
    EXPECT_EQ(std::string(seen.lastModulePath), modulePath());

    first->releaseReference();
    second->releaseReference();
    third->releaseReference();
    EXPECT_EQ(trace_.fresh(), "release 3\nrelease 2\nrelease 1\n");
}

TEST_F(FactoryEntryLoaded, ABundleFolderIsLoadedFromTheLibraryInsideIt)
{
    // An empty bundle: the path tried is the library's place inside it.
    createFolders(modulePath());
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(missingLibraryText(bundleLibrary(modulePath()))));

    installModule(folder(), TestModule::Good, /*bundle=*/true);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(trace_.fresh(), std::string(kGoodLoadJournal) + "addRef 2\n");
    factory->releaseReference();
}

TEST_F(FactoryEntryLoaded, AModuleInstalledAfterFailedCallsIsLoadedByTheNextCall)
{
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(getPluginFactory(), nullptr);
        EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(missingLibraryText(modulePath()))))
            << "each failed call writes its own line";
    }
    installModule(folder(), TestModule::Good);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(trace_.fresh(), std::string(kGoodLoadJournal) + "addRef 2\n");
    EXPECT_EQ(counts().folderQueries, 3) << "every attempt starts with the folder query";
    factory->releaseReference();
}

// ---- modules that cannot be used ----

struct BrokenModuleCase {
    const char* name;
    TestModule module;
    const char* journal; // the module's steps, all before the error line
    const char* text;
};

const BrokenModuleCase kBrokenModules[] = {
    {"NoFactoryExport", TestModule::NoFactoryExport, "attach\nExitDll\ndetach\n",
     "The dll does not export the required 'GetPluginFactory' function"},
    {"InitDllFails", TestModule::InitFails, "attach\nInitDll\nExitDll\ndetach\n", "Calling 'InitDll' failed"},
    {"NullFactory", TestModule::NullFactory, "attach\nInitDll\nGetPluginFactory\nExitDll\ndetach\n",
     "Calling 'GetPluginFactory' returned nullptr"},
    {"NoFactoryInterface", TestModule::NoInterface,
     "attach\nInitDll\nGetPluginFactory\naddRef 1\nrelease 0\nExitDll\ndetach\n",
     "Calling 'GetPluginFactory' returned nullptr"},
};

void PrintTo(const BrokenModuleCase& c, std::ostream* out) { *out << c.name; }

class FactoryEntryBrokenModule : public FactoryEntry, public ::testing::WithParamInterface<BrokenModuleCase> {};

TEST_P(FactoryEntryBrokenModule, IsUnloadedBeforeItsErrorLineAndTriedAfreshAtTheNextCall)
{
    installModule(folder(), GetParam().module);
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(getPluginFactory(), nullptr);
        EXPECT_EQ(visible(trace_.fresh()), visible(GetParam().journal + errorLine(GetParam().text)));
    }
    const HalvoSeamCounts seen = counts();
    EXPECT_EQ(seen.folderQueries, 2);
    EXPECT_EQ(seen.opens, 2);
}

INSTANTIATE_TEST_SUITE_P(, FactoryEntryBrokenModule, ::testing::ValuesIn(kBrokenModules),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- the folder ----

using FactoryEntryFolder = FactoryEntry;

TEST_F(FactoryEntryFolder, AFailedQueryWritesItsErrorLineAndLoadsNothing)
{
    installModule(folder(), TestModule::Good);
    settings_.folder = kSeamFolderFails;
    apply();
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(getPluginFactory(), nullptr);
        EXPECT_EQ(trace_.fresh(), errorLine(kFolderQueryFailed));
    }
    const HalvoSeamCounts seen = counts();
    EXPECT_EQ(seen.folderQueries, 2);
    EXPECT_EQ(seen.opens, 0);
}

// A folder text of exactly `length` bytes: the private folder, then one
// padding element.
std::string folderOfLength(const std::string& base, std::size_t length)
{
    const std::string prefix = base + kSeparator;
    return prefix + std::string(length - prefix.size(), 'x');
}

TEST_F(FactoryEntryFolder, AFolderOf242BytesFillsTheBufferAndLoads)
{
    const std::string longFolder = folderOfLength(folder(), 242);
    installModule(longFolder, TestModule::Good);
    setFolderText(longFolder);

    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << trace_.text();
    const std::string received = counts().lastModulePath;
    EXPECT_EQ(received, modulePathUnder(longFolder));
    EXPECT_EQ(received.size(), 259u);
    factory->releaseReference();
}

TEST_F(FactoryEntryFolder, AFolderOf243BytesIsRefusedWithoutCallingTheModuleHosting)
{
    // Under AddressSanitizer a write beyond the 260-byte buffer would stop
    // the test here.
    setFolderText(folderOfLength(folder(), 243));
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(folderTooLongText(243)));
    EXPECT_EQ(counts().opens, 0);

    setFolderText(folderOfLength(folder(), 259)); // as long as the query can give
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(folderTooLongText(259)));
    EXPECT_EQ(counts().opens, 0);
}

TEST_F(FactoryEntryFolder, NonAsciiFolderTextReachesTheModuleHostingAsUtf8)
{
    const std::string utf8Folder = folder() + kSeparator + "Pr\xC3\xBC" "fung \xC3\xA9t\xC3\xA9";
#if defined(_WIN32)
    // The query gives the system's ANSI code page.
    const std::wstring wide = std::filesystem::u8path(utf8Folder).wstring();
    char ansi[260] = {};
    BOOL lossy = FALSE;
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, sizeof ansi, nullptr, &lossy);
    if (length <= 0 || lossy)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot hold the test's characters";
    const std::string folderText = ansi;
    ASSERT_NE(folderText, utf8Folder) << "the code page text must differ from UTF-8 for this test to show anything";
#else
    const std::string folderText = utf8Folder; // the native system's text is UTF-8
#endif
    installModule(utf8Folder, TestModule::Good);
    setFolderText(folderText);

    IPluginClassFactory* factory = getPluginFactory();
    EXPECT_EQ(visible(counts().lastModulePath), visible(modulePathUnder(utf8Folder)));
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    factory->releaseReference();
}

// ---- exceptions inside the module hosting ----

struct ExceptionCase {
    const char* name;
    HalvoSeamOpen open;
    const char* text;
};

const ExceptionCase kExceptions[] = {
    {"RuntimeError", kSeamOpenThrowsRuntimeError, "the disk went away"},
    {"EmptyMessage", kSeamOpenThrowsEmptyMessage, kNoExceptionMessage},
    {"NoExceptionObject", kSeamOpenThrowsNonException, kNoExceptionMessage},
    {"OutOfMemory", kSeamOpenThrowsBadAlloc, "std::bad_alloc"},
};

void PrintTo(const ExceptionCase& c, std::ostream* out) { *out << c.name; }

class FactoryEntryException : public FactoryEntry, public ::testing::WithParamInterface<ExceptionCase> {};

TEST_P(FactoryEntryException, FailsTheAttemptWithItsMessageAndTheNextCallLoads)
{
    installModule(folder(), TestModule::Good);
    settings_.open = GetParam().open;
    settings_.throwingOpens = 1;
    std::strcpy(settings_.message, "the disk went away");
    apply();

    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(GetParam().text));

    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(trace_.fresh(), std::string(kGoodLoadJournal) + "addRef 2\n");
    const HalvoSeamCounts seen = counts();
    EXPECT_EQ(seen.folderQueries, 2);
    EXPECT_EQ(seen.opens, 2);
    factory->releaseReference();
}

INSTANTIATE_TEST_SUITE_P(, FactoryEntryException, ::testing::ValuesIn(kExceptions),
                         [](const auto& test) { return std::string(test.param.name); });

// ---- concurrent first calls ----

using FactoryEntryConcurrency = FactoryEntry;
constexpr int kThreads = 48;

std::vector<IPluginClassFactory*> callAtOnce(Steinberg::GetFactoryProc getPluginFactory)
{
    std::vector<IPluginClassFactory*> results(kThreads, nullptr);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[static_cast<std::size_t>(i)] = getPluginFactory();
        });
    for (auto& thread : threads)
        thread.join();
    return results;
}

TEST_F(FactoryEntryConcurrency, ManyFirstCallsLoadOnceAndEachGetsItsOwnReference)
{
    installModule(folder(), TestModule::Good);
    const auto results = callAtOnce(getPluginFactory_);

    ASSERT_NE(results[0], nullptr);
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [&](auto* f) { return f == results[0]; }));
    const std::string trace = trace_.fresh();
    EXPECT_EQ(countOf(trace, "attach\n"), 1u);
    EXPECT_EQ(countOf(trace, "InitDll\n"), 1u);
    EXPECT_EQ(countOf(trace, "addRef"), 2u + kThreads);
    const std::string last = "addRef " + std::to_string(kThreads + 1) + "\n"; // the module's one, plus each caller's
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
    EXPECT_EQ(counts().opens, 1);
    for (auto* factory : results)
        factory->releaseReference();
    EXPECT_EQ(countOf(trace_.fresh(), "release"), std::size_t{kThreads});
}

TEST_F(FactoryEntryConcurrency, WhenTheFirstAttemptFailsTheNextWaitingCallerLoads)
{
    installModule(folder(), TestModule::Good);
    settings_.open = kSeamOpenThrowsRuntimeError;
    settings_.throwingOpens = 1;
    std::strcpy(settings_.message, "first attempt fails");
    apply();

    const auto results = callAtOnce(getPluginFactory_);
    const auto failed = std::count(results.begin(), results.end(), nullptr);
    EXPECT_EQ(failed, 1);
    const std::string trace = trace_.fresh();
    EXPECT_EQ(trace.find(errorLine("first attempt fails")), 0u) << "the failure comes first, the load after it";
    EXPECT_EQ(countOf(trace, "Error:"), 1u);
    EXPECT_EQ(countOf(trace, "attach\n"), 1u);
    EXPECT_EQ(counts().opens, 2);
    for (auto* factory : results)
        if (factory != nullptr)
            factory->releaseReference();
}

// ---- detach ----

using FactoryEntryDetach = FactoryEntry;

TEST_F(FactoryEntryDetach, GivesBackTheFactoryThenCallsExitDllThenFreesTheModule)
{
    installModule(folder(), TestModule::Good);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);
    factory->releaseReference(); // as the wrapper does before its creation returns
    trace_.fresh();

    detach();
    EXPECT_EQ(trace_.fresh(), kGoodUnloadJournal);
}

TEST_F(FactoryEntryDetach, WithNoCallDoesNothing)
{
    installModule(folder(), TestModule::Good);
    detach();
    EXPECT_EQ(trace_.text(), "");
}

TEST_F(FactoryEntryDetach, AfterOnlyFailedCallsDoesNothing)
{
    installModule(folder(), TestModule::InitFails);
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(getPluginFactory(), nullptr);
    trace_.fresh();
    detach();
    EXPECT_EQ(trace_.fresh(), "");
}

// A process that ends with the module loaded: the helper gets the factory,
// gives its reference back and exits. On Windows the system has detached the
// module (loaded later) before the factory library's own detach, so the
// release must leave it alone: nothing may reach the module after its detach.
// On the native build the module is still alive then and is released fully.
TEST_F(FactoryEntryDetach, AtProcessExitLeavesAFinalisedModuleAloneAndExitsWithItsCode)
{
    installModule(folder(), TestModule::Good);
    detach(); // the helper loads its own copy

    const int code = runProcess(systemPath(HALVO_EXIT_HELPER), {systemPath(HALVO_FACTORY_SEAM), folder(), "37"});
    EXPECT_EQ(code, 37);
    const std::string trace = trace_.text();
#if defined(_WIN32)
    EXPECT_EQ(trace, std::string(kGoodLoadJournal) + "addRef 2\nrelease 1\ndetach at exit\n");
#else
    EXPECT_EQ(trace, std::string(kGoodLoadJournal) + "addRef 2\nrelease 1\n" + kGoodUnloadJournal);
#endif
}

} // namespace
