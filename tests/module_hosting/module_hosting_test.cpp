// The module hosting stand-in on its own: every load step against the test
// modules (library loaded, entry found, InitDll, factory interface, ExitDll
// and unload paired), bundles, the errors of the system's loader, and the
// bytes of every interface ID our headers hand to a module.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/vst3/hosting/library_loader.h"
#include "platform/vst3/hosting/module.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "platform/vst3/pluginterfaces/vst/ivstaudioprocessor.h"
#include "platform/vst3/pluginterfaces/vst/ivstcomponent.h"
#include "platform/vst3/pluginterfaces/vst/ivsteditcontroller.h"
#include "platform/vst3/pluginterfaces/vst/ivstevents.h"
#include "platform/vst3/pluginterfaces/vst/ivsthostapplication.h"
#include "platform/vst3/pluginterfaces/vst/ivstmessage.h"
#include "platform/vst3/pluginterfaces/vst/ivstparameterchanges.h"
#include "tests/support/support.h"

namespace {

using namespace halvo::test;
using VST3::Hosting::Module;

// Gives each test its own temporary folder and trace file, so that no test reads steps written by
// another.
class ModuleHosting : public ::testing::Test {
protected:
    // Declared first because the two members below build their paths from it; it is also destroyed
    // last, after the trace that names a file inside it.
    TempDir temp_;
    std::string folder_ = temp_.path() + kSeparator + "Common Files";
    Trace trace_{temp_.path() + kSeparator + "trace.txt"};
};

// One row of the load table: which test module to install, and what the error text and the journal
// must be afterwards.
struct OpenCase {
    const char* name;
    TestModule module;
    const char* error;      // empty: the module opens
    const char* atOpen;     // the journal when openFromPath returns
    const char* atDestroy;  // the journal added by destroying the module
};

// The numbers in the journal are the factory's reference count after the step. In the row without
// InitDll and ExitDll two references are added and one is released by the time the open returns,
// and destroying the module releases the last. NullFactory and NoFactoryInterface share one error
// text, so the journal is what tells them apart: only the second has addRef 1 and release 0.
// ExitDll is expected after a failed open too, even where InitDll was never called.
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

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class ModuleHostingOpen : public ModuleHosting, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ModuleHostingOpen, PairsEveryStepAndFreesAFailedModuleBeforeReturning)
{
    const OpenCase& c = GetParam();
    const std::string path = installModule(folder_, c.module);
    std::string error;
    Module::Ptr module = Module::openFromPath(path, error);

    EXPECT_EQ(error, c.error);
    // A module must come back exactly when the expected error is empty; neither both nor none is
    // accepted.
    EXPECT_EQ(module == nullptr, *c.error != '\0');
    EXPECT_EQ(trace_.fresh(), c.atOpen);
    if (module) {
        // Borrowed from the module: there is no release here, and the pointer must not be used
        // after the reset below unloads the library.
        Steinberg::IPluginClassFactory* factory = module->pluginFactory();
        ASSERT_NE(factory, nullptr);
        // The module's own vtable, slot by slot, through our header.
        Steinberg::PFactoryInfo factoryInfo{};
        Steinberg::PClassInfo classInfo{};
        // Starts as a non-null address, so the null check further down proves that the call
        // reached the module and wrote through the out pointer.
        void* object = &classInfo;
        // Each method has its own expected mark, so a call that lands in another slot of the table
        // shows up as a wrong result.
        EXPECT_EQ(factory->getFactoryInfo(&factoryInfo), kGetFactoryInfoMark);
        EXPECT_EQ(factory->countClasses(), kCountClassesMark);
        EXPECT_EQ(factory->getClassInfo(0, &classInfo), kGetClassInfoMark);
        EXPECT_EQ(factory->createClassInstance("class", "iid", &object), kCreateInstanceMark);
        EXPECT_EQ(object, nullptr);
        module.reset();
    }
    // After a failed open this must be empty: the unload steps already stood in the journal read
    // above, and nothing is left to undo.
    EXPECT_EQ(trace_.fresh(), c.atDestroy);
}

