// The module hosting stand-in on its own: every load step against the test
// modules (library loaded, entry found, InitDll, factory interface, ExitDll
// and unload paired), bundles, and the errors of the system's loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/vst3/hosting/library_loader.h"
#include "platform/vst3/hosting/module.h"
#include "tests/modules/support.h"

namespace {

using namespace halvo::test;
using VST3::Hosting::Module;

class ModuleHosting : public ::testing::Test {
protected:
    TempDir temp_;
    std::string folder_ = temp_.path() + kSeparator + "Common Files";
    Trace trace_{temp_.path() + kSeparator + "trace.txt"};
};

struct OpenCase {
    const char* name;
    TestModule module;
    const char* error;      // empty: the module opens
    const char* atOpen;     // the journal when openFromPath returns
    const char* atDestroy;  // the journal added by destroying the module
};

const OpenCase kOpenCases[] = {
    {"Good", TestModule::Good, "", kGoodLoadJournal, kGoodUnloadJournal},
    {"WithoutInitAndExit", TestModule::Bare, "", "attach\nGetPluginFactory\naddRef 1\naddRef 2\nrelease 1\n",
     "release 0\ndetach\n"},
    {"NoFactoryExport", TestModule::NoFactoryExport,
     "The dll does not export the required 'GetPluginFactory' function", "attach\nExitDll\ndetach\n", ""},
    {"InitDllFails", TestModule::InitFails, "Calling 'InitDll' failed", "attach\nInitDll\nExitDll\ndetach\n", ""},
    {"NullFactory", TestModule::NullFactory, "Calling 'GetPluginFactory' returned nullptr",
     "attach\nInitDll\nGetPluginFactory\nExitDll\ndetach\n", ""},
    {"NoFactoryInterface", TestModule::NoInterface, "Calling 'GetPluginFactory' returned nullptr",
     "attach\nInitDll\nGetPluginFactory\naddRef 1\nrelease 0\nExitDll\ndetach\n", ""},
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class ModuleHostingOpen : public ModuleHosting, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ModuleHostingOpen, PairsEveryStepAndFreesAFailedModuleBeforeReturning)
{
    const OpenCase& c = GetParam();
    const std::string path = installModule(folder_, c.module);
    std::string error;
    Module::Ptr module = Module::openFromPath(path, error);

    EXPECT_EQ(error, c.error);
    EXPECT_EQ(module == nullptr, *c.error != '\0');
    EXPECT_EQ(trace_.fresh(), c.atOpen);
    if (module) {
        Steinberg::IPluginClassFactory* factory = module->pluginFactory();
        ASSERT_NE(factory, nullptr);
        // The module's own vtable, slot by slot, through our header.
        Steinberg::PFactoryInfo factoryInfo{};
        Steinberg::PClassInfo classInfo{};
        void* object = &classInfo;
        EXPECT_EQ(factory->getFactoryInfo(&factoryInfo), kGetFactoryInfoMark);
        EXPECT_EQ(factory->countClasses(), kCountClassesMark);
        EXPECT_EQ(factory->getClassInfo(0, &classInfo), kGetClassInfoMark);
        EXPECT_EQ(factory->createClassInstance("class", "iid", &object), kCreateInstanceMark);
        EXPECT_EQ(object, nullptr);
        module.reset();
    }
    EXPECT_EQ(trace_.fresh(), c.atDestroy);
}

INSTANTIATE_TEST_SUITE_P(, ModuleHostingOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ModuleHosting, NothingAtThePathIsLoadedAsAFileAndReportedByTheLoader)
{
    const std::string path = modulePathUnder(folder_);
    std::string error;
    EXPECT_EQ(Module::openFromPath(path, error), nullptr);
    EXPECT_EQ(visible(error), visible(missingLibraryText(path)));
}

TEST_F(ModuleHosting, AFolderIsABundleWithItsLibraryInside)
{
    const std::string path = installModule(folder_, TestModule::Good, /*bundle=*/true);
    std::string error;
    Module::Ptr module = Module::openFromPath(path, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(trace_.fresh(), kGoodLoadJournal);
}

TEST_F(ModuleHosting, AnEmptyBundleNamesTheLibraryPathItTried)
{
    const std::string path = modulePathUnder(folder_);
    createFolders(path);
    std::string error;
    EXPECT_EQ(Module::openFromPath(path, error), nullptr);
    EXPECT_EQ(visible(error), visible(missingLibraryText(bundleLibrary(path))));
}

TEST_F(ModuleHosting, BundleLibraryPathsFollowThePlatformsLayout)
{
#if defined(_WIN32)
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("C:\\Common\\VST3\\Halvo2.vst3"),
              "C:\\Common\\VST3\\Halvo2.vst3\\Contents\\x86_64-win\\Halvo2.vst3");
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("C:\\Common\\VST3\\Halvo2.vst3\\"),
              "C:\\Common\\VST3\\Halvo2.vst3\\Contents\\x86_64-win\\Halvo2.vst3");
#else
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("/common/VST3/Halvo2.vst3"),
              "/common/VST3/Halvo2.vst3/Contents/x86_64-linux/Halvo2.so");
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("/common/VST3/Halvo2.vst3/"),
              "/common/VST3/Halvo2.vst3/Contents/x86_64-linux/Halvo2.so");
#endif
}

#if defined(_WIN32)

TEST(ModuleHostingLoadErrors, UseTheSystemsMessageUntrimmedOrTheErrorNumber)
{
    using VST3::Hosting::Library::loadFailureText;
    EXPECT_EQ(loadFailureText(126, "C:\\x\\Halvo2.vst3"),
              "LoadLibraryW failed for path C:\\x\\Halvo2.vst3: Module not found.\r\n");
    // A code with the customer bit set: the system has no text for it.
    EXPECT_EQ(loadFailureText(0xE0001234UL, "C:\\x\\Halvo2.vst3"),
              "LoadLibraryW failed with error number: 3758101044 for path C:\\x\\Halvo2.vst3");
}

TEST_F(ModuleHosting, APathThatIsNotUtf8Throws)
{
    std::string error;
    EXPECT_ANY_THROW(Module::openFromPath(folder_ + "\\Halvo2\xFF.vst3", error));
}

#else

TEST_F(ModuleHosting, ALinkToABundleFolderIsABundle)
{
    const std::string bundle = installModule(folder_, TestModule::Good, /*bundle=*/true);
    const std::string link = temp_.path() + "/Halvo2.vst3";
    std::filesystem::create_directory_symlink(bundle, link);
    std::string error;
    Module::Ptr module = Module::openFromPath(link, error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(trace_.fresh(), kGoodLoadJournal);
}

TEST_F(ModuleHosting, AFileSystemErrorOtherThanNotFoundThrows)
{
    // Two links that lead to each other: asking what the path names fails
    // with a loop, not with "not found".
    const std::string a = temp_.path() + "/a.vst3";
    const std::string b = temp_.path() + "/b.vst3";
    std::filesystem::create_symlink(b, a);
    std::filesystem::create_symlink(a, b);
    std::string error;
    EXPECT_THROW(Module::openFromPath(a, error), std::filesystem::filesystem_error);
}

#endif

} // namespace
