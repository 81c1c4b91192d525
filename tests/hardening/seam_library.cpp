// The seam library as the hardening tests drive it; see seam_library.h.
#include "tests/hardening/seam_library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/aax/AAX_EntryPoints.h"

namespace hardening {

SeamLibrary::SeamLibrary(const std::string& commonFilesFolder)
{
    // Makes the folder query answer with folderText instead of the system's own folder.
    settings_.folder = kSeamFolderText;
    // A path that does not fit fails the test but not the constructor; the copy is then cut short,
    // and the last byte stays zero because settings_ starts zeroed.
    EXPECT_LT(commonFilesFolder.size(), sizeof settings_.folderText);
    std::strncpy(settings_.folderText, commonFilesFolder.c_str(), sizeof settings_.folderText - 1);
    reload();
}

SeamLibrary::~SeamLibrary() { unload(); }

void SeamLibrary::reload()
{
    // The old copy must go first: make_unique runs before the assignment frees the old one, so the
    // loader would hand back the same copy with its state kept.
    unload();
    library_ = std::make_unique<halvo::test::Library>(halvo::test::systemPath(HALVO_FACTORY_SEAM));
    if (loaded())
        apply();
}

void SeamLibrary::unload() { library_.reset(); }

// A missing library or export records a non-fatal failure and gives null, so each caller tests the
// result before calling through it.
template <class Fn>
Fn SeamLibrary::entry(const char* name) const
{
    const Fn fn = loaded() ? library_->function<Fn>(name) : nullptr;
    EXPECT_NE(fn, nullptr) << "the seam library does not export " << name;
    return fn;
}

void SeamLibrary::apply()
{
    if (const auto seam = entry<HalvoFactorySeamProc>(kHalvoFactorySeamName))
        seam(&settings_, nullptr);
}

HalvoSeamCounts SeamLibrary::counts() const
{
    // Stays all zero when the export is missing.
    HalvoSeamCounts counts{};
    if (const auto seam = entry<HalvoFactorySeamProc>(kHalvoFactorySeamName))
        seam(nullptr, &counts);
    return counts;
}

Steinberg::IPluginClassFactory* SeamLibrary::getPluginFactory() const
{
    const auto fn = entry<Steinberg::GetFactoryProc>("GetPluginFactory");
    return fn != nullptr ? fn() : nullptr;
}

AAX_Result SeamLibrary::startup(AAX_IACFUnknown* host) const
{
    const auto fn = entry<ACFStartupProc>("ACFStartup");
    // The same code can come from the entry point itself; only the failure recorded by entry()
    // tells them apart.
    return fn != nullptr ? fn(host) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result SeamLibrary::shutdown(AAX_IACFUnknown* host) const
{
    const auto fn = entry<ACFShutdownProc>("ACFShutdown");
    return fn != nullptr ? fn(host) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result SeamLibrary::canUnloadNow() const
{
    const auto fn = entry<ACFCanUnloadNowProc>("ACFCanUnloadNow");
    return fn != nullptr ? fn(nullptr) : AAX_ERROR_NULL_OBJECT;
}

host::RegistrationRecord SeamLibrary::registerWith(host::RecordingHost& host) const
{
    const auto fn = entry<ACFRegisterPluginProc>("ACFRegisterPlugin");
    if (fn == nullptr)
        return {};
    return host::RegisterWith(host, fn);
}

// The pointer leads into the library's code, so it must not be called after unload() or reload().
AAX_CCreateEffectParametersProc CreatorOf(const host::EffectRecord& effect)
{
    for (const host::ProcedureRecord& procedure : effect.procedures)
        if (procedure.id == kAAX_ProcPtrID_Create_EffectParameters)
            return reinterpret_cast<AAX_CCreateEffectParametersProc>(procedure.fn);
    return nullptr;
}

} // namespace hardening
