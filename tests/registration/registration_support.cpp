// The product hooks of the test executable (a switchable description, no
// factory) and the registration helper.
#include "tests/registration/registration_support.h"

#include <gtest/gtest.h>

#include "platform/aax/AAX_EntryPoints.h"
#include "shell/factory_entry.h"

namespace regtest {

// Supplies the hooks the wrapper expects from a product and registers one test description
// in-process. Register builds the description, publishes it through this pointer for
// GetPluginDescription to return, runs startup, registration and shutdown in that order, and
// resets the pointer. As the pointer is global, two registrations must not overlap. FieldList and
// PropertyList then flatten parts of the record for comparison.
AAXWrapper_PluginDescription* gTestDescription = nullptr;

AAXWrapper_PluginDescription& TestPlugin::build()
{
    // Working on a copy leaves effects without an end entry, so a second build does not add
    // another one.
    storage_ = effects;
    storage_.push_back(AAXWrapper_EffectDescription{}); // the end entry: effectId null
    // Taken after the push_back, which may move the array. The description points into this
    // object's strings and storage, so the object must stay alive and unchanged while it is in
    // use.
    description_ = {manufacturerName.c_str(), productName.c_str(), fourCharCode("TSTM"), packageVersion, resourceName,
                    storage_.data()};
    return description_;
}

AAXWrapper_EffectDescription MakeEffect(const char* effectId)
{
    // Lists not set below stay null. The effect ID is kept as a pointer, so the caller's text must
    // outlive the entry.
    AAXWrapper_EffectDescription e{};
    e.effectId = effectId;
    e.name = "Test Effect";
    e.nativeTypeId = fourCharCode("TnaT");
    e.audioSuiteTypeId = fourCharCode("TasT");
    e.inputChannels = 2;
    e.outputChannels = 2;
    e.productId = fourCharCode("TprT");
    e.category = "Fx";
    return e;
}

host::RegistrationRecord Register(TestPlugin& plugin, const host::FailurePlan& plan)
{
    gTestDescription = &plugin.build();
    host::RecordingHost recorder(plan);
    const AAX_Result started = ACFStartup(recorder.hostObject());
    host::RegistrationRecord record = host::RegisterWith(recorder, &ACFRegisterPlugin);
    record.results.startup = started;
    record.results.shutdown = ACFShutdown(recorder.hostObject());
    EXPECT_EQ(AAX_SUCCESS, started);
    EXPECT_EQ(AAX_SUCCESS, *record.results.shutdown);
    // Counted after shutdown, since the library may hold references until then. These checks are
    // EXPECT, so a failure still reaches the reset below.
    EXPECT_EQ(0, recorder.referencesHeld()) << "the library keeps references on host objects";
    gTestDescription = nullptr;
    return record;
}

std::string FieldList(const host::ComponentRecord& component)
{
    std::string out;
    for (const host::FieldRecord& f : component.fields) {
        if (!out.empty())
            out += ", ";
        out += std::to_string(f.field) + " ";
        switch (f.kind) {
        case host::FieldRecord::Kind::PrivateData: out += "privateData(" + std::to_string(f.size) + ")"; break;
        case host::FieldRecord::Kind::AudioBufferLength: out += "audioBufferLength"; break;
        case host::FieldRecord::Kind::AudioIn: out += "audioIn"; break;
        case host::FieldRecord::Kind::AudioOut: out += "audioOut"; break;
        case host::FieldRecord::Kind::SideChainIn: out += "sideChainIn"; break;
        case host::FieldRecord::Kind::MidiNode:
            out += "midi" + std::to_string(f.nodeType) + "(" + f.name + "," + std::to_string(f.channelMask) + ")";
            break;
        case host::FieldRecord::Kind::AuxOutputStem:
            // A format of None prints as 0ch, which is how an aux output of 12 channels shows up.
            out += "aux(" + f.name + "," + std::to_string(AAX_StemFormatChannelCount(f.stemFormat)) + "ch)";
            break;
        case host::FieldRecord::Kind::Meters: {
            out += "meters[";
            for (std::size_t i = 0; i < f.meterIds.size(); ++i)
                out += (i != 0 ? "," : "") + std::to_string(f.meterIds[i]);
            out += "]";
            break;
        }
        }
    }
    return out;
}

std::string PropertyList(const std::vector<host::PropertyRecord>& properties)
{
    std::string out;
    // Nothing is sorted, so a changed order of properties also changes the string.
    for (const host::PropertyRecord& p : properties)
        out += (out.empty() ? "" : " ") + std::to_string(p.id) + "=" + std::to_string(p.value);
    return out;
}

} // namespace regtest

// The product's hooks, as the wrapper expects them from the product.
AAXWrapper_PluginDescription* GetPluginDescription() noexcept { return regtest::gTestDescription; }

HALVO_EXPORT Steinberg::IPluginClassFactory* PLUGIN_API GetPluginFactory() noexcept { return nullptr; }
