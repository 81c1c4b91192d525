// The seam library (the product's objects plus the fault export) as the
// hardening tests drive it: loaded by path, its folder query pointed at a
// folder of the test's own, and reached only through its exports, the way a
// host reaches the product.
#pragma once

#include <memory>
#include <string>

#include "platform/aax/AAX_HostInstances.h"
#include "platform/vst3/pluginterfaces/base/ipluginbase.h"
#include "tests/hardening/engine_journal.h"
#include "tests/support/seam_abi.h"
#include "tests/support/support.h"
#include "tools/host/recording_host.h"

namespace hardening {

// One loaded copy of the seam library. Settings are applied at once and
// again after every reload (a fresh copy starts from zero).
class SeamLibrary {
public:
    // Loads the library; its folder query gives commonFilesFolder.
    explicit SeamLibrary(const std::string& commonFilesFolder);
    ~SeamLibrary();

    bool loaded() const { return library_ != nullptr && library_->loaded(); }
    // Frees the library (its detach runs) and loads it again.
    void reload();
    void unload();

    HalvoSeamSettings& settings() { return settings_; }
    void apply();
    HalvoSeamCounts counts() const;

    Steinberg::IPluginClassFactory* getPluginFactory() const;
    AAX_Result startup(AAX_IACFUnknown* host) const;
    AAX_Result shutdown(AAX_IACFUnknown* host) const;
    AAX_Result canUnloadNow() const;
    // ACFRegisterPlugin against host; the record holds the creators.
    host::RegistrationRecord registerWith(host::RecordingHost& host) const;

private:
    template <class Fn>
    Fn entry(const char* name) const;

    std::unique_ptr<halvo::test::Library> library_;
    HalvoSeamSettings settings_{};
};

// The procedure-0 creator that registration gave an effect, or null.
AAX_CCreateEffectParametersProc CreatorOf(const host::EffectRecord& effect);

} // namespace hardening
