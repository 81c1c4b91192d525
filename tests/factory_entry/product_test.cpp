// The shipped Halvo2.aaxplugin itself, with the system's real folder query:
// on Windows the common files folder is pointed at a private folder through
// the registry value that the shell reads (restored afterwards); natively
// the build's fixed folder is taken over for the test and put back. Both
// are shared with other tests, hence the suite's resource lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/support/support.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using namespace halvo::test;
using Steinberg::IPluginClassFactory;

class ProductFactoryEntry : public ::testing::Test {
protected:
    // Loads the product on first use and calls its GetPluginFactory.
    IPluginClassFactory* getPluginFactory()
    {
        if (!product_)
            product_ = std::make_unique<Library>(systemPath(HALVO_PRODUCT));
        const auto entry = product_->function<Steinberg::GetFactoryProc>("GetPluginFactory");
        EXPECT_NE(entry, nullptr);
        return entry != nullptr ? entry() : nullptr;
    }
    void unloadProduct() { product_.reset(); }

    TempDir temp_;
    Trace trace_{temp_.path() + kSeparator + "trace.txt"};
    CommonFilesTakeover commonFiles_;
    const std::string folder_ = commonFiles_.path();
    std::unique_ptr<Library> product_;
};

TEST_F(ProductFactoryEntry, NoModuleInstalledGivesTheLoadersTextByteForByte)
{
    createFolders(folder_);
    EXPECT_EQ(getPluginFactory(), nullptr);
    // On Windows the system's message text keeps the CR LF that closes it.
    EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(missingLibraryText(modulePathUnder(folder_)))));
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(missingLibraryText(modulePathUnder(folder_)))));
}

TEST_F(ProductFactoryEntry, AFolderThatDoesNotExistFailsTheQuery)
{
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(kFolderQueryFailed));
}

TEST_F(ProductFactoryEntry, LoadsTheInstalledModuleAndReleasesItWhenFreed)
{
    installModule(folder_, TestModule::Good);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    EXPECT_EQ(getPluginFactory(), factory);
    factory->releaseReference();
    factory->releaseReference();
    EXPECT_EQ(trace_.fresh(), std::string(kGoodLoadJournal) + "addRef 2\naddRef 3\nrelease 2\nrelease 1\n");

    unloadProduct();
    EXPECT_EQ(trace_.fresh(), kGoodUnloadJournal);
}

#if defined(_WIN32)

std::string folderOfLength(const std::string& base, std::size_t length)
{
    const std::string prefix = base + "\\";
    return prefix + std::string(length - prefix.size(), 'x');
}

TEST_F(ProductFactoryEntry, TheShellsFolderOf242BytesLoadsAndOf243BytesIsRefused)
{
    const std::string longest = folderOfLength(temp_.path(), 242);
    installModule(longest, TestModule::Good);
    commonFiles_.pointAt(longest);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    factory->releaseReference();
    unloadProduct();
    trace_.fresh();

    const std::string tooLong = folderOfLength(temp_.path(), 243);
    createFolders(tooLong);
    commonFiles_.pointAt(tooLong);
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine(folderTooLongText(243)));
}

TEST_F(ProductFactoryEntry, ANonAsciiFolderIsLoadedFromAndNamedInUtf8)
{
    const std::string folder = temp_.path() + "\\Pr\xC3\xBC" "fung \xC3\xA9t\xC3\xA9";
    BOOL lossy = FALSE;
    char ansi[260];
    WideCharToMultiByte(CP_ACP, 0, widen(folder).c_str(), -1, ansi, sizeof ansi, nullptr, &lossy);
    if (lossy)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " cannot hold the test's characters";
    createFolders(folder);
    commonFiles_.pointAt(folder);

    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(missingLibraryText(modulePathUnder(folder)))));

    installModule(folder, TestModule::Good);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    factory->releaseReference();
}

#endif

} // namespace
