// The host's services (failed-assertion reports and traces) as one object
// of this library: queried from the host object, holding one reference on
// the host's services for its own life.
#pragma once

#include "platform/aax/AAX_HostRegistration.h"

class AAX_VHostServices {
public:
    // Null services when host is null or offers none; the calls then do
    // nothing and return AAX_ERROR_NULL_OBJECT.
    explicit AAX_VHostServices(AAX_IACFUnknown* host);
    ~AAX_VHostServices();
    AAX_VHostServices(const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;

    bool IsValid() const { return services_ != nullptr; }
    AAX_Result HandleAssertFailure(const char* file, std::int32_t line, const char* note) const;
    AAX_Result Trace(std::int32_t priority, const char* message) const;

private:
    AAX_IHostServices* services_ = nullptr;
};
