// The system's common program files folder taken over for one test, so that
// the shipped product, with its own folder query, finds what the test put
// there: on Windows the registry value CommonFilesDir (which the shell reads)
// points at a private folder; natively the build's fixed folder is moved
// aside and made afresh. Both are put back afterwards. Both are shared with
// other tests, which take the same ctest resource lock.
#pragma once

#include <string>

#include "tests/support/support.h"

namespace hardening {

class CommonFilesFolder {
public:
    CommonFilesFolder();
    ~CommonFilesFolder();
    CommonFilesFolder(const CommonFilesFolder&) = delete;
    CommonFilesFolder& operator=(const CommonFilesFolder&) = delete;

    // The folder the product now finds (UTF-8, system form); it exists.
    const std::string& path() const { return path_; }

private:
    halvo::test::TempDir temp_;
    std::string path_;
#if defined(_WIN32)
    void* key_ = nullptr; // HKEY
    std::wstring saved_;
    bool hadValue_ = false;
#else
    std::string aside_;
    bool movedAside_ = false;
#endif
};

} // namespace hardening
