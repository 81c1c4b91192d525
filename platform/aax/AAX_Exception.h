// The AAX Library's result checking: AAX::Exception::ResultError carries a
// failed result code through the library's own code, and AAX_CheckedResult
// throws it for every code but AAX_SUCCESS. Neither crosses the library's
// boundary: the entry points catch them and return the code.
#pragma once

#include <exception>
#include <string>

#include "platform/aax/AAX_HostTypes.h"

namespace AAX::Exception {

class ResultError : public std::exception {
public:
    explicit ResultError(AAX_Result result);
    AAX_Result Result() const noexcept { return result_; }
    // The code's name and number, e.g. "AAX_ERROR_NULL_OBJECT (-20004)".
    const char* what() const noexcept override { return text_.c_str(); }

private:
    AAX_Result result_;
    std::string text_;
};

} // namespace AAX::Exception

// The name of a result code ("AAX_SUCCESS", "AAX_ERROR_NULL_OBJECT"), or
// null for a code this library does not know.
const char* AAX_ResultName(AAX_Result result) noexcept;

// Holds the last result assigned to it; assigning anything but AAX_SUCCESS
// throws AAX::Exception::ResultError with that code.
class AAX_CheckedResult {
public:
    AAX_CheckedResult() = default;
    AAX_CheckedResult(AAX_Result result) { Check(result); } // NOLINT: implicit on purpose
    AAX_CheckedResult& operator=(AAX_Result result)
    {
        Check(result);
        return *this;
    }
    operator AAX_Result() const noexcept { return result_; } // NOLINT

private:
    void Check(AAX_Result result)
    {
        result_ = result;
        if (result != AAX_SUCCESS)
            throw AAX::Exception::ResultError(result);
    }
    AAX_Result result_ = AAX_SUCCESS;
};
