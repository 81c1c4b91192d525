// The registration walk: every effect entry becomes an effect descriptor
// with one component, in the order and with the reports that hosts (and the
// wrapper's instances, which number the context fields the same way) rely on.
#include "platform/aaxwrapper/aaxwrapper_describe.h"

#include <cstring>
#include <vector>

#include "platform/aax/AAX_Assert.h"
#include "platform/aaxwrapper/aaxwrapper_creators.h"
#include "platform/aaxwrapper/aaxwrapper_latency.h"
#include "platform/aaxwrapper/aaxwrapper_layout.h"
#include "platform/aaxwrapper/aaxwrapper_process.h"

namespace {

constexpr std::int32_t kPrivateDataOptions = 0; // default options
// Counted in bytes without the terminator; only a longer product name gets a second, shortened
// entry.
constexpr std::size_t kShortPackageNameLength = 16;

// A failed call that does not end the description: the host hears of it.
void reportUnlessSuccess(AAX_Result result) { AAX_ASSERT(result == AAX_SUCCESS); }

// The search is case-sensitive and matches inside longer text: "EQ" is found in "Fx|EQ" but not in
// "Eq".
bool contains(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

} // namespace

// The AAX Library's hook into the plug-in (AAX_Registration.h): its
// AAXRegisterPlugin calls it with a collection over the host, and the
// wrapper answers with its walk.
AAX_Result GetEffectDescriptions(AAX_ICollection* collection) { return DescribeEffects(collection); }

// Walks the effect table and then describes the package, which happens even when an effect failed.
// The result is that of the last effect that got a descriptor, or AAX_ERROR_NULL_OBJECT when none
// did; an earlier failure is heard of only through its report.
AAX_Result DescribeEffects(AAX_ICollection* collection)
{
    const AAXWrapper_PluginDescription& plugin = *GetPluginDescription();
    AAX_Result result = AAX_ERROR_NULL_OBJECT;

    // The table ends at the first entry with a null effectId. The position in the table also
    // selects the creation function, so an entry that is passed over still uses up its index.
    for (int index = 0; plugin.effects[index].effectId != nullptr; ++index) {
        const AAXWrapper_EffectDescription& effect = plugin.effects[index];
        AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
        if (descriptor == nullptr)
            continue; // passed over without a report; the result stays
        result = DescribeEffect(*descriptor, plugin, effect, index);
        // Only a fully described effect is added to the collection; otherwise the error from
        // DescribeEffect is kept and reported below.
        if (result == AAX_SUCCESS)
            result = collection->AddEffect(effect.effectId, descriptor);
        // Reported inside the loop, because the next effect overwrites the result.
        reportUnlessSuccess(result);
    }

    collection->SetManufacturerName(plugin.manufacturerName);
    collection->AddPackageName(plugin.productName);
    // A name of exactly 16 bytes is added once; one of 20 bytes is added whole and then again as
    // its first 16 bytes.
    if (plugin.productName != nullptr && std::strlen(plugin.productName) > kShortPackageNameLength) {
        // The extra zeroed byte stays untouched by the copy and terminates the shortened name.
        char shortName[kShortPackageNameLength + 1] = {};
        std::memcpy(shortName, plugin.productName, kShortPackageNameLength);
        collection->AddPackageName(shortName); // the host copies it during the call
    }
    collection->SetPackageVersion(static_cast<std::uint32_t>(plugin.packageVersion));
    return result;
}

// Fills one effect descriptor. Only a missing component descriptor or a missing meter property map
// ends it with an error, which keeps DescribeEffects from adding the effect; a failure to add the
// component or a creation function is reported and the walk goes on.
AAX_Result DescribeEffect(AAX_IEffectDescriptor& descriptor, const AAXWrapper_PluginDescription& plugin,
                          const AAXWrapper_EffectDescription& effect, int index)
{
    AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
    if (component == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    descriptor.AddName(effect.name);
    descriptor.AddCategory(CategoryFlagsFromString(effect.category));
    DescribeComponent(*component, plugin, effect);
    // The component is attached after DescribeComponent has filled it in.
    reportUnlessSuccess(descriptor.AddComponent(component));

    // Creation exists for indices 0 to 15 only; a later effect is still
    // declared, but the host cannot make an instance of it.
    AAX_CCreateEffectParametersProc fn = ParametersCreatorForEffect(index);
    // Index 16 gives a null creator: that is reported here, and the null is still passed on below.
    AAX_ASSERT(fn);
    reportUnlessSuccess(descriptor.AddProcPtr(reinterpret_cast<void*>(fn), kAAX_ProcPtrID_Create_EffectParameters));

    if (plugin.resourceName != nullptr)
        descriptor.AddResourceInfo(AAX_eResourceType_PageTable, plugin.resourceName);

    if (effect.meters != nullptr) {
        // The meter list ends at the first entry with a null name; each meter gets a property map
        // of its own.
        for (const AAXWrapper_MeterDescription* meter = effect.meters; meter->name != nullptr; ++meter) {
            AAX_IPropertyMap* properties = descriptor.NewPropertyMap();
            if (properties == nullptr)
                return AAX_ERROR_NULL_OBJECT;
            properties->AddProperty(AAX_eProperty_Meter_Orientation, meter->meterProperty200);
            properties->AddProperty(AAX_eProperty_Meter_Type, meter->meterProperty201);
            descriptor.AddMeterDescription(meter->meterId, meter->name, properties);
        }
    }

    // The typed variable lets the compiler check the signature of NewEffectGUI before the cast to
    // void* discards it.
    AAX_CCreateEffectGUIProc gui = &NewEffectGUI;
    reportUnlessSuccess(descriptor.AddProcPtr(reinterpret_cast<void*>(gui), kAAX_ProcPtrID_Create_EffectGUI));
    return AAX_SUCCESS;
}

// Declares the context fields, then the properties and the audio callback. The field numbers come
// from AAXWrapper_ComputeLayout, which the AAXWrapper constructor also calls for the same effect,
// so both sides agree on what each field holds; a number chosen here by hand would break that.
void DescribeComponent(AAX_IComponentDescriptor& component, const AAXWrapper_PluginDescription& plugin,
                       const AAXWrapper_EffectDescription& effect)
{
    using Layout = AAXWrapper_ContextLayout;
    const Layout layout = AAXWrapper_ComputeLayout(effect);

    // This block holds the instance's wrapper pointer, which AAXWrapper::fromPrivateData reads
    // back.
    reportUnlessSuccess(component.AddPrivateData(Layout::kPrivateData, Layout::kPrivateDataSize, kPrivateDataOptions));
    reportUnlessSuccess(component.AddAudioBufferLength(Layout::kBufferLength));
    if (layout.hasAudioIn)
        reportUnlessSuccess(component.AddAudioIn(Layout::kAudioIn));
    if (layout.hasAudioOut)
        reportUnlessSuccess(component.AddAudioOut(Layout::kAudioOut));
    // A negative field number means that the effect has no such field; the meters below follow the
    // same rule.
    if (layout.sideChain >= 0)
        reportUnlessSuccess(component.AddSideChainIn(layout.sideChain));
    // Ports take consecutive fields: with firstMidiIn at 5, two ports would get fields 5 and 6.
    // AAXWrapper::setBusLayout activates one event bus per port, counted the same way.
    for (std::int32_t i = 0; i < layout.midiInCount; ++i) {
        const AAXWrapper_MidiPortDescription& port = effect.midiInputPorts[i];
        reportUnlessSuccess(component.AddMIDINode(layout.firstMidiIn + i, AAX_eMIDINodeType_LocalInput, port.name,
                                                  port.channelMask));
    }
    for (std::int32_t i = 0; i < layout.midiOutCount; ++i) {
        const AAXWrapper_MidiPortDescription& port = effect.midiOutputPorts[i];
        reportUnlessSuccess(component.AddMIDINode(layout.firstMidiOut + i, AAX_eMIDINodeType_LocalOutput, port.name,
                                                  port.channelMask));
    }
    for (std::int32_t i = 0; i < layout.auxOutCount; ++i) {
        const AAXWrapper_AuxOutputDescription& aux = effect.auxOutputs[i];
        // The stem format uses the count from AAXWrapper_AuxChannelCount, whereas
        // AAXWrapper::setBusLayout asks the plug-in for the entry's own channel count.
        const std::int32_t stemFormat = AAXWrapper_StemFormatForChannels(AAXWrapper_AuxChannelCount(effect, aux));
        reportUnlessSuccess(component.AddAuxOutputStem(layout.firstAuxOut + i, stemFormat, aux.name));
    }
    if (layout.meters >= 0) {
        // All meters share one context field. Their IDs are gathered in table order, the same
        // order as in the meterIds_ of each AAXWrapper, so a position means the same meter in both
        // lists.
        std::vector<AAX_CTypeID> meterIds;
        for (std::int32_t i = 0; i < layout.meterCount; ++i)
            meterIds.push_back(effect.meters[i].meterId);
        reportUnlessSuccess(component.AddMeters(layout.meters, meterIds.data(), static_cast<std::uint32_t>(meterIds.size())));
    }

    // These properties belong to the audio callback and are passed along with it at the end.
    AAX_IPropertyMap* properties = component.NewPropertyMap();
    AAX_ASSERT(properties);
    if (properties == nullptr)
        return; // without properties no audio callback can be registered

    // Makes the conversion from the unsigned ID codes to the property value type explicit.
    auto value = [](std::uint32_t code) { return static_cast<AAX_CPropertyValue>(code); };
    properties->AddProperty(AAX_eProperty_ManufacturerID, value(plugin.manufacturerId));
    properties->AddProperty(AAX_eProperty_ProductID, value(effect.productId));
    properties->AddProperty(AAX_eProperty_CanBypass, 1);
    properties->AddProperty(AAX_eProperty_LatencyContribution, AAXWrapper_LoadLatency(effect));
    // With no main input the input stem follows the output, so the host
    // still hands the callback an input field.
    if (effect.inputChannels != 0)
        properties->AddProperty(AAX_eProperty_InputStemFormat, AAXWrapper_StemFormatForChannels(effect.inputChannels));
    else if (effect.outputChannels != 0)
        properties->AddProperty(AAX_eProperty_InputStemFormat, AAXWrapper_StemFormatForChannels(effect.outputChannels));
    // With 0 inputs and 2 outputs, both stems thus get the 2-channel format; with 0 of both,
    // neither stem property is set.
    if (effect.outputChannels != 0)
        properties->AddProperty(AAX_eProperty_OutputStemFormat, AAXWrapper_StemFormatForChannels(effect.outputChannels));
    if (effect.sideChainChannels != 0)
        properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
    // Both type IDs go into the same map, so one callback is registered for the native and the
    // AudioSuite type.
    properties->AddProperty(AAX_eProperty_PlugInID_Native, value(effect.nativeTypeId));
    properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite, value(effect.audioSuiteTypeId));

    // Comes last, so that the map is complete when it is handed over with the callback.
    reportUnlessSuccess(component.AddProcessProc(&AAXWrapper_ProcessProc, properties));
}

// Collects a flag for every known word found in the text, wherever it stands: "Fx|Delay|Reverb"
// gives the Delay and Reverb flags together. Text without a known word gives
// AAX_ePlugInCategory_None.
std::uint32_t CategoryFlagsFromString(const char* category)
{
    // Must come before the searches, since strstr may not be given a null pointer.
    if (category == nullptr)
        return AAX_ePlugInCategory_None;
    struct Word {
        const char* text;
        std::uint32_t flag;
    };
    // Several words may share a flag: "Spatial|Surround" sets the sound field flag twice, which is
    // the same as once.
    static constexpr Word kWords[] = {
        {"EQ", AAX_ePlugInCategory_EQ},
        {"Dynamics", AAX_ePlugInCategory_Dynamics},
        {"Pitch Shift", AAX_ePlugInCategory_PitchShift},
        {"Reverb", AAX_ePlugInCategory_Reverb},
        {"Delay", AAX_ePlugInCategory_Delay},
        {"Modulation", AAX_ePlugInCategory_Modulation},
        {"Distortion", AAX_ePlugInCategory_Harmonic},
        {"Restoration", AAX_ePlugInCategory_NoiseReduction},
        {"Mastering", AAX_ePlugInCategory_Dither},
        {"Spatial", AAX_ePlugInCategory_SoundField},
        {"Surround", AAX_ePlugInCategory_SoundField},
        {"Up-Downmix", AAX_ePlugInCategory_SoundField},
    };
    std::uint32_t flags = AAX_ePlugInCategory_None;
    // An instrument is a software generator, or a hardware one when the text
    // also says "External"; "External" alone means nothing.
    if (contains(category, "Instrument") || contains(category, "Generator"))
        flags |= contains(category, "External") ? AAX_ePlugInCategory_HWGenerators : AAX_ePlugInCategory_SWGenerators;
    // There is no early exit, because one text can name several categories; these flags also add
    // to a generator flag set above.
    for (const Word& word : kWords)
        if (contains(category, word.text))
            flags |= word.flag;
    return flags;
}