// The suite has no prefix, and the case name becomes the last part of the test name. GoogleTest
// therefore needs these names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(, ModuleHostingOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ModuleHosting, NothingAtThePathIsLoadedAsAFileAndReportedByTheLoader)
{
    // The path is only computed, never created, so the expected text is the one the system's
    // loader gives for a missing file.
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
    // Read while the module is still alive, so the journal ends with the load steps. They must
    // equal those of the same module installed as a plain file.
    EXPECT_EQ(trace_.fresh(), kGoodLoadJournal);
}

TEST_F(ModuleHosting, AnEmptyBundleNamesTheLibraryPathItTried)
{
    const std::string path = modulePathUnder(folder_);
    // The folder exists but holds no library. Being a folder already makes it a bundle, so the
    // error names the library path inside it and not the folder itself.
    createFolders(path);
    std::string error;
    EXPECT_EQ(Module::openFromPath(path, error), nullptr);
    EXPECT_EQ(visible(error), visible(missingLibraryText(bundleLibrary(path))));
}

TEST_F(ModuleHosting, BundleLibraryPathsFollowThePlatformsLayout)
{
#if defined(_WIN32)
    // On Windows the inner library keeps the bundle's full name with its extension. A trailing
    // backslash must not change the result.
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("C:\\Common\\VST3\\Halvo2.vst3"),
              "C:\\Common\\VST3\\Halvo2.vst3\\Contents\\x86_64-win\\Halvo2.vst3");
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("C:\\Common\\VST3\\Halvo2.vst3\\"),
              "C:\\Common\\VST3\\Halvo2.vst3\\Contents\\x86_64-win\\Halvo2.vst3");
#else
    // On Linux the extension is replaced: Halvo2.vst3 holds Halvo2.so. A trailing slash must not
    // produce an empty library name.
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("/common/VST3/Halvo2.vst3"),
              "/common/VST3/Halvo2.vst3/Contents/x86_64-linux/Halvo2.so");
    EXPECT_EQ(VST3::Hosting::Library::bundleLibraryPath("/common/VST3/Halvo2.vst3/"),
              "/common/VST3/Halvo2.vst3/Contents/x86_64-linux/Halvo2.so");
#endif
}

// --- Interface IDs ------------------------------------------------------------

// A module built elsewhere compares the 16 bytes it is handed, so each ID in
// our headers must be its GUID text laid out in this platform's order. The
// expected bytes are read from the text here, apart from FUID.
using IdBytes = std::array<unsigned char, 16>;

// "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE" as bytes: in the text's order (every
// word big-endian) elsewhere; on Windows the first three groups reversed.
IdBytes bytesOfGuidText(const std::string& text)
{
    // 32 digits and 4 dashes make 36 characters. A mistyped text throws here instead of giving
    // wrong expected bytes.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        throw std::invalid_argument("not a GUID text: " + text);
    std::string digits;
    for (char c : text)
        if (c != '-')
            digits += c;
    IdBytes bytes{};
    // Two digits make one byte: for 7A4D811C the first four bytes are 7A, 4D, 81 and 1C.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(std::stoul(digits.substr(2 * i, 2), nullptr, 16));
#if defined(_WIN32)
    // Reverses the 4-byte group and the two 2-byte groups: 7A 4D 81 1C becomes 1C 81 4D 7A, and 52
    // 11 becomes 11 52. The last eight bytes keep the order of the text.
    std::swap(bytes[0], bytes[3]);
    std::swap(bytes[1], bytes[2]);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
#endif
    return bytes;
}

IdBytes bytesOf(const Steinberg::FUID& id)
{
    IdBytes bytes{};
    // The cast gives a value such as 0xAE the same number whether the ID's elements are signed or
    // not.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(id.data()[i]);
    return bytes;
}

std::string hex(const IdBytes& bytes)
{
    std::string out;
    char two[4];
    for (unsigned char b : bytes) {
        // Two digits and the terminator fit in the four bytes. The zero padding keeps 0x0B as 0B,
        // so all the texts line up in a failure message.
        std::snprintf(two, sizeof two, "%02X", b);
        out += (out.empty() ? "" : " ") + std::string(two);
    }
    return out;
}

