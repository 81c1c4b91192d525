// The library's current host services, swapped under a lock; each call
// holds its own reference so a concurrent Set cannot pull them away.
#include "platform/aax/AAX_CHostServices.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include "platform/aax/AAX_VHostServices.h"

namespace {

std::mutex& servicesLock()
{
    static std::mutex lock;
    return lock;
}

// Made in static storage and never destroyed: a host that unloads the
// library without ACFShutdown may already have destroyed its services, so
// nothing is released at unload (and nothing is allocated for the holder).
std::shared_ptr<AAX_VHostServices>& currentServices()
{
    alignas(std::shared_ptr<AAX_VHostServices>) static unsigned char storage[sizeof(std::shared_ptr<AAX_VHostServices>)];
    static auto* services = new (storage) std::shared_ptr<AAX_VHostServices>();
    return *services;
}

std::shared_ptr<AAX_VHostServices> current()
{
    std::lock_guard<std::mutex> guard(servicesLock());
    return currentServices();
}

} // namespace

std::shared_ptr<AAX_VHostServices> AAX_CHostServices::Set(AAX_IACFUnknown* host)
{
    std::shared_ptr<AAX_VHostServices> next;
    if (host != nullptr)
        next = std::make_shared<AAX_VHostServices>(host);
    std::lock_guard<std::mutex> guard(servicesLock());
    currentServices().swap(next);
    return next;
}

void AAX_CHostServices::Restore(std::shared_ptr<AAX_VHostServices> previous)
{
    std::lock_guard<std::mutex> guard(servicesLock());
    currentServices().swap(previous);
    // previous now holds the replaced services; they are released on return.
}

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* file, std::int32_t line, const char* note)
{
    std::shared_ptr<AAX_VHostServices> services = current();
    return services ? services->HandleAssertFailure(file, line, note) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_CHostServices::Trace(std::int32_t priority, const char* format, ...)
{
    std::shared_ptr<AAX_VHostServices> services = current();
    if (!services || !services->IsValid())
        return AAX_ERROR_NULL_OBJECT;
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return AAX_ERROR_INVALID_STRING_CONVERSION;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return services->Trace(priority, text.data());
}
