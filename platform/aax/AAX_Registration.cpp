// AAXRegisterPlugin: the collection over the host, the description pass, the
// result check and the hand-back of the registration interface.
#include "platform/aax/AAX_Registration.h"

#include <utility>

#include "platform/aax/AAX_CHostServices.h"
#include "platform/aax/AAX_Exception.h"
#include "platform/aax/AAX_HostRegistration.h"
#include "platform/aax/AAX_VCollection.h"

namespace {

// The host's services of this call, the previous ones back afterwards.
class ScopedHostServices {
public:
    explicit ScopedHostServices(AAX_IACFUnknown* host) : previous_(AAX_CHostServices::Set(host)) {}
    ~ScopedHostServices() { AAX_CHostServices::Restore(std::move(previous_)); }
    ScopedHostServices(const ScopedHostServices&) = delete;
    ScopedHostServices& operator=(const ScopedHostServices&) = delete;

private:
    std::shared_ptr<AAX_VHostServices> previous_;
};

void traceFailure(const char* what) noexcept
{
    try {
        AAX_CHostServices::Trace(AAX_eTracePriority_Critical, "AAXRegisterPlugin exception caught: %s", what);
    } catch (...) {
        // Nothing more can be told to the host.
    }
}

} // namespace

AAX_Result AAXRegisterPlugin(AAX_IACFUnknown* host, AAX_IACFUnknown** outRegistration) noexcept
{
    if (outRegistration != nullptr)
        *outRegistration = nullptr;
    try {
        ScopedHostServices services(host);
        try {
            if (outRegistration == nullptr)
                throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);
            AAX_VCollection collection(host);
            AAX_CheckedResult result;
            result = GetEffectDescriptions(&collection);

            void* registration = nullptr;
            if (collection.HostCollection()->QueryInterface(IID_AAX_IACFPluginRegistration, &registration) != AAX_SUCCESS ||
                registration == nullptr)
                throw AAX::Exception::ResultError(AAX_ERROR_NULL_OBJECT);
            *outRegistration = static_cast<AAX_IACFUnknown*>(registration);
            return AAX_SUCCESS;
        } catch (const AAX::Exception::ResultError& error) {
            traceFailure(error.what());
            return error.Result();
        } catch (const std::exception& error) {
            traceFailure(error.what());
            return AAX_ERROR_UNKNOWN_EXCEPTION;
        } catch (...) {
            traceFailure("unknown exception");
            return AAX_ERROR_UNKNOWN_EXCEPTION;
        }
    } catch (...) {
        // Setting up the host's services failed (out of memory).
        return AAX_ERROR_UNKNOWN_EXCEPTION;
    }
}