struct InterfaceIdCase {
    const char* name;
    // A reference to the interface's own ID, so the bytes compared are the ones that the headers
    // hand to a module.
    const Steinberg::FUID& iid;
    const char* guid;
};

TEST(ModuleHostingInterfaceIds, AreTheBytesOfTheirGuidTextsInThisPlatformsOrder)
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    // The reading of the texts itself, on the factory's ID written out byte by byte.
#if defined(_WIN32)
    const IdBytes factory{0x1C, 0x81, 0x4D, 0x7A, 0x11, 0x52, 0x1F, 0x4A, 0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
#else
    const IdBytes factory{0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F, 0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
#endif
    // Fatal on purpose: if the text reader were wrong, none of the comparisons below would mean
    // anything.
    ASSERT_EQ(hex(factory), hex(bytesOfGuidText("7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F")));

    const InterfaceIdCase cases[] = {
        {"FUnknown", FUnknown::iid, "00000000-0000-0000-C000-000000000046"},
        {"IPluginClassFactory", IPluginClassFactory::iid, "7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F"},
        {"IPluginBase", IPluginBase::iid, "22888DDB-156E-45AE-8358-B34808190625"},
        {"IComponent", IComponent::iid, "E831FF31-F2D5-4301-928E-BBEE25697802"},
        {"IAudioProcessor", IAudioProcessor::iid, "42043F99-B7DA-453C-A569-E79D9AAEC33D"},
        {"IEditController", IEditController::iid, "DCD7BBE3-7742-448D-A874-AACC979C759E"},
        {"IEventList", IEventList::iid, "3A2C4214-3463-49FE-B2C4-F397B9695A44"},
        {"IConnectionPoint", IConnectionPoint::iid, "70A4156F-6E6E-4026-9891-48BFAA60D8D1"},
        {"IHostApplication", IHostApplication::iid, "58E595CC-DB2D-4969-8B6A-AF8C36A664E5"},
        {"IParameterChanges", IParameterChanges::iid, "A4779663-0BB6-4A56-B443-84A8466FEB9D"},
        {"IParamValueQueue", IParamValueQueue::iid, "01263A18-ED07-4F6F-98C9-D3564686F9BA"},
    };
    // Not fatal, so one run lists every ID that differs.
    for (const InterfaceIdCase& c : cases)
        EXPECT_EQ(hex(bytesOfGuidText(c.guid)), hex(bytesOf(c.iid))) << c.name << " {" << c.guid << "}";
}

#if defined(_WIN32)

TEST(ModuleHostingLoadErrors, UseTheSystemsMessageUntrimmedOrTheErrorNumber)
{
    using VST3::Hosting::Library::loadFailureText;
    // The line break at the end comes with the system's message and is expected to stay. The
    // second case has no message, so the number appears in decimal: 0xE0001234 is 3758101044.
    EXPECT_EQ(loadFailureText(126, "C:\\x\\Halvo2.vst3"),
              "LoadLibraryW failed for path C:\\x\\Halvo2.vst3: Module not found.\r\n");
    // A code with the customer bit set: the system has no text for it.
    EXPECT_EQ(loadFailureText(0xE0001234UL, "C:\\x\\Halvo2.vst3"),
              "LoadLibraryW failed with error number: 3758101044 for path C:\\x\\Halvo2.vst3");
}

TEST_F(ModuleHosting, APathThatIsNotUtf8Throws)
{
    std::string error;
    // The byte 0xFF occurs in no valid UTF-8 text, so the path cannot be converted for the system.
    EXPECT_ANY_THROW(Module::openFromPath(folder_ + "\\Halvo2\xFF.vst3", error));
}

#else

TEST_F(ModuleHosting, ALinkToABundleFolderIsABundle)
{
    const std::string bundle = installModule(folder_, TestModule::Good, /*bundle=*/true);
    // The link keeps the bundle's name, because the name of the library inside is derived from the
    // last part of the path that is opened.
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
    // This link is made before its target exists, which the file system allows; the next line
    // closes the loop.
    std::filesystem::create_symlink(b, a);
    std::filesystem::create_symlink(a, b);
    std::string error;
    EXPECT_THROW(Module::openFromPath(a, error), std::filesystem::filesystem_error);
}

#endif

} // namespace
