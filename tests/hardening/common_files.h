// The system's common program files folder taken over for one test and made
// to exist, so that the shipped product, with its own folder query, finds
// what the test put there (see halvo::test::CommonFilesTakeover). It is
// shared with other tests, which take the same ctest resource lock.
#pragma once

#include <string>

#include "tests/support/support.h"

namespace hardening {

class CommonFilesFolder {
public:
    CommonFilesFolder() { halvo::test::createFolders(takeover_.path()); }

    // The folder the product now finds (UTF-8, system form); it exists.
    const std::string& path() const { return takeover_.path(); }

private:
    halvo::test::CommonFilesTakeover takeover_;
};

} // namespace hardening
