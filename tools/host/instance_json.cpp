// JSON layout of an instance report. An instance that was not made gets
// the problem in place of its results; levels are written as reals.
#include "tools/host/instance_json.h"

namespace host {

// Writes one run's results as a flat series of members, opening and closing no object of its own,
// so the caller must have an object open and close it afterwards. An instance that was not made
// ends after its problem text. Otherwise the optional results come first, then the levels per
// channel, then the MIDI output nested as nodes, packets and bytes. The writer keeps the call
// order, so the order here is the layout of the report.
void WriteInstance(JsonWriter& writer, const InstanceReport& report)
{
    // An unset result becomes null, so the member is present either way and a result of 0 stays
    // distinct from none.
    auto optionalNumber = [&](const char* name, const auto& value) {
        writer.key(name);
        if (value)
            writer.number(*value);
        else
            writer.null();
    };
    auto levels = [&](const char* name, const std::vector<ChannelLevels>& channels) {
        writer.key(name);
        writer.beginArray();
        for (std::size_t k = 0; k < channels.size(); ++k) {
            // Inline keeps a channel on one line, such as {"channel": 0, "peak": 0.500000, "rms":
            // 0.353553}.
            writer.beginObject(true);
            writer.key("channel");
            writer.number(static_cast<std::int64_t>(k));
            writer.key("peak");
            writer.real(channels[k].peak);
            writer.key("rms");
            writer.real(channels[k].rms);
            writer.endObject();
        }
        writer.endArray();
    };
    writer.key("effectId");
    writer.string(report.effectId);
    writer.key("instanceMade");
    writer.boolean(report.instanceMade);
    if (!report.instanceMade) {
        writer.key("problem");
        writer.string(report.problem);
        return;
    }
    optionalNumber("initialize", report.start);
    optionalNumber("latencyReported", report.latency);
    optionalNumber("latencyNotification", report.latencyNotification);
    optionalNumber("uninitialize", report.stop);
    levels("inputs", report.inputs);
    levels("outputs", report.outputs);
    writer.key("midiOutput");
    writer.beginArray();
    for (const MidiNodeRecord& node : report.midiOut) {
        writer.beginObject();
        writer.key("node");
        writer.string(node.name);
        writer.key("packets");
        writer.beginArray();
        for (const MidiPacketRecord& p : node.packets) {
            writer.beginObject(true);
            writer.key("block");
            writer.number(p.block);
            writer.key("timestamp");
            writer.number(p.timestamp);
            writer.key("bytes");
            writer.beginArray(true);
            for (std::uint8_t b : p.bytes)
                writer.number(b);
            writer.endArray();
            writer.endObject();
        }
        writer.endArray();
        writer.endObject();
    }
    writer.endArray();
}

} // namespace host
