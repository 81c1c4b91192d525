// JSON layout of a registration record. Everything printed is a value the
// library gave; no pointer is printed, only whether a procedure was null.
#include "tools/host/registration_json.h"

namespace host {
namespace {

// Component properties whose values are four-character codes.
bool isCodeProperty(AAX_CPropertyID id)
{
    // For these IDs the report gives the characters next to the number; values of other IDs appear
    // as a number alone.
    return id == AAX_eProperty_ManufacturerID || id == AAX_eProperty_ProductID || id == AAX_eProperty_PlugInID_Native ||
           id == AAX_eProperty_PlugInID_AudioSuite;
}

const char* kindName(FieldRecord::Kind kind)
{
    // There is no default case, so a compiler that checks switches over enums can point out a kind
    // added later. The return after it serves only a value outside the enum.
    switch (kind) {
    case FieldRecord::Kind::PrivateData: return "privateData";
    case FieldRecord::Kind::AudioBufferLength: return "audioBufferLength";
    case FieldRecord::Kind::AudioIn: return "audioIn";
    case FieldRecord::Kind::AudioOut: return "audioOut";
    case FieldRecord::Kind::SideChainIn: return "sideChainIn";
    case FieldRecord::Kind::MidiNode: return "midiNode";
    case FieldRecord::Kind::AuxOutputStem: return "auxOutputStem";
    case FieldRecord::Kind::Meters: return "meters";
    }
    return "unknown";
}

void optionalResult(JsonWriter& w, const char* name, const std::optional<AAX_Result>& result)
{
    w.key(name);
    // Null says that the entry point was not called, which differs from any result code it could
    // return.
    if (result)
        w.number(*result);
    else
        w.null();
}

// Writes two members into the object the caller has open. For 0x41424344 they are the number
// 1094861636 and the text "ABCD". The second key is fixed, so use it once per object.
void code(JsonWriter& w, const char* numberKey, std::uint32_t value)
{
    w.key(numberKey);
    w.number(value);
    w.key("fourCC");
    w.string(FourCharText(value));
}

void properties(JsonWriter& w, const std::vector<PropertyRecord>& list)
{
    w.beginArray();
    for (const PropertyRecord& p : list) {
        w.beginObject(true);
        w.key("id");
        w.number(p.id);
        if (isCodeProperty(p.id)) {
            // The conversion keeps the low 32 bits as an unsigned number, as FourCharText expects;
            // a value of -1 would print as 4294967295.
            code(w, "value", static_cast<std::uint32_t>(p.value));
        } else {
            w.key("value");
            w.number(p.value);
        }
        w.endObject();
    }
    w.endArray();
}

// Writes the index and kind for every field, then only the members that this kind uses, so
// defaults of unused members are not mistaken for declared values.
void field(JsonWriter& w, const FieldRecord& f)
{
    w.beginObject(true);
    w.key("field");
    w.number(f.field);
    w.key("kind");
    w.string(kindName(f.kind));
    switch (f.kind) {
    case FieldRecord::Kind::PrivateData:
        w.key("size");
        w.number(f.size);
        w.key("options");
        w.number(f.options);
        break;
    case FieldRecord::Kind::MidiNode:
        w.key("name");
        w.string(f.name);
        w.key("channelMask");
        w.number(f.channelMask);
        w.key("nodeType");
        w.number(f.nodeType);
        break;
    case FieldRecord::Kind::AuxOutputStem:
        w.key("name");
        w.string(f.name);
        w.key("stemFormat");
        w.number(f.stemFormat);
        w.key("stemChannels");
        // Derived from the format and not declared by the library, to spare the reader the
        // decoding.
        w.number(AAX_StemFormatChannelCount(f.stemFormat));
        break;
    case FieldRecord::Kind::Meters:
        w.key("meterIds");
        w.beginArray();
        for (AAX_CTypeID id : f.meterIds) {
            // Each ID needs an object of its own because code writes two keys.
            w.beginObject();
            code(w, "id", id);
            w.endObject();
        }
        w.endArray();
        break;
    // The audio, side-chain and buffer-length kinds have nothing beyond their index.
    default: break;
    }
    w.endObject();
}

void component(JsonWriter& w, const ComponentRecord& c)
{
    w.beginObject();
    w.key("fields");
    w.beginArray();
    for (const FieldRecord& f : c.fields)
        field(w, f);
    w.endArray();
    w.key("processProcs");
    w.beginArray();
    for (const ProcessProcRecord& p : c.processProcs) {
        w.beginObject();
        w.key("null");
        w.boolean(p.proc == nullptr);
        w.key("properties");
        // Null means no property map was given, while an empty array means a map without entries.
        // Testing the list for emptiness would merge the two.
        if (p.hasProperties)
            properties(w, p.properties);
        else
            w.null();
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

void effect(JsonWriter& w, const EffectRecord& e)
{
    w.beginObject();
    w.key("effectId");
    w.string(e.effectId);
    w.key("names");
    w.beginArray(true);
    for (const std::string& name : e.names)
        w.string(name);
    w.endArray();
    w.key("categoryFlags");
    w.beginArray(true);
    // One number per AddCategory call, not combined: calls with 1 and 4 print as 1 and 4, not as
    // 5.
    for (std::uint32_t flags : e.categories)
        w.number(flags);
    w.endArray();
    w.key("components");
    w.beginArray();
    for (const ComponentRecord& c : e.components)
        component(w, c);
    w.endArray();
    w.key("procedures");
    w.beginArray();
    for (const ProcedureRecord& p : e.procedures) {
        w.beginObject(true);
        w.key("id");
        w.number(p.id);
        w.key("null");
        // Says only whether the function was missing; its address would differ from run to run.
        w.boolean(p.fn == nullptr);
        w.endObject();
    }
    w.endArray();
    w.key("resources");
    w.beginArray();
    for (const ResourceRecord& r : e.resources) {
        w.beginObject(true);
        w.key("type");
        w.number(r.type);
        w.key("info");
        w.string(r.info);
        w.endObject();
    }
    w.endArray();
    w.key("meters");
    w.beginArray();
    for (const MeterRecord& m : e.meters) {
        w.beginObject();
        // Adds the number and its characters to the meter's object, ahead of the name.
        code(w, "id", m.id);
        w.key("name");
        w.string(m.name);
        w.key("properties");
        if (m.hasProperties)
            properties(w, m.properties);
        else
            w.null();
        w.endObject();
    }
    w.endArray();
    w.endObject();
}

} // namespace

std::string FourCharText(std::uint32_t code)
{
    // The text has four bytes whatever the code, zero bytes included: 0x41420000 gives "AB"
    // followed by two NULs, with size 4.
    std::string text(4, '\0');
    // The shifts are 24, 16, 8 and 0, so the top byte comes first. For 0x41424344 they pick 0x41,
    // 0x42, 0x43 and 0x44, which is "ABCD".
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFFu);
    return text;
}

// Opens no object itself, so a caller can put members of its own beside these. Without an open
// object the keys would have nowhere to go.
void WriteRegistration(JsonWriter& w, const RegistrationRecord& r)
{
    w.key("results");
    w.beginObject(true);
    optionalResult(w, "ACFStartup", r.results.startup);
    optionalResult(w, "ACFRegisterPlugin", r.results.registerPlugin);
    optionalResult(w, "ACFShutdown", r.results.shutdown);
    optionalResult(w, "ACFCanUnloadNow", r.results.canUnloadNow);
    w.endObject();
    w.key("registrationHandedBack");
    w.boolean(r.registrationHandedBack);
    w.key("hostReferencesHeld");
    w.number(r.hostReferencesHeld);
    w.key("manufacturer");
    // Null means the library never set a name; an empty string means it set an empty one. The
    // package version follows the same rule.
    if (r.manufacturer)
        w.string(*r.manufacturer);
    else
        w.null();
    w.key("packageNames");
    w.beginArray(true);
    for (const std::string& name : r.packageNames)
        w.string(name);
    w.endArray();
    w.key("packageVersion");
    if (r.packageVersion)
        w.number(*r.packageVersion);
    else
        w.null();
    w.key("effects");
    w.beginArray();
    for (const EffectRecord& e : r.effects)
        effect(w, e);
    w.endArray();
    w.key("failedAssertions");
    w.beginArray();
    // Printed in the order the library reported them. An empty file or note may stand for a null
    // pointer, which the host stored as an empty string.
    for (const AssertRecord& a : r.failedAssertions) {
        w.beginObject(true);
        w.key("file");
        w.string(a.file);
        w.key("line");
        w.number(a.line);
        w.key("note");
        w.string(a.note);
        w.endObject();
    }
    w.endArray();
    w.key("traces");
    w.beginArray();
    for (const TraceRecord& t : r.traces) {
        w.beginObject(true);
        w.key("priority");
        w.number(t.priority);
        w.key("message");
        w.string(t.message);
        w.endObject();
    }
    w.endArray();
}

std::string RegistrationJson(const RegistrationRecord& record)
{
    JsonWriter w;
    // Supplies the enclosing object that WriteRegistration relies on; it must be closed before the
    // text is taken.
    w.beginObject();
    WriteRegistration(w, record);
    w.endObject();
    return w.text();
}

} // namespace host
