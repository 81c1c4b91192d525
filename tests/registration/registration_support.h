// Test descriptions for the registration walk and a helper that registers
// one in-process against the recording host: the test executable supplies
// GetPluginDescription itself, switched to the description under test.
#pragma once

#include <string>
#include <vector>

#include "shell/description.h"
#include "tools/host/recording_host.h"

namespace regtest {

// A plug-in description with static-looking storage for one test: effects
// get their end entry appended when built.
struct TestPlugin {
    std::string manufacturerName = "Test Maker";
    std::string productName = "Test Plug-in";
    const char* resourceName = nullptr;
    std::int32_t packageVersion = 7;
    std::vector<AAXWrapper_EffectDescription> effects;

    AAXWrapper_PluginDescription& build();

private:
    std::vector<AAXWrapper_EffectDescription> storage_;
    AAXWrapper_PluginDescription description_{};
};

// A valid stereo effect: 2 in, 2 out, no lists, category "Fx".
AAXWrapper_EffectDescription MakeEffect(const char* effectId);

// Makes plugin the description that GetPluginDescription returns, runs
// ACFStartup, ACFRegisterPlugin and ACFShutdown against a recording host
// with plan, and returns the record. Fails the test if the library keeps a
// reference on a host object.
host::RegistrationRecord Register(TestPlugin& plugin, const host::FailurePlan& plan = {});

// The component's fields in one line, e.g. "0 privateData(8), 1 audioBufferLength".
std::string FieldList(const host::ComponentRecord& component);
// The process proc's properties as "id=value" in order.
std::string PropertyList(const std::vector<host::PropertyRecord>& properties);

// The description that GetPluginDescription returns now.
extern AAXWrapper_PluginDescription* gTestDescription;

} // namespace regtest
