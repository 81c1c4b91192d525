// The shipped Halvo2.aaxplugin itself, with the system's real folder query:
// on Windows the common files folder is pointed at a private folder through
// the registry value that the shell reads (restored afterwards); natively
// the build's fixed folder is taken over for the test and put back. Both
// are shared with other tests, hence the suite's resource lock.
#include <gtest/gtest.h>

#include <filesystem>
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

constexpr char kFolderQueryFailed[] = "the common program files folder could not be queried";

#if defined(_WIN32)
std::wstring widen(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

// HKLM\Software\Microsoft\Windows\CurrentVersion, value CommonFilesDir: where
// the shell finds the common program files folder. Set for one test.
class CommonFilesDirValue {
public:
    CommonFilesDirValue()
    {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != ERROR_SUCCESS) {
            ADD_FAILURE() << "cannot open the CurrentVersion key";
            key_ = nullptr;
            return;
        }
        DWORD type = 0;
        DWORD size = 0;
        if (RegQueryValueExW(key_, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
            saved_.resize(size / sizeof(wchar_t) + 1);
            RegQueryValueExW(key_, kValue, nullptr, &type, reinterpret_cast<BYTE*>(saved_.data()), &size);
            saved_.resize(wcsnlen(saved_.c_str(), saved_.size()));
            hadValue_ = true;
        }
    }
    ~CommonFilesDirValue()
    {
        if (key_ == nullptr)
            return;
        if (hadValue_)
            write(saved_);
        else
            RegDeleteValueW(key_, kValue);
        RegCloseKey(key_);
    }
    void set(const std::string& utf8Folder) { write(widen(utf8Folder)); }

private:
    void write(const std::wstring& value)
    {
        ASSERT_NE(key_, nullptr);
        ASSERT_EQ(RegSetValueExW(key_, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static constexpr const wchar_t* kValue = L"CommonFilesDir";
    HKEY key_ = nullptr;
    std::wstring saved_;
    bool hadValue_ = false;
};
#else
// The native build's fixed common files folder, moved aside for one test
// (the test decides whether it exists) and put back afterwards.
class FixedFolder {
public:
    FixedFolder()
    {
        if (exists(path_)) {
            std::filesystem::rename(path_, saved_);
            moved_ = true;
        }
    }
    ~FixedFolder()
    {
        removeAll(path_);
        if (moved_)
            std::filesystem::rename(saved_, path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_ = HALVO_NATIVE_COMMON_FILES_DIR;
    std::string saved_ = path_ + ".moved-aside-by-test";
    bool moved_ = false;
};
#endif

class ProductFactoryEntry : public ::testing::Test {
protected:
    ProductFactoryEntry()
    {
#if defined(_WIN32)
        folder_ = temp_.path() + "\\Common Files";
        registry_.set(folder_);
#else
        folder_ = fixed_.path();
#endif
    }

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
#if defined(_WIN32)
    CommonFilesDirValue registry_;
#else
    FixedFolder fixed_;
#endif
    std::string folder_;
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
    registry_.set(longest);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    factory->releaseReference();
    unloadProduct();
    trace_.fresh();

    const std::string tooLong = folderOfLength(temp_.path(), 243);
    createFolders(tooLong);
    registry_.set(tooLong);
    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(trace_.fresh(), errorLine("the common program files folder path is too long for the module path "
                                        "(243 bytes, at most 242 fit)"));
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
    registry_.set(folder);

    EXPECT_EQ(getPluginFactory(), nullptr);
    EXPECT_EQ(visible(trace_.fresh()), visible(errorLine(missingLibraryText(modulePathUnder(folder)))));

    installModule(folder, TestModule::Good);
    IPluginClassFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr) << visible(trace_.text());
    factory->releaseReference();
}

#endif

} // namespace
