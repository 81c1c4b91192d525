// Host services over the host's.
#include "platform/aax/AAX_VHostServices.h"

// Asks the host object once for its services, keeps the reference that the query hands over, and
// forwards each report through it, with an error as the answer when there is none.
AAX_VHostServices::AAX_VHostServices(AAX_IACFUnknown* host)
{
    void* services = nullptr;
    if (host != nullptr && host->QueryInterface(IID_AAX_IHostServices, &services) == AAX_SUCCESS)
        services_ = static_cast<AAX_IHostServices*>(services);
}

AAX_VHostServices::~AAX_VHostServices()
{
    // A failed query leaves the pointer null, so there is no reference to give back.
    if (services_ != nullptr)
        services_->Release();
}

AAX_Result AAX_VHostServices::HandleAssertFailure(const char* file, std::int32_t line, const char* note) const
{
    return services_ != nullptr ? services_->HandleAssertFailure(file, line, note) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VHostServices::Trace(std::int32_t priority, const char* message) const
{
    return services_ != nullptr ? services_->Trace(priority, message) : AAX_ERROR_NULL_OBJECT;
}
