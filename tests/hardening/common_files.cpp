// The common program files folder taken over for one test; see common_files.h.
#include "tests/hardening/common_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace hardening {

#if defined(_WIN32)
namespace {

constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const wchar_t* kValue = L"CommonFilesDir";

std::wstring widen(const std::string& utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
    wide.pop_back();
    return wide;
}

bool writeValue(HKEY key, const std::wstring& value)
{
    return RegSetValueExW(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

} // namespace

CommonFilesFolder::CommonFilesFolder()
{
    path_ = temp_.path() + "\\Common Files";
    halvo::test::createFolders(path_);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot open HKLM\\" << "Software\\Microsoft\\Windows\\CurrentVersion";
        return;
    }
    key_ = key;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        saved_.resize(size / sizeof(wchar_t) + 1);
        RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(saved_.data()), &size);
        saved_.resize(wcsnlen(saved_.c_str(), saved_.size()));
        hadValue_ = true;
    }
    EXPECT_TRUE(writeValue(key, widen(path_))) << "cannot set CommonFilesDir";
}

CommonFilesFolder::~CommonFilesFolder()
{
    const HKEY key = static_cast<HKEY>(key_);
    if (key == nullptr)
        return;
    if (hadValue_)
        writeValue(key, saved_);
    else
        RegDeleteValueW(key, kValue);
    RegCloseKey(key);
}

#else

CommonFilesFolder::CommonFilesFolder()
{
    namespace fs = std::filesystem;
    path_ = HALVO_NATIVE_COMMON_FILES_DIR;
    aside_ = path_ + ".moved-aside-by-hardening-test";
    std::error_code ignored;
    fs::remove_all(aside_, ignored);
    if (fs::exists(path_)) {
        fs::rename(path_, aside_);
        movedAside_ = true;
    }
    fs::create_directories(path_);
}

CommonFilesFolder::~CommonFilesFolder()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (movedAside_)
        fs::rename(aside_, path_, ignored);
}

#endif

} // namespace hardening
